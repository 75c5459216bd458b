// "Open File to Calculate" from the data-entry window: a run after Open
// File, a run that asks for the file itself, a cancelled dialog, repeated
// runs appending to the results table, and what the two windows show.

#include <QLabel>
#include <QtTest>
#include <filesystem>
#include <set>

#include "test_config.h"
#include "ui/data_entry_window.h"
#include "ui/results_window.h"
#include "ui/text_grid_model.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace fs = std::filesystem;

namespace {

// The example's oxide analyses stand in sheet rows 1 to 12.
constexpr int kExampleRows = 12;

// The names of the 57 diagram data files, as the golden output lists them.
std::set<std::string> expectedDataFiles() {
    // namesIn keeps only the entries ending in .dat, the same filter applied to the working folder
    // after a run.
    return namesIn(fs::path(QARVELION_TEST_DATA_DIR) / "golden/sheet-101/expected", ".dat");
}

}  // namespace

// Each slot starts from the fixture's data-entry window (window_), its fake desktop (desk_) and
// its working folder (folder_). desk_ records dialogs, messages and started programs, and answers
// from queues the tests fill beforehand.
class CalculationTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    void runAfterOpenFile();
    void theMenuItemLeavesTheCheckMarkAsItIs();
    void theMenuItemAsksAgainUntilAFileIsOpened();
    void runAsksForTheFileWhenNoneWasOpened();
    void runWithTheDialogCancelledStillCalculates();
    void secondRunAppendsBelowTheFirst();
    void runCalculatesTheSheetAsEdited();
    void aResultsWindowCreatedAnewStartsEmpty();
    void aMagnetiteWithoutAl2O3BelowTheOxidesIsCalculated();
    void aFixedFerricRatioSplitsTheIronOfEveryRow();
    void aRefusedOrCancelledRatioKeepsTheChoice_data();
    void aRefusedOrCancelledRatioKeepsTheChoice();

  private:
    // The dialog calls made by Open File are cleared here, so that later checks on
    // desk_->dialogs.calls count only what the run itself asked for.
    void openExample() {
        openFile(*desk_, *window_, kExample);
        QCOMPARE(window_->screenTitle(), QStringLiteral("Data Entry Screen"));
        desk_->dialogs.calls.clear();
    }
};

void CalculationTest::runAfterOpenFile() {
    openExample();
    // No results window exists before the first run.
    QVERIFY(window_->resultsWindow() == nullptr);

    window_->pressToolbarButton(13);

    QVERIFY(desk_->dialogs.calls.empty());  // the sheet is already loaded
    QCOMPARE(window_->screenTitle(), QStringLiteral("Data Entry Screen"));
    ResultsWindow* results = window_->resultsWindow();
    QVERIFY(results);
    QVERIFY(results->isVisible());
    // There are 14 rows: the two heading rows checked in another test ("Qarvelion", then "Sample
    // No") plus one row per analysis.
    QCOMPARE(results->table().rowCount(), 2 + kExampleRows);
    for (int r = 1; r <= kExampleRows; ++r) {
        // Sheet row r lands in table row r + 1. Sheet columns 1, 26 and 52 map to table columns 0,
        // 79 and 139; for example, sheet row 1 column 26 appears at table row 2 column 79.
        QCOMPARE(cellText(results->table(), r + 1, 0), cellText(window_->sheet(), r, 1));
        QCOMPARE(cellText(results->table(), r + 1, 79), cellText(window_->sheet(), r, 26));
        QCOMPARE(cellText(results->table(), r + 1, 139), cellText(window_->sheet(), r, 52));
    }
    QCOMPARE(results->statusPanelText(1), kExample);
    // Panels 2 and 3 hold the cation and oxygen bases, 3 and 4, going by their tips below.
    QCOMPARE(results->statusPanelText(2), QStringLiteral("3"));
    QCOMPARE(results->statusPanelText(3), QStringLiteral("4"));
    QCOMPARE(results->statusPanelText(4), QStringLiteral("Droop (1987)"));
    QCOMPARE(results->statusPanelTip(1), QStringLiteral("File"));
    QCOMPARE(results->statusPanelTip(2), QStringLiteral("Formula based on cations"));
    QCOMPARE(results->statusPanelTip(3), QStringLiteral("Formula based on oxygens"));
    QCOMPARE(results->statusPanelTip(4), QStringLiteral("Ferric iron estimation method"));
    QCOMPARE(results->statusPanelTip(5), QStringLiteral("Clock"));
    QCOMPARE(results->statusPanelTip(6), QStringLiteral("Date"));
    QCOMPARE(results->headingCaption(), QStringLiteral("Calculation Screen"));
    QCOMPARE(results->titleCaption(),
             QStringLiteral("Qarvelion, A Windows Program for Spinel Supergroup Minerals"));
    QCOMPARE(results->windowTitle(), QStringLiteral("Q a r v e l i o n"));
    // The table model reports one row fewer than the table itself: 13 against 14.
    QCOMPARE(results->tableModel()->rowCount(), 1 + kExampleRows);

    // Every run writes the 57 diagram data files into the working folder.
    QCOMPARE(namesIn(folder_->path(), ".dat"), expectedDataFiles());
    // The data-entry side is as the run found it.
    QCOMPARE(window_->filePanelText(), kExample);
    // The check mark set by Open File is still on after the run.
    QVERIFY(window_->menuAction(QStringLiteral("mnuOpen"))->isChecked());
    QVERIFY(desk_->messages.shown.empty());
}

