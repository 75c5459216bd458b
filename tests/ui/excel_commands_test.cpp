// The Excel commands of both windows over the program's own workbook layer:
// sending the results table into Output.xlsx and saying so in the status
// bar, showing it without touching the installed file (or naming the copy
// where the desktop has no spreadsheet program), quitting, loading a
// workbook laid out like the sheet, and opening the installed entry
// workbooks for editing.

#include <QDir>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include "results/results_workbook.h"
#include "spreadsheet/package_fixtures.h"
#include "spreadsheet/workbook_file.h"
#include "test_config.h"
#include "ui/data_entry_window.h"
#include "ui/grid_view.h"
#include "ui/handoffs.h"
#include "ui/results_window.h"
#include "ui_fakes.h"

using namespace qarv;
using namespace qarv::test;

namespace {

// An application folder with an empty Output.xlsx, as the build makes it.
struct AppFolder {
    // The folder handed to the window as its application folder. The constructor writes
    // Output.xlsx into it, and tests compare that file's bytes before and after a command.
    TempDir dir;
    // Writes a workbook with a single sheet, Sheet1, as Output.xlsx. The results window then finds
    // an installed output workbook, while the sheet holds no results.
    AppFolder() {
        Workbook output;
        output.addSheet("Sheet1");
        writeXlsxFile(output, dir.path() / "Output.xlsx");
    }
    // Converts the std::filesystem path to a QString for desktop.context.applicationFolder. The
    // same string is used with startsWith to prove the shown copy lies outside this folder.
    QString path() const { return QString::fromStdString(dir.path().string()); }
};

// One SampleRow is reused for both rows. After the first append only the sample name changes, so
// the second row still carries Al2O3 "15.000" and "Chromite". Its name "007" lets the test check
// that leading zeros come back as a text cell, not a number.
void addTwoRows(ResultsTable& table) {
    SampleRow row;
    row[rc::kOxySample] = "Chr 1";
    row[rc::kOxides + Al2O3] = "15.000";
    row[rc::kOxySpecies] = "Chromite";
    table.appendSampleRow(row);
    row[rc::kOxySample] = "007";
    table.appendSampleRow(row);
}

// Appends rows named "Sample 1" up to "Sample count", each holding only the sample column. A count
// of 0 appends nothing, which gives the empty-table case.
void addSamples(ResultsTable& table, int count) {
    SampleRow row;
    for (int i = 0; i < count; ++i) {
        row[rc::kOxySample] = "Sample " + std::to_string(i + 1);
        table.appendSampleRow(row);
    }
}

// The send and show commands from the Excel menu or toolbar buttons 9 and 10.
void send(ui::ResultsWindow& window, bool fromToolbar) {
    // Both routes must reach the same command, so each data row runs either toolbar button 9 or
    // the menu action mnuSEF.
    if (fromToolbar) {
        window.pressToolbarButton(9);
    } else {
        window.menuAction(QStringLiteral("mnuSEF"))->trigger();
    }
}
// Show runs either toolbar button 10 or the menu action mnuOEF, matching send's choice of route.
void show(ui::ResultsWindow& window, bool fromToolbar) {
    if (fromToolbar) {
        window.pressToolbarButton(10);
    } else {
        window.menuAction(QStringLiteral("mnuOEF"))->trigger();
    }
}

// Runs an edit command: a menu item by name, or a toolbar button by number.
void runEdit(ui::DataEntryWindow& window, const QString& how) {
    // toInt sets isButton only when the whole string is a number. So "16" presses toolbar button
    // 16, while "mnu9703" is looked up as a menu action by name.
    bool isButton = false;
    const int button = how.toInt(&isButton);
    if (isButton) {
        window.pressToolbarButton(button);
    } else {
        window.menuAction(how)->trigger();
    }
}

}  // namespace

