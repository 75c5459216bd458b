// The menus and tool bars of the data-entry and results windows as the user
// sees them (captions, shortcuts, separators, sub-menus, tip texts), what
// each numbered button runs, and which commands are enabled, checked and
// shown on each face of the data-entry window.

#include <QLabel>
#include <QMenuBar>
#include <QtTest>

#include "ui/about_window.h"
#include "ui/data_entry_window.h"
#include "ui/grid_view.h"
#include "ui/results_window.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace {

// The help file of the application folder, as effects() shows it.
const QString kHelpFile = QStringLiteral("<app>/qarvelion.chm");

// Numbers every action from 1, separators included, so each line's number is the same position
// that toolbarButton(n) and pressToolbarButton(n) take. A separator prints as "-" and any other
// action as its tool tip, so the data-entry toolbar's sixth action gives "6 -" and its thirteenth
// "13 Calculate".
QStringList toolbarLines(QToolBar* toolbar) {
    QStringList out;
    int number = 1;
    for (QAction* action : toolbar->actions()) {
        out << QStringLiteral("%1 %2").arg(number++).arg(action->isSeparator() ? QStringLiteral("-")
                                                                               : action->toolTip());
    }
    return out;
}

// What a command left behind, as short lines: the screen title, and every
// dialog, clipboard use, shell request, program started and message it
// caused. The application folder shows as "<app>".
QStringList effects(FakeDesktop& desk, const QString& title) {
    // The lines always come in this order: title, dialogs, clipboard, shell requests, started
    // programs, messages. The expected lists in the data tables must keep that order.
    QStringList out;
    // A null title is left out, which is how the results-window tests, passing QString(), keep the
    // title out of their expected lines. An empty but non-null title would still give a "title: "
    // line.
    if (!title.isNull()) out << QStringLiteral("title: ") + title;
    for (const auto& call : desk.dialogs.calls) {
        // Each dialog call gives one line with "save" or "open" and its filter, e.g. "dialog: open
        // Spinel(*.dor) |*.dor" for a cancelled Open.
        out << QStringLiteral("dialog: %1 %2").arg(call.save ? "save" : "open", call.filter);
    }
    // The whole clipboard log becomes a single comma-joined line, so a Cut that clears and then
    // sets the clipboard shows as "clipboard: clear,set", not as two lines.
    if (!desk.clipboard.log.isEmpty())
        out << QStringLiteral("clipboard: ") + desk.clipboard.log.join(',');
    // Target comes before verb, so a help request reads "shell: <app>/qarvelion.chm open" once the
    // folder is replaced below.
    for (const auto& request : desk.shell.requests) {
        out << QStringLiteral("shell: %1 %2").arg(request.target, request.verb);
    }
    for (const auto& start : desk.programs.started) {
        out << QStringLiteral("start: %1 %2")
                   .arg(start.program, start.arguments.join(QLatin1Char(' ')));
    }
    for (const auto& message : desk.messages.shown) {
        out << QStringLiteral("message: %1: %2").arg(message.title, message.text);
    }
    // The application folder is replaced inside every line, not just at its start, so expectations
    // can use kHelpFile without knowing the temporary folder the window was opened from.
    out.replaceInStrings(desk.context.applicationFolder, QStringLiteral("<app>"));
    return out;
}

// Clears every log that effects() reads, so a test can set its window up and then compare only
// what the command under test caused. The clipboard's content and any queued dialog answers are
// not touched.
void forget(FakeDesktop& desk) {
    desk.dialogs.calls.clear();
    desk.clipboard.log.clear();
    desk.shell.requests.clear();
    desk.programs.started.clear();
    desk.messages.shown.clear();
}

// Whether a window of that name is on the screen (each main window has its
// own About window).
bool shownWindow(const QString& name) {
    // A window only counts while visible, so an About window that was closed but still exists as a
    // top-level widget does not count as shown.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) return true;
    }
    return false;
}

}  // namespace

// init runs before every test function and every data row, so each one starts from a fresh
// data-entry window on its start-up face. Help in these tests goes to the application folder's
// help file, which is why the expected lines name kHelpFile.
class MenusToolbarTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    void init() { openWindowWithHelpFile(); }

    void windowCaptions();
    void dataEntryMenuTree();
    void resultsMenuTree();
    void toolbars_data();
    void toolbars();
    void onlyCalculateCarriesACheckMark();
    void faceStates_data();
    void faceStates();
    void dataEntryButtonRunsItsCommand_data();
    void dataEntryButtonRunsItsCommand();
    void resultsButtonRunsItsCommand_data();
    void resultsButtonRunsItsCommand();
    void aboutAndHelpMenuTitlesRunTheirCommands();
    void exitEndsTheProgram_data();
    void exitEndsTheProgram();
};

