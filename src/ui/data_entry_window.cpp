/*
 * Runs the main data-entry window, which keeps a grid of analyses behind a start-up screen and
 * wires menus and a numbered toolbar to file, workbook import, editing, ferric iron and
 * calculation commands. Each menu item built from the tree and each toolbar press clears
 * context_.pending first and calls showRunError afterwards, so any failure a command records is
 * shown once, after the command. Sheet changes go through recordChange into history_, and
 * history_.isModified drives maybeSave, which the commands that replace or leave the sheet ask
 * first. A calculation run reaches the window's title, status bar, file dialog and results window
 * through a DataEntryRunHost built for that run.
 */
#include "ui/data_entry_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "batch/sheet_import.h"
#include "calc/calculation_run.h"
#include "calc/ferric_ratio.h"
#include "sheet/analysis_file.h"
#include "sheet/grid_editing.h"
#include "spreadsheet/workbook_import.h"
#include "ui/about_window.h"
#include "ui/artwork.h"
#include "ui/grid_commands.h"
#include "ui/grid_view.h"
#include "ui/handoffs.h"
#include "ui/results_window.h"
#include "ui/sheet_style.h"
#include "ui/text_grid_model.h"
#include "ui/window_parts.h"

namespace qarv::ui {
namespace {

// "Q a r v e l i o n" and 236 blanks.
const QString kWindowCaption = QStringLiteral("Q a r v e l i o n") + QString(236, QLatin1Char(' '));
// The 46 trailing blanks belong to the label's text, so they count in its width as the caption's
// blanks count in the title.
const QString kFeatureLine =
    QStringLiteral("     *Calculation    * Classification") + QString(46, QLatin1Char(' '));
// Each filter is a description, a bar, then the patterns; it goes to the platform dialogs as it
// stands, and its pattern is also the one saveAs writes under.
const QString kOpenFilter = QStringLiteral("Spinel(*.dor) |*.dor");
const QString kSaveFilter = QStringLiteral("Spinel files(*.dor) |*.dor");
// Shown in the file panel, disabled, while the start-up screen is up.
const QString kNoSelectedFile = QStringLiteral("No Selected File");
// The version macro is joined by literal concatenation, so it must expand to a string literal.
const QString kCreditLine =
    QStringLiteral("Qarvelion " QARVELION_VERSION " - free software for mineralogists");

// The texts of the title band's label for the start-up screen and for each file command;
// kDataEntryTitle replaces them once a command ends.
const QString kStartupTitle = QStringLiteral("Start-up Screen");
const QString kNewFileTitle = QStringLiteral("New  File");
const QString kOpenFileTitle = QStringLiteral("Open  File");
const QString kSaveAsTitle = QStringLiteral("Save As");

// The question before a changed sheet is replaced or left.
QString saveChangesQuestion(const QString& documentPath) {
    // An empty path means the sheet came from no file: newFile and workbook imports clear
    // documentPath_. For "/data/spinel.dor" the question reads Save changes to "spinel.dor"?.
    if (documentPath.isEmpty()) return QStringLiteral("Save changes to the new sheet?");
    return QStringLiteral("Save changes to \"%1\"?").arg(QFileInfo(documentPath).fileName());
}

// The warning before saving text that an analysis file cannot hold.
QString windows1252Warning(const AnalysisSheet& sheet, const std::vector<CellPos>& cells) {
    // At most eight cells are listed by name; with 11 cells the list holds 8 lines and then "and 3
    // more".
    constexpr std::size_t kListed = 8;
    QString list;
    for (std::size_t i = 0; i < cells.size() && i < kListed; ++i) {
        const CellPos cell = cells[i];
        // Each line gives the sheet row, the trimmed row-0 text of the cell's column as its
        // heading, and the cell's own text.
        list += QStringLiteral("\n  row %1, %2: %3")
                    .arg(cell.row)
                    .arg(QString::fromStdString(sheet.text(0, cell.column)).trimmed(),
                         QString::fromStdString(sheet.text(cell.row, cell.column)));
    }
    if (cells.size() > kListed)
        list += QStringLiteral("\n  and %1 more").arg(cells.size() - kListed);
    return QStringLiteral(
               "Analysis files store text in the Windows-1252 character set, which cannot "
               "hold some characters of these cells; each of them would be saved as \"?\":%1"
               "\n\nSave anyway?")
        .arg(list);
}

// The toolbar: button number, tip text, icon, command. Numbers without an
// entry are separators.
struct ButtonRow {
    // The button's slot in buttons_, the index that pressToolbarButton, kEditingButtons and
    // setExcelImportEnabled use; it is not the row's position in kButtons. Numbers 6, 12, 14 and
    // 19 have no row.
    int number;
    const char* tip;
    // One of the names toolbarIcon() draws.
    const char* icon;
    // A member command with no arguments, run as (this->*command)().
    void (DataEntryWindow::*command)();
};

// Buttons 15 and 16 run different paths: 15 loads without stopping when no file is chosen, 16 is
// the same command as the .xlsx menu item.
const ButtonRow kButtons[] = {
    {1, "New", "new", &DataEntryWindow::newFile},
    {2, "Open", "open", &DataEntryWindow::openFile},
    {3, "Save", "save", &DataEntryWindow::saveAs},
    {4, "Close", "close", &DataEntryWindow::closeFile},
    {5, "Exit", "exit", &DataEntryWindow::exitProgram},
    {7, "Cut", "cut", &DataEntryWindow::cut},
    {8, "Copy", "copy", &DataEntryWindow::copy},
    {9, "Paste", "paste", &DataEntryWindow::paste},
    {10, "Delete", "delete", &DataEntryWindow::deleteCells},
    {11, "Select All", "selectAll", &DataEntryWindow::selectAllCells},
    {13, "Calculate", "calculate", &DataEntryWindow::calculate},
    {15, "Load Excel (.xls)  into Grid", "loadXls", &DataEntryWindow::loadExcelIntoGrid},
    {16, "Load Excel (.xlsx)  into Grid", "loadXlsx", &DataEntryWindow::importXlsx},
    {17, "Edit Excel (.xls) File", "editXls", &DataEntryWindow::editXls},
    {18, "Edit Excel (.xlsx) File", "editXlsx", &DataEntryWindow::editXlsx},
    {20, "About", "about", &DataEntryWindow::about},
    {21, "Help", "help", &DataEntryWindow::help},
    {22, "Display Next Screen", "next", &DataEntryWindow::displayNextScreen},
};

// The menu tree: menus hold items, separators (empty name) and sub-menus.
struct MenuItemRow {
    // The object name, also the key in menuActions_; an empty first character is the only test for
    // a separator.
    const char* name;  // "" for a separator
    const char* caption;
    // Parsed by QKeySequence; an empty text gives no shortcut.
    const char* shortcut;
    // Null for separators and sub-menu holders; every row with a name and no sub-menu is connected
    // and run, so it needs a command.
    void (DataEntryWindow::*command)();
    // A non-empty list makes the row a sub-menu, and its command is never used.
    std::vector<MenuItemRow> submenu{};
};

// One menu-bar menu: its object name, its caption and its rows.
struct MenuRow {
    const char* name;
    QString caption;
    std::vector<MenuItemRow> items;
};

// The shared separator row: an empty name, no shortcut, no command.
const MenuItemRow kSeparator{"", "", "", nullptr};

// Built anew on each call; buildMenus walks the returned vector once, so the rows live only while
// the menus are being built.
std::vector<MenuRow> menuTree() {
    return {
        {"mnuFile",
         QStringLiteral("File"),
         {
             {"mnuNewFile", "New File", "Ctrl+N", &DataEntryWindow::newFile},
             {"mnuOpenFile", "Open File", "Ctrl+O", &DataEntryWindow::openFile},
             {"mnuSaveAs", "Save As", "Ctrl+S", &DataEntryWindow::saveAs},
             {"mnuClose", "Close", "Ctrl+C", &DataEntryWindow::closeFile},
             kSeparator,
             {"mnuOEF",
              "Open Excel File",
              "",
              nullptr,
              {kSeparator,
               {"mnu9703", "1997 - 2003 Files (.xls)", "Ctrl+G", &DataEntryWindow::importXls},
               {"mnu07Later", "2007 - Later (.xlsx)", "Ctrl+H", &DataEntryWindow::importXlsx},
               kSeparator}},
             {"mnuEEF",
              "Edit Excel File",
              "",
              nullptr,
              {kSeparator,
               {"mnu9703e", "1997 - 2003 Files (.xls)", "Ctrl+F1", &DataEntryWindow::editXls},
               {"mnu07Latere", "2007 - Later (.xlsx)", "Ctrl+F2", &DataEntryWindow::editXlsx},
               kSeparator}},
             kSeparator,
             {"mnuExit", "Exit", "Ctrl+X", &DataEntryWindow::exitProgram},
         }},
        {"mnuEdit",
         QStringLiteral("Edit"),
         {
             {"mnuClear", "Clear All", "Ctrl+A", &DataEntryWindow::clearAllCells},
             {"mnuDelete", "Remove Row", "Ctrl+D", &DataEntryWindow::removeRow},
             {"mnuEditInsertRow", "Insert Row", "Ctrl+I", &DataEntryWindow::insertRow},
             kSeparator,
             {"mnuEditCut", "Cut", "Ctrl+T", &DataEntryWindow::cut},
             {"mnuEditCopy", "Copy", "Ctrl+Y", &DataEntryWindow::copy},
             {"mnuEditPaste", "Paste", "Ctrl+P", &DataEntryWindow::paste},
             {"mnuEditDelete", "Delete", "Ctrl+L", &DataEntryWindow::deleteCells},
             {"mnuEditSelectAll", "Select All", "Ctrl+E", &DataEntryWindow::selectAllCells},
             kSeparator,
             {"mnuEditUndo", "Undo", "Ctrl+Z", &DataEntryWindow::undo},
             {"mnuEditRedo", "Redo", "Ctrl+Shift+Z", &DataEntryWindow::redo},
         }},
        {"mnuCalculate",
         QStringLiteral("Calculate"),
         {{"mnuOpen", "Open File to Calculate", "Ctrl+F", &DataEntryWindow::calculate},
          kSeparator,
          {"mnuFerric",
           "Ferric iron",
           "",
           nullptr,
           {{"mnuFerricDroop", "By charge balance (Droop 1987)", "",
             &DataEntryWindow::ferricByChargeBalance},
            {"mnuFerricFixed", "Fixed Fe3+/ΣFe...", "", &DataEntryWindow::ferricFixedRatio}}}}},
    };
}

// The menu items and buttons that editing a sheet enables and the start-up
// screen disables.
const char* const kEditingItems[] = {
    "mnuSaveAs",  "mnuClose",    "mnuClear",     "mnuDelete",     "mnuEditInsertRow",
    "mnuEditCut", "mnuEditCopy", "mnuEditPaste", "mnuEditDelete", "mnuEditSelectAll"};
// Calculate (13) is not among them: it stays usable on the start-up screen, as the constructor
// sets it.
constexpr int kEditingButtons[] = {3, 4, 7, 8, 9, 10, 11};

}  // namespace

// ---------------------------------------------------------------------------
// The calculation run's view of this window.

class DataEntryRunHost : public RunHost {
  public:
    // calculate builds one host on the stack per run; the host keeps references to the window, the
    // application context and the window's dialog state, so it must not outlive the run.
    explicit DataEntryRunHost(DataEntryWindow& window, AppContext& context,
                              SharedFileDialog& dialog)
        : w_(window), context_(context), dialog_(dialog) {}

