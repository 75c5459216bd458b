/*
 * Shows one diagram document in a main window. PlotWidget draws a cached PlotScene that it
 * rebuilds only when its inputs or its size change. GrapherWindow loads the document, builds a
 * legend panel of field-set check boxes and keeps the export size and resolution. Data flows from
 * reload() into document_, which the plot reads by pointer, then into rebuildFieldSetBoxes(),
 * whose boxes pass the shown set names to the plot through fieldSetsToggled(). The user's per-set
 * choices live in chosen_ and survive reloads, and exports build a fresh scene at printSize_
 * instead of reusing the window's scene.
 */
#include "grapher_window.h"

#include "export_size_dialog.h"

#include "diagrams/diagram_fields.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace qarv::grapher {

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(420, 360);
    // Tells Qt the widget paints all its own pixels, so Qt does not clear the background before
    // each paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

// Keeps only the pointer, so the document must outlive the widget or be replaced; the window
// passes the address of its own document_ member, which stays the same across reloads.
void PlotWidget::setDocument(const DiagramDocument* document) {
    document_ = document;
    stale_ = true;
    update();
}

void PlotWidget::setSampleNames(bool on) {
    sampleNames_ = on;
    stale_ = true;
    update();
}

// From the first call on, fieldSetsChosen_ stays true, so every later scene is built from this
// list, including an empty one, rather than from the diagram's own choice of sets.
void PlotWidget::setFieldSets(std::vector<std::string> shown) {
    fieldSetsChosen_ = true;
    shownFieldSets_ = std::move(shown);
    stale_ = true;
    update();
}

// Lazily rebuilds the cached scene when an input changed or the widget's size differs from the
// size it was built at, so repeated paints and tooltip lookups reuse one scene.
const PlotScene& PlotWidget::scene() {
    if (stale_ || scene_.width != width() || scene_.height != height()) {
        PlotOptions options;
        options.width = width();
        options.height = height();
        options.sampleNames = sampleNames_;
        options.fieldSetsChosen = fieldSetsChosen_;
        options.shownFieldSets = shownFieldSets_;
        scene_ = document_ != nullptr ? documentScene(*document_, options)
                                      : messageScene("No diagram template.", options);
        stale_ = false;
    }
    return scene_;
}

// Compares squared distances, so no square root is needed: with a marker at (100, 100), a point at
// (105, 104) gives 41, which is within 64 and a hit, while (106, 106) gives 72, which is a miss.
const SceneMarker* PlotWidget::markerAt(const QPointF& at) {
    const SceneMarker* nearest = nullptr;
    double best = 8 * 8;  // within 8 units of the marker's centre
    for (const SceneMarker& m : scene().markers) {
        const double dx = m.at.x - at.x(), dy = m.at.y - at.y();
        const double d = dx * dx + dy * dy;
        // With <=, a later marker at the same distance replaces an earlier one, so the last one in
        // the list wins a tie.
        if (d <= best) {
            best = d;
            nearest = &m;
        }
    }
    return nearest;
}

void PlotWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // scene() rebuilds first if anything changed since the last paint.
    paintScene(painter, scene());
}

void PlotWidget::resizeEvent(QResizeEvent* event) {
    // Forces a rebuild on the next paint even if scene() would also notice the new size.
    stale_ = true;
    QWidget::resizeEvent(event);
}

