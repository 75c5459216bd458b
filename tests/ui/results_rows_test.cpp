// The results window keeps what it needs of each calculated row compactly
// and works the row's results out again when they are wanted: after two
// runs of a sheet, with the table painted and read in between, every row's
// texts, checks, mark, Checks panel text and saved tidy line are what the
// run itself worked out for that row.

#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <map>

#include <sstream>

#include "calc/calculation_run.h"
#include "results/sample_row.h"
#include "sheet/analysis_file.h"
#include "sheet/sheet_layout.h"
#include "test_config.h"
#include "ui/data_entry_window.h"
#include "ui/results_window.h"
#include "ui/sheet_style.h"
#include "ui/text_grid_model.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace fs = std::filesystem;

class ResultsRowsTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    void rowsShowWhatTheRunWorkedOut_data();
    void rowsShowWhatTheRunWorkedOut();
    void nameConfidenceIsWhatBatchUncertaintyWrites();
};

void ResultsRowsTest::rowsShowWhatTheRunWorkedOut_data() {
    QTest::addColumn<QString>("sheet");
    QTest::newRow("the example") << kExample;
    QTest::newRow("all three blocks")
        << QStringLiteral(QARVELION_TEST_DATA_DIR "/golden/sheet-101/input.dor");
    QTest::newRow("oxides, then sulfides and negative Al2O3")
        << QStringLiteral(QARVELION_TEST_DATA_DIR "/golden/sheet-105/input.dor");
}

void ResultsRowsTest::rowsShowWhatTheRunWorkedOut() {
    QFETCH(QString, sheet);
    openFile(*desk_, *window_, sheet);
    window_->pressToolbarButton(13);  // Calculate
    ResultsWindow* results = window_->resultsWindow();
    QVERIFY(results);
    ResultsTable& table = results->table();
    const int rows = table.rowCount() - kResultsHeadingRows;
    QVERIFY(rows > 0);
    results->show();
    QCoreApplication::processEvents();
    window_->pressToolbarButton(13);  // the same sheet again, appended below
    QCOMPARE(table.rowCount(), kResultsHeadingRows + 2 * rows);

    // What the run works out for each sheet row, worked out here directly.
    const AnalysisSheet& input = window_->sheet();
    const NumberFormatSettings settings = regionalNumberSettings();
    const fs::path expectedTidy = folder_->path() / "expected.csv";
    TidyFileWriter writer;
    QVERIFY(writer.open(expectedTidy, TidyFileKind::Csv));
    TextGridModel* model = results->tableModel();
    for (int run = 0; run < 2; ++run) {
        for (int r = 1; r <= rows; ++r) {
            const RowResults calculated = calculateRow(readRowInput(input, r));
            const RowChecks checks = checkRow(calculated);
            writer.writeRow({r, calculated, checks});
            const int tableRow = kResultsHeadingRows + run * rows + r - 1;
            const QByteArray where =
                QStringLiteral("run %1, sheet row %2").arg(run + 1).arg(r).toUtf8();
            const SampleRow texts = formatSampleRow(calculated, settings);
            for (int c = 0; c < kFormattedCellCount; ++c) {
                QVERIFY2(table.textCopy(tableRow, c) == texts[c], where.constData());
                if (c == 0) continue;  // the model's columns start at grid column 1
                QVERIFY2(model->data(model->index(tableRow - 1, c - 1), Qt::DisplayRole)
                                 .toString()
                                 .toStdString() == texts[c],
                         where.constData());
            }
            const RowChecks* kept = results->rowChecks(tableRow);
            QVERIFY2(kept != nullptr && *kept == checks, where.constData());
            // The mark beside the sample name.
            const QVariant mark = model->headerData(tableRow - 1, Qt::Vertical, Qt::DecorationRole);
            QVERIFY2(mark.isValid() == checks.flagged(), where.constData());
            // The panel's text is the same for the row of either run, asked
            // for after other rows were.
            if (run == 1) {
                QCOMPARE(results->checksText(tableRow), results->checksText(tableRow - rows));
                QVERIFY(results->checksText(tableRow).startsWith(
                    QStringLiteral("Sheet row %1\n").arg(r)));
            }
        }
    }
    QVERIFY(writer.commit());
    // The rows were read through the view and by reference: they stay
    // packed once the table changes.
    results->tableChanged();
    for (int r = kResultsHeadingRows; r < table.rowCount(); ++r) QVERIFY(table.rowPacked(r));

    const QString saved = QString::fromStdString((folder_->path() / "saved.csv").string());
    desk_->dialogs.answers.push_back(saved);
    results->menuAction(QStringLiteral("mnuSaveTidy"))->trigger();
    QVERIFY2(desk_->messages.shown.empty(),
             qPrintable(desk_->messages.texts().join(QLatin1Char('\n'))));
    QCOMPARE(readFile(folder_->path() / "saved.csv"), readFile(expectedTidy));
}