    // emitTitle, filePanel and showError are set by calculate before the run starts; calling an
    // empty std::function throws std::bad_function_call.
    void setScreenTitle(std::string_view title) override {
        emitTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
    }
    // The results window is made on first demand, so a run can fill its table before the window is
    // shown.
    ResultsTable& resultsTable() override { return w_.ensureResultsWindow()->table(); }
    void setRunConstants(std::string_view cations, std::string_view oxygens,
                         std::string_view method) override {
        w_.ensureResultsWindow()->setRunConstants(QString::fromUtf8(cations.data(), cations.size()),
                                                  QString::fromUtf8(oxygens.data(), oxygens.size()),
                                                  QString::fromUtf8(method.data(), method.size()));
    }
    // True when the sheet holds unsaved changes or the "Open File to Calculate" item is checked;
    // openChosenPath sets that check whenever a path is chosen.
    bool analysisFileOpened() const override {
        return sheetHoldsAnalyses || w_.menuAction("mnuOpen")->isChecked();
    }
    // dialogShown tells calculate that this run chose a file, so the sheet then counts as saved
    // under that name; the proposed name is the last one chosen in this window.
    void showOpenDialog(std::string_view filter) override {
        dialogShown = true;
        dialog_.filter = QString::fromUtf8(filter.data(), static_cast<int>(filter.size()));
        dialog_.fileName =
            context_.platform.dialogs->openFile(&w_, dialog_.filter, dialog_.fileName);
    }
    // The last chosen name, whether from this run's dialog or an earlier one of the window.
    std::string fileDialogName() const override { return dialog_.fileName.toStdString(); }
    void setFilePanel(std::string_view text) override {
        filePanel(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    }
    void showResultsWindow() override {
        ResultsWindow* results = w_.ensureResultsWindow();
        results->show();
        results->raise();
    }
    void showSourceFile(std::string_view path) override {
        w_.ensureResultsWindow()->setSourceFile(
            QString::fromUtf8(path.data(), static_cast<int>(path.size())));
    }
    void reportPendingError() override { showError(); }
    // Diagrams go into the process's working directory.
    std::filesystem::path diagramFolder() const override { return std::filesystem::current_path(); }
    // checkRow refills the one checks_ object from each row's results before the row, its input
    // and the checks go to the results table.
    void rowCalculated(int sheetRow, const RowInput& input, const RowResults& results) override {
        checkRow(results, checks_);
        w_.ensureResultsWindow()->addRow(sheetRow, input, checks_);
    }
    NumberFormatSettings numberSettings() const override { return regionalNumberSettings(); }
    // No value means the charge-balance estimate; a value is the ratio set in ferricFixedRatio.
    std::optional<double> fixedFerricRatio() const override { return w_.ferricRatio(); }

    std::function<void(const QString&)> emitTitle;
    std::function<void(const QString&)> filePanel;
    std::function<void()> showError;
    // Set by calculate from history_.isModified() before the run.
    bool sheetHoldsAnalyses = false;
    // Starts false and turns true only in showOpenDialog.
    bool dialogShown = false;

  private:
    DataEntryWindow& w_;
    AppContext& context_;
    SharedFileDialog& dialog_;
    RowChecks checks_;  // reused from row to row
};

// ---------------------------------------------------------------------------

DataEntryWindow::DataEntryWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), context_(context) {
    // The caption holds 236 trailing blanks after the spaced program name.
    setWindowTitle(kWindowCaption);
    setObjectName(QStringLiteral("kkj"));
    // spinelPicture(64) draws at the highest device pixel ratio among the screens, so the icon
    // stays sharp on any of them.
    setWindowIcon(QIcon(spinelPicture(64)));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    // Title band: the screen title and the banner.
    auto* band = new QFrame(central);
    band->setObjectName(QStringLiteral("Frame2"));
    band->setFrameShape(QFrame::StyledPanel);
    auto* bandLayout = new QHBoxLayout(band);
    screenTitle_ = new QLabel(kStartupTitle, band);
    screenTitle_->setObjectName(QStringLiteral("screenTitle"));
    QFont titleFont = screenTitle_->font();
    // The title is 1.4 times the default size: a 9-point font becomes 12.6 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setItalic(true);
    titleFont.setBold(true);
    screenTitle_->setFont(titleFont);
    auto* banner = new QLabel(kBanner, band);
    banner->setObjectName(QStringLiteral("banner"));
    QFont bannerFont = banner->font();
    bannerFont.setItalic(true);
    banner->setFont(bannerFont);
    bandLayout->addWidget(screenTitle_);
    bandLayout->addStretch();
    bandLayout->addWidget(banner);
    layout->addWidget(band);

    // Start-up frame: the program title, the feature line, two crystals.
    startupFrame_ = new QFrame(central);
    startupFrame_->setObjectName(QStringLiteral("Frame1"));
    startupFrame_->setFrameShape(QFrame::StyledPanel);
    auto* startupLayout = new QHBoxLayout(startupFrame_);
    auto* leftPicture = new QLabel(startupFrame_);
    // The two crystals differ in size, 160 and 110 device-independent pixels.
    leftPicture->setPixmap(spinelPicture(160));
    auto* rightPicture = new QLabel(startupFrame_);
    rightPicture->setPixmap(spinelPicture(110));
    auto* titles = new QVBoxLayout;
    auto* programTitle = new QLabel(QStringLiteral("Q a r v e l i o n"), startupFrame_);
    programTitle->setObjectName(QStringLiteral("programTitle"));
    QFont programFont = programTitle->font();
    // The program title is 3.2 times the default size, 9 points giving 28.8.
    programFont.setPointSizeF(programFont.pointSizeF() * 3.2);
    programFont.setBold(true);
    programTitle->setFont(programFont);
    programTitle->setAlignment(Qt::AlignCenter);
    auto* features = new QLabel(kFeatureLine, startupFrame_);
    features->setObjectName(QStringLiteral("lblLabel1Form1"));
    QFont featureFont = features->font();
    featureFont.setPointSizeF(featureFont.pointSizeF() * 1.3);
    features->setFont(featureFont);
    features->setAlignment(Qt::AlignCenter);
    titles->addStretch();
    titles->addWidget(programTitle);
    titles->addWidget(features);
    titles->addStretch();
    startupLayout->addStretch();
    startupLayout->addWidget(leftPicture);
    startupLayout->addLayout(titles);
    startupLayout->addWidget(rightPicture);
    startupLayout->addStretch();
    // The start-up frame and the sheet both take stretch 1; showSheet keeps only one of them
    // visible.
    layout->addWidget(startupFrame_, 1);

    // The sheet.
    sheetModel_ = new TextGridModel(sheet_, analysisSheetStyle(), this);
    sheetView_ = new GridView(sheetModel_, EnterMove::NextColumn, central);
    sheetView_->setObjectName(QStringLiteral("MSFlexGrid1"));
    sheetView_->editBuffer()->setObjectName(QStringLiteral("Text1"));
    sheetView_->setFont(gridFont());
    layout->addWidget(sheetView_, 1);
    // The view gets the same history_ that recordChange fills, and each edit in the view refreshes
    // Undo and Redo.
    sheetView_->setHistory(&history_);
    connect(sheetView_, &GridView::contextMenuWanted, this, [this](const QPoint& pos) {
        // Horizontally centred on the mouse pointer.
        const QSize size = editMenu_->sizeHint();
        // For a menu 200 pixels wide and a pointer at x = 500 the menu opens at x = 400.
        editMenu_->popup(QPoint(pos.x() - size.width() / 2, pos.y()));
    });
    connect(sheetView_, &GridView::edited, this, &DataEntryWindow::updateUndoActions);
    connect(sheetView_, &GridView::deleteKeyPressed, this, [this] {
        // The key acts only while the Delete item is enabled, that is, while a sheet is being
        // edited.
        if (menuAction(QStringLiteral("mnuEditDelete"))->isEnabled()) deleteCells();
    });
    setCentralWidget(central);

    // Order matters: showFerricChoice needs the ferric items and ferricPanel_, and
    // setEditingCommandsEnabled needs both the menu items and the buttons.
    buildMenus();
    buildToolbar();
    buildStatusBar();
    showFerricChoice();
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &DataEntryWindow::help);

