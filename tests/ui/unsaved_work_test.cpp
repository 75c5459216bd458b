// A changed sheet is never thrown away without a question: every command
// that would replace or leave it asks "Save changes to ...?" and obeys
// Save, Discard and Cancel; saving warns about text an analysis file cannot
// hold; a file named on the command line opens; and a sheet typed before any
// file was opened is calculated as it is.

#include <QtTest>
#include <filesystem>

#include "ui/data_entry_window.h"
#include "ui/grid_view.h"
#include "ui/results_window.h"
#include "ui/text_grid_model.h"
#include "ui_fakes.h"
#include "window_test_base.h"

// SaveChoice is used as a data column below, and QTest::addColumn and QFETCH only accept types
// registered with Qt's meta-type system.
Q_DECLARE_METATYPE(qarv::ui::SaveChoice)

class UnsavedWorkTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    // This replaces the base class's init(). The window is also shown and waited for, because
    // typeAnAnalysis clicks into the viewport and types into it. The cleanup() is inherited and
    // closes the window.
    void init() {
        openWindow();
        QVERIFY(showWindow());
    }

    void everyCommandThatLeavesTheSheetAsks_data();
    void everyCommandThatLeavesTheSheetAsks();
    void anUnchangedSheetAsksNothing();
    void theQuestionNamesTheFile();
    void savingWarnsAboutCharactersAFileCannotHold_data();
    void savingWarnsAboutCharactersAFileCannotHold();
    void aFileNamedOnTheCommandLineOpens();
    void aTypedSheetIsCalculatedAsItIs();

  private:
    // New File, then "Kim-4" typed into row 1's sample name: a changed sheet.
    void typeAnAnalysis() {
        // New File first, so the sheet is new and unnamed; the question asked later therefore
        // reads "the new sheet" and not a file name.
        window_->newFile();
        GridView* view = window_->sheetView();
        // The click on the centre of cell (1, 1) makes it current, so the typed keys land in that
        // cell.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(window_->sheetModel()->indexOf({1, 1})).center());
        QTest::keyClicks(view, QStringLiteral("Kim-4"));
        // Typing has to mark the sheet changed; every question these tests expect depends on it.
        QVERIFY(window_->isModified());
    }
    void run(const QString& command);
};

// Maps a command name from the data table onto the menu action or toolbar button that carries it.
// Toolbar buttons are pressed by their position. The names are distinct, so at most one branch
// runs, and an unknown name does nothing.
void UnsavedWorkTest::run(const QString& command) {
    const auto trigger = [this](const char* name) {
        window_->menuAction(QString::fromLatin1(name))->trigger();
    };
    if (command == QLatin1String("New File")) trigger("mnuNewFile");
    if (command == QLatin1String("New button")) window_->pressToolbarButton(1);
    if (command == QLatin1String("Open File")) trigger("mnuOpenFile");
    if (command == QLatin1String("Open button")) window_->pressToolbarButton(2);
    if (command == QLatin1String("Close")) trigger("mnuClose");
    if (command == QLatin1String("Close button")) window_->pressToolbarButton(4);
    if (command == QLatin1String("Clear All")) trigger("mnuClear");
    if (command == QLatin1String("Load .xls")) trigger("mnu9703");
    if (command == QLatin1String("Load .xlsx")) trigger("mnu07Later");
    if (command == QLatin1String("Load .xls button")) window_->pressToolbarButton(15);
    if (command == QLatin1String("Load .xlsx button")) window_->pressToolbarButton(16);
    if (command == QLatin1String("Exit")) trigger("mnuExit");
    if (command == QLatin1String("Exit button")) window_->pressToolbarButton(5);
    // ensureResultsWindow gives a results window to trigger Exit from, even though nothing has
    // been calculated.
    if (command == QLatin1String("Exit from results")) {
        window_->ensureResultsWindow()->menuAction(QStringLiteral("mnuExit"))->trigger();
    }
    if (command == QLatin1String("Exit button of results"))
        window_->ensureResultsWindow()->pressToolbarButton(7);
    // Calling close() stands for the title-bar close button and goes through the window's own
    // close handling.
    if (command == QLatin1String("window's close button")) window_->close();
}

