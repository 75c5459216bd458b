#pragma once
// The Export Size dialog: the printed size of the grapher's exports (as in
// the window, a journal's single or double column, or a width and height
// of the user's in cm) and the resolution of a PNG.

#include <QDialog>

#include "diagrams/diagram_export.h"

class QComboBox;
class QDoubleSpinBox;

namespace qarv::grapher {

class ExportSizeDialog : public QDialog {
    Q_OBJECT
  public:
    ExportSizeDialog(const PrintSize& size, int dpi, QWidget* parent = nullptr);

    PrintSize size() const;
    int dpi() const;

    QComboBox* sizeBox() const { return size_; }
    QDoubleSpinBox* widthBox() const { return width_; }
    QDoubleSpinBox* heightBox() const { return height_; }
    QComboBox* dpiBox() const { return dpi_; }

  private:
    void sizeChosen();

    QComboBox* size_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QComboBox* dpi_ = nullptr;
};

}  // namespace qarv::grapher