    // Start-up: the editing commands are disabled, the sheet is hidden, and
    // the sheet is laid out.
    setEditingCommandsEnabled(false);
    // Calculate stays usable on the start-up screen, since a run can open its own file.
    buttons_[13]->setEnabled(true);
    showSheet(false);
    setFilePanel(kNoSelectedFile, false);
    // The sheet is laid out once here, though hidden, so the grid has its columns before the first
    // command shows it.
    sheet_.capCell();
    sheetChanged();
    resize(1100, 700);
}

// The results and about windows are made without a parent, so they are deleted here while they
// still exist.
DataEntryWindow::~DataEntryWindow() {
    // The view and model refer to the sheet, a member that goes before the
    // window's child widgets would.
    delete sheetView_;
    delete sheetModel_;
    if (results_) delete results_.data();
    if (about_) delete about_.data();
}

// Unknown names give null; the callers in this window dereference the result at once, so each name
// they pass must be one that buildMenus registers.
QAction* DataEntryWindow::menuAction(const QString& name) const {
    const auto it = menuActions_.find(name);
    return it == menuActions_.end() ? nullptr : it->second;
}

// Numbers outside 1 to kDataEntryToolbarButtons give null rather than reading past buttons_.
QAction* DataEntryWindow::toolbarButton(int number) const {
    return number >= 1 && number <= kDataEntryToolbarButtons ? buttons_[number] : nullptr;
}