// Sixteen commands times four answers make 64 rows. saveDialogAnswered only matters with Save; the
// Discard and Cancel rows carry false, so no path is queued for them.
void UnsavedWorkTest::everyCommandThatLeavesTheSheetAsks_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<SaveChoice>("answer");
    QTest::addColumn<bool>("saveDialogAnswered");  // with Save: a path, or a cancelled dialog
    for (const char* command :
         {"New File", "New button", "Open File", "Open button", "Close", "Close button",
          "Clear All", "Load .xls", "Load .xlsx", "Load .xls button", "Load .xlsx button", "Exit",
          "Exit button", "Exit from results", "Exit button of results", "window's close button"}) {
        QTest::addRow("%s: Save", command)
            << QString::fromLatin1(command) << SaveChoice::Save << true;
        // No path is queued, so FakeDialogs answers the save dialog with an empty path, as a
        // cancelled dialog does.
        QTest::addRow("%s: Save, dialog cancelled", command)
            << QString::fromLatin1(command) << SaveChoice::Save << false;
        QTest::addRow("%s: Discard", command)
            << QString::fromLatin1(command) << SaveChoice::Discard << false;
        QTest::addRow("%s: Cancel", command)
            << QString::fromLatin1(command) << SaveChoice::Cancel << false;
    }
}

void UnsavedWorkTest::everyCommandThatLeavesTheSheetAsks() {
    QFETCH(QString, command);
    QFETCH(SaveChoice, answer);
    QFETCH(bool, saveDialogAnswered);
    typeAnAnalysis();
    // The results window is shown before the command, so that after Cancel the test can check it
    // is still there.
    if (command.contains(QLatin1String("results"))) window_->ensureResultsWindow()->show();
    // Sheet contents, title and panel are recorded first; comparing them afterwards tells whether
    // the command went on.
    const TextGrid::Snapshot before = window_->sheet().wholeSnapshot();
    const QString title = window_->screenTitle();
    const QString panel = window_->filePanelText();
    const QString saved = folder_->file(QStringLiteral("kim.dor"));
    // Exactly one save answer is queued. A second question would get the fake's default Discard,
    // but the size check below catches it.
    desk_->messages.saveAnswers.push_back(answer);
    // The queued path answers the save dialog only. A command that goes on to open its own dialog
    // (Open, Load) meets an empty script and gets a cancelled dialog.
    if (saveDialogAnswered) desk_->dialogs.answers.push_back(saved);

    run(command);

    // Exactly one question, worded for an unnamed sheet and titled with the program's name.
    QCOMPARE(desk_->messages.asked.size(), std::size_t{1});
    QCOMPARE(desk_->messages.asked[0].text, QStringLiteral("Save changes to the new sheet?"));
    QCOMPARE(desk_->messages.asked[0].title, QStringLiteral("Qarvelion"));
    // The command must go on after Discard, or after Save when the file was written. Save with a
    // cancelled dialog must act like Cancel.
    const bool goesOn =
        answer == SaveChoice::Discard || (answer == SaveChoice::Save && saveDialogAnswered);
    if (answer == SaveChoice::Save) {
        QVERIFY(!desk_->dialogs.calls.empty() && desk_->dialogs.calls[0].save);
        // The file exists only when the dialog gave a path. It then starts with a quote, the typed
        // name and a tab, as the layout in dorBytes lays it down.
        QCOMPARE(std::filesystem::exists(saved.toStdString()), saveDialogAnswered);
        if (saveDialogAnswered) QVERIFY(readFile(saved.toStdString()).rfind("\"Kim-4\t", 0) == 0);
    }
    const bool sheetSame = window_->sheet().wholeSnapshot() == before;
    // "Left" means any sign that the command went on: the window is hidden (Exit, close), the
    // title changed (New, Close), the sheet changed (Clear All), or a dialog opened beyond the
    // save dialog. For example, Open File with Discard is expected to open one dialog, 1 > 0, even
    // though its cancelled dialog leaves the sheet as it was.
    const bool left = !window_->isVisible() || window_->screenTitle() != title || !sheetSame ||
                      desk_->dialogs.calls.size() > (answer == SaveChoice::Save ? 1u : 0u);
    if (goesOn) {
        QVERIFY2(left, "the command did not go on");
    } else {
        // Everything as it was: the sheet, the window, its title and panel.
        QVERIFY(!left);
        QVERIFY(window_->isVisible());
        QCOMPARE(window_->screenTitle(), title);
        QCOMPARE(window_->filePanelText(), panel);
        // The sheet must still count as changed, so the next command would ask again.
        QVERIFY(window_->isModified());
        QCOMPARE(window_->sheet().text(1, 1), std::string("Kim-4"));
        if (command.contains(QLatin1String("results")))
            QVERIFY(window_->resultsWindow() != nullptr);
    }
}