// Each private slot is a Qt Test function. A slot with a matching _data slot runs once per row
// that its _data slot adds, fetching that row's columns with QFETCH.
class ExcelCommands : public QObject {
    Q_OBJECT
  private slots:
    void sendThenShowWritesACopyWithTheWholeTable_data();
    void sendThenShowWritesACopyWithTheWholeTable();
    void sendEndsWithTheRowsSentInTheStatusBar_data();
    void sendEndsWithTheRowsSentInTheStatusBar();
    void withoutOutputWorkbookNothingIsSentOrShownAndTheUserIsTold();
    void quitEndsTheLinkAndClosesTheWindow();
    void loadCopiesTheBlockOfTheActiveSheet();
    void loadTellsTheLayoutByTheTitles_data();
    void loadTellsTheLayoutByTheTitles();
    void cancelledLoadFromTheMenuStopsWithWaitPlease();
    void loadReadsEveryKindOfWorkbookWhateverItsName_data();
    void loadReadsEveryKindOfWorkbookWhateverItsName();
    void loadOfAnUnreadableWorkbookSaysWhy_data();
    void loadOfAnUnreadableWorkbookSaysWhy();
    void editOpensTheInstalledWorkbookAndWritesNothing_data();
    void editOpensTheInstalledWorkbookAndWritesNothing();
    void editOfAMissingWorkbookSaysSo();
};

// Covers every pairing of menu or toolbar with a desktop that does or does not have a program for
// .xlsx, so each route is checked on both outcomes of show.
void ExcelCommands::sendThenShowWritesACopyWithTheWholeTable_data() {
    QTest::addColumn<bool>("fromToolbar");
    QTest::addColumn<bool>("spreadsheetProgram");  // whether the desktop has one for .xlsx
    QTest::newRow("menu") << false << true;
    QTest::newRow("toolbar") << true << true;
    QTest::newRow("menu, no spreadsheet program") << false << false;
    QTest::newRow("toolbar, no spreadsheet program") << true << false;
}