void CalculationTest::theMenuItemLeavesTheCheckMarkAsItIs() {
    // "Open File to Calculate" from the Calculate menu (or Ctrl+F) runs the
    // same command as the toolbar's Calculate. Its check mark records that a
    // file was opened; the run reads it and never changes it.
    QAction* calculate = window_->menuAction(QStringLiteral("mnuOpen"));
    openExample();
    calculate->trigger();
    QVERIFY2(desk_->dialogs.calls.empty(), "a file had been opened, yet the run asked for one");
    QVERIFY(calculate->isChecked());
    calculate->trigger();
    QVERIFY(desk_->dialogs.calls.empty());
    QVERIFY(calculate->isChecked());
    // Two runs give 2 + 2 × 12 = 26 rows.
    QCOMPARE(window_->resultsWindow()->table().rowCount(), 2 + 2 * kExampleRows);
}

void CalculationTest::theMenuItemAsksAgainUntilAFileIsOpened() {
    // Without Open File every run asks for the file, from the menu too.
    QAction* calculate = window_->menuAction(QStringLiteral("mnuOpen"));
    // One file answer is queued for each of the two runs, since each run asks for the file.
    desk_->dialogs.answers = {kExample, kExample};
    calculate->trigger();
    // A file chosen through the run's own dialog does not set the check mark, so the second
    // trigger asks again.
    QVERIFY(!calculate->isChecked());
    calculate->trigger();
    QCOMPARE(desk_->dialogs.calls.size(), std::size_t{2});
    QVERIFY(!calculate->isChecked());
}

void CalculationTest::runAsksForTheFileWhenNoneWasOpened() {
    // While the dialog is up, the run has started: the title reads "Wait
    // Please" and the results window exists with its run constants.
    QStringList seen;
    // The hook runs while the fake dialog is up, capturing the title and the joined status panels
    // 2 to 4 at that moment.
    desk_->dialogs.whileShown = [&] {
        seen << window_->screenTitle();
        ResultsWindow* results = window_->resultsWindow();
        seen << (results ? results->statusPanelText(2) + results->statusPanelText(3) +
                               results->statusPanelText(4)
                         : QStringLiteral("no results window"));
    };
    desk_->dialogs.answers.push_back(kExample);

    window_->pressToolbarButton(13);

    QCOMPARE(desk_->dialogs.calls.size(), std::size_t{1});
    QVERIFY(!desk_->dialogs.calls[0].save);
    // The dialog is an open (not save) dialog, filtered to .dor files.
    QCOMPARE(desk_->dialogs.calls[0].filter, QStringLiteral("Spinel(*.dor) |*.dor"));
    // Panels 2, 3 and 4 joined give "3" + "4" + "Droop (1987)" = "34Droop (1987)", so the run
    // constants are set before the file is chosen.
    QCOMPARE(seen, (QStringList{"Wait Please", "34Droop (1987)"}));
    QCOMPARE(window_->screenTitle(), QStringLiteral("Data Entry Screen"));
    QCOMPARE(window_->filePanelText(), kExample);
    QCOMPARE(cellText(window_->sheet(), 1, 1), QStringLiteral("CHR-01 core"));
    ResultsWindow* results = window_->resultsWindow();
    QCOMPARE(results->table().rowCount(), 2 + kExampleRows);
    QCOMPARE(results->statusPanelText(1), kExample);
    QVERIFY(desk_->messages.shown.empty());

    // The run only reads the check mark: the next run asks again.
    QVERIFY(!window_->menuAction(QStringLiteral("mnuOpen"))->isChecked());
    // The hook is cleared so the second run does not add to seen.
    desk_->dialogs.whileShown = nullptr;
    desk_->dialogs.answers.push_back(kExample);
    window_->pressToolbarButton(13);
    QCOMPARE(desk_->dialogs.calls.size(), std::size_t{2});
    QCOMPARE(results->table().rowCount(), 2 + 2 * kExampleRows);
}