// With the opened file unchanged, Close, New File, Close and Exit all run without a question, and
// Exit hides the window.
void UnsavedWorkTest::anUnchangedSheetAsksNothing() {
    const QString file = folder_->file(QStringLiteral("a.dor"));
    // dorBytes lays down a 200 by 60 block with "S1", "1", "2" in its first row.
    writeFile(file.toStdString(), dorBytes({{"S1", "1", "2"}}));
    openFile(*desk_, *window_, file);
    QVERIFY(!window_->isModified());
    for (const char* name : {"mnuClose", "mnuNewFile", "mnuClose", "mnuExit"})
        window_->menuAction(QString::fromLatin1(name))->trigger();
    QVERIFY(desk_->messages.asked.empty());
    QVERIFY(!window_->isVisible());
}

void UnsavedWorkTest::theQuestionNamesTheFile() {
    const QString file = folder_->file(QStringLiteral("chromites.dor"));
    writeFile(file.toStdString(), dorBytes({{"S1", "1", "2"}}));
    openFile(*desk_, *window_, file);
    // One typed character changes the opened sheet, so the question names the file in quotes.
    window_->sheetView()->typeCharacter(U'5');
    desk_->messages.saveAnswers.push_back(SaveChoice::Cancel);
    window_->menuAction(QStringLiteral("mnuNewFile"))->trigger();
    QCOMPARE(desk_->messages.asked.at(0).text,
             QStringLiteral("Save changes to \"chromites.dor\"?"));
    // After Save the sheet counts as unchanged; the file holds the typing.
    desk_->messages.saveAnswers.push_back(SaveChoice::Save);
    // The save dialog is answered with the same path, so the save overwrites the opened file.
    desk_->dialogs.answers.push_back(file);
    window_->menuAction(QStringLiteral("mnuNewFile"))->trigger();
    // The save dialog proposes the opened file's path.
    QCOMPARE(desk_->dialogs.calls.back().proposed, file);
    QVERIFY(!window_->isModified());
    // Once the save succeeds, New File goes on and the window shows the new-file title.
    QCOMPARE(window_->screenTitle(), QStringLiteral("New  File"));
}

// The single confirmation is answered yes in one row and no in the other.
void UnsavedWorkTest::savingWarnsAboutCharactersAFileCannotHold_data() {
    QTest::addColumn<bool>("saveAnyway");
    QTest::newRow("the user saves all the same") << true;
    QTest::newRow("the user cancels the save") << false;
}