void ExcelCommands::sendThenShowWritesACopyWithTheWholeTable() {
    QFETCH(bool, fromToolbar);
    QFETCH(bool, spreadsheetProgram);
    AppFolder folder;
    FakeDesktop desktop;
    desktop.context.applicationFolder = folder.path();
    // Listing ".xlsx" in withoutProgram makes the fake shell report that no program opens that
    // type.
    if (!spreadsheetProgram) desktop.shell.withoutProgram << QStringLiteral(".xlsx");
    // The installed workbook's bytes are read before the window exists, so any later write to it
    // by send or show would show up in the final comparison.
    const std::string installed = readFile(folder.dir.path() / "Output.xlsx");
    ui::ResultsWindow window(desktop.context);
    addTwoRows(window.table());
    // The rows were appended through table() directly, so the window is told of the change before
    // any command runs.
    window.tableChanged();

    // Send runs before show, so the copy that show produces must already contain the two rows.
    send(window, fromToolbar);
    show(window, fromToolbar);
    QCOMPARE(window.headingCaption(), QStringLiteral("Calculation Screen"));
    QVERIFY(window.progressBar()->isHidden());
    // The walk leaves the last cell current.
    QCOMPARE(window.table().currentCell().row, 3);
    QCOMPARE(window.table().currentCell().column, 170);

    // A copy outside the application folder, never the installed workbook,
    // which is left as it was. With a spreadsheet program it is opened;
    // without one the user is told where it is.
    QCOMPARE(desktop.shell.asked.size(), qsizetype{1});
    // The shell is asked about exactly one path, the copy, in both branches. That path is then
    // read back to check its cells.
    const QString shown = desktop.shell.asked[0];
    // With a program the copy is opened through one shell request and no message box appears.
    // Without one no request is made, and the single message names the copy's path.
    if (spreadsheetProgram) {
        QVERIFY(desktop.messages.shown.empty());
        QCOMPARE(desktop.shell.requests.size(), std::size_t{1});
        QCOMPARE(desktop.shell.requests[0].target, shown);
    } else {
        QVERIFY(desktop.shell.requests.empty());
        QCOMPARE(
            desktop.messages.texts(),
            QStringList{ui::handoffText(ui::handoff::kResultsWorkbookWithoutProgram, {shown})});
        QVERIFY(desktop.messages.shown[0].text.contains(shown));
    }
    // The copy keeps the name Output.xlsx but sits in another folder, while the installed file
    // keeps the bytes captured at the start.
    QVERIFY(shown.endsWith(QStringLiteral("/Output.xlsx")));
    QVERIFY(!shown.startsWith(folder.path()));
    QCOMPARE(readFile(folder.dir.path() / "Output.xlsx"), installed);

    // The copy is read back through the program's own workbook layer, and its first sheet is
    // checked cell by cell.
    const WorkbookReadResult book = readWorkbookFile(shown.toStdString());
    QVERIFY2(book.ok(), book.message.c_str());
    const Worksheet& sheet = book.book.sheets.at(0);
    // Row 1 holds the heading "Qarvelion" and 1, and row 2 the column titles. The samples follow
    // from row 3 in the order they were appended, so "Chr 1" is row 3 and "007" is row 4.
    QCOMPARE(cellText(sheet, 1, 1), std::string("Qarvelion"));
    QCOMPARE(cellText(sheet, 1, 2), std::string("1"));
    QCOMPARE(cellText(sheet, 2, 1), std::string("Sample No"));
    QCOMPARE(cellText(sheet, 3, 1), std::string("Chr 1"));
    QCOMPARE(cellText(sheet, 4, 1), std::string("007"));
    // "007" must stay text, or its leading zeros would be lost.
    QCOMPARE(findCell(sheet, 4, 1)->kind, Cell::Kind::Text);
    // The sheet's columns count from 1 and rc indices from 0, hence the +1. The typed "15.000"
    // arrives as the number 15.
    const Cell* al2o3 = findCell(sheet, 3, rc::kOxides + Al2O3 + 1);
    QVERIFY(al2o3 != nullptr);
    QCOMPARE(al2o3->kind, Cell::Kind::Number);
    QCOMPARE(al2o3->number, 15.0);
    QCOMPARE(cellText(sheet, 3, rc::kOxySpecies + 1), std::string("Chromite"));
    // The copy lies outside any TempDir, so its folder is removed here.
    std::filesystem::remove_all(std::filesystem::path(shown.toStdString()).parent_path());
}

// The rows cover 123 samples, exactly 1 (singular wording), and 0 (plural wording "0 rows").
void ExcelCommands::sendEndsWithTheRowsSentInTheStatusBar_data() {
    QTest::addColumn<bool>("fromToolbar");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("want");
    QTest::newRow("menu, 123 rows") << false << 123 << "123 rows of results sent";
    QTest::newRow("toolbar, 123 rows") << true << 123 << "123 rows of results sent";
    QTest::newRow("one row") << false << 1 << "1 row of results sent";
    QTest::newRow("no results yet") << true << 0 << "0 rows of results sent";
}