// Null until the first ensureResultsWindow call.
ResultsWindow* DataEntryWindow::resultsWindow() const {
    return results_.data();
}

QString DataEntryWindow::screenTitle() const {
    return screenTitle_->text();
}
QString DataEntryWindow::filePanelText() const {
    return filePanel_->text();
}
bool DataEntryWindow::filePanelEnabled() const {
    return filePanel_->isEnabled();
}
bool DataEntryWindow::startupFrameShown() const {
    // isHidden rather than isVisible, so the answer holds while the main window itself is not on
    // screen.
    return !startupFrame_->isHidden();
}
bool DataEntryWindow::sheetShown() const {
    return !sheetView_->isHidden();
}

// Every menu, sub-menu and item is stored in menuActions_ under its object name, the lookup that
// menuAction and the enabling code use.
void DataEntryWindow::buildMenus() {
    for (const MenuRow& row : menuTree()) {
        QMenu* menu = menuBar()->addMenu(row.caption);
        menu->setObjectName(QString::fromLatin1(row.name));
        // The separators that open and close a menu are part of its look.
        menu->setSeparatorsCollapsible(false);
        // A menu's own action is stored too, so a whole menu can be found by name.
        menuActions_[menu->objectName()] = menu->menuAction();
        // The Edit menu doubles as the grid's context menu.
        if (menu->objectName() == QLatin1String("mnuEdit")) editMenu_ = menu;
        // fill is a std::function so that the lambda can call itself for sub-menus.
        std::function<void(QMenu*, const std::vector<MenuItemRow>&)> fill =
            [&](QMenu* target, const std::vector<MenuItemRow>& items) {
                for (const MenuItemRow& item : items) {
                    // Only the first character is tested; a row with an empty name becomes a
                    // separator whatever else it holds.
                    if (item.name[0] == '\0') {
                        target->addSeparator();
                    } else if (!item.submenu.empty()) {
                        QMenu* sub = target->addMenu(QString::fromUtf8(item.caption));
                        sub->setObjectName(QString::fromLatin1(item.name));
                        // Sub-menus keep their opening and closing separators for the same reason
                        // as menus.
                        sub->setSeparatorsCollapsible(false);
                        menuActions_[sub->objectName()] = sub->menuAction();
                        fill(sub, item.submenu);
                    } else {
                        QAction* action = target->addAction(QString::fromUtf8(item.caption));
                        action->setObjectName(QString::fromLatin1(item.name));
                        action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
                        // The shortcut fires only while this window is active, not in the results
                        // or about window.
                        action->setShortcutContext(Qt::WindowShortcut);
                        // The command is copied out because the row belongs to menuTree()'s
                        // temporary vector, gone once building ends.
                        const auto command = item.command;
                        connect(action, &QAction::triggered, this,
                                [this, action, command](bool checked) {
                                    // A check mark is the command's state, set by the
                                    // commands themselves; choosing the item leaves it.
                                    if (action->isCheckable()) action->setChecked(!checked);
                                    // Cleared first, so the error shown afterwards is this
                                    // command's alone.
                                    context_.pending.clear();
                                    (this->*command)();
                                    // A failure is reported as the toolbar reports it.
                                    showRunError();
                                });
                        menuActions_[action->objectName()] = action;
                    }
                }
            };
        // The top-level rows fill the menu; sub-menus are filled by the same recursion.
        fill(menu, row.items);
    }
    // Made checkable after the items exist; the triggered handler reads isCheckable when run, so
    // it still applies.
    menuAction(QStringLiteral("mnuOpen"))->setCheckable(true);
    // The two ferric items are kept as a pair by showFerricChoice, not by an action group.
    for (const char* name : {"mnuFerricDroop", "mnuFerricFixed"}) {
        menuAction(QString::fromLatin1(name))->setCheckable(true);
    }
    // Ctrl+V pastes too, as in every other program.
    menuAction(QStringLiteral("mnuEditPaste"))
        ->setShortcuts(
            {QKeySequence(QStringLiteral("Ctrl+P")), QKeySequence(QStringLiteral("Ctrl+V"))});

    // "About" is a menu title that runs its command at once.
    QAction* aboutAction = menuBar()->addAction(QStringLiteral("About"));
    aboutAction->setObjectName(QStringLiteral("mnuAbout"));
    // Connected straight to about, so this item neither clears nor reports context_.pending.
    connect(aboutAction, &QAction::triggered, this, &DataEntryWindow::about);
    menuActions_[aboutAction->objectName()] = aboutAction;

    // "Help" and 53 blanks: opening the menu runs Help, and so does its item.
    addHelpMenu(
        *this, QStringLiteral("Help") + QString(53, QLatin1Char(' ')), [this] { help(); },
        menuActions_);
}

void DataEntryWindow::buildToolbar() {
    // buttons_ is filled by button number from kButtons, and each press goes through
    // pressToolbarButton.
    toolbar_ = addNumberedToolbar(*this, kButtons, buttons_,
                                  [this](int number) { pressToolbarButton(number); });
}

void DataEntryWindow::buildStatusBar() {
    // filePanel_ stretches on the left; ferric iron, clock, date and credit are permanent widgets
    // on the right, in that order.
    filePanel_ = new QLabel(this);
    filePanel_->setObjectName(QStringLiteral("StatusBar1_1"));
    clockPanel_ = new QLabel(this);
    clockPanel_->setObjectName(QStringLiteral("StatusBar1_2"));
    datePanel_ = new QLabel(this);
    datePanel_->setObjectName(QStringLiteral("StatusBar1_3"));
    auto* credit = new QLabel(kCreditLine, this);
    credit->setObjectName(QStringLiteral("StatusBar1_4"));
    // The ferric iron of the runs, shown while a fixed ratio applies.
    ferricPanel_ = new QLabel(this);
    ferricPanel_->setObjectName(QStringLiteral("StatusBar1_5"));
    statusBar()->addWidget(filePanel_, 1);
    statusBar()->addPermanentWidget(ferricPanel_);
    statusBar()->addPermanentWidget(clockPanel_);
    statusBar()->addPermanentWidget(datePanel_);
    statusBar()->addPermanentWidget(credit);
    // Time and date in the default locale's short formats.
    auto tick = [this] {
        const QLocale locale;
        clockPanel_->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
        datePanel_->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    };
    // Run once at once so the panels are not blank for the first second, then every 1000 ms.
    tick();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(1000);
}