void UnsavedWorkTest::savingWarnsAboutCharactersAFileCannotHold() {
    QFETCH(bool, saveAnyway);
    window_->newFile();
    AnalysisSheet& sheet = window_->sheet();
    sheet.setCurrentCell({1, 1});
    // Each code point is typed through the view one at a time, as a user types.
    for (char32_t c : QStringLiteral("Příbram-łα").toUcs4()) window_->sheetView()->typeCharacter(c);
    const QString file = folder_->file(QStringLiteral("p.dor"));
    desk_->dialogs.answers.push_back(file);
    // Save As asks no save-changes question, so this confirmation is the only question the test
    // expects.
    desk_->messages.confirmAnswers.push_back(saveAnyway);
    window_->menuAction(QStringLiteral("mnuSaveAs"))->trigger();

    QCOMPARE(desk_->messages.asked.size(), std::size_t{1});
    // The warning lists the row, the column heading and the cell text. ř, ł and α have no
    // Windows-1252 form; í has one.
    QCOMPARE(desk_->messages.asked[0].text,
             QStringLiteral(
                 "Analysis files store text in the Windows-1252 character set, which cannot hold "
                 "some characters of these cells; each of them would be saved as \"?\":\n"
                 "  row 1, Sample No [Oxyspinel]: P\u0159\u00edbram-\u0142\u03b1\n\nSave anyway?"));
    QCOMPARE(std::filesystem::exists(file.toStdString()), saveAnyway);
    // A cancelled save leaves the sheet counted as changed; a completed save counts it as
    // unchanged.
    QCOMPARE(window_->isModified(), !saveAnyway);
    if (saveAnyway) {
        // ř becomes "?", í is kept as the single byte 0xED, and ł and α become "?". The literal is
        // split after \xED because a following "b" would otherwise be read as another hex digit of
        // the escape.
        QVERIFY(readFile(file.toStdString())
                    .rfind("\"P?\xED"
                           "bram-??\t",
                           0) == 0);
        QCOMPARE(window_->filePanelText(), file);
    } else {
        QVERIFY(window_->filePanelText() != file);
    }
    // The sheet itself keeps what was typed.
    QCOMPARE(QString::fromStdString(sheet.text(1, 1)), QStringLiteral("Příbram-łα"));
}

void UnsavedWorkTest::aFileNamedOnTheCommandLineOpens() {
    const QString file = folder_->file(QStringLiteral("named.dor"));
    writeFile(file.toStdString(), dorBytes({{"Kim-4", "0.1", "15.42"}}));
    // InTempFolder made folder_ the working folder, so the relative name resolves there, and the
    // panel shows the full path.
    window_->openPath(QStringLiteral("named.dor"));  // relative to the working folder
    QCOMPARE(window_->sheet().text(1, 1), std::string("Kim-4"));
    QCOMPARE(window_->filePanelText(), file);
    QCOMPARE(window_->screenTitle(), QStringLiteral("Data Entry Screen"));
    QVERIFY(window_->sheetShown());
    QVERIFY(window_->menuAction(QStringLiteral("mnuOpen"))->isChecked());
    QVERIFY(!window_->isModified());
    QVERIFY(desk_->messages.shown.empty());

    // A missing file brings up exactly one message and leaves the loaded sheet and the panel
    // untouched.
    window_->openPath(folder_->file(QStringLiteral("gone.dor")));
    QCOMPARE(
        desk_->messages.texts(),
        QStringList{
            QStringLiteral("File not found\n\n\"%1\" does not exist; the sheet was left as it was.")
                .arg(folder_->file(QStringLiteral("gone.dor")))});
    QCOMPARE(window_->sheet().text(1, 1), std::string("Kim-4"));
    QCOMPARE(window_->filePanelText(), file);
}

void UnsavedWorkTest::aTypedSheetIsCalculatedAsItIs() {
    // No file has been opened; the user types an analysis and calculates:
    // the typed analysis is calculated, no file is asked for or loaded.
    typeAnAnalysis();
    AnalysisSheet& sheet = window_->sheet();
    const char* values[] = {"0", "0.2", "0", "8.0", "0",    "65.0", "0",
                            "0", "0",   "0", "0",   "15.6", "9.9"};
    // Thirteen values go straight into row 1, columns 2 to 14, without going through the view.
    for (int i = 0; i < 13; ++i) sheet.setText(1, 2 + i, values[i]);
    // No dialog is queued; the check below confirms the calculation asks for no file.
    window_->menuAction(QStringLiteral("mnuOpen"))->trigger();
    QVERIFY(desk_->dialogs.calls.empty());
    QCOMPARE(sheet.text(1, 1), std::string("Kim-4"));
    ResultsWindow* results = window_->resultsWindow();
    QVERIFY(results != nullptr);
    // Results row 2, column 0 carries the typed sample name.
    QCOMPARE(results->table().text(2, 0), std::string("Kim-4"));
    QVERIFY(!results->table().text(2, 77).empty());  // named
    // Calculating neither saves the sheet nor clears its changed state.
    QVERIFY(window_->isModified());
}

// QTEST_MAIN creates the QApplication and runs every private slot. The .moc include is needed
// because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(UnsavedWorkTest)
#include "unsaved_work_test.moc"