// Only send runs before the status bar is checked. Show runs afterwards, to confirm the rows the
// message counts are really in the copy.
void ExcelCommands::sendEndsWithTheRowsSentInTheStatusBar() {
    QFETCH(bool, fromToolbar);
    QFETCH(int, samples);
    QFETCH(QString, want);
    AppFolder folder;
    FakeDesktop desktop;
    desktop.context.applicationFolder = folder.path();
    const std::string installed = readFile(folder.dir.path() / "Output.xlsx");
    ui::ResultsWindow window(desktop.context);
    addSamples(window.table(), samples);
    window.tableChanged();
    // The status bar starts empty, so any message read later comes from send.
    QVERIFY(window.statusBar()->currentMessage().isEmpty());

    send(window, fromToolbar);

    const QString status = window.statusBar()->currentMessage();
    // The expected text uses kOneRowSent only when samples is 1. Any other count, 0 included, uses
    // kRowsSent with the number filled in.
    QCOMPARE(status, samples == 1
                         ? ui::handoffText(ui::handoff::kOneRowSent)
                         : ui::handoffText(ui::handoff::kRowsSent, {QString::number(samples)}));
    QVERIFY2(status.startsWith(want), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("Output.xlsx")), qPrintable(status));
    QVERIFY(desktop.messages.shown.empty());
    // Sent to the workbook the program keeps, not to the file on disk.
    QCOMPARE(readFile(folder.dir.path() / "Output.xlsx"), installed);

    // What the status bar promises: Open Excel File shows those rows.
    show(window, fromToolbar);
    // The copy that show asked the shell to open is the one read back.
    const WorkbookReadResult book =
        readWorkbookFile(desktop.shell.requests.at(0).target.toStdString());
    QVERIFY2(book.ok(), book.message.c_str());
    const Worksheet& sheet = book.book.sheets.at(0);
    // Two heading rows come first, so the last sample sits at row samples + 2. For 123 samples,
    // row 125 holds "Sample 123".
    if (samples > 0) {
        QCOMPARE(cellText(sheet, samples + 2, 1), "Sample " + std::to_string(samples));
    }
    // The row after the last sample must be empty: row 126 for 123 samples, or row 3 when nothing
    // was sent.
    QVERIFY(findCell(sheet, samples + 3, 1) == nullptr);
    // This cleanup mirrors the one above, removing the copy's folder outside the TempDir.
    std::filesystem::remove_all(
        std::filesystem::path(desktop.shell.requests[0].target.toStdString()).parent_path());
}

// The application folder is empty, so there is no Output.xlsx to send to or show.
void ExcelCommands::withoutOutputWorkbookNothingIsSentOrShownAndTheUserIsTold() {
    TempDir emptyFolder;
    FakeDesktop desktop;
    desktop.context.applicationFolder = QString::fromStdString(emptyFolder.path().string());
    // This is the path that both the status text and the message box are expected to name.
    const QString output = desktop.context.applicationFolder + QStringLiteral("/Output.xlsx");
    ui::ResultsWindow window(desktop.context);
    addTwoRows(window.table());
    // Send reports kNothingSent in the status bar only, without a message box.
    window.pressToolbarButton(9);
    QCOMPARE(window.statusBar()->currentMessage(),
             ui::handoffText(ui::handoff::kNothingSent, {output}));
    QVERIFY(desktop.messages.shown.empty());

    // Show, unlike send, does raise one message box, and it asks the shell for nothing.
    window.pressToolbarButton(10);  // the application would show no workbook
    QCOMPARE(desktop.messages.texts(),
             QStringList{ui::handoffText(ui::handoff::kResultsWorkbookMissing, {output})});
    QVERIFY(desktop.messages.shown[0].text.contains(output));
    QVERIFY(desktop.shell.requests.empty());
    // Neither command creates the missing workbook.
    QVERIFY(!std::filesystem::exists(emptyFolder.path() / "Output.xlsx"));
}

void ExcelCommands::quitEndsTheLinkAndClosesTheWindow() {
    AppFolder folder;
    FakeDesktop desktop;
    desktop.context.applicationFolder = folder.path();
    // The window is allocated on the heap so that closing can destroy it. The QPointer becomes
    // null once the object is gone, and QTRY_VERIFY keeps processing events until then, so a
    // deferred deletion is caught too.
    auto* window = new ui::ResultsWindow(desktop.context);
    QPointer<ui::ResultsWindow> alive(window);
    window->show();
    window->menuAction(QStringLiteral("mnuEOX"))->trigger();
    QTRY_VERIFY(alive.isNull());
    QVERIFY(desktop.messages.shown.empty());
}