// The row is found by button number, not position: pressing 13 runs calculate. A number with no
// row runs nothing.
void DataEntryWindow::pressToolbarButton(int number) {
    context_.pending.clear();
    for (const ButtonRow& row : kButtons) {
        if (row.number == number) {
            // A disabled button runs nothing and returns before the error is shown; pending was
            // just cleared, so nothing is lost.
            if (buttons_[number] != nullptr && !buttons_[number]->isEnabled()) return;
            (this->*row.command)();
            break;
        }
    }
    showRunError();
}

// Nothing is shown when runErrorMessage has no text for the pending number in this window; the
// detail follows after a blank line. context_.pending is left as it is.
void DataEntryWindow::showRunError() {
    const auto message = runErrorMessage(context_.pending.number, RunErrorWindow::DataEntry);
    if (!message) return;
    QString text = QString::fromUtf8(message->data(), static_cast<int>(message->size()));
    if (!context_.pending.detail.empty())
        text += QStringLiteral("\n\n") + QString::fromStdString(context_.pending.detail);
    context_.platform.messages->show(this, kProgramTitle, text);
}

void DataEntryWindow::setScreenTitle(const QString& title) {
    screenTitle_->setText(title);
}

void DataEntryWindow::setFilePanel(const QString& text, bool enabled) {
    filePanel_->setText(text);
    filePanel_->setEnabled(enabled);
}

void DataEntryWindow::showSheet(bool shown) {
    // The edit buffer is shown and hidden with the view, and the start-up frame is shown exactly
    // when the sheet is not.
    sheetView_->setVisible(shown);
    sheetView_->editBuffer()->setVisible(shown);
    startupFrame_->setVisible(!shown);
}

void DataEntryWindow::setEditingCommandsEnabled(bool enabled) {
    for (const char* name : kEditingItems)
        menuAction(QString::fromLatin1(name))->setEnabled(enabled);
    for (int number : kEditingButtons) buttons_[number]->setEnabled(enabled);
    // Undo and Redo depend on the Cut item's state, so they are refreshed after it changes.
    updateUndoActions();
}

void DataEntryWindow::updateUndoActions() {
    // The Cut item, one of kEditingItems, stands for "a sheet is being edited".
    const bool editing = menuAction(QStringLiteral("mnuEditCut"))->isEnabled();
    menuAction(QStringLiteral("mnuEditUndo"))->setEnabled(editing && history_.canUndo());
    menuAction(QStringLiteral("mnuEditRedo"))->setEnabled(editing && history_.canRedo());
}

// Cut, delete and paste pass the area they change; the other commands pass none.
void DataEntryWindow::recordChange(const std::optional<Region>& area,
                                   const std::function<void()>& change) {
    history_.record(sheet_, area, change);
    updateUndoActions();
}

// Used after undo and redo: the grid is laid out again and scrolled to the current cell.
void DataEntryWindow::showChangedSheet() {
    sheetChanged();
    sheetView_->showCurrentCell();
}

// Menu items and buttons are set apart: openChosenPath turns the items off while keeping button 15
// as it was.
void DataEntryWindow::setExcelImportEnabled(bool menuItems, bool buttons) {
    menuAction(QStringLiteral("mnu9703"))->setEnabled(menuItems);
    menuAction(QStringLiteral("mnu07Later"))->setEnabled(menuItems);
    buttons_[15]->setEnabled(buttons);
    buttons_[16]->setEnabled(buttons);
}

// Needed after any change to sheet_ made outside the view: the model is reset, the columns laid
// out and the selection shown again.
void DataEntryWindow::sheetChanged() {
    sheetModel_->gridReset();
    applyColumnLayout(*sheetView_, sheet_);
    sheetView_->showGridSelection();
}

// The filter and the chosen name stay in dialog_, shared with the run host, so the next dialog
// starts from the last name.
QString DataEntryWindow::showFileDialog(bool save, const QString& filter) {
    dialog_.filter = filter;
    if (save) {
        // An analysis file is proposed under its own extension, so that
        // saving never proposes to write over the workbook last loaded.
        QString proposed = dialog_.fileName;
        const QFileInfo info(proposed);
        // An empty name or a name already ending in .dor, in any case, is proposed as it stands;
        // "/d/a.b.xlsx" becomes "/d/a.b.dor", since completeBaseName keeps all but the last
        // suffix.
        if (!proposed.isEmpty() &&
            info.suffix().compare(QLatin1String("dor"), Qt::CaseInsensitive) != 0)
            proposed = info.dir().filePath(info.completeBaseName() + QStringLiteral(".dor"));
        dialog_.fileName = context_.platform.dialogs->saveFile(this, filter, proposed);
    } else {
        dialog_.fileName = context_.platform.dialogs->openFile(this, filter, dialog_.fileName);
    }
    return dialog_.fileName;
}

void DataEntryWindow::reportFileError(const std::error_code& error, const QString& path,
                                      const char* action) {
    // An error code of zero gives "unknown reason", as in "grid.dor" could not be written: unknown
    // reason.
    const std::string reason = error ? error.message() : std::string("unknown reason");
    // The error is left in context_.pending for the command's showRunError.
    context_.pending.set(
        runErrorNumber(error, path.toStdString()),
        "\"" + path.toStdString() + "\" could not be " + action + ": " + reason + ".");
}

