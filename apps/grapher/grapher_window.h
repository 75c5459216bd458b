#pragma once
// The grapher's window: one diagram template drawn with the data of the
// last run, the sample name of a point as its tooltip, Reload, and Export
// to PNG, SVG and PDF.

#include <QMainWindow>
#include <QWidget>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "diagrams/diagram_document.h"
#include "scene_painter.h"
#include "ui/platform.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace qarv::grapher {

// Draws a document's scene at the widget's size.
class PlotWidget : public QWidget {
    Q_OBJECT
  public:
    explicit PlotWidget(QWidget* parent = nullptr);
    void setDocument(const DiagramDocument* document);
    void setSampleNames(bool on);
    // The field sets drawn, by name (see PlotOptions::shownFieldSets).
    void setFieldSets(std::vector<std::string> shown);
    // The scene as last painted (built for the widget's current size).
    const PlotScene& scene();
    // The marker nearest to a point within a few units, if any.
    const SceneMarker* markerAt(const QPointF& at);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    const DiagramDocument* document_ = nullptr;
    bool sampleNames_ = false;
    bool fieldSetsChosen_ = false;
    std::vector<std::string> shownFieldSets_;
    bool stale_ = true;
    PlotScene scene_;
};

class GrapherWindow : public QMainWindow {
    Q_OBJECT
  public:
    GrapherWindow(std::filesystem::path templatePath, std::filesystem::path workingFolder,
                  ui::Platform platform, QWidget* parent = nullptr);

    const DiagramDocument& document() const { return document_; }
    PlotWidget* plot() const { return plot_; }
    QAction* reloadAction() const { return reload_; }
    QAction* sampleNamesAction() const { return names_; }
    // One check box per field set of the diagram, in the legend panel.
    const std::vector<QCheckBox*>& fieldSetBoxes() const { return fieldBoxes_; }
    // What the diagram says about the fields it does not draw.
    QLabel* fieldsNoteLabel() const { return fieldsNote_; }
    // The size of exported pictures: the window's proportions (width 0), a
    // printed size; and the resolution of a printed PNG.
    void setExportSize(const PrintSize& size, int dpi);
    // The Export Size dialog: every size and resolution at once.
    void chooseExportSize();
    const PrintSize& exportSize() const { return printSize_; }
    int exportDpi() const { return dpi_; }
    QMenu* exportSizeMenu() const { return sizeMenu_; }
    // Shows all field sets, or none, or the named ones.
    void showAllFieldSets(bool all);
    void showFieldSets(const std::vector<std::string>& names);

    // Reads the template and its data file again.
    void reload();
    // Asks for a file name and writes the diagram in that format; the
    // picture has the size of the export, not of the window.
    void exportAs(ExportFormat format);

  private:
    void updateStatus();
    // The legend panel's check boxes for the document's field sets; a set
    // the user has already shown or hidden keeps that choice.
    void rebuildFieldSetBoxes();
    void fieldSetsToggled();

    std::filesystem::path templatePath_;
    std::filesystem::path workingFolder_;
    ui::Platform platform_;
    DiagramDocument document_;
    PlotWidget* plot_ = nullptr;
    QLabel* status_ = nullptr;
    QAction* reload_ = nullptr;
    QAction* names_ = nullptr;
    QMenu* sizeMenu_ = nullptr;
    QWidget* fieldPanel_ = nullptr;
    QVBoxLayout* fieldList_ = nullptr;
    QWidget* showButtons_ = nullptr;
    QLabel* fieldsNote_ = nullptr;
    std::vector<QCheckBox*> fieldBoxes_;
    // The size and resolution of exported pictures (File > Export Size).
    PrintSize printSize_;
    int dpi_ = kPrintDpi[0];
    // The user's choice so far, by set name.
    std::vector<std::pair<std::string, bool>> chosen_;
};

}  // namespace qarv::grapher