// The loaded block is 201 rows by 60 columns, A1 to BH201. It maps onto sheet indices 0..200 and
// 0..59, so BH201 becomes (200, 59), while BI1 and A202 fall outside.
void ExcelCommands::loadCopiesTheBlockOfTheActiveSheet() {
    TempDir files;
    Workbook book;
    book.addSheet("First");
    Worksheet& data = book.addSheet("Second");
    // Making the second sheet active forces the load to follow activeSheet instead of simply
    // taking the first sheet.
    book.activeSheet = 1;
    setCellText(data, 1, 1, "Row No");
    setCellText(data, 2, 2, "Chr 1");
    setCellText(data, 2, 6, "15\tcr");   // a tab must not split the cell
    setCellNumber(data, 201, 60, 12.5);  // BH201: the block's last cell
    setCellText(data, 1, 61, "beyond");  // BI1 is not read
    setCellText(data, 202, 1, "below");  // A202 is not read
    const auto path = files.path() / "analyses.xlsx";
    // writeXlsxFile returns 0 when the file was written.
    QCOMPARE(writeXlsxFile(book, path), 0);

    FakeDesktop desktop;
    // The fake file dialog returns the queued answers in turn. Here it answers with the workbook's
    // path.
    desktop.dialogs.answers.push_back(QString::fromStdString(path.string()));
    ui::DataEntryWindow window(desktop.context);
    window.pressToolbarButton(16);
    QVERIFY(desktop.messages.shown.empty());
    // The toolbar button's filter lists .xlsx first, while the menu item tested below lists .xls
    // first.
    QCOMPARE(desktop.dialogs.calls.back().filter,
             QStringLiteral("Spreadsheets (*.xlsx *.xls *.ods *.fods)|*.xlsx *.xls *.ods *.fods"));
    QCOMPARE(window.screenTitle(), QStringLiteral("Data Entry Screen"));
    // A successful load records the loaded path as the current file name in the shared context.
    QCOMPARE(desktop.context.currentFileName, path.string());
    const AnalysisSheet& sheet = window.sheet();
    QCOMPARE(sheet.columnCount(), 60);
    QCOMPARE(sheet.rowCount(), 201);
    QCOMPARE(sheet.text(0, 0), std::string("Row No"));
    QCOMPARE(sheet.text(1, 1), std::string("Chr 1"));
    // The tab inside the cell comes back as a space, so the cell's text stays in one sheet cell.
    QCOMPARE(sheet.text(1, 5), std::string("15 cr"));
    QCOMPARE(sheet.text(200, 59), std::string("12.5"));
    QCOMPARE(sheet.text(0, 1), std::string());  // New File's titles were overwritten by row 1
}

void ExcelCommands::loadTellsTheLayoutByTheTitles_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("valueColumn");  // where the second value lands in the sheet
    QTest::addColumn<QString>("told");     // part of what the user is told; empty: nothing
    // Oxides by name, in another order than the sheet's: by their titles,
    // one analysis per row, and the user sees which columns were used.
    QTest::newRow("named by oxide")
        << QStringList{"Sample", "Al2O3", "MgO", "Remarks"}
        << QStringList{"Sp 1", "68", "20.5", "fresh"} << (kOxyFirstValueColumn + MgO)
        << QStringLiteral("Columns ignored: \"Remarks\"");
    // The sheet's own titles: cell for cell, without a word.
    QTest::newRow("the sheet's own") << QStringList{"Row No", "Sample No [Oxyspinel]", "SiO2"}
                                     << QStringList{"1", "Sp 1", "0.5"} << 2 << QString();
    // Titles that name nothing the sheet holds: refused, with what was expected.
    QTest::newRow("neither") << QStringList{"Label", "Value"} << QStringList{"x", "1"} << 0
                             << QStringLiteral("expected the analysis sheet's layout");
}

