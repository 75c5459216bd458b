// Save Tidy Table... in the results window: the file it writes for a sheet is
// the file the command line's calc --tidy writes for the same sheet, byte
// for byte, in each format; a name of another format, a cancelled dialog and
// a window without rows each end with a word and no file.

#include <QProcess>
#include <QtTest>
#include <filesystem>

#include "test_config.h"
#include "ui/data_entry_window.h"
#include "ui/results_window.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace fs = std::filesystem;

namespace {

// Opens the sheet and calculates it into the results window.
ResultsWindow* calculate(FakeDesktop& desk, DataEntryWindow& window, const QString& sheet) {
    // Returns the window's results window, which callers check for null before using it.
    openFile(desk, window, sheet);
    window.pressToolbarButton(13);  // Calculate
    return window.resultsWindow();
}

}  // namespace

// Not the shared window fixture: each test builds its own temporary folder, fake desktop and data
// entry window.
class SaveTidyTest : public QObject {
    Q_OBJECT

  private slots:
    void writesWhatCalcTidyWrites_data();
    void writesWhatCalcTidyWrites();
    void refusals_data();
    void refusals();
};

// The format follows from the file name's extension, so the same example is saved once as CSV and
// once as TSV.
void SaveTidyTest::writesWhatCalcTidyWrites_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("name");
    QTest::newRow("the example as CSV") << kExample << "tidy.csv";
    QTest::newRow("the example as TSV") << kExample << "tidy.tsv";
    QTest::newRow("all three blocks as CSV")
        << QStringLiteral(QARVELION_TEST_DATA_DIR "/golden/sheet-101/input.dor") << "tidy.csv";
}

void SaveTidyTest::writesWhatCalcTidyWrites() {
    QFETCH(QString, sheet);
    QFETCH(QString, name);
    InTempFolder folder;
    FakeDesktop desk;
    DataEntryWindow window(desk.context);
    ResultsWindow* results = calculate(desk, window, sheet);
    QVERIFY(results);
    QVERIFY(desk.messages.shown.empty());

    // The window writes under "window" and the command line under "cli", so the same file name can
    // be used for both without one overwriting the other.
    fs::create_directory(folder.path() / "window");
    desk.dialogs.answers.push_back(QString::fromStdString((folder.path() / "window").string()) +
                                   QLatin1Char('/') + name);
    results->menuAction(QStringLiteral("mnuSaveTidy"))->trigger();
    QVERIFY2(desk.messages.shown.empty(),
             qPrintable(desk.messages.texts().join(QLatin1Char('\n'))));
    // The last dialog the command asked for was a save dialog.
    QVERIFY(desk.dialogs.calls.back().save);

    QProcess cli;
    const QString cliTable =
        QString::fromStdString((folder.path() / "cli").string()) + QLatin1Char('/') + name;
    // The same sheet goes through calc with --out set to the cli folder, and --tidy names the
    // table file.
    cli.start(QStringLiteral(QARVELION_BIN_DIR "/qarvelion-cli"),
              {QStringLiteral("calc"), sheet, QStringLiteral("--out"),
               QString::fromStdString((folder.path() / "cli").string()), QStringLiteral("--tidy"),
               cliTable});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);

    const std::string want = qarv::test::readFile(cliTable.toStdString());
    const std::string got = qarv::test::readFile(folder.path() / "window" / name.toStdString());
    // A size floor, so two empty or near-empty files cannot pass as equal.
    QVERIFY(want.size() > 1000);
    // On a mismatch, firstDifference gives the place where the two files part.
    QVERIFY2(got == want, qarv::test::firstDifference(want, got).c_str());
}

void SaveTidyTest::refusals_data() {
    QTest::addColumn<bool>("calculated");
    QTest::addColumn<QString>("answer");   // the dialog's answer; empty: cancelled
    QTest::addColumn<QString>("message");  // part of the message shown; empty: none
    // The first two rows reach a dialog answer that must be refused. A cancelled dialog shows no
    // message, and without a calculation the window comes from ensureResultsWindow with no rows in
    // it.
    QTest::newRow("a name of another format") << true << "tidy.txt"
                                              << "ending in one of them";
    QTest::newRow("a folder that cannot be written") << true << "no such folder/tidy.csv"
                                                     << "could not be saved";
    QTest::newRow("a cancelled dialog") << true << ""
                                        << "";
    QTest::newRow("no calculated rows") << false << "tidy.csv"
                                        << "calculate a sheet first";
}

void SaveTidyTest::refusals() {
    QFETCH(bool, calculated);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    InTempFolder folder;
    FakeDesktop desk;
    DataEntryWindow window(desk.context);
    ResultsWindow* results =
        calculated ? calculate(desk, window, kExample) : window.ensureResultsWindow();
    QVERIFY(results);
    // The folder's entries are counted before the command; the same count afterwards shows nothing
    // was written, not even in part.
    const auto before =
        std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator{});
    // An empty answer queues nothing, which the data column treats as a cancelled dialog.
    if (!answer.isEmpty()) desk.dialogs.answers.push_back(folder.file(answer));
    results->menuAction(QStringLiteral("mnuSaveTidy"))->trigger();
    if (message.isEmpty()) {
        QVERIFY(desk.messages.shown.empty());
    } else {
        // Exactly one message, and it must contain the expected fragment; its full text is printed
        // if it does not.
        QCOMPARE(desk.messages.shown.size(), std::size_t{1});
        QVERIFY2(desk.messages.shown.front().text.contains(message),
                 qPrintable(desk.messages.shown.front().text));
    }
    QCOMPARE(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator{}),
             before);
}

QTEST_MAIN(SaveTidyTest)
#include "save_tidy_test.moc"