// True means the caller may go on. An unchanged sheet asks nothing; Save saves, Discard marks the
// sheet clean, Cancel stops the caller.
bool DataEntryWindow::maybeSave() {
    if (!history_.isModified()) return true;
    switch (context_.platform.messages->askSaveChanges(this, kProgramTitle,
                                                       saveChangesQuestion(documentPath_))) {
        case SaveChoice::Save: {
            // Kept because saveSheetAs changes the title and may change the file panel even when
            // it fails.
            const QString title = screenTitle();
            const QString panel = filePanel_->text();
            const bool panelEnabled = filePanel_->isEnabled();
            if (saveSheetAs()) return true;
            // Not saved: the failure is shown here, and the command that
            // asked does not go on; the window stays as it was.
            showRunError();
            // Cleared after showing, so the showRunError that follows the calling command does not
            // show it again.
            context_.pending.clear();
            setScreenTitle(title);
            setFilePanel(panel, panelEnabled);
            return false;
        }
        case SaveChoice::Discard:
            // Marked clean so that a command asking again does not repeat the question.
            history_.markClean();
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

void DataEntryWindow::closeEvent(QCloseEvent* event) {
    // exiting_ is set by exitProgram after its own question, so the user is not asked twice; a
    // hidden window closes without asking.
    if (!exiting_ && isVisible() && !maybeSave()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------------------
// File commands

void DataEntryWindow::newFile() {
    // Making the new sheet is one step to undo; the sheet then counts as unchanged and as
    // belonging to no file.
    if (!maybeSave()) return;
    recordChange(std::nullopt, [this] { startNewSheet(); });
    history_.markClean();
    documentPath_.clear();
}

// Also the first step of each workbook load. A template write that fails leaves its error in
// context_.pending and the new sheet is still shown.
void DataEntryWindow::startNewSheet() {
    setScreenTitle(kNewFileTitle);
    clearAll(sheet_);
    startupFrame_->hide();
    setFilePanel(QStringLiteral("New File"), true);
    showSheet(true);
    setEditingCommandsEnabled(true);
    sheet_.capCell();
    std::error_code error;
    // The emptied sheet is written out as the grid template file.
    if (!writeAnalysisFile(std::string(kGridTemplateFileName), sheet_, nullptr, &error)) {
        reportFileError(error,
                        QString::fromUtf8(kGridTemplateFileName.data(),
                                          static_cast<int>(kGridTemplateFileName.size())),
                        "written");
    }
    sheetChanged();
}

// Editing is enabled before the dialog; openChosenPath returns to the start-up screen when nothing
// is chosen.
void DataEntryWindow::openFile() {
    if (!maybeSave()) return;
    setScreenTitle(kOpenFileTitle);
    setEditingCommandsEnabled(true);
    startupFrame_->hide();
    openChosenPath(showFileDialog(false, kOpenFilter));
}

// Not run from a menu or button, so it clears and reports the pending error itself; the path is
// made absolute before it is stored as the dialog's name.
void DataEntryWindow::openPath(const QString& path) {
    if (!maybeSave()) return;
    context_.pending.clear();
    setScreenTitle(kOpenFileTitle);
    setEditingCommandsEnabled(true);
    startupFrame_->hide();
    dialog_.filter = kOpenFilter;
    dialog_.fileName = QFileInfo(path).absoluteFilePath();
    openChosenPath(dialog_.fileName);
    showRunError();
}

// An empty path (a cancelled dialog) closes the sheet. Otherwise the load is one step to undo; a
// missing, empty or unreadable file leaves an error pending, the sheet as it was and the old file
// panel.
void DataEntryWindow::openChosenPath(const QString& path) {
    const QString previousPanel = filePanel_->text();
    const bool previousPanelEnabled = filePanel_->isEnabled();
    showSheet(true);
    // The current file name is set even when empty.
    context_.currentFileName = path.toStdString();
    filePanel_->setEnabled(true);
    // The check mark tells a later run, through analysisFileOpened, that the sheet came from an
    // analysis file.
    menuAction(QStringLiteral("mnuOpen"))->setChecked(true);
    filePanel_->setText(path);
    if (path.isEmpty()) {
        sheet_.capCell();
        sheetChanged();
        closeSheet();
        return;
    }
    bool loaded = false;
    recordChange(std::nullopt, [&] {
        sheet_.capCell();
        if (!QFileInfo::exists(path)) {
            context_.pending.set(err::kFileNotFound, "\"" + path.toStdString() +
                                                         "\" does not exist; the sheet was "
                                                         "left as it was.");
            return;
        }
        // The workbook menu items are turned off; button 15 keeps its state until after the load.
        setExcelImportEnabled(false, buttons_[15]->isEnabled());
        const AnalysisFileText file = readAnalysisFile(path.toStdString());
        if (file.ok) {
            layBlockText(sheet_, file.blockText);
            loaded = true;
        } else if (QFileInfo(path).size() == 0) {
            context_.pending.set(err::kInvalidFileFormat,
                                 "\"" + path.toStdString() +
                                     "\" is empty: it holds no analyses, so the sheet was left "
                                     "as it was.");
        } else {
            context_.pending.set(err::kInvalidFileFormat,
                                 "\"" + path.toStdString() + "\" could not be opened: " +
                                     file.error + ". The sheet was left as it was.");
        }
    });
    if (loaded) {
        history_.markClean();
        documentPath_ = path;
    } else {
        // The status bar names only a file the sheet holds.
        setFilePanel(previousPanel, previousPanelEnabled);
    }
    // Every non-empty path, loaded or not, ends under the data-entry title with buttons 15 and 16
    // off.
    setScreenTitle(
        QString::fromUtf8(kDataEntryTitle.data(), static_cast<int>(kDataEntryTitle.size())));
    buttons_[15]->setEnabled(false);
    buttons_[16]->setEnabled(false);
    sheetChanged();
}

void DataEntryWindow::saveAs() {
    saveSheetAs();
}

// True only when the file was written. A cancelled dialog empties the file panel; a declined
// warning returns at once; a failed write restores the old panel and leaves the error pending.
bool DataEntryWindow::saveSheetAs() {
    setScreenTitle(kSaveAsTitle);
    const QString previousPanel = filePanel_->text();
    const QString path = showFileDialog(true, kSaveFilter);
    showSheet(true);
    if (path.isEmpty()) {
        filePanel_->setText(path);
        return false;
    }
    // Declining keeps the sheet unsaved and changes nothing else.
    if (!acceptWindows1252Loss()) return false;
    std::error_code error;
    const bool saved = writeAnalysisFile(path.toStdString(), sheet_, nullptr, &error);
    if (saved) {
        filePanel_->setText(path);
        history_.markClean();
        documentPath_ = path;
    } else {
        // The status bar never names a file that was not saved.
        filePanel_->setText(previousPanel);
        reportFileError(error, path, "saved");
    }
    sheetChanged();
    return saved;
}

bool DataEntryWindow::acceptWindows1252Loss() {
    // No such cells means no question; otherwise the answer decides.
    const std::vector<CellPos> cells = cellsOutsideWindows1252(sheet_);
    if (cells.empty()) return true;
    return context_.platform.messages->confirm(this, kProgramTitle,
                                               windows1252Warning(sheet_, cells));
}

// The cells and history stay as they are; only the view returns to the start-up screen.
void DataEntryWindow::closeFile() {
    if (!maybeSave()) return;
    closeSheet();
}

void DataEntryWindow::closeSheet() {
    setScreenTitle(kStartupTitle);
    showSheet(false);
    setEditingCommandsEnabled(false);
    // The workbook imports are usable again from the start-up screen.
    setExcelImportEnabled(true, true);
}

// ---------------------------------------------------------------------------
// Excel commands, over the program's own workbook layer.

namespace {
// Either command reads any workbook, told apart by content; each offers its
// own kind first, and OpenDocument spreadsheets beside.
const QString kOldFormatFilter =
    QStringLiteral("Spreadsheets (*.xls *.xlsx *.ods *.fods)|*.xls *.xlsx *.ods *.fods");
// Same patterns as the old-format filter, with .xlsx offered first.
const QString kNewFormatFilter =
    QStringLiteral("Spreadsheets (*.xlsx *.xls *.ods *.fods)|*.xlsx *.xls *.ods *.fods");
}  // namespace

// The load is one step to undo and is not marked clean, so the imported grid counts as unsaved; it
// belongs to no file.
void DataEntryWindow::importWorkbook(const QString& filter, bool stopWithoutFile) {
    if (!maybeSave()) return;
    // The whole load, from the emptied sheet on, is one step to undo.
    recordChange(std::nullopt, [&] { loadWorkbookIntoSheet(filter, stopWithoutFile); });
    documentPath_.clear();
    sheetChanged();
}

// Starts from an emptied sheet, asks for a workbook, then attaches to a running spreadsheet
// program or starts one; with neither handle the message is shown and the load goes on with that
// handle.
void DataEntryWindow::loadWorkbookIntoSheet(const QString& filter, bool stopWithoutFile) {
    startNewSheet();
    setScreenTitle(QStringLiteral("Open Excel File"));
    const QString path = showFileDialog(false, filter);
    context_.currentFileName = path.toStdString();
    // A cancelled dialog returns the window to the start-up screen.
    if (path.isEmpty()) closeSheet();
    AppHandle app = attachExcel();
    if (!app) app = createExcel();
    if (!app)
        context_.platform.messages->show(this, kProgramTitle, QStringLiteral("Can't open Excel."));
    spreadsheetApp_ = app;
    setScreenTitle(QStringLiteral("Wait  Please"));
    // The sheet takes the top of the workbook's sheet: rows below are not read.
    WorkbookReadLimits limits;
    // Only the first kImportReadRows rows are read.
    limits.maxRows = kImportReadRows;
    std::string why;
    const auto book = openWorkbook(app, path.toStdString(), &why, limits);
    const auto sheet = activeSheet(book.value);
    // The stopping commands return here when no file was chosen, before the grid is sized and the
    // title restored.
    if (stopWithoutFile && path.isEmpty()) return;
    // A file that cannot be read is named with the reader's reason (a
    // password, another kind of document), not left as an empty grid.
    if (!path.isEmpty() && !book.ok() && !why.empty())
        context_.pending.set(book.error, why + ". The grid was left empty.");
    if (sheet.ok()) {
        // Laid out like the sheet, or columns named by oxide or element, as
        // every way in tells them apart; what was read is told when the
        // columns were found by their titles.
        const SheetImport imported =
            importWorksheet(sheet.value.workbook->book.sheets[sheet.value.index], sheet_);
        const QString name = QFileInfo(path).fileName();
        if (!imported.ok()) {
            // A failed import sizes the grid to the import block and shows the reason at once, not
            // as a pending error.
            sheet_.setColumnCount(kImportColumns);
            sheet_.setRowCount(kImportRows);
            context_.platform.messages->show(
                this, kProgramTitle,
                QStringLiteral("\"%1\" was not loaded: %2.")
                    .arg(name, QString::fromStdString(imported.error)));
        } else if (imported.kind == BatchLayoutKind::HeaderNamed) {
            QStringList lines;
            for (const std::string& line : imported.lines) {
                QString text = QString::fromStdString(line);
                // The first line is kept, later ones capitalised, and all joined with ".\n": lines
                // "read 12 rows" and "skipped 2" give "a.xlsx": read 12 rows.\nSkipped 2.
                if (!lines.isEmpty() && !text.isEmpty()) text[0] = text[0].toUpper();
                lines << text;
            }
            context_.platform.messages->show(
                this, kProgramTitle,
                QStringLiteral("\"%1\": %2.").arg(name, lines.join(QStringLiteral(".\n"))));
        }
    } else {
        // No workbook to copy from: the grid takes the block's shape only.
        sheet_.setColumnCount(kImportColumns);
        sheet_.setRowCount(kImportRows);
    }
    setScreenTitle(
        QString::fromUtf8(kDataEntryTitle.data(), static_cast<int>(kDataEntryTitle.size())));
    sheetChanged();
}

void DataEntryWindow::loadExcelIntoGrid() {
    // Toolbar button 15: loads on into an empty grid even when no file is chosen.
    importWorkbook(kOldFormatFilter, false);
}
void DataEntryWindow::importXls() {
    // The .xls menu item stops when no file is chosen.
    importWorkbook(kOldFormatFilter, true);
}
void DataEntryWindow::importXlsx() {
    // Both the .xlsx menu item and toolbar button 16.
    importWorkbook(kNewFormatFilter, true);
}

void DataEntryWindow::editDefaultWorkbook(const QString& name) {
    // The installed workbook opens in the user's spreadsheet program for
    // editing; nothing is written into it and it is not closed again.
    setScreenTitle(QStringLiteral("Edit Excel File"));
    // The workbook's path is found through the application context; a name that is not a regular
    // file tells the user the path with native separators.
    const QString path = context_.applicationFile(name);
    if (QFileInfo(path).isFile()) {
        openInSpreadsheetProgram(context_, this, path, handoff::kEntryWorkbookWithoutProgram);
    } else {
        tellUser(context_, this, handoff::kEntryWorkbookMissing, {QDir::toNativeSeparators(path)});
    }
    setScreenTitle(
        QString::fromUtf8(kDataEntryTitle.data(), static_cast<int>(kDataEntryTitle.size())));
}

void DataEntryWindow::editXls() {
    editDefaultWorkbook(QStringLiteral("DuVaruri.xls"));
}
void DataEntryWindow::editXlsx() {
    editDefaultWorkbook(QStringLiteral("DuVaruri.xlsx"));
}

// ---------------------------------------------------------------------------
// Edit commands

void DataEntryWindow::clearAllCells() {
    // Read before maybeSave, which can mark the sheet clean. A changed sheet was asked about, so
    // the cleared sheet is clean; an unchanged one stays recorded as cleared.
    const bool asked = history_.isModified();
    if (!maybeSave()) return;
    recordChange(std::nullopt, [this] { clearAll(sheet_); });
    // The user has just saved or given up what the sheet held.
    if (asked) history_.markClean();
    sheetChanged();
}

void DataEntryWindow::removeRow() {
    // Removal and insertion act at the current row and are each one step to undo.
    recordChange(std::nullopt, [this] { removeCurrentRow(sheet_); });
    sheetChanged();
}

void DataEntryWindow::insertRow() {
    recordChange(std::nullopt, [this] { insertRowAtCurrent(sheet_); });
    sheetChanged();
}

void DataEntryWindow::copy() {
    // Copying leaves the sheet alone, so nothing is recorded.
    copySelection(*sheetView_, context_);
}
void DataEntryWindow::cut() {
    // Cut and delete record the selection as their area.
    recordChange(sheet_.selection(), [this] { cutSelection(*sheetView_, context_); });
}
void DataEntryWindow::deleteCells() {
    recordChange(sheet_.selection(), [this] { deleteSelection(*sheetView_); });
}
void DataEntryWindow::paste() {
    // One selected cell takes the whole block, as far as the grid reaches.
    Region area = sheet_.selection();
    // For one cell at row 3, column 2 of a 20 by 10 grid, the area becomes rows 3 to 19 and
    // columns 2 to 9.
    if (area.rowCount() == 1 && area.columnCount() == 1)
        area = {area.top, area.left, sheet_.rowCount() - 1, sheet_.columnCount() - 1};
    std::optional<PasteResult> pasted;
    recordChange(area, [&] { pasted = pasteClipboard(*sheetView_, context_); });
    // No result means nothing was pasted and there is nothing to report.
    if (!pasted) return;
    const QString leftOut = pasteLeftOutMessage(*pasted);
    if (!leftOut.isEmpty()) context_.platform.messages->show(this, kProgramTitle, leftOut);
}
void DataEntryWindow::undo() {
    // False means nothing was undone, so the grid is not laid out again.
    if (!history_.undo(sheet_)) return;
    showChangedSheet();
    updateUndoActions();
}
void DataEntryWindow::redo() {
    if (!history_.redo(sheet_)) return;
    showChangedSheet();
    updateUndoActions();
}
void DataEntryWindow::selectAllCells() {
    // Selection starts at row 1, column 1: row 0, whose text windows1252Warning reads as column
    // headings, and column 0 stay out.
    selectAllFrom(*sheetView_, 1, 1);
}

// ---------------------------------------------------------------------------
// Calculate, windows, help, exit

QString DataEntryWindow::ferricPanelText() const {
    // Empty while the charge balance applies; otherwise the fixed ratio as ferricRatioText writes
    // it.
    if (!ferricRatio_) return {};
    return QStringLiteral("Ferric iron: ") +
           QString::fromStdString(ferricRatioText(*ferricRatio_)) +
           QStringLiteral(" fixed, no estimate");
}

void DataEntryWindow::showFerricChoice() {
    // The two items are checked as a pair, and the panel is shown only while a fixed ratio
    // applies.
    menuAction(QStringLiteral("mnuFerricDroop"))->setChecked(!ferricRatio_);
    menuAction(QStringLiteral("mnuFerricFixed"))->setChecked(ferricRatio_.has_value());
    ferricPanel_->setText(ferricPanelText());
    ferricPanel_->setVisible(ferricRatio_.has_value());
}

void DataEntryWindow::ferricByChargeBalance() {
    ferricRatio_.reset();
    showFerricChoice();
}

void DataEntryWindow::ferricFixedRatio() {
    const QString title = QStringLiteral("Ferric iron");
    // The current ratio with 17 significant digits, enough to give back the same double; with
    // none, 0.3 is proposed.
    const QString proposed =
        ferricRatio_ ? QString::number(*ferricRatio_, 'g', 17) : QStringLiteral("0.3");
    const std::optional<QString> answer = context_.platform.messages->askText(
        this, title,
        QStringLiteral("Fe3+/ΣFe for every analysis of the runs (0 to 1), in place of the charge "
                       "balance:"),
        proposed);
    // A cancelled question leaves the ratio, but the choice is still shown again.
    if (answer) {
        // A decimal comma reads as the point.
        std::string text = answer->trimmed().toStdString();
        // "0,25" becomes "0.25" before reading with '.' as the decimal point.
        std::replace(text.begin(), text.end(), ',', '.');
        double ratio = 0;
        // Anything other than RatioRead::Value keeps the old ratio and shows the rejected text.
        if (readFerricRatio(text, '.', false, ratio) == RatioRead::Value) {
            ferricRatio_ = ratio;
        } else {
            context_.platform.messages->show(
                this, title,
                QStringLiteral("Fe3+/ΣFe is a number from 0 to 1, not \"%1\"; the ferric iron "
                               "stays as it was.")
                    .arg(*answer));
        }
    }
    showFerricChoice();
}

// A run can take its cells from the sheet or load them from a file into it.
void DataEntryWindow::calculate() {
    // A sheet holding changes that no file has (typed, pasted, loaded from a
    // workbook) is calculated as it is: loading a file over it would lose them.
    DataEntryRunHost host(*this, context_, dialog_);
    host.sheetHoldsAnalyses = history_.isModified();
    host.emitTitle = [this](const QString& title) {
        setScreenTitle(title);
        // repaint paints at once, since the run holds up the event loop until it ends.
        screenTitle_->repaint();
    };
    host.filePanel = [this](const QString& text) { filePanel_->setText(text); };
    host.showError = [this] { showRunError(); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only a run that loads its file changes the sheet's cells; that load is
    // a step to undo.
    if (host.analysisFileOpened()) {
        runCalculation(sheet_, host);
    } else {
        recordChange(std::nullopt, [&] { runCalculation(sheet_, host); });
    }
    QApplication::restoreOverrideCursor();
    // The sheet then counts as saved under the chosen name, even if that name is empty.
    if (host.dialogShown) {
        // The run loaded the sheet from the chosen file.
        history_.markClean();
        documentPath_ = dialog_.fileName;
        updateUndoActions();
    }
    sheetChanged();
    // The results window, if made, is told that its table changed.
    if (results_) results_->tableChanged();
}

// Made once and without a parent; its previous-screen request brings this window back, and its
// exit request runs exitProgram.
ResultsWindow* DataEntryWindow::ensureResultsWindow() {
    if (!results_) {
        results_ = new ResultsWindow(context_);
        connect(results_, &ResultsWindow::previousScreenWanted, this, [this] {
            show();
            raise();
        });
        connect(results_, &ResultsWindow::exitWanted, this, &DataEntryWindow::exitProgram);
    }
    return results_;
}

void DataEntryWindow::displayNextScreen() {
    ResultsWindow* results = ensureResultsWindow();
    results->show();
    results->raise();
}

void DataEntryWindow::about() {
    // One about window, made on first use and shown again later.
    if (!about_) about_ = new AboutWindow(context_);
    about_->show();
    about_->raise();
}

void DataEntryWindow::help() {
    showHelp(context_, this);
}

void DataEntryWindow::exitProgram() {
    // A cancelled question stops the exit; then exiting_ keeps closeEvent from asking again before
    // the other windows close and the application quits.
    if (!maybeSave()) return;
    exiting_ = true;
    close();
    if (results_) results_->close();
    if (about_) about_->close();
    QApplication::quit();
}

}  // namespace qarv::ui