// No answer is queued, so the single dialog the run shows comes back without a file, and the run
// works on the typed sheet instead.
void CalculationTest::runWithTheDialogCancelledStillCalculates() {
    window_->newFile();
    window_->sheet().setText(1, 1, "typed");
    // Sheet column 5 gets a number so the typed row has something to calculate.
    window_->sheet().setText(1, 5, "10");

    window_->pressToolbarButton(13);

    QCOMPARE(desk_->dialogs.calls.size(), std::size_t{1});
    QCOMPARE(window_->screenTitle(), QStringLiteral("Data Entry Screen"));
    // With no file chosen, the file panels on both windows stay empty.
    QCOMPARE(window_->filePanelText(), QString());
    ResultsWindow* results = window_->resultsWindow();
    QVERIFY(results);
    QVERIFY(results->isVisible());
    QVERIFY(results->table().rowCount() > 2);  // the run went on over the sheet
    QCOMPARE(results->statusPanelText(1), QString());
    QCOMPARE(results->statusPanelText(4), QStringLiteral("Droop (1987)"));
    // Even without a file, the run writes the full set of diagram data files.
    QCOMPARE(namesIn(folder_->path(), ".dat"), expectedDataFiles());
    QVERIFY(desk_->messages.shown.empty());  // a cancel leaves no error to show
}

void CalculationTest::secondRunAppendsBelowTheFirst() {
    openExample();
    window_->pressToolbarButton(13);
    ResultsWindow* results = window_->resultsWindow();
    // Showing the data-entry window and back leaves the table as it is.
    results->pressToolbarButton(16);
    window_->pressToolbarButton(22);
    QCOMPARE(window_->resultsWindow(), results);
    window_->pressToolbarButton(13);

    const ResultsTable& table = results->table();
    // The second run's 12 rows follow the first run's 12 rows, under the two heading rows.
    QCOMPARE(table.rowCount(), 2 + 2 * kExampleRows);
    // Each row of the first run (table rows 2 to 13) must equal its copy 12 rows lower, over
    // columns 0 to 170. For example, row 2 is compared with row 14.
    for (int r = 2; r < 2 + kExampleRows; ++r) {
        for (int c = 0; c <= 170; ++c) {
            QVERIFY2(table.text(r + kExampleRows, c) == table.text(r, c),
                     qPrintable(QStringLiteral("row %1, column %2").arg(r + kExampleRows).arg(c)));
        }
    }
    // The model again reports one row fewer than the table: 25.
    QCOMPARE(results->tableModel()->rowCount(), 1 + 2 * kExampleRows);
    QCOMPARE(namesIn(folder_->path(), ".dat"), expectedDataFiles());
}

// The run reads the sheet as it stands, not the file: a renamed sample and a cleared cell both
// show up in the results.
void CalculationTest::runCalculatesTheSheetAsEdited() {
    openExample();
    window_->sheet().setText(2, 1, "renamed after loading");
    window_->sheet().setText(3, 26, "");
    window_->pressToolbarButton(13);
    const ResultsTable& table = window_->resultsWindow()->table();
    QCOMPARE(cellText(table, 3, 0), QStringLiteral("renamed after loading"));
    // Sheet row 3 column 26 maps to table row 4 column 79, which is now empty.
    QCOMPARE(cellText(table, 4, 79), QString());
}

