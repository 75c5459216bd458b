#pragma once
// The data-entry window: the program's main window. Its start-up screen and
// its data-entry screen with the analysis sheet, the file, edit, Excel and
// calculate commands, the toolbar and the status bar.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <system_error>

#include "sheet/analysis_sheet.h"
#include "sheet/edit_history.h"
#include "spreadsheet/spreadsheet_app.h"
#include "ui/app_context.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;

namespace qarv::ui {

class GridView;
class TextGridModel;
class ResultsWindow;
class AboutWindow;

// The one file dialog of the window: its filter and file name stay from one
// use to the next.
struct SharedFileDialog {
    QString filter;
    QString fileName;  // the full path chosen last, or empty after a cancel
};

inline constexpr int kDataEntryToolbarButtons = 22;

class DataEntryWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit DataEntryWindow(AppContext& context, QWidget* parent = nullptr);
    ~DataEntryWindow() override;

    // The menu item or toolbar button actions by name ("mnuNewFile") and
    // number (1 to 22; separators have none).
    QAction* menuAction(const QString& name) const;
    QAction* toolbarButton(int number) const;

    AnalysisSheet& sheet() { return sheet_; }
    GridView* sheetView() const { return sheetView_; }
    TextGridModel* sheetModel() const { return sheetModel_; }
    QString screenTitle() const;
    QString filePanelText() const;
    bool filePanelEnabled() const;
    bool startupFrameShown() const;
    bool sheetShown() const;
    const SharedFileDialog& fileDialog() const { return dialog_; }
    ResultsWindow* resultsWindow() const;
    QMenu* editMenu() const { return editMenu_; }

    // Creates the results window if it does not exist (which lays out its
    // table) and returns it.
    ResultsWindow* ensureResultsWindow();

    // Opens an analysis file as Open File does once its dialog has given
    // the path (a file named on the command line).
    void openPath(const QString& path);

    // Whether the sheet changed since it was last opened, saved or emptied
    // by New File; and the changes that Undo and Redo walk through.
    bool isModified() const { return history_.isModified(); }

    // The Calculate menu's ferric iron: a Fe3+/ΣFe for every row of a run,
    // or none for the charge balance.
    std::optional<double> ferricRatio() const { return ferricRatio_; }
    QString ferricPanelText() const;
    const EditHistory& history() const { return history_; }

  public slots:
    // Presses toolbar button n: its command, then the pending error's message.
    void pressToolbarButton(int number);

    void newFile();
    void openFile();
    void saveAs();
    void closeFile();
    void loadExcelIntoGrid();
    void importXls();
    void importXlsx();
    void editXls();
    void editXlsx();
    void exitProgram();
    void clearAllCells();
    void removeRow();
    void insertRow();
    void cut();
    void copy();
    void paste();
    void deleteCells();
    void selectAllCells();
    void undo();
    void redo();
    void calculate();
    void ferricByChargeBalance();
    void ferricFixedRatio();
    void about();
    void help();
    void displayNextScreen();

  protected:
    // The window's close button: a changed sheet asks first.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void setScreenTitle(const QString& title);
    void setFilePanel(const QString& text, bool enabled);
    void showSheet(bool shown);
    void setEditingCommandsEnabled(bool enabled);
    void setExcelImportEnabled(bool menuItems, bool buttons);
    void sheetChanged();
    void showRunError();
    void showFerricChoice();
    void importWorkbook(const QString& filter, bool stopWithoutFile);
    void loadWorkbookIntoSheet(const QString& filter, bool stopWithoutFile);
    void editDefaultWorkbook(const QString& name);
    QString showFileDialog(bool save, const QString& filter);
    // Leaves the failed file operation's error pending, with the file and
    // the system's reason for the user.
    void reportFileError(const std::error_code& error, const QString& path, const char* action);

    // Before a command that would replace or leave a changed sheet: asks
    // "Save changes to ...?". True when the command may go on (saved, or
    // the changes given up); false after Cancel or a failed save.
    bool maybeSave();
    // Save As: true when the file was written.
    bool saveSheetAs();
    // The user is told which cells an analysis file cannot hold as typed;
    // false when the user then cancels the save.
    bool acceptWindows1252Loss();
    // New File and Close without the question.
    void startNewSheet();
    void closeSheet();
    // Open File from the chosen path on.
    void openChosenPath(const QString& path);
    // Runs a change of the sheet's cells as one step of the undo history
    // (`area` none: the whole sheet).
    void recordChange(const std::optional<Region>& area, const std::function<void()>& change);
    void updateUndoActions();
    // Shows the grid's changed selection and its current cell.
    void showChangedSheet();

    AppContext& context_;
    AnalysisSheet sheet_;
    EditHistory history_;
    // The analysis file the sheet was last opened from or saved to; empty
    // for a new sheet.
    QString documentPath_;
    bool exiting_ = false;
    TextGridModel* sheetModel_ = nullptr;
    GridView* sheetView_ = nullptr;
    QLabel* screenTitle_ = nullptr;
    QFrame* startupFrame_ = nullptr;
    QLabel* filePanel_ = nullptr;
    QLabel* clockPanel_ = nullptr;
    QLabel* datePanel_ = nullptr;
    QLabel* ferricPanel_ = nullptr;
    std::optional<double> ferricRatio_;
    QMenu* editMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    std::map<QString, QAction*> menuActions_;
    std::array<QAction*, kDataEntryToolbarButtons + 1> buttons_{};
    SharedFileDialog dialog_;
    AppHandle spreadsheetApp_;  // the instance the last Load used, left open
    QPointer<ResultsWindow> results_;
    QPointer<AboutWindow> about_;
};

}  // namespace qarv::ui