// Edit > Name Confidence over the example and a borderline chromite: worked out on worker threads
// while the window keeps answering, then one panel row per oxyspinel row
// with the very name confidence that batch --uncertainty writes for it (the
// same default errors, draws and seed), marked below 95 %, the species the
// draws reach on hover; a row without an oxyspinel analysis is not listed.
void ResultsRowsTest::nameConfidenceIsWhatBatchUncertaintyWrites() {
    openFile(*desk_, *window_, kExample);
    // Below the example's rows, a chromite with about as much Mg as Fe2+,
    // whose name turns with the errors, and a row without any oxide.
    AnalysisSheet& sheet = window_->sheet();
    const int extra = lastRowToProcess(sheet) + 1;
    for (int c = kOxySampleColumn; c <= kLastDataColumn; ++c)
        sheet.setText(extra, c, sheet.text(1, c));
    sheet.setText(extra, kOxySampleColumn, "Near");
    sheet.setText(extra, kOxyFirstValueColumn + FeO, "21.9");
    sheet.setText(extra, kOxyFirstValueColumn + MgO, "9.9");
    sheet.setText(extra + 1, kThioSampleColumn, "S-only");
    sheet.setText(extra + 1, kThioFirstValueColumn, "30");
    const fs::path input = folder_->path() / "sheet.dor";
    QVERIFY(writeAnalysisFile(input, sheet));
    window_->pressToolbarButton(13);  // Calculate
    ResultsWindow* results = window_->resultsWindow();
    QVERIFY(results);
    QVERIFY(results->confidencePanel()->isHidden());

    results->menuAction(QStringLiteral("mnuNameConfidence"))->trigger();
    QVERIFY(results->nameConfidenceRunning());
    QVERIFY(!results->progressBar()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!results->nameConfidenceRunning(), 120000);
    QVERIFY(results->progressBar()->isHidden());
    QVERIFY(!results->confidencePanel()->isHidden());
    QVERIFY(desk_->messages.shown.empty());

    QProcess cli;
    const QString out = QString::fromStdString((folder_->path() / "cli").string());
    cli.start(QStringLiteral(QARVELION_BIN_DIR "/qarvelion-cli"),
              {QStringLiteral("batch"), QString::fromStdString(input.string()),
               QStringLiteral("--out"), out, QStringLiteral("--uncertainty")});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);
    // row -> (name_confidence, species_shares)
    std::map<int, std::pair<double, std::string>> expected;
    std::istringstream lines(readFile(folder_->path() / "cli" / "uncertainty.tsv"));
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
        QVERIFY(f.size() > 5);
        expected[std::stoi(f[0])] = {std::strtod(f[3].c_str(), nullptr), f[5]};
    }
    QVERIFY(expected.size() > 1);

    QTreeWidget* list = results->confidenceList();
    QCOMPARE(list->topLevelItemCount(), static_cast<int>(expected.size()));
    int flagged = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        const int row = item->text(0).toInt();
        QVERIFY2(expected.count(row) == 1, qPrintable(item->text(0)));
        const auto& [share, shares] = expected[row];
        QCOMPARE(item->data(1, Qt::UserRole).toDouble(), share);
        QCOMPARE(item->text(1), QString::number(share * 100, 'f', 1) + QStringLiteral(" %"));
        const bool low = share < 0.95;
        flagged += low;
        QCOMPARE(!item->icon(1).isNull(), low);
        // Every species the file names for the row is on hover.
        const QString tip = item->toolTip(1);
        for (const QString& part : QString::fromStdString(shares).split(QStringLiteral("; "))) {
            const QString species = part.section(QLatin1Char(' '), 0, -2);
            QVERIFY2(tip.contains(species), qPrintable(tip));
        }
        QVERIFY(item->text(3) != QStringLiteral("S-only"));
    }
    QVERIFY(flagged > 0);
    // The status line counts the rows and those below the level.
    QVERIFY(results->statusBar()->currentMessage().contains(
        QStringLiteral("%1 oxyspinel analyses: %2 below").arg(expected.size()).arg(flagged)));

    // Given again, nothing is left to work out: the panel stays as it is.
    results->menuAction(QStringLiteral("mnuNameConfidence"))->trigger();
    QVERIFY(!results->nameConfidenceRunning());
    QCOMPARE(list->topLevelItemCount(), static_cast<int>(expected.size()));
}

QTEST_MAIN(ResultsRowsTest)
#include "results_rows_test.moc"