bool PlotWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // A hit shows that marker's tip at the cursor; a miss hides any tip still showing and
        // marks the event ignored. In both cases the event counts as handled here, so QWidget
        // never shows its own tooltip.
        if (const SceneMarker* m = markerAt(help->pos())) {
            QToolTip::showText(help->globalPos(), QString::fromStdString(m->tip), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

// Builds the plot, the legend panel, the status line and the menus, then calls reload() last,
// because reload() and the calls it makes use plot_, fieldList_, showButtons_, fieldPanel_,
// fieldsNote_ and status_.
GrapherWindow::GrapherWindow(std::filesystem::path templatePath,
                             std::filesystem::path workingFolder, ui::Platform platform,
                             QWidget* parent)
    : QMainWindow(parent),
      templatePath_(std::move(templatePath)),
      workingFolder_(std::move(workingFolder)),
      platform_(platform) {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    plot_ = new PlotWidget(central);
    row->addWidget(plot_, 1);

    // The legend panel: what the diagram does not draw, and a check box
    // per field set, grouped by where the sets come from.
    fieldPanel_ = new QWidget(central);
    auto* panel = new QVBoxLayout(fieldPanel_);
    fieldsNote_ = new QLabel(fieldPanel_);
    fieldsNote_->setWordWrap(true);
    fieldsNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->addWidget(fieldsNote_);
    showButtons_ = new QWidget(fieldPanel_);
    auto* buttons = new QHBoxLayout(showButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* all = new QPushButton(tr("Show &all"), showButtons_);
    auto* none = new QPushButton(tr("Show n&one"), showButtons_);
    connect(all, &QPushButton::clicked, this, [this] { showAllFieldSets(true); });
    connect(none, &QPushButton::clicked, this, [this] { showAllFieldSets(false); });
    buttons->addWidget(all);
    buttons->addWidget(none);
    panel->addWidget(showButtons_);
    auto* scroll = new QScrollArea(fieldPanel_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    fieldList_ = new QVBoxLayout(list);
    fieldList_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list);
    panel->addWidget(scroll, 1);
    // This width is only the starting value; rebuildFieldSetBoxes() narrows the panel when the
    // diagram has no sets.
    fieldPanel_->setFixedWidth(280);
    row->addWidget(fieldPanel_);
    setCentralWidget(central);
    status_ = new QLabel(this);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(status_, 1);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    reload_ = file->addAction(tr("&Reload"), this, &GrapherWindow::reload);
    reload_->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(tr("Ctrl+R"))});
    reload_->setStatusTip(tr("Read the template and the data of the last run again"));
    file->addSeparator();
    file->addAction(tr("Export as &PNG..."), this, [this] { exportAs(ExportFormat::Png); });
    file->addAction(tr("Export as &SVG..."), this, [this] { exportAs(ExportFormat::Svg); });
    file->addAction(tr("Export as P&DF..."), this, [this] { exportAs(ExportFormat::Pdf); });
    // The printed size of the exports: a journal's column, or the user's.
    sizeMenu_ = file->addMenu(tr("Export Si&ze"));
    auto* sizes = new QActionGroup(this);
    auto* dpis = new QActionGroup(this);
    struct SizeChoice {
        QString text;
        double widthCm;
    };
    for (const SizeChoice& c :
         {SizeChoice{tr("As in the &Window"), 0.0},
          SizeChoice{tr("&Single Column (%1 cm)").arg(kSingleColumnCm), kSingleColumnCm},
          SizeChoice{tr("&Double Column (%1 cm)").arg(kDoubleColumnCm), kDoubleColumnCm}}) {
        // Each preset keeps the current resolution and sets height 0; the width is also stored as
        // the action's data so that setExportSize() can find which action to check.
        QAction* a = sizeMenu_->addAction(c.text, this, [this, w = c.widthCm] {
            setExportSize({w, 0}, dpi_);
        });
        a->setCheckable(true);
        a->setData(c.widthCm);
        sizes->addAction(a);
    }
    QAction* custom =
        sizeMenu_->addAction(tr("&Custom Size..."), this, [this] { chooseExportSize(); });
    custom->setCheckable(true);
    // A negative width marks the Custom action, which setExportSize() checks whenever the size is
    // not one of the presets.
    custom->setData(-1.0);
    sizes->addAction(custom);
    sizeMenu_->addSeparator();
    for (int dpi : kPrintDpi) {
        QAction* a = sizeMenu_->addAction(tr("PNG at %1 dpi").arg(dpi), this,
                                          [this, dpi] { setExportSize(printSize_, dpi); });
        a->setCheckable(true);
        a->setData(dpi);
        // This property tells the resolution actions apart from the size actions in
        // setExportSize(), since both kinds are checkable and share the menu.
        a->setProperty("dpi", true);
        dpis->addAction(a);
    }
    // Runs only after every action exists, so the initial check marks and enabled states match the
    // default printSize_ and dpi_.
    setExportSize(printSize_, dpi_);
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence(tr("Ctrl+Q")));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    names_ = view->addAction(tr("Sample &Names"));
    names_->setCheckable(true);
    connect(names_, &QAction::toggled, plot_, &PlotWidget::setSampleNames);

    // Within a 1366 x 768 screen, with room for the desktop's panels.
    setMinimumSize(760, 520);
    resize(1180, 680);
    reload();
}