// Writes the row's titles into row 1 and its values into row 2 of a single sheet, then loads it
// with button 16.
void ExcelCommands::loadTellsTheLayoutByTheTitles() {
    QFETCH(QStringList, titles);
    QFETCH(QStringList, values);
    QFETCH(int, valueColumn);
    QFETCH(QString, told);
    TempDir files;
    Workbook book;
    Worksheet& data = book.addSheet("Analyses");
    for (int c = 0; c < titles.size(); ++c) {
        setCellText(data, 1, c + 1, titles[c].toStdString());
        setCellText(data, 2, c + 1, values[c].toStdString());
    }
    const auto path = files.path() / "analyses.xlsx";
    QCOMPARE(writeXlsxFile(book, path), 0);

    FakeDesktop desktop;
    desktop.dialogs.answers.push_back(QString::fromStdString(path.string()));
    ui::DataEntryWindow window(desktop.context);
    window.pressToolbarButton(16);
    QCOMPARE(window.screenTitle(), QStringLiteral("Data Entry Screen"));
    // An empty told means no message box at all. Otherwise exactly one appears, and it must
    // contain told.
    if (told.isEmpty()) {
        QVERIFY(desktop.messages.shown.empty());
    } else {
        QCOMPARE(desktop.messages.shown.size(), 1);
        QVERIFY2(desktop.messages.shown[0].text.contains(told),
                 qPrintable(desktop.messages.shown[0].text));
    }
    const AnalysisSheet& sheet = window.sheet();
    // When the layout is accepted, the sample name lands in kOxySampleColumn of row 1, and
    // values[2] lands at valueColumn. In the named case that is "20.5" under MgO. The refused case
    // is checked only by row 1, column 1 staying empty.
    if (valueColumn > 0) {
        QCOMPARE(sheet.text(1, kOxySampleColumn), std::string("Sp 1"));
        QCOMPARE(sheet.text(1, valueColumn), values[2].toStdString());
    } else {
        QCOMPARE(sheet.text(1, 1), std::string());  // nothing of it was loaded
    }
}

// No answer is queued, so the file dialog opened from menu item mnu9703 comes back cancelled.
void ExcelCommands::cancelledLoadFromTheMenuStopsWithWaitPlease() {
    FakeDesktop desktop;
    ui::DataEntryWindow window(desktop.context);
    window.menuAction(QStringLiteral("mnu9703"))->trigger();
    QCOMPARE(desktop.dialogs.calls.back().filter,
             QStringLiteral("Spreadsheets (*.xls *.xlsx *.ods *.fods)|*.xls *.xlsx *.ods *.fods"));
    // The title keeps its two spaces.
    QCOMPARE(window.screenTitle(), QStringLiteral("Wait  Please"));
    QVERIFY(!window.sheetShown());  // the cancel ran Close

    window.pressToolbarButton(15);  // the button goes on to the end
    QCOMPARE(window.screenTitle(), QStringLiteral("Data Entry Screen"));
    // After button 15 the sheet has its full 60 columns again.
    QCOMPARE(window.sheet().columnCount(), 60);
    QVERIFY(desktop.messages.shown.empty());
}

// The other writers' fixtures: the analysis sheet's layout on the second,
// active sheet of an .xlsx, .xls or .ods.
void ExcelCommands::loadReadsEveryKindOfWorkbookWhateverItsName_data() {
    // Each row copies a fixture under a new name and loads it by button or menu. Rows where the
    // extension differs from the real format check that the reader goes by content, not by name.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("copiedAs");
    QTest::addColumn<QString>("how");
    QTest::newRow("xlsx by button") << "openpyxl.xlsx"
                                    << "a.xlsx"
                                    << "16";
    QTest::newRow("xls by menu") << "libreoffice.xls"
                                 << "a.xls"
                                 << "mnu9703";
    QTest::newRow("ods by button") << "libreoffice.ods"
                                   << "a.ods"
                                   << "16";
    QTest::newRow("ods by the .xls menu") << "libreoffice.ods"
                                          << "a.ods"
                                          << "mnu9703";
    QTest::newRow("ods named .xlsx") << "libreoffice.ods"
                                     << "renamed.xlsx"
                                     << "mnu07Later";
    QTest::newRow("xlsx named .ods") << "libreoffice.xlsx"
                                     << "renamed.ods"
                                     << "16";
}