// The caption is the 17-character spaced title followed by 236 spaces, 17 + 236 = 253 characters
// in all, and the next line checks that length on its own.
void MenusToolbarTest::windowCaptions() {
    const QString caption = QStringLiteral("Q a r v e l i o n") + QString(236, QLatin1Char(' '));
    QCOMPARE(window_->windowTitle(), caption);
    QCOMPARE(window_->windowTitle().size(), 253);
    const auto label = [this](const char* name) {
        auto* l = window_->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
    };
    QCOMPARE(label("banner"),
             QStringLiteral("Qarvelion, A Windows Program for Spinel Supergroup Minerals"));
    // The label's text ends in 46 spaces, and the comparison counts them, so trimming the label
    // would fail here.
    QCOMPARE(label("lblLabel1Form1"), QStringLiteral("     *Calculation    * Classification") +
                                          QString(46, QLatin1Char(' ')));
    QCOMPARE(label("programTitle"), QStringLiteral("Q a r v e l i o n"));
    QCOMPARE(window_->screenTitle(), QStringLiteral("Start-up Screen"));
}

void MenusToolbarTest::dataEntryMenuTree() {
    // Each expected line is object name, caption and shortcut separated by "|", indented two
    // spaces per menu level. A sub-menu ends in " >" instead of a shortcut, and a separator is
    // "-". The Help title carries 53 spaces before its " >".
    const QStringList want = {
        QStringLiteral("mnuFile|File >"),
        QStringLiteral("  mnuNewFile|New File|Ctrl+N"),
        QStringLiteral("  mnuOpenFile|Open File|Ctrl+O"),
        QStringLiteral("  mnuSaveAs|Save As|Ctrl+S"),
        QStringLiteral("  mnuClose|Close|Ctrl+C"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuOEF|Open Excel File >"),
        QStringLiteral("    -"),
        QStringLiteral("    mnu9703|1997 - 2003 Files (.xls)|Ctrl+G"),
        QStringLiteral("    mnu07Later|2007 - Later (.xlsx)|Ctrl+H"),
        QStringLiteral("    -"),
        QStringLiteral("  mnuEEF|Edit Excel File >"),
        QStringLiteral("    -"),
        QStringLiteral("    mnu9703e|1997 - 2003 Files (.xls)|Ctrl+F1"),
        QStringLiteral("    mnu07Latere|2007 - Later (.xlsx)|Ctrl+F2"),
        QStringLiteral("    -"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuExit|Exit|Ctrl+X"),
        QStringLiteral("mnuEdit|Edit >"),
        QStringLiteral("  mnuClear|Clear All|Ctrl+A"),
        QStringLiteral("  mnuDelete|Remove Row|Ctrl+D"),
        QStringLiteral("  mnuEditInsertRow|Insert Row|Ctrl+I"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuEditCut|Cut|Ctrl+T"),
        QStringLiteral("  mnuEditCopy|Copy|Ctrl+Y"),
        QStringLiteral("  mnuEditPaste|Paste|Ctrl+P"),
        QStringLiteral("  mnuEditDelete|Delete|Ctrl+L"),
        QStringLiteral("  mnuEditSelectAll|Select All|Ctrl+E"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuEditUndo|Undo|Ctrl+Z"),
        QStringLiteral("  mnuEditRedo|Redo|Ctrl+Shift+Z"),
        QStringLiteral("mnuCalculate|Calculate >"),
        QStringLiteral("  mnuOpen|Open File to Calculate|Ctrl+F"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuFerric|Ferric iron >"),
        QStringLiteral("    mnuFerricDroop|By charge balance (Droop 1987)|"),
        QStringLiteral("    mnuFerricFixed|Fixed Fe3+/ΣFe...|"),
        QStringLiteral("mnuAbout|About|"),
        QStringLiteral("mnuHelp|Help") + QString(53, QLatin1Char(' ')) + QStringLiteral(" >"),
        QStringLiteral("  mnuHelpContents|Click Here for Help Index           F1|"),
    };
    // An empty result means the described menu bar matches want line for line. Otherwise the
    // differences become the failure message, so a mismatch shows which entries changed instead of
    // only that they did.
    const QString differences = qarv::test::lineDifferences(
        qarv::test::describeMenuBar(window_->menuBar()->actions()), want);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    // The sheet's context menu is the Edit menu itself.
    QCOMPARE(window_->editMenu(), window_->menuBar()->actions().at(1)->menu());
}

void MenusToolbarTest::resultsMenuTree() {
    // Creates the results window if the data-entry window has none yet, so this test works without
    // running a calculation first.
    ResultsWindow* results = window_->ensureResultsWindow();
    const QStringList want = {
        QStringLiteral("mnuEdit|Edit >"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuEditCut|Cut|Ctrl+C"),
        QStringLiteral("  mnuEditCopy|Copy|Ctrl+Y"),
        QStringLiteral("  mnuEditPaste|Paste|Ctrl+P"),
        QStringLiteral("  mnuEditDelete|Delete|Ctrl+D"),
        QStringLiteral("  mnuEditSelectAll|Select All|Ctrl+S"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuSaveTidy|Save Tidy Table...|"),
        QStringLiteral("  mnuNameConfidence|Name Confidence|"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuExit|Exit|Ctrl+E"),
        QStringLiteral("mnuOEF1|Excel >"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuSEF|Send Results to Excel (Output.xlsx)|Ctrl+G"),
        QStringLiteral("  mnuOEF|Open Excel File (Output.xlsx)|Ctrl+H"),
        QStringLiteral("  -"),
        QStringLiteral("  mnuEOX|Exit Excel File (i.e., Output.xlsx)|"),
        QStringLiteral("  -"),
        QStringLiteral("mnuGraph|Graph >"),
        QStringLiteral("  mnuClass|Classification Diagrams (Oxyspinel Group)  [1] >"),
        QStringLiteral("  mnuClass2|Classification Diagrams (Oxyspinel Group)  [2] >"),
        QStringLiteral("  mnuTPT|Chromian Spinel Compositional Diagrams  [1] >"),
        QStringLiteral("  mnuMP|Chromian Spinel Compositional Diagrams  [2] >"),
        QStringLiteral("  mnuClassThio|Classification Diagrams (Thiospinel Group) >"),
        QStringLiteral("  mnuClassSele|Classification Diagrams (Selenospinel Group) >"),
        QStringLiteral("mnuAbaout|About|"),
        QStringLiteral("mnuHelp|Help >"),
        QStringLiteral("  mnuHelpContents|Click Here for Help Index           F1|"),
    };
    // The Graph sub-menus' own items are the diagram launcher's concern.
    const QString differences = qarv::test::lineDifferences(
        qarv::test::describeMenuBar(results->menuBar()->actions(), 1), want);
    // The expected lines reach one level below the menu bar, so the Graph sub-menus appear by
    // their titles alone. Any change to their items leaves this test unaffected.
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    // Here the Edit menu is the first menu-bar entry, index 0, while in the data-entry window it
    // is index 1, after File.
    QCOMPARE(results->editMenu(), results->menuBar()->actions().at(0)->menu());
}

// Each row lists a toolbar's actions in order, separators included, so the numbers in the lines
// are the same positions pressToolbarButton uses.
void MenusToolbarTest::toolbars_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("lines");  // "n tip" or "n -" for a separator

    QTest::newRow("data-entry window") << "kkj"
                                       << QStringList{"1 New",
                                                      "2 Open",
                                                      "3 Save",
                                                      "4 Close",
                                                      "5 Exit",
                                                      "6 -",
                                                      "7 Cut",
                                                      "8 Copy",
                                                      "9 Paste",
                                                      "10 Delete",
                                                      "11 Select All",
                                                      "12 -",
                                                      "13 Calculate",
                                                      "14 -",
                                                      "15 Load Excel (.xls)  into Grid",
                                                      "16 Load Excel (.xlsx)  into Grid",
                                                      "17 Edit Excel (.xls) File",
                                                      "18 Edit Excel (.xlsx) File",
                                                      "19 -",
                                                      "20 About",
                                                      "21 Help",
                                                      "22 Display Next Screen"};
    QTest::newRow("results window") << "Form10"
                                    << QStringList{"1 Cut",
                                                   "2 Copy",
                                                   "3 Paste",
                                                   "4 Delete",
                                                   "5 Select All",
                                                   "6 -",
                                                   "7 Exit program",
                                                   "8 -",
                                                   "9 Send results to Excel File (Output.xlsx)",
                                                   "10 Open and Edit Excel file (Output.xlsx)",
                                                   "11 -",
                                                   "12 About",
                                                   "13 Plot graph by using Grapher",
                                                   "14 Help",
                                                   "15 -",
                                                   "16 Display Previous Screen"};
}

void MenusToolbarTest::toolbars() {
    QFETCH(QString, window);
    QFETCH(QStringList, lines);

    QMainWindow* w = window_.get();
    // "Form10" picks the results window; any other name keeps the data-entry window.
    if (window == QLatin1String("Form10")) w = window_->ensureResultsWindow();
    QToolBar* toolbar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    QVERIFY(toolbar);
    QCOMPARE(toolbarLines(toolbar), lines);

    // toolbarButton(n) is the button at position n; separators have none.
    const QList<QAction*> actions = toolbar->actions();
    // Walks every position, separators too. A separator's position must give nullptr from
    // toolbarButton, and any other position must give the very action at that place.
    for (int n = 1; n <= actions.size(); ++n) {
        // resultsWindow() is not null here because ensureResultsWindow above has already created
        // it whenever w is not the data-entry window.
        QAction* button = w == window_.get() ? window_->toolbarButton(n)
                                             : window_->resultsWindow()->toolbarButton(n);
        QCOMPARE(button, actions[n - 1]->isSeparator() ? nullptr : actions[n - 1]);
    }
}

void MenusToolbarTest::onlyCalculateCarriesACheckMark() {
    // Over every item reachable from the menu bars.
    const auto checkableItems = [](QMainWindow* w) {
        QStringList out;
        // Wrapped in std::function so the lambda can call itself for each sub-menu, at any depth.
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* action : actions) {
                if (action->isCheckable()) out << action->objectName();
                if (action->menu()) walk(action->menu()->actions());
            }
        };
        walk(w->menuBar()->actions());
        return out;
    };
    // Besides it, only the choice of ferric iron, which is a state of its own.
    QCOMPARE(checkableItems(window_.get()),
             (QStringList{QStringLiteral("mnuOpen"), QStringLiteral("mnuFerricDroop"),
                          QStringLiteral("mnuFerricFixed")}));
    // The Calculate item can carry a check mark but starts without one; the faces test shows when
    // it gets one.
    QVERIFY(!window_->menuAction(QStringLiteral("mnuOpen"))->isChecked());
    // The results window's menus carry no checkable item at all.
    QCOMPARE(checkableItems(window_->ensureResultsWindow()), QStringList());
}

// ---------------------------------------------------------------------------
// The faces of the data-entry window.

void MenusToolbarTest::faceStates_data() {
    // Each row gives the steps to run from start-up and the state the window must then show, face
    // by face.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("startupFrame");
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<QString>("panel");  // "<file>" stands for the analysis file's path
    QTest::addColumn<bool>("panelEnabled");
    // One flag covers all the listed menu items and toolbar buttons; they must all be enabled
    // together or disabled together.
    QTest::addColumn<bool>("editing");  // Save As, Close, the Edit menu, buttons 3, 4, 7 to 11
    QTest::addColumn<bool>("excelItems");
    QTest::addColumn<bool>("excelButtons");
    QTest::addColumn<bool>("checked");

    // At start-up the editing commands are off, while the Excel load items and buttons are on, and
    // the Calculate item is unchecked.
    QTest::newRow("start-up") << QStringList{} << "Start-up Screen" << true << false
                              << "No Selected File" << false << false << true << true << false;
    QTest::newRow("after New File") << QStringList{"new"} << "New  File" << false << true
                                    << "New File" << true << true << true << true << false;
    // After a file is opened, the Excel load items and buttons are disabled and Calculate carries
    // the check mark.
    QTest::newRow("after Open File") << QStringList{"open file"} << "Data Entry Screen" << false
                                     << true << "<file>" << true << true << false << false << true;
    // The status bar keeps naming what the sheet holds.
    QTest::newRow("after Open File of a missing file")
        << QStringList{"open missing"} << "Data Entry Screen" << false << true << "No Selected File"
        << false << true << true << false << true;
    // A cancelled Open keeps the start-up face but still checks Calculate and leaves the file
    // panel empty yet enabled.
    QTest::newRow("after Open File cancelled")
        << QStringList{"open cancel"} << "Start-up Screen" << true << false << "" << true << false
        << true << true << true;
    // Closing returns to the start-up face but keeps the file panel's text and enabled state from
    // the last New File.
    QTest::newRow("after Close") << QStringList{"new", "close"} << "Start-up Screen" << true
                                 << false << "New File" << true << false << true << true << false;
    QTest::newRow("after Open File, then Close")
        << QStringList{"open file", "close"} << "Start-up Screen" << true << false << "<file>"
        << true << false << true << true << true;
    QTest::newRow("after Open File, then New File")
        << QStringList{"open file", "new"} << "New  File" << false << true << "New File" << true
        << true << false << false << true;
    QTest::newRow("after New File, Close, New File")
        << QStringList{"new", "close", "new"} << "New  File" << false << true << "New File" << true
        << true << true << true << false;
    // "<saved>" stands for the path the Save As dialog was answered with, filled in by the
    // replacement in faceStates.
    QTest::newRow("after Save As") << QStringList{"new", "save"} << "Save As" << false << true
                                   << "<saved>" << true << true << true << true << false;
}

void MenusToolbarTest::faceStates() {
    QFETCH(QStringList, steps);
    QFETCH(QString, title);
    QFETCH(bool, startupFrame);
    QFETCH(bool, sheet);
    QFETCH(QString, panel);
    QFETCH(bool, panelEnabled);
    QFETCH(bool, editing);
    QFETCH(bool, excelItems);
    QFETCH(bool, excelButtons);
    QFETCH(bool, checked);

    // Only the first file is written. The "missing" path is never created, which is what the "open
    // missing" step needs.
    const QString file = folder_->file(QStringLiteral("analyses.dor"));
    const QString missing = folder_->file(QStringLiteral("nowhere.dor"));
    const QString saved = folder_->file(QStringLiteral("saved.dor"));
    // One sample row is enough for the file to open and to change the face.
    qarv::test::writeFile(file.toStdString(), qarv::test::dorBytes({{"S1", "1", "2"}}));
    for (const QString& step : steps) {
        // Steps run through the same menu items a user would use, so each face is reached with the
        // window's own enabling logic.
        if (step == QLatin1String("new")) {
            window_->menuAction(QStringLiteral("mnuNewFile"))->trigger();
        } else if (step == QLatin1String("open file")) {
            openFile(*desk_, *window_, file);
        } else if (step == QLatin1String("open missing")) {
            openFile(*desk_, *window_, missing);
        } else if (step == QLatin1String("open cancel")) {
            window_->menuAction(QStringLiteral("mnuOpenFile"))->trigger();
        } else if (step == QLatin1String("close")) {
            window_->menuAction(QStringLiteral("mnuClose"))->trigger();
        } else if (step == QLatin1String("save")) {
            // The answer is queued before the trigger so the save dialog returns this path instead
            // of cancelling.
            desk_->dialogs.answers.push_back(saved);
            window_->menuAction(QStringLiteral("mnuSaveAs"))->trigger();
        }
    }
    // Placeholders in the expected panel text are turned into this test's real temporary paths
    // before the comparison.
    panel.replace(QLatin1String("<file>"), file)
        .replace(QLatin1String("<missing>"), missing)
        .replace(QLatin1String("<saved>"), saved);

    QCOMPARE(window_->screenTitle(), title);
    QCOMPARE(window_->startupFrameShown(), startupFrame);
    QCOMPARE(window_->sheetShown(), sheet);
    // The sheet's edit buffer must be visible exactly when the sheet is, on every face.
    QCOMPARE(!window_->sheetView()->editBuffer()->isHidden(), sheet);
    QCOMPARE(window_->filePanelText(), panel);
    QCOMPARE(window_->filePanelEnabled(), panelEnabled);

    // A missing item counts as disabled; the menu tree test names them all.
    const auto enabled = [this](const char* name) {
        QAction* action = window_->menuAction(QString::fromLatin1(name));
        return action != nullptr && action->isEnabled();
    };
    for (const char* name :
         {"mnuSaveAs", "mnuClose", "mnuClear", "mnuDelete", "mnuEditInsertRow", "mnuEditCut",
          "mnuEditCopy", "mnuEditPaste", "mnuEditDelete", "mnuEditSelectAll"}) {
        QVERIFY2(enabled(name) == editing, name);
    }
    // Buttons 3, 4 and 7 to 11 follow the editing flag, matching Save As, Close and the Edit menu
    // items checked above.
    for (int n : {3, 4, 7, 8, 9, 10, 11}) {
        QVERIFY2(window_->toolbarButton(n)->isEnabled() == editing, qPrintable(QString::number(n)));
    }
    QCOMPARE(enabled("mnu9703"), excelItems);
    QCOMPARE(enabled("mnu07Later"), excelItems);
    QCOMPARE(window_->toolbarButton(15)->isEnabled(), excelButtons);
    QCOMPARE(window_->toolbarButton(16)->isEnabled(), excelButtons);
    // The check mark is compared on every face, covering both the rows where it must be set and
    // those where it must stay off.
    QCOMPARE(window_->menuAction(QStringLiteral("mnuOpen"))->isChecked(), checked);

    // Enabled on every face.
    for (const char* name : {"mnuNewFile", "mnuOpenFile", "mnuOEF", "mnuEEF", "mnu9703e",
                             "mnu07Latere", "mnuExit", "mnuOpen", "mnuAbout", "mnuHelp",
                             "mnuHelpContents", "mnuFile", "mnuEdit", "mnuCalculate"}) {
        QVERIFY2(enabled(name), name);
    }
    // These buttons stay enabled on every face, whatever the editing or Excel state.
    for (int n : {1, 2, 5, 13, 17, 18, 20, 21, 22}) {
        QVERIFY2(window_->toolbarButton(n)->isEnabled(), qPrintable(QString::number(n)));
    }
    // Every command is shown on every face; only their enabled state changes.
    for (QAction* action : window_->findChildren<QAction*>()) {
        if (!action->objectName().isEmpty())
            QVERIFY2(action->isVisible(), qPrintable(action->objectName()));
    }
}

// ---------------------------------------------------------------------------
// Toolbar dispatch: each number runs its own command, separators nothing.

void MenusToolbarTest::dataEntryButtonRunsItsCommand_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("want");
    QTest::addColumn<QString>("window");  // a window that the command shows

    // Button 2 and button 13 open the same file dialog, so both rows share this line.
    const QString open = QStringLiteral("dialog: open Spinel(*.dor) |*.dor");
    QTest::newRow("1 New") << 1 << QStringList{"title: New  File"} << "";
    QTest::newRow("2 Open, cancelled") << 2 << QStringList{"title: Start-up Screen", open} << "";
    QTest::newRow("3 Save, cancelled")
        << 3 << QStringList{"title: Save As", "dialog: save Spinel files(*.dor) |*.dor"} << "";
    QTest::newRow("4 Close") << 4 << QStringList{"title: Start-up Screen"} << "";
    // A separator position does nothing; the title stays "Save As" from the setup, and nothing
    // else is logged.
    QTest::newRow("6 separator") << 6 << QStringList{"title: Save As"} << "";
    QTest::newRow("7 Cut") << 7 << QStringList{"title: Save As", "clipboard: clear,set"} << "";
    QTest::newRow("8 Copy") << 8 << QStringList{"title: Save As", "clipboard: clear,set"} << "";
    QTest::newRow("9 Paste") << 9 << QStringList{"title: Save As", "clipboard: get"} << "";
    QTest::newRow("10 Delete") << 10 << QStringList{"title: Save As"} << "";
    QTest::newRow("11 Select All") << 11 << QStringList{"title: Save As"} << "";
    QTest::newRow("12 separator") << 12 << QStringList{"title: Save As"} << "";
    // Calculate asks for a file, sets the data-entry title and shows the results window even
    // though the dialog is cancelled.
    QTest::newRow("13 Calculate") << 13 << QStringList{"title: Data Entry Screen", open}
                                  << "Form10";
    QTest::newRow("14 separator") << 14 << QStringList{"title: Save As"} << "";
    QTest::newRow("19 separator") << 19 << QStringList{"title: Save As"} << "";
    QTest::newRow("20 About") << 20 << QStringList{"title: Save As"} << "Form8";
    QTest::newRow("21 Help") << 21 << QStringList{"title: Save As", "shell: " + kHelpFile + " open"}
                             << "";
    QTest::newRow("22 Display Next Screen") << 22 << QStringList{"title: Save As"} << "Form10";
    // Positions 0 and 23 lie outside the 22-button toolbar; pressing them changes nothing.
    QTest::newRow("0 outside the toolbar") << 0 << QStringList{"title: Save As"} << "";
    QTest::newRow("23 outside the toolbar") << 23 << QStringList{"title: Save As"} << "";
}

void MenusToolbarTest::dataEntryButtonRunsItsCommand() {
    QFETCH(int, button);
    QFETCH(QStringList, want);
    QFETCH(QString, window);

    // A sheet in editing whose title no button sets: New File, then a
    // cancelled Save As. Cell (2, 2) alone is selected.
    window_->newFile();
    window_->saveAs();
    window_->sheet().setText(2, 2, "7.5");
    window_->sheet().setCurrentCell({2, 2});
    window_->sheet().setSelectionCorner({2, 2});
    // Paste can be told apart by this content: after button 9 the cell holds "P" instead of "7.5".
    desk_->clipboard.content = QStringLiteral("P");
    // Clears the logs after setup so the cancelled Save As dialog does not appear among the
    // button's effects.
    forget(*desk_);

    window_->pressToolbarButton(button);

    QCOMPARE(effects(*desk_, window_->screenTitle()), want);
    for (const char* name : {"Form8", "Form10"}) {
        // Each named window must be shown exactly when this row expects it, and stay hidden
        // otherwise.
        QVERIFY2(shownWindow(QString::fromLatin1(name)) == (window == QLatin1String(name)), name);
    }
    // The cell tells Cut, Copy, Paste, Delete and Select All apart.
    const QString cell = QString::fromStdString(window_->sheet().text(2, 2));
    // New File, Cut and Delete empty the cell. Copy and Select All leave "7.5", and Paste puts "P"
    // there.
    const bool emptied = button == 1 || button == 7 || button == 10;  // New File, Cut, Delete
    QCOMPARE(cell, emptied ? QString() : button == 9 ? QStringLiteral("P") : QStringLiteral("7.5"));
    if (button == 11) {
        // Only Select All is checked for its selection, which must become the whole sheet's
        // region.
        QCOMPARE(window_->sheet().selection(), (Region{1, 1, 200, 60}));
    }
}

void MenusToolbarTest::resultsButtonRunsItsCommand_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("want");
    QTest::addColumn<QString>("cell");  // table cell (2, 2) afterwards

    // Cut and Delete both empty the cell; only Cut touches the clipboard, so the two are told
    // apart.
    QTest::newRow("1 Cut") << 1 << QStringList{"clipboard: clear,set"} << "";
    QTest::newRow("2 Copy") << 2 << QStringList{"clipboard: clear,set"} << "x";
    QTest::newRow("3 Paste") << 3 << QStringList{"clipboard: get"} << "P";
    QTest::newRow("4 Delete") << 4 << QStringList{} << "";
    QTest::newRow("5 Select All") << 5 << QStringList{} << "x";
    QTest::newRow("6 separator") << 6 << QStringList{} << "x";
    QTest::newRow("8 separator") << 8 << QStringList{} << "x";
    QTest::newRow("11 separator") << 11 << QStringList{} << "x";
    QTest::newRow("12 About") << 12 << QStringList{} << "x";
    // A cancelled dialog does nothing.
    QTest::newRow("13 Plot graph, cancelled")
        << 13 << QStringList{"dialog: open Grapher files(*.grf) |*.grf"} << "x";
    QTest::newRow("14 Help") << 14 << QStringList{"shell: " + kHelpFile + " open"} << "x";
    QTest::newRow("15 separator") << 15 << QStringList{} << "x";
    QTest::newRow("16 Display Previous Screen") << 16 << QStringList{} << "x";
}

void MenusToolbarTest::resultsButtonRunsItsCommand() {
    QFETCH(int, button);
    QFETCH(QStringList, want);
    QFETCH(QString, cell);

    ResultsWindow* results = window_->ensureResultsWindow();
    // Three rows give the table a row 2 to hold the marker "x" that tells the commands apart.
    results->table().setRowCount(3);
    results->table().setText(2, 2, "x");
    results->table().setCurrentCell({2, 2});
    results->table().setSelectionCorner({2, 2});
    // The table was changed directly, so the window is told to bring its view up to date before
    // any button is pressed.
    results->tableChanged();
    results->show();
    desk_->clipboard.content = QStringLiteral("P");
    forget(*desk_);
    // The data-entry window starts hidden, so its visibility afterwards shows that only button 16
    // brought it back.
    QVERIFY(!window_->isVisible());

    results->pressToolbarButton(button);

    QCOMPARE(effects(*desk_, QString()), want);
    QCOMPARE(QString::fromStdString(results->table().text(2, 2)), cell);
    QCOMPARE(shownWindow(QStringLiteral("Form8")), button == 12);
    // Only Display Previous Screen shows the data-entry window; the results window must stay
    // visible either way.
    QCOMPARE(window_->isVisible(), button == 16);
    QVERIFY(results->isVisible());
    // Select All must cover the three rows of the table down to its last column.
    if (button == 5) QCOMPARE(results->table().selection(), (Region{0, 0, 2, 170}));
}

void MenusToolbarTest::aboutAndHelpMenuTitlesRunTheirCommands() {
    // "About" is a menu title that runs About at once.
    window_->menuAction(QStringLiteral("mnuAbout"))->trigger();
    QVERIFY(shownWindow(QStringLiteral("Form8")));

    // Opening the Help menu runs Help, and its item runs Help again.
    QMenu* help = window_->menuAction(QStringLiteral("mnuHelp"))->menu();
    QVERIFY(help);
    // Opening the menu runs Help once and triggering its item runs it again, which is why two
    // identical shell requests are expected.
    help->popup(QPoint(10, 10));
    window_->menuAction(QStringLiteral("mnuHelpContents"))->trigger();
    help->close();
    QCOMPARE(effects(*desk_, QString()),
             (QStringList{"shell: " + kHelpFile + " open", "shell: " + kHelpFile + " open"}));

    // The data-entry window's requests are forgotten so the results window's two can be counted on
    // their own.
    forget(*desk_);
    ResultsWindow* results = window_->ensureResultsWindow();
    QMenu* resultsHelp = results->menuAction(QStringLiteral("mnuHelp"))->menu();
    resultsHelp->popup(QPoint(10, 10));
    results->menuAction(QStringLiteral("mnuHelpContents"))->trigger();
    resultsHelp->close();
    QCOMPARE(effects(*desk_, QString()),
             (QStringList{"shell: " + kHelpFile + " open", "shell: " + kHelpFile + " open"}));

    // The first About window is closed so that shownWindow can only find the About window the
    // results window opens.
    qarv::test::topLevelNamed(QStringLiteral("Form8"))->close();
    // The results window's About item keeps the object name "mnuAbaout", as the menu tree above
    // lists it.
    results->menuAction(QStringLiteral("mnuAbaout"))->trigger();
    QVERIFY(shownWindow(QStringLiteral("Form8")));
}

// ---------------------------------------------------------------------------
// Exit, from either window, ends the program.

void MenusToolbarTest::exitEndsTheProgram_data() {
    // Each row names the Exit command and window to use; rows containing "results" also open the
    // results window.
    QTest::addColumn<QString>("from");
    QTest::newRow("File menu, results window never opened") << "mnuExit";
    QTest::newRow("toolbar button 5, results window never opened") << "button 5";
    QTest::newRow("toolbar button 5 with the results window open") << "button 5 with results";
    QTest::newRow("results window's Edit menu") << "results mnuExit";
    QTest::newRow("results window's button 7") << "results button 7";
}

void MenusToolbarTest::exitEndsTheProgram() {
    QFETCH(QString, from);
    window_->show();
    QPointer<ResultsWindow> results;
    // The results window is only created for rows that need it, so the first two rows test Exit
    // without it ever existing.
    if (from.contains(QLatin1String("results"))) {
        results = window_->ensureResultsWindow();
        results->show();
    }
    // The command is queued to run once exec below has started the event loop, so the program's
    // ending shows as exec's return value.
    QTimer::singleShot(0, this, [&] {
        if (from == QLatin1String("mnuExit")) {
            window_->menuAction(QStringLiteral("mnuExit"))->trigger();
        } else if (from.startsWith(QLatin1String("button 5"))) {
            window_->pressToolbarButton(5);
        } else if (from == QLatin1String("results mnuExit")) {
            results->menuAction(QStringLiteral("mnuExit"))->trigger();
        } else {
            results->pressToolbarButton(7);
        }
    });
    // Should the program not end, this ends the event loop with another code.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    // A return of 0 means Exit ended the event loop itself, before the five-second timer could.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window_->isVisible());
    // The QPointer becomes null if the results window was deleted, so the visibility check only
    // runs while it still exists.
    if (results) QVERIFY(!results->isVisible());
}

QTEST_MAIN(MenusToolbarTest)
#include "menus_toolbar_test.moc"
