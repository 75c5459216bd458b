// The item models behind the two grids, watched by Qt's model tester while
// the commands that reshape or refill them run: every signal, row count and
// data role must stay consistent with what the views are told.

#include <QAbstractItemModelTester>
#include <QtTest>

#include "test_config.h"
#include "ui/data_entry_window.h"
#include "ui/grid_view.h"
#include "ui/results_window.h"
#include "ui/text_grid_model.h"
#include "ui_fakes.h"
#include "window_test_base.h"

// Test fixture built on DataEntryWindowTest, which supplies the window_ and desk_ members that
// both tests drive.
class GridModelsTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    void sheetModelThroughTheEditingCommands();
    void resultsModelAcrossRunsThatAppendRows();

  private:
};

void GridModelsTest::sheetModelThroughTheEditingCommands() {
    TextGridModel* model = window_->sheetModel();
    // The tester is created before any command runs and lives to the end of the test, so every
    // reset, insert and remove below is checked as it happens; the QtTest reporting mode turns any
    // inconsistency into a test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Looks up a menu action by its object name, so each command is triggered as the menu would
    // trigger it.
    const auto action = [this](const char* name) {
        return window_->menuAction(QString::fromLatin1(name));
    };

    action("mnuNewFile")->trigger();
    QCOMPARE(model->rowCount(), 200);
    QCOMPARE(model->columnCount(), 60);
    GridView* view = window_->sheetView();
    view->setCurrentIndex(model->indexOf({5, 2}));
    // The string's \b is sent as a character of its own, so a backspace occurs partway through
    // typing, and 13 (carriage return) then ends the entry.
    for (char32_t c : QStringLiteral("42.5\b7").toUcs4()) view->typeCharacter(c);
    view->typeCharacter(13);
    // Two rows of two tab-separated cells with CRLF endings; the selection is extended to the far
    // corner at (6,3) before pasting.
    desk_->clipboard.content = QStringLiteral("a\tb\r\nc\td\r\n");
    window_->sheet().setSelectionCorner({6, 3});
    action("mnuEditPaste")->trigger();
    // Inserting a row takes the count from 200 to 201, and the two deletes below bring it to 201 -
    // 2 = 199.
    action("mnuEditInsertRow")->trigger();
    QCOMPARE(model->rowCount(), 201);
    action("mnuDelete")->trigger();
    action("mnuDelete")->trigger();
    QCOMPARE(model->rowCount(), 199);
    action("mnuEditSelectAll")->trigger();
    action("mnuEditCut")->trigger();
    // Clear restores the new-file shape of 200 rows whatever the row count was before.
    action("mnuClear")->trigger();
    QCOMPARE(model->rowCount(), 200);
    // The fake dialog's answer is queued before the open command asks for a file name.
    desk_->dialogs.answers.push_back(kExample);
    action("mnuOpenFile")->trigger();
    QCOMPARE(model->data(model->indexOf({1, 1}), Qt::DisplayRole).toString(),
             QStringLiteral("CHR-01 core"));
    // The header sections are the sheet's row 0 and column 0.
    QCOMPARE(model->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Al2O3"));
    QCOMPARE(model->headerData(6, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("7"));
    window_->pressToolbarButton(13);
    action("mnuClose")->trigger();
}

void GridModelsTest::resultsModelAcrossRunsThatAppendRows() {
    ResultsWindow* results = window_->ensureResultsWindow();
    TextGridModel* model = results->tableModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->rowCount(), 1);  // the titles row; row 0 is the header
    QCOMPARE(model->columnCount(), 170);

    openFile(*desk_, *window_, kExample);
    window_->pressToolbarButton(13);
    // The count after the first press is the baseline for the checks below.
    const int afterOne = model->rowCount();
    QVERIFY(afterOne > 1);
    // The model has one row fewer than the table because the table's row 0 is the header.
    QCOMPARE(afterOne, results->table().rowCount() - 1);
    window_->pressToolbarButton(13);
    // The titles row is counted once and each press adds afterOne - 1 rows: if afterOne is 5, two
    // presses give 1 + 4 + 4 = 9 = 2 * 5 - 1.
    QCOMPARE(model->rowCount(), 2 * afterOne - 1);
    // The view must report the same count as the model it shows.
    QCOMPARE(results->tableView()->model()->rowCount(), model->rowCount());

    // Edits on the table.
    results->pressToolbarButton(5);
    results->pressToolbarButton(2);
    results->table().setCurrentCell({3, 4});
    results->table().setSelectionCorner({4, 6});
    results->pressToolbarButton(1);
    // Rows here are separated by a lone \r rather than CRLF.
    desk_->clipboard.content = QStringLiteral("1\t2\r3\t4");
    results->pressToolbarButton(3);
    results->tableView()->typeCharacter('9');
    // The expected "19" is the pasted 1 at the current cell (3,4) with the typed 9 appended to it.
    QCOMPARE(model->data(model->indexOf({3, 4}), Qt::DisplayRole).toString(), QStringLiteral("19"));
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("1"));
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(GridModelsTest)
#include "grid_models_test.moc"