void ExcelCommands::loadReadsEveryKindOfWorkbookWhateverItsName() {
    QFETCH(QString, fixture);
    QFETCH(QString, copiedAs);
    QFETCH(QString, how);
    TempDir files;
    const auto path = files.path() / copiedAs.toStdString();
    // The fixture is copied rather than loaded in place, so it can be given any name and
    // extension.
    std::filesystem::copy_file(
        std::filesystem::path(QARVELION_TEST_DATA_DIR) / "workbooks" / fixture.toStdString(), path);

    FakeDesktop desktop;
    desktop.dialogs.answers.push_back(QString::fromStdString(path.string()));
    ui::DataEntryWindow window(desktop.context);
    runEdit(window, how);
    QVERIFY(desktop.messages.shown.empty());
    QCOMPARE(window.screenTitle(), QStringLiteral("Data Entry Screen"));
    const AnalysisSheet& sheet = window.sheet();
    // The same cells are checked for every format: the sample title, two sample rows, and "last"
    // at (200, 59), the block's final cell.
    QCOMPARE(sheet.text(0, 1), std::string("Sample No [Oxyspinel]"));
    QCOMPARE(sheet.text(1, 1), std::string("Chr 1"));
    QCOMPARE(sheet.text(1, 4), std::string("15.25"));
    QCOMPARE(sheet.text(2, 1), std::string("007"));
    QCOMPARE(sheet.text(200, 59), std::string("last"));
}

void ExcelCommands::loadOfAnUnreadableWorkbookSaysWhy_data() {
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QString>("says");
    // The password case expects kPasswordProtectedReason. The other case expects the text-document
    // wording.
    QTest::newRow("password-protected") << true << QString::fromUtf8(kPasswordProtectedReason);
    QTest::newRow("text document")
        << false << "this is an OpenDocument text document, not a spreadsheet";
}

void ExcelCommands::loadOfAnUnreadableWorkbookSaysWhy() {
    QFETCH(bool, encrypted);
    QFETCH(QString, says);
    TempDir files;
    const auto path = files.path() / "input.ods";
    // The unencrypted package is a valid ODS zip whose media type is an OpenDocument text. The
    // reader must therefore refuse it by its content type even though it is named .ods.
    const PackageParts parts =
        encrypted ? encryptedOdsPackage()
                  : odsPackage(odsContentXml(""), "", "application/vnd.oasis.opendocument.text");
    // writeZip returns true when the package was written.
    QVERIFY(writeZip(path, parts));

    FakeDesktop desktop;
    desktop.dialogs.answers.push_back(QString::fromStdString(path.string()));
    ui::DataEntryWindow window(desktop.context);
    window.pressToolbarButton(16);
    // Exactly one message box names both the reason and the file's path, and nothing reaches row 1
    // of the sheet.
    QCOMPARE(desktop.messages.shown.size(), std::size_t{1});
    QVERIFY2(desktop.messages.shown[0].text.contains(says),
             qPrintable(desktop.messages.shown[0].text));
    QVERIFY(desktop.messages.shown[0].text.contains(QString::fromStdString(path.string())));
    QCOMPARE(window.sheet().text(1, 1), std::string());
}