void GrapherWindow::rebuildFieldSetBoxes() {
    fieldBoxes_.clear();  // deleted with their groups
    // Removes every item, including the stretch added last time, which has no widget and is only
    // deleted. Groups and labels go by deleteLater, which also removes the boxes listed in
    // fieldBoxes_ that are their children.
    while (QLayoutItem* item = fieldList_->takeAt(0)) {
        if (item->widget() != nullptr) item->widget()->deleteLater();
        delete item;
    }
    // Each set once (a pair of triangles may draw one on both), by origin.
    struct Entry {
        std::string name;
        FieldOrigin origin;
        bool shown;
        std::string source;
    };
    std::vector<Entry> sets;
    if (document_.templateOk) {
        for (const TemplatePanel& p : document_.diagram.panels)
            for (const FieldSet& set : p.fieldSets) {
                bool seen = false;
                for (const Entry& e : sets) seen = seen || e.name == set.name;
                // Deduplicating by name keeps the first panel's origin, shown flag and source for
                // a set that appears in several panels; the check is quadratic in the number of
                // sets.
                if (!seen) sets.push_back({set.name, set.origin, set.shown, set.source});
            }
    }
    // Groups appear in this fixed order, and a group is created only when at least one set has
    // that origin.
    for (FieldOrigin origin : {FieldOrigin::Published, FieldOrigin::Species, FieldOrigin::User}) {
        QGroupBox* group = nullptr;
        QVBoxLayout* layout = nullptr;
        for (const Entry& e : sets) {
            if (e.origin != origin) continue;
            if (group == nullptr) {
                group = new QGroupBox(origin == FieldOrigin::Published ? tr("Published fields")
                                      : origin == FieldOrigin::Species ? tr("Species fields")
                                                                       : tr("Your fields"));
                layout = new QVBoxLayout(group);
                fieldList_->addWidget(group);
            }
            QString text = QString::fromStdString(e.name);
            if (origin == FieldOrigin::User) text += tr(" (yours)");
            auto* box = new QCheckBox(text, group);
            box->setProperty("fieldSet", QString::fromStdString(e.name));
            // The whole name, should the panel cut it.
            box->setToolTip(QString::fromStdString(e.name) + QStringLiteral("\n") +
                            QString::fromStdString(e.source));
            bool shown = e.shown;
            // A choice the user already made for a set of this name overrides the template's
            // default, which is how choices survive Reload.
            for (const auto& [name, on] : chosen_)
                if (name == e.name) shown = on;
            // Checked before the toggled connection exists, so filling the panel does not trigger
            // fieldSetsToggled() once per box.
            box->setChecked(shown);
            connect(box, &QCheckBox::toggled, this, &GrapherWindow::fieldSetsToggled);
            layout->addWidget(box);
            fieldBoxes_.push_back(box);
        }
    }
    if (sets.empty()) {
        auto* none = new QLabel(tr("This diagram has no fields to draw."));
        none->setWordWrap(true);
        fieldList_->addWidget(none);
    }
    // Without sets to choose the panel only says so, and leaves the
    // diagram more room.
    showButtons_->setVisible(!sets.empty());
    fieldPanel_->setFixedWidth(sets.empty() ? 190 : 280);
    fieldList_->addStretch(1);
    // One call at the end hands the final list to the plot and draws the colour swatches.
    fieldSetsToggled();
}