void CalculationTest::aResultsWindowCreatedAnewStartsEmpty() {
    openExample();
    window_->pressToolbarButton(13);
    QPointer<ResultsWindow> first = window_->resultsWindow();
    first->close();
    // Closing the window schedules its deletion. Delivering the DeferredDelete events makes it
    // actually happen, so the QPointer turns null and the window forgets its results window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(window_->resultsWindow() == nullptr);

    window_->pressToolbarButton(13);
    ResultsWindow* second = window_->resultsWindow();
    QVERIFY(second);
    // The new window starts with the two heading rows and one run's 12 rows, with nothing kept
    // from the first window.
    QCOMPARE(second->table().rowCount(), 2 + kExampleRows);
    QCOMPARE(cellText(second->table(), 0, 0), QStringLiteral("Qarvelion"));
    QCOMPARE(cellText(second->table(), 1, 0), QStringLiteral("Sample No"));
}

void CalculationTest::aMagnetiteWithoutAl2O3BelowTheOxidesIsCalculated() {
    // Typed below the example's last row, which has Al2O3.
    openExample();
    AnalysisSheet& sheet = window_->sheet();
    // Row 14 is typed, leaving row 13 empty between it and the example. Column 13 gets 93.1, and
    // Al2O3 is left blank.
    sheet.setText(kExampleRows + 2, 1, "Mt-typed");
    sheet.setText(kExampleRows + 2, 13, "93.1");
    window_->pressToolbarButton(13);
    const ResultsTable& table = window_->resultsWindow()->table();
    // 2 + 12 + 2 = 16 rows, so the empty row 13 also takes a table row, and the typed sample is
    // last (row 15).
    QCOMPARE(table.rowCount(), 2 + kExampleRows + 2);
    QCOMPARE(cellText(table, table.rowCount() - 1, 0), QStringLiteral("Mt-typed"));
    // Table column 77 names the mineral for the typed row.
    QCOMPARE(cellText(table, table.rowCount() - 1, 77), QStringLiteral("Magnetite"));
}

// The Calculate menu's fixed Fe3+/ΣFe applies to every row of the runs while
// it is chosen, and the status bars say so; the charge balance comes back
// with its item.
void CalculationTest::aFixedFerricRatioSplitsTheIronOfEveryRow() {
    openExample();
    // The ferric-ratio panel is found by its object name; it stays hidden while Droop is chosen.
    QLabel* panel = window_->findChild<QLabel*>(QStringLiteral("StatusBar1_5"));
    QVERIFY(panel);
    QVERIFY(panel->isHidden());
    QVERIFY(window_->menuAction(QStringLiteral("mnuFerricDroop"))->isChecked());
    QVERIFY(!window_->menuAction(QStringLiteral("mnuFerricFixed"))->isChecked());

    // The answer has surrounding blanks and a decimal comma, and it must still be taken as 0.25.
    desk_->messages.textAnswers.push_back(QStringLiteral(" 0,25 "));  // a decimal comma
    window_->menuAction(QStringLiteral("mnuFerricFixed"))->trigger();
    QCOMPARE(desk_->messages.textAsked.size(), std::size_t{1});
    QCOMPARE(window_->ferricRatio(), std::optional<double>(0.25));
    QVERIFY(!panel->isHidden());
    QCOMPARE(panel->text(), QStringLiteral("Ferric iron: Fe3+/ΣFe 0.25 fixed, no estimate"));
    QVERIFY(!window_->menuAction(QStringLiteral("mnuFerricDroop"))->isChecked());
    QVERIFY(window_->menuAction(QStringLiteral("mnuFerricFixed"))->isChecked());

    // Walks the last 12 table rows from the bottom, which are the latest run's rows because runs
    // append. Only rows whose first block was analysed are kept.
    const auto fe3Shares = [this] {
        std::vector<double> shares;
        ResultsWindow* results = window_->resultsWindow();
        for (int r = 0; r < kExampleRows; ++r) {
            const RowChecks* checks = results->rowChecks(results->table().rowCount() - 1 - r);
            if (checks != nullptr && checks->blocks[0].analysed)
                shares.push_back(checks->blocks[0].fe3OverFeTotal);
        }
        return shares;
    };
    window_->pressToolbarButton(13);
    ResultsWindow* results = window_->resultsWindow();
    QVERIFY(results);
    QCOMPARE(results->statusPanelText(4), QStringLiteral("Fe3+/ΣFe 0.25"));
    const std::vector<double> fixed = fe3Shares();
    // All 12 example rows were analysed under the fixed ratio.
    QCOMPARE(fixed.size(), std::size_t{kExampleRows});
    // Fe3+/(Fe3+ + Fe2+) in apfu is the ratio, but for the rounding of the
    // factor 1.1113 against the molar masses.
    for (double share : fixed)
        QVERIFY2(std::abs(share - 0.25) < 1e-4, qPrintable(QString::number(share)));

    window_->menuAction(QStringLiteral("mnuFerricDroop"))->trigger();
    QCOMPARE(window_->ferricRatio(), std::nullopt);
    QVERIFY(panel->isHidden());
    QVERIFY(window_->menuAction(QStringLiteral("mnuFerricDroop"))->isChecked());
    window_->pressToolbarButton(13);
    QCOMPARE(results->statusPanelText(4), QStringLiteral("Droop (1987)"));
    const std::vector<double> estimated = fe3Shares();
    // Back on Droop, the estimated shares are no longer the fixed ones.
    QVERIFY(estimated != fixed);
    QVERIFY(desk_->messages.shown.empty());
}

