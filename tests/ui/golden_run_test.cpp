// The three golden sheets through the desktop program, as a user runs them:
// Open File, then Calculate ("Open File to Calculate"). The results table must equal the
// expected table cell for cell and the diagram data files in the working
// folder the expected files byte for byte. The checks the results window
// shows agree row for row with the checks.tsv of the command line.

#include <QProcess>
#include <QtTest>
#include <filesystem>

#include "test_config.h"
#include "ui/data_entry_window.h"
#include "ui/results_window.h"
#include "ui/text_grid_model.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t to = text.find(at, from);
        parts.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return parts;
}

}  // namespace

class GoldenRunTest : public QObject {
    Q_OBJECT

  private slots:
    void goldenSheet_data();
    void goldenSheet();
};

void GoldenRunTest::goldenSheet_data() {
    QTest::addColumn<QString>("sheet");
    QTest::newRow("sheet-101") << "sheet-101";
    QTest::newRow("sheet-103 (sulfides and selenides only)") << "sheet-103";
    QTest::newRow("sheet-105 (oxides, then sulfides and negative Al2O3)") << "sheet-105";
}

void GoldenRunTest::goldenSheet() {
    QFETCH(QString, sheet);
    const fs::path dir = fs::path(QARVELION_TEST_DATA_DIR) / "golden" / sheet.toStdString();
    const fs::path expected = dir / "expected";

    InTempFolder folder;
    FakeDesktop desk;
    DataEntryWindow window(desk.context);
    openFile(desk, window, QString::fromStdString((dir / "input.dor").string()));
    window.pressToolbarButton(13);  // Calculate: "Open File to Calculate"
    QVERIFY(desk.messages.shown.empty());
    QCOMPARE(desk.dialogs.calls.size(), std::size_t{1});
    ResultsWindow* results = window.resultsWindow();
    QVERIFY(results);

    // The table, cell for cell.
    std::vector<std::string> lines = split(qarv::test::readFile(expected / "results.tsv"), '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    const ResultsTable& table = results->table();
    QCOMPARE(table.rowCount(), static_cast<int>(lines.size()));
    QStringList differences;
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const std::vector<std::string> cells = split(lines[r], '\t');
        QVERIFY2(static_cast<int>(cells.size()) == table.columnCount(),
                 qPrintable(QStringLiteral("line %1 has %2 cells").arg(r + 1).arg(cells.size())));
        for (int c = 0; c < table.columnCount(); ++c) {
            if (table.text(r, c) != cells[c] && differences.size() < 20) {
                differences << QStringLiteral("(%1, %2): want \"%3\", got \"%4\"")
                                   .arg(r)
                                   .arg(c)
                                   .arg(QString::fromStdString(cells[c]),
                                        QString::fromStdString(table.text(r, c)));
            }
        }
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    // The view's model sees every row (row 0 is its header).
    QCOMPARE(results->tableModel()->rowCount(), table.rowCount() - 1);

    // The diagram data files in the working folder, byte for byte, and no
    // others.
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(expected)) {
        if (entry.path().extension() != ".dat") continue;
        const std::string name = entry.path().filename().string();
        const fs::path got = folder.path() / name;
        QVERIFY2(fs::exists(got), name.c_str());
        const std::string want = qarv::test::readFile(entry.path());
        const std::string have = qarv::test::readFile(got);
        QVERIFY2(want == have, (name + ": " + qarv::test::firstDifference(want, have)).c_str());
        ++compared;
    }
    QCOMPARE(compared, 57);
    int written = 0;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        written += entry.path().extension() == ".dat";
    QCOMPARE(written, 57);

    // The checks: the command line's checks.tsv for the same sheet, line for
    // line against what the window holds for the same row and block.
    QProcess cli;
    cli.start(QStringLiteral(QARVELION_BIN_DIR "/qarvelion-cli"),
              {QStringLiteral("calc"), QString::fromStdString((dir / "input.dor").string()),
               QStringLiteral("--out"), QString::fromStdString((folder.path() / "cli").string())});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    std::vector<std::string> checkLines =
        split(qarv::test::readFile(folder.path() / "cli" / "checks.tsv"), '\n');
    if (!checkLines.empty() && checkLines.back().empty()) checkLines.pop_back();
    QVERIFY(checkLines.size() > 1);
    int analysedBlocks = 0;
    for (int r = kResultsHeadingRows; r < table.rowCount(); ++r) {
        const RowChecks* checks = results->rowChecks(r);
        QVERIFY(checks != nullptr);
        for (const BlockChecks& b : checks->blocks) analysedBlocks += b.analysed;
    }
    QCOMPARE(analysedBlocks, static_cast<int>(checkLines.size()) - 1);
    for (std::size_t i = 1; i < checkLines.size(); ++i) {
        const std::vector<std::string> f = split(checkLines[i], '\t');
        QCOMPARE(f.size(), std::size_t{16});
        const int sheetRow = std::stoi(f[0]);
        const RowChecks* checks = results->rowChecks(kResultsHeadingRows + sheetRow - 1);
        QVERIFY(checks != nullptr);
        const int block = f[2] == "oxyspinel" ? 0 : (f[2] == "thiospinel" ? 1 : 2);
        const BlockChecks& b = checks->blocks[block];
        const QByteArray where = QByteArray::fromStdString(checkLines[i]);
        QVERIFY2(b.analysed, where.constData());
        QVERIFY2(b.flagNames() == f[3], where.constData());
        QVERIFY2(std::string(b.species) == f[8], where.constData());
        QVERIFY2(b.runnerUp == f[10], where.constData());
        QVERIFY2(b.reason == f[14], where.constData());
        // The panel's text for the row names what the file names.
        const QString panel = results->checksText(kResultsHeadingRows + sheetRow - 1);
        if (!b.reason.empty())
            QVERIFY2(panel.contains(QString::fromStdString(b.reason)), where.constData());
        // And where its ferric iron came from, with its end-members.
        if (block == 0 && !b.blanked) {
            QVERIFY2(
                panel.contains(QStringLiteral("ferric iron: ") + QString::fromStdString(f[15])),
                where.constData());
            QVERIFY2(panel.contains(QStringLiteral("end-members: ")), where.constData());
        }
    }
}

QTEST_MAIN(GoldenRunTest)
#include "golden_run_test.moc"