// Records each box's state in chosen_, updating an existing entry or appending a new one, and
// collects the checked names in panel order for the plot.
void GrapherWindow::fieldSetsToggled() {
    std::vector<std::string> shown;
    for (QCheckBox* box : fieldBoxes_) {
        const std::string name = box->property("fieldSet").toString().toStdString();
        bool known = false;
        for (auto& [n, on] : chosen_)
            if (n == name) {
                on = box->isChecked();
                known = true;
            }
        if (!known) chosen_.emplace_back(name, box->isChecked());
        if (box->isChecked()) shown.push_back(name);
    }
    plot_->setFieldSets(std::move(shown));
    // Each shown set's box wears the colour its layer is drawn in, as the
    // legend below the diagram does.
    const PlotScene& scene = plot_->scene();
    for (QCheckBox* box : fieldBoxes_) {
        const std::string name = box->property("fieldSet").toString().toStdString();
        QPixmap swatch(22, 12);
        // A box whose set has no layer in the scene keeps a transparent icon of the same size, so
        // every label stays aligned.
        swatch.fill(Qt::transparent);
        for (const SceneLayer& layer : scene.layers) {
            if (layer.name != name) continue;
            QPainter painter(&swatch);
            painter.setPen(fieldLayerPen(layer.colour, 3));
            painter.drawLine(1, 6, 21, 6);
            break;
        }
        box->setIcon(QIcon(swatch));
    }
}

void GrapherWindow::chooseExportSize() {
    ExportSizeDialog dialog(printSize_, dpi_, this);
    // Asked for from Custom Size...: the user's own size to fill in.
    dialog.sizeBox()->setCurrentIndex(dialog.sizeBox()->count() - 1);
    if (dialog.exec() == QDialog::Accepted) {
        setExportSize(dialog.size(), dialog.dpi());
    } else {
        // The exclusive group has already moved the check to Custom; applying the old values again
        // puts the mark back on the entry that matches.
        setExportSize(printSize_, dpi_);  // the check marks as they were
    }
}

void GrapherWindow::setExportSize(const PrintSize& size, int dpi) {
    printSize_ = size;
    dpi_ = dpi;
    // A size counts as a preset only with no height and a width of 0 or one of the columns:
    // {kDoubleColumnCm, 0} checks the Double Column action, while {12, 0} or {kSingleColumnCm, 5}
    // checks Custom.
    const bool preset =
        size.heightCm == 0 &&
        (size.widthCm == 0 || size.widthCm == kSingleColumnCm || size.widthCm == kDoubleColumnCm);
    for (QAction* a : sizeMenu_->actions()) {
        if (!a->isCheckable()) continue;
        if (a->property("dpi").toBool()) {
            // A resolution is a printed size's: on screen a unit is two pixels.
            a->setChecked(a->data().toInt() == dpi);
            // The resolution entries are disabled while the size is as in the window (width 0).
            a->setEnabled(size.widthCm > 0);
        } else {
            const double w = a->data().toDouble();
            a->setChecked(preset ? w == size.widthCm : w < 0);
        }
    }
}

void GrapherWindow::showFieldSets(const std::vector<std::string>& names) {
    for (QCheckBox* box : fieldBoxes_) {
        // Signals are blocked so that fieldSetsToggled() runs once after the loop instead of once
        // per box; names that match no box are ignored.
        const QSignalBlocker quiet(box);
        const std::string name = box->property("fieldSet").toString().toStdString();
        box->setChecked(std::find(names.begin(), names.end(), name) != names.end());
    }
    fieldSetsToggled();
}

void GrapherWindow::showAllFieldSets(bool all) {
    for (QCheckBox* box : fieldBoxes_) {
        const QSignalBlocker quiet(box);
        box->setChecked(all);
    }
    fieldSetsToggled();
}

void GrapherWindow::reload() {
    // Replaces document_ in place, so the pointer the plot holds stays valid; the plot is still
    // told, so it marks its scene stale.
    document_ = loadDiagramDocument(templatePath_, workingFolder_);
    plot_->setDocument(&document_);
    const QString name = QString::fromStdString(templatePath_.filename().string());
    const QString title =
        document_.templateOk ? QString::fromStdString(document_.diagram.title) : name;
    // If the template could not be read, the file name stands in for the diagram's title.
    setWindowTitle(title + QStringLiteral(" - Qarvelion Grapher"));
    rebuildFieldSetBoxes();
    updateStatus();
}

