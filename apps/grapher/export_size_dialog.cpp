/*
 * Builds a dialog in which the user picks a printed size for exports and a PNG resolution, then
 * reads the choice back through size() and dpi(). The size box holds four entries in the order of
 * SizeChoice, so its indices are compared directly with that enum. sizeChosen() keeps the width,
 * height and resolution boxes in step with the chosen entry and locks them for the presets. The
 * constructor fills the boxes from the caller's PrintSize before it connects the size box, then
 * calls sizeChosen() once itself.
 */
#include "export_size_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qarv::grapher {
namespace {

// The choices of the size box, by the width each stands for; the last is
// the user's own.
enum SizeChoice { AsInWindow, SingleColumn, DoubleColumn, Custom };

}  // namespace

ExportSizeDialog::ExportSizeDialog(const PrintSize& size, int dpi, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Export Size"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    size_ = new QComboBox(this);
    size_->addItem(tr("As in the window"));
    size_->addItem(tr("Single column (%1 cm)").arg(kSingleColumnCm));
    size_->addItem(tr("Double column (%1 cm)").arg(kDoubleColumnCm));
    size_->addItem(tr("Custom size"));
    form->addRow(tr("&Size:"), size_);
    width_ = new QDoubleSpinBox(this);
    width_->setRange(kMinPrintCm, kMaxPrintCm);
    width_->setDecimals(1);
    width_->setSuffix(tr(" cm"));
    form->addRow(tr("&Width:"), width_);
    height_ = new QDoubleSpinBox(this);
    // 0 stands for the height the diagram needs at its width.
    height_->setRange(0, kMaxPrintCm);
    height_->setDecimals(1);
    height_->setSuffix(tr(" cm"));
    height_->setSpecialValueText(tr("as the diagram needs"));
    form->addRow(tr("&Height:"), height_);
    dpi_ = new QComboBox(this);
    for (int d : kPrintDpi) dpi_->addItem(tr("%1 dpi").arg(d), d);
    form->addRow(tr("PNG &resolution:"), dpi_);
    layout->addLayout(form);
    auto* note = new QLabel(
        tr("At a printed size every text prints at 7 pt or more; PDF and SVG stay vector "
           "drawings."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // A set height, or a width that is neither column, can only be shown as Custom: {12, 0} gives
    // Custom, {kSingleColumnCm, 0} gives SingleColumn and {0, 0} gives AsInWindow.
    const bool custom = size.heightCm > 0 || (size.widthCm > 0 && size.widthCm != kSingleColumnCm &&
                                              size.widthCm != kDoubleColumnCm);
    size_->setCurrentIndex(custom                            ? Custom
                           : size.widthCm == kSingleColumnCm ? SingleColumn
                           : size.widthCm == kDoubleColumnCm ? DoubleColumn
                                                             : AsInWindow);
    // With no width (as in the window) the width box still starts at the double column, so
    // switching to Custom offers a usable width rather than the range's minimum.
    width_->setValue(size.widthCm > 0 ? size.widthCm : kDoubleColumnCm);
    height_->setValue(size.heightCm);
    // A resolution that is not one of kPrintDpi is not found (-1), so the first entry is selected
    // instead.
    const int d = dpi_->findData(dpi);
    dpi_->setCurrentIndex(d >= 0 ? d : 0);
    connect(size_, &QComboBox::currentIndexChanged, this, &ExportSizeDialog::sizeChosen);
    // Called by hand because the index was set before the connection was made, so no signal ran
    // for it.
    sizeChosen();
}

// Presets overwrite the width and clear the height, so the boxes always show what size() will
// return; only Custom leaves them editable.
void ExportSizeDialog::sizeChosen() {
    const int choice = size_->currentIndex();
    if (choice == SingleColumn) width_->setValue(kSingleColumnCm);
    if (choice == DoubleColumn) width_->setValue(kDoubleColumnCm);
    if (choice != Custom) height_->setValue(0);
    width_->setEnabled(choice == Custom);
    height_->setEnabled(choice == Custom);
    dpi_->setEnabled(choice != AsInWindow);  // on screen a unit is two pixels
}

// Presets return their fixed width with height 0 and ignore the boxes; an empty PrintSize means as
// in the window.
PrintSize ExportSizeDialog::size() const {
    switch (size_->currentIndex()) {
        case AsInWindow:
            return {};
        case SingleColumn:
            return {kSingleColumnCm, 0};
        case DoubleColumn:
            return {kDoubleColumnCm, 0};
        default: {
            // A height below the smallest is taken as the smallest.
            const double h = height_->value();
            return {width_->value(), h > 0 ? std::max(h, kMinPrintCm) : 0.0};
        }
    }
}

// Returns the item data stored with each entry in the constructor, which is the resolution itself
// rather than the index.
int ExportSizeDialog::dpi() const {
    return dpi_->currentData().toInt();
}

}  // namespace qarv::grapher