void CalculationTest::aRefusedOrCancelledRatioKeepsTheChoice_data() {
    // A null QString stands for pressing Cancel in the text prompt.
    QTest::addColumn<QString>("answer");  // null: Cancel
    QTest::addColumn<bool>("refused");
    // 1.5 is above 1, "30" is read as a percent and refused, and "a third" is not a number. Cancel
    // is the only row that shows no message.
    QTest::newRow("above 1") << QStringLiteral("1.5") << true;
    QTest::newRow("percent") << QStringLiteral("30") << true;
    QTest::newRow("no number") << QStringLiteral("a third") << true;
    QTest::newRow("cancelled") << QString() << false;
}

void CalculationTest::aRefusedOrCancelledRatioKeepsTheChoice() {
    QFETCH(QString, answer);
    QFETCH(bool, refused);
    // Each answer is tried from both starting states: Droop (no ratio) and a fixed 0.4.
    for (const std::optional<double> before :
         {std::optional<double>(), std::optional<double>(0.4)}) {
        desk_->messages.shown.clear();
        if (before) {
            desk_->messages.textAnswers.push_back(QStringLiteral("0.4"));
            window_->menuAction(QStringLiteral("mnuFerricFixed"))->trigger();
        } else {
            window_->menuAction(QStringLiteral("mnuFerricDroop"))->trigger();
        }
        // Before the answer is tried, the chosen state must already hold, whether set by Droop or
        // by entering 0.4.
        QCOMPARE(window_->ferricRatio(), before);
        desk_->messages.textAnswers.push_back(answer);
        window_->menuAction(QStringLiteral("mnuFerricFixed"))->trigger();
        // After a refused or cancelled answer, the ratio and both check marks are as they were
        // before.
        QCOMPARE(window_->ferricRatio(), before);
        QCOMPARE(window_->menuAction(QStringLiteral("mnuFerricFixed"))->isChecked(),
                 before.has_value());
        QCOMPARE(window_->menuAction(QStringLiteral("mnuFerricDroop"))->isChecked(),
                 !before.has_value());
        QCOMPARE(desk_->messages.shown.size(), std::size_t{refused ? 1u : 0u});
        if (refused) {
            // For example, the answer 1.5 must give a message containing: from 0 to 1, not "1.5".
            QVERIFY(desk_->messages.shown[0].text.contains(QStringLiteral("from 0 to 1, not \"") +
                                                           answer + QStringLiteral("\"")));
        }
    }
}

QTEST_MAIN(CalculationTest)
#include "calculation_test.moc"