void GrapherWindow::updateStatus() {
    QString text;
    if (document_.dataOk) {
        // A file of the working folder by its name, any other by its path.
        const bool inWorking = document_.dataPath.parent_path() == workingFolder_;
        const QString where = inWorking
                                  ? QString::fromStdString(document_.dataPath.filename().string()) +
                                        QStringLiteral(" in the working folder")
                                  : QString::fromStdString(document_.dataPath.string());
        const std::size_t n = document_.data.points.size();
        // For a data file in the working folder this reads, for example, "Data: x.dat in the
        // working folder, " followed by sampleCount's text.
        text = QStringLiteral("Data: %1, %2").arg(where, QString::fromStdString(sampleCount(n)));
    } else if (document_.templateOk) {
        text =
            QStringLiteral("No data: %1").arg(QString::fromStdString(document_.diagram.dataFile));
    } else {
        text = QStringLiteral("No template");
    }
    QString tip;
    // The tooltip lists every remark and then every note of the diagram, one per line, while the
    // status text shows only the first remark.
    std::vector<std::string> lines = document_.remarks;
    if (document_.templateOk)
        lines.insert(lines.end(), document_.diagram.notes.begin(), document_.diagram.notes.end());
    for (const std::string& r : lines) {
        if (!tip.isEmpty()) tip += QLatin1Char('\n');
        tip += QString::fromStdString(r);
    }
    const std::string note = document_.templateOk ? fieldsNote(document_.diagram) : "";
    fieldsNote_->setText(QString::fromStdString(note));
    fieldsNote_->setVisible(!note.empty());
    if (!note.empty()) text += QStringLiteral(" · ") + QString::fromStdString(note);
    if (!document_.remarks.empty())
        text += QStringLiteral("  (") + QString::fromStdString(document_.remarks.front()) +
                QStringLiteral(")");
    status_->setText(text);
    status_->setToolTip(tip);
}

void GrapherWindow::exportAs(ExportFormat format) {
    QString filter, suffix;
    switch (format) {
        case ExportFormat::Png:
            filter = QStringLiteral("PNG picture |*.png");
            suffix = QStringLiteral(".png");
            break;
        case ExportFormat::Svg:
            filter = QStringLiteral("SVG drawing |*.svg");
            suffix = QStringLiteral(".svg");
            break;
        default:
            filter = QStringLiteral("PDF document |*.pdf");
            suffix = QStringLiteral(".pdf");
            break;
    }
    // Proposes the template's stem with the format's suffix in the platform's save dialog; an
    // empty answer means the user cancelled.
    QString proposed = QString::fromStdString(templatePath_.stem().string()) + suffix;
    QString chosen = platform_.dialogs->saveFile(this, filter, proposed);
    if (chosen.isEmpty()) return;
    // A name whose suffix does not match the chosen format gets the suffix added: "plot" becomes
    // "plot.png", and "plot.svg" exported as PNG becomes "plot.svg.png".
    if (exportFormatOf(chosen) != format) chosen += suffix;
    // The options come from the export size rather than the window's size, and the sets are the
    // boxes checked right now, so the file matches the legend panel.
    PlotOptions options = exportPlotOptions(document_.templateOk ? &document_.diagram : nullptr,
                                            printSize_, names_->isChecked());
    options.fieldSetsChosen = true;
    for (QCheckBox* box : fieldBoxes_)
        if (box->isChecked())
            options.shownFieldSets.push_back(box->property("fieldSet").toString().toStdString());
    const PlotScene scene = documentScene(document_, options);
    QString error;
    QStringList remarks;
    // A failure and a written file with remarks both open a message box, while a plain success
    // only shows in the status bar for five seconds.
    if (!exportScene(scene, chosen, &error, dpi_, &remarks)) {
        platform_.messages->show(this, QStringLiteral("Qarvelion Grapher"), error);
    } else if (!remarks.isEmpty()) {
        // Written, but not as the user would expect: said, not only shown in passing.
        platform_.messages->show(
            this, QStringLiteral("Qarvelion Grapher"),
            QStringLiteral("Written: %1\n\n%2").arg(chosen, remarks.join(QLatin1Char('\n'))));
    } else {
        statusBar()->showMessage(QStringLiteral("Written: %1").arg(chosen), 5000);
    }
}

}  // namespace qarv::grapher
