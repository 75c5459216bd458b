#pragma once
// The results window ("Calculation Screen"): the results table, its editing
// and clipboard commands, the Excel commands, the diagram menu, About, Help,
// the way back to the data-entry window and Exit.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <map>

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
class QToolBar;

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

    // The checks of the row a run just appended (sheetRow: its row in the
    // analysis sheet). Flagged rows are marked beside their sample name,
    // with the flags on hover; the Checks panel shows the current row's.
    // `tidy` is the row of the tidy table (empty for a row without any
    // analysis), kept for Save Tidy Table.
    void addRowChecks(int sheetRow, const RowChecks& checks, TidyRow tidy = {});
    // The checks of a table row (grid row 2 on), or none.
    const RowChecks* rowChecks(int tableRow) const;
    // The Checks panel's text for a table row, and its summary line.
    QString checksText(int tableRow) const;
    QString checksSummary() const;
    QWidget* checksPanel() const { return checksPanel_; }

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

  private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void sendResults(bool fromToolbar);
    void openOutputWorkbook();
    void showRunError();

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

    struct CheckedRow {
        int sheetRow;
        RowChecks checks;
        TidyRow tidy;
    };
    void buildChecksPanel();
    void showCurrentChecks();
    std::vector<CheckedRow> checks_;  // one per table row, from grid row 2 on
    ChecksSummary summary_;
    QWidget* checksPanel_ = nullptr;
    QLabel* checksTitle_ = nullptr;
    QPlainTextEdit* checksView_ = nullptr;
};

}  // namespace qarv::ui