// Menu names ending in "e" and buttons 17 and 18 choose the workbook: 17 and mnu9703e open
// DuVaruri.xls, while 18 and mnu07Latere open DuVaruri.xlsx.
void ExcelCommands::editOpensTheInstalledWorkbookAndWritesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("withoutProgram");  // the type the desktop has no program for
    QTest::newRow("menu xls") << "mnu9703e"
                              << "DuVaruri.xls"
                              << "";
    QTest::newRow("menu xlsx") << "mnu07Latere"
                               << "DuVaruri.xlsx"
                               << "";
    QTest::newRow("button 17") << "17"
                               << "DuVaruri.xls"
                               << "";
    QTest::newRow("button 18") << "18"
                               << "DuVaruri.xlsx"
                               << "";
    QTest::newRow("menu xls, no program for .xls") << "mnu9703e"
                                                   << "DuVaruri.xls"
                                                   << ".xls";
    QTest::newRow("button 18, no program for .xlsx") << "18"
                                                     << "DuVaruri.xlsx"
                                                     << ".xlsx";
    // The missing program is for .xlsx, but button 17 opens the .xls, so it still opens.
    QTest::newRow("button 17, a program for .xls but none for .xlsx") << "17"
                                                                      << "DuVaruri.xls"
                                                                      << ".xlsx";
}

void ExcelCommands::editOpensTheInstalledWorkbookAndWritesNothing() {
    QFETCH(QString, how);
    QFETCH(QString, workbook);
    QFETCH(QString, withoutProgram);
    TempDir application;
    // Both files hold the plain text "workbook". The test only needs them to exist and to keep
    // those bytes.
    for (const char* name : {"DuVaruri.xls", "DuVaruri.xlsx"})
        writeFile(application.path() / name, "workbook");
    FakeDesktop desktop;
    desktop.context.applicationFolder = QString::fromStdString(application.path().string());
    if (!withoutProgram.isEmpty()) desktop.shell.withoutProgram << withoutProgram;
    const QString path = desktop.context.applicationFolder + QLatin1Char('/') + workbook;
    ui::DataEntryWindow window(desktop.context);
    window.newFile();
    window.sheet().setCurrentText("text in the current cell");  // once made the edit close at once

    runEdit(window, how);

    // The user is told only when the missing type ends the workbook's path. "DuVaruri.xls" with
    // ".xls" is told; "DuVaruri.xls" with ".xlsx" is not.
    const bool told = !withoutProgram.isEmpty() && path.endsWith(withoutProgram);
    if (!told) {
        // Without a message, exactly one shell request opens the installed path with the verb
        // "open".
        QCOMPARE(desktop.shell.requests.size(), std::size_t{1});
        QCOMPARE(desktop.shell.requests[0].target, path);
        QCOMPARE(desktop.shell.requests[0].verb, QStringLiteral("open"));
        QVERIFY(desktop.messages.shown.empty());
    } else {
        QVERIFY(desktop.shell.requests.empty());
        QCOMPARE(desktop.messages.texts(),
                 QStringList{ui::handoffText(ui::handoff::kEntryWorkbookWithoutProgram,
                                             {path, withoutProgram})});
        QVERIFY(desktop.messages.shown[0].text.contains(path));
    }
    // The title stays "Data Entry Screen" in either branch.
    QCOMPARE(window.screenTitle(), QStringLiteral("Data Entry Screen"));
    // The installed workbook is opened or named, never written.
    QCOMPARE(readFile(application.path() / workbook.toStdString()), std::string("workbook"));
}

// The folder holds no DuVaruri.xlsx, so button 18 must report it missing. No shell request is
// made, and the file is not created.
void ExcelCommands::editOfAMissingWorkbookSaysSo() {
    TempDir application;
    FakeDesktop desktop;
    desktop.context.applicationFolder = QString::fromStdString(application.path().string());
    ui::DataEntryWindow window(desktop.context);
    runEdit(window, QStringLiteral("18"));
    const QString path = desktop.context.applicationFolder + QStringLiteral("/DuVaruri.xlsx");
    QVERIFY(desktop.shell.requests.empty());
    QCOMPARE(desktop.messages.texts(),
             QStringList{ui::handoffText(ui::handoff::kEntryWorkbookMissing, {path})});
    QVERIFY(desktop.messages.shown[0].text.contains(path));
    QVERIFY(!std::filesystem::exists(application.path() / "DuVaruri.xlsx"));
}

// QTEST_MAIN builds main around ExcelCommands. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(ExcelCommands)
#include "excel_commands_test.moc"
