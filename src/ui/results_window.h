#pragma once
// The results window ("Calculation Screen"): the results table, its editing
// and clipboard commands, the Excel commands, the diagram menu, About, Help,
// the way back to the data-entry window and Exit.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "diagrams/diagram_catalogue.h"
#include "results/results_table.h"
#include "results/row_checks.h"
#include "results/tidy_table.h"
#include "spreadsheet/spreadsheet_app.h"
#include "ui/app_context.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace qarv::ui {

class AboutWindow;
class GridView;
class ResultsHeadings;
class TextGridModel;

inline constexpr int kResultsToolbarButtons = 16;

class ResultsWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit ResultsWindow(AppContext& context, QWidget* parent = nullptr);
    ~ResultsWindow() override;

    ResultsTable& table() { return table_; }
    GridView* tableView() const { return tableView_; }
    TextGridModel* tableModel() const { return tableModel_; }
    ResultsHeadings* tableHeadings() const { return headings_; }
    QAction* menuAction(const QString& name) const;
    QAction* toolbarButton(int number) const;
    QMenu* editMenu() const { return editMenu_; }
    // Status panel 1 to 6.
    QString statusPanelText(int panel) const;
    QString statusPanelTip(int panel) const;
    QString headingCaption() const;
    QString titleCaption() const;
    QProgressBar* progressBar() const { return progress_; }

    // Panels 2 to 4: the run's formula basis and ferric iron method.
    void setRunConstants(const QString& cations, const QString& oxygens, const QString& method);
    // Panel 1: the file being calculated.
    void setSourceFile(const QString& path);
    // The table's rows changed (a run appended rows).
    void tableChanged();

    // The row a run just appended (sheetRow: its row in the analysis sheet),
    // with the input it was calculated from and its checks. Flagged rows are
    // marked beside their sample name, with the flags on hover; the Checks
    // panel shows the current row's. The window keeps the input compactly
    // and works the row's results out again when they are wanted (the
    // Checks panel, Save Tidy Table).
    void addRow(int sheetRow, const RowInput& input, const RowChecks& checks);
    // The checks of a table row (grid row 2 on), or none. The pointer holds
    // until the checks of another row are asked for.
    const RowChecks* rowChecks(int tableRow) const;
    // The Checks panel's text for a table row, and its summary line.
    QString checksText(int tableRow) const;
    QString checksSummary() const;
    QWidget* checksPanel() const { return checksPanel_; }

    // The "Name confidence" panel beside the table: for each oxyspinel row
    // of the window, the share of the uncertainty's draws that give the
    // row's own name (as the command line's batch --uncertainty works it
    // out, with its default errors, draws and seed), rows below the level
    // marked, the species the draws reach on hover.
    QWidget* confidencePanel() const { return confidencePanel_; }
    QTreeWidget* confidenceList() const { return confidenceList_; }
    bool nameConfidenceRunning() const { return confidenceWork_ != nullptr; }

  signals:
    void previousScreenWanted();
    void exitWanted();

  public slots:
    void pressToolbarButton(int number);
    void cut();
    void copy();
    void paste();
    void deleteCells();
    void selectAllCells();
    void exitFromMenu();
    void exitFromResults();
    void sendResultsToExcel();
    void sendResultsToExcelFromToolbar();
    void showOutputWorkbook();
    void quitOutputExcel();
    void about();
    void help();
    void showPreviousScreen();
    void openDiagram(const DiagramEntry& entry);
    void chooseAndOpenTemplate();
    // Asks for a file name and writes the tidy table of the window's rows,
    // as the command line's --tidy writes it.
    void saveTidyTable();
    // Works out the name confidence of the rows that have none yet, on
    // worker threads with the progress bar, and shows it in the panel.
    void computeNameConfidence();

  private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void sendResults(bool fromToolbar);
    void openOutputWorkbook();
    void showRunError();
    // Tells the user a command needs calculated rows, when the window holds
    // none ("... first, then <then>."); whether it did.
    bool refusedWithoutRows(const QString& then);

    AppContext& context_;
    ResultsTable table_;
    TextGridModel* tableModel_ = nullptr;
    GridView* tableView_ = nullptr;
    // Keeps the table's headings in view; a child of the view.
    ResultsHeadings* headings_ = nullptr;
    QLabel* title_ = nullptr;    // Label2
    QLabel* heading_ = nullptr;  // Label3
    QProgressBar* progress_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    std::map<QString, QAction*> menuActions_;
    std::array<QAction*, kResultsToolbarButtons + 1> buttons_{};
    std::array<QLabel*, 7> panels_{};
    QString dialogFileName_;
    QString tidyFileName_;
    // The link to the results workbook, opened with the window; each handle
    // is empty when its step failed.
    AppHandle excelApp_;
    WorkbookHandle outputBook_;
    SheetHandle outputSheet_;
    QPointer<AboutWindow> about_;

    // What the window keeps of a calculated row.
    struct KeptRow {
        const char* input = nullptr;  // packRowInput of the run's input, in inputBlocks_
        std::uint32_t inputSize = 0;
        int sheetRow = 0;
        bool flagged = false;
        std::string_view packedInput() const { return {input, inputSize}; }
    };
    // A row's results and checks, worked out again from its input.
    struct Recalculated {
        int index = -1;  // into rows_
        RowResults results;
        RowChecks checks;
    };
    void buildChecksPanel();
    void showCurrentChecks();
    // The row of rows_ at a table row (grid row 2 on), recalculated; null
    // for a row the window holds no input of.
    const Recalculated* recalculated(int tableRow) const;
    std::vector<KeptRow> rows_;  // one per table row, from grid row 2 on
    // The rows' packed inputs one after another, in blocks that are filled
    // up to their room and so never move.
    std::vector<std::string> inputBlocks_;
    const char* keepInput(std::string_view packed);
    mutable Recalculated recalculated_;

    struct ConfidenceWork;
    struct Confidence;
    void buildConfidencePanel();
    void confidenceProgress();
    void showConfidence();
    std::unique_ptr<ConfidenceWork> confidenceWork_;       // while the draws run
    std::vector<std::unique_ptr<Confidence>> confidence_;  // by rows_, once worked out
    QTimer* confidenceTimer_ = nullptr;
    QWidget* confidencePanel_ = nullptr;
    QTreeWidget* confidenceList_ = nullptr;
    ChecksSummary summary_;
    QWidget* checksPanel_ = nullptr;
    QLabel* checksTitle_ = nullptr;
    QPlainTextEdit* checksView_ = nullptr;
};

}  // namespace qarv::ui
