// The Edit commands of both windows over selections made with the mouse in
// every direction: Copy, Cut, Delete, Paste, Select All, Insert Row, Remove
// Row, Clear All, the clipboard held by another program, and the context
// menu.

#include <QScrollBar>
#include <QtTest>

#include "ui/data_entry_window.h"
#include "ui/grid_view.h"
#include "ui/results_window.h"
#include "ui/text_grid_model.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace {

// Rows 1 to 12, columns 1 to 8 of the sheet hold "r.c"; everything else is
// empty.
constexpr int kFilledRows = 12;
constexpr int kFilledColumns = 8;

// Each cell's text names its own position, e.g. pattern(3, 2) gives "3.2", so a cell that moved,
// was lost or was overwritten shows up as a wrong text rather than just a changed one.
QString pattern(int r, int c) {
    return QStringLiteral("%1.%2").arg(r).arg(c);
}

// A click on one cell, then a Shift+click on the other: the user's way of
// selecting a rectangle, here in whichever direction the two cells give.
void selectByMouse(GridView* view, CellPos anchor, CellPos end) {
    // The plain click makes the anchor the current cell, and the Shift+click then stretches the
    // selection from there to the other cell.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(view, anchor));
    // When both cells are the same, the Shift+click is skipped and the plain click alone leaves a
    // one-cell selection.
    if (!(end == anchor))
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(view, end));
}

// The block text of a rectangle of the "r.c" pattern, built cell by cell.
QString patternBlock(int top, int left, int bottom, int right) {
    // Cells are joined by tabs and rows by a lone CR, with no line break after the last row, which
    // is the block text Copy and Cut put on the clipboard; e.g. patternBlock(3, 2, 4, 3) gives
    // "3.2\t3.3\r4.2\t4.3".
    QStringList rows;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        for (int c = left; c <= right; ++c) cells << pattern(r, c);
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\r'));
}

}  // namespace

class EditCommandsTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    void init() {
        // QtTest runs init before every test and every data row, so each one starts on a new file
        // and a freshly filled 12 x 8 block, whatever an earlier row cut, pasted or removed.
        openWindowOnNewFile({1100, 700});
        AnalysisSheet& sheet = window_->sheet();
        for (int r = 1; r <= kFilledRows; ++r) {
            for (int c = 1; c <= kFilledColumns; ++c)
                sheet.setText(r, c, pattern(r, c).toStdString());
        }
        // The texts were written straight into the sheet, so the model is told that the whole
        // filled block changed and the view then shows them.
        window_->sheetModel()->regionChanged({1, 1, kFilledRows, kFilledColumns});
        QVERIFY(showWindow());
    }

    void copyCutDeleteOverASelection_data();
    void copyCutDeleteOverASelection();
    void paste_data();
    void paste();
    void selectAllTakesTheWholeDataArea();
    void resultsSelectAllTakesTheHeadingsToo();
    void resultsEditCommandsWorkOnTheTable();
    void insertRow_data();
    void insertRow();
    void removeRow_data();
    void removeRow();
    void clearAll();
    void clipboardHeldByAnotherProgram_data();
    void clipboardHeldByAnotherProgram();
    void rightButtonOpensTheEditMenu_data();
    void rightButtonOpensTheEditMenu();

  private:
    // Menu items are found by their object names, e.g. "mnuEditPaste", the same names the data
    // rows pass to menuAction.
    QAction* item(const char* name) { return window_->menuAction(QString::fromLatin1(name)); }
    GridView* view() { return window_->sheetView(); }
    // Every filled cell outside the rectangle still holds its pattern text.
    void checkOutsideUnchanged(const Region& region) {
        // The scan goes one row and one column past the filled block, so a write that spills just
        // beyond the pattern also fails; those extra cells must stay empty.
        for (int r = 1; r <= kFilledRows + 1; ++r) {
            for (int c = 1; c <= kFilledColumns + 1; ++c) {
                // Cells inside the rectangle are skipped here, since each test checks them on its
                // own.
                if (r >= region.top && r <= region.bottom && c >= region.left && c <= region.right)
                    continue;
                const QString want =
                    r <= kFilledRows && c <= kFilledColumns ? pattern(r, c) : QString();
                QVERIFY2(cellText(window_->sheet(), r, c) == want,
                         qPrintable(QStringLiteral("cell (%1, %2) changed").arg(r).arg(c)));
            }
        }
    }
    ResultsWindow* resultsWithRows() {
        // Rows 0 and 1 are left to the table itself: resultsSelectAllTakesTheHeadingsToo reads
        // column numbers from row 0 and titles from row 1, while rows 2 and 3 get the pattern in
        // columns 0 to 170.
        ResultsWindow* results = window_->ensureResultsWindow();
        ResultsTable& table = results->table();
        table.setRowCount(4);
        for (int r = 2; r <= 3; ++r) {
            for (int c = 0; c <= 170; ++c) table.setText(r, c, pattern(r, c).toStdString());
        }
        // The table was changed directly, so the window is told to bring its view up to date
        // before any click or read.
        results->tableChanged();
        results->resize(1100, 600);
        results->show();
        // Mouse clicks need the window to be drawn on screen; a window that never shows only gives
        // a warning, and the later checks then fail on their own.
        if (!QTest::qWaitForWindowExposed(results)) qWarning("results window not exposed");
        return results;
    }
};

// ---------------------------------------------------------------------------

void EditCommandsTest::copyCutDeleteOverASelection_data() {
    QTest::addColumn<CellPos>("anchor");
    QTest::addColumn<CellPos>("end");
    QTest::addColumn<QString>("command");

    // Rows 3 to 10, columns 2 to 5 (8 x 4 cells), selected from each corner.
    const struct {
        const char* direction;
        CellPos anchor, end;
    } directions[] = {
        {"down and right", {3, 2}, {10, 5}},
        {"up and left", {10, 5}, {3, 2}},
        {"up and right", {10, 2}, {3, 5}},
        {"down and left", {3, 5}, {10, 2}},
    };
    // Three commands times four corners make 12 data rows.
    for (const char* command : {"mnuEditCopy", "mnuEditCut", "mnuEditDelete"}) {
        for (const auto& d : directions) {
            // command + 7 skips the seven characters of "mnuEdit", so the rows read e.g. "Copy,
            // selection made up and left".
            QTest::addRow("%s, selection made %s", command + 7, d.direction)
                << d.anchor << d.end << command;
        }
    }
}

void EditCommandsTest::copyCutDeleteOverASelection() {
    QFETCH(CellPos, anchor);
    QFETCH(CellPos, end);
    QFETCH(QString, command);

    selectByMouse(view(), anchor, end);
    // Whichever corner the drag starts from, the sheet stores the same rectangle with top-left
    // first.
    const Region region{3, 2, 10, 5};
    QCOMPARE(window_->sheet().selection(), region);
    // The clipboard is given known text first, so a Delete that wrongly touched it would show up
    // as a changed content or a logged call.
    desk_->clipboard.content = QStringLiteral("before");

    window_->menuAction(command)->trigger();

    // Copy and Cut both write the clipboard; Cut and Delete both empty the cells; only Cut does
    // both.
    const bool copies = command != QLatin1String("mnuEditDelete");
    const bool empties = command != QLatin1String("mnuEditCopy");
    if (copies) {
        // The clipboard keeps a log of its calls in order: a copy clears it and then sets the
        // block once, with no read.
        QCOMPARE(desk_->clipboard.log, (QStringList{"clear", "set"}));
        QCOMPARE(desk_->clipboard.content, patternBlock(3, 2, 10, 5));
    } else {
        QCOMPARE(desk_->clipboard.log, QStringList());
        QCOMPARE(desk_->clipboard.content, QStringLiteral("before"));
    }
    for (int r = 3; r <= 10; ++r) {
        for (int c = 2; c <= 5; ++c) {
            QCOMPARE(cellText(window_->sheet(), r, c), empties ? QString() : pattern(r, c));
        }
    }
    // The view shows what the sheet holds.
    QCOMPARE(view()->model()->data(view()->gridModel()->indexOf({7, 4})).toString(),
             empties ? QString() : pattern(7, 4));
    // The rectangle was already checked cell by cell above; this covers every other filled cell
    // and the one-cell border around the pattern.
    checkOutsideUnchanged(region);
    // None of the three commands may show a message box over a normal selection.
    QVERIFY(desk_->messages.shown.empty());
}

// ---------------------------------------------------------------------------

void EditCommandsTest::paste_data() {
    QTest::addColumn<CellPos>("anchor");  // (0, 0): the selection New File leaves
    QTest::addColumn<CellPos>("end");
    QTest::addColumn<QString>("clipboard");
    // The changes are listed in row-major order, the order in which paste() scans the cells to
    // build its list.
    QTest::addColumn<QStringList>("changes");  // "r,c=text"; every other cell keeps its text

    // The block is two rows of two cells: "a", "b" above "c", "d".
    const QString block = QStringLiteral("a\tb\rc\td");
    const QStringList square = {"4,3=a", "4,4=b", "5,3=c", "5,4=d"};
    QTest::newRow("one selected cell takes the whole block")
        << CellPos{4, 3} << CellPos{4, 3} << block << square;
    QTest::newRow("a region as large as the block")
        << CellPos{4, 3} << CellPos{5, 4} << block << square;
    QTest::newRow("a larger region keeps the cells the block does not reach")
        << CellPos{4, 3} << CellPos{7, 6} << block << square;
    // The block is 2 x 3 but only one row of two cells is selected, so "c", "d" and "e" go
    // nowhere.
    QTest::newRow("pieces beyond the region are dropped")
        << CellPos{4, 3} << CellPos{4, 4} << QStringLiteral("a\tb\tc\rd\te")
        << QStringList{"4,3=a", "4,4=b"};
    QTest::newRow("region selected up and left")
        << CellPos{5, 4} << CellPos{4, 3} << block << square;
    QTest::newRow("region selected up and right")
        << CellPos{5, 3} << CellPos{4, 4} << block << square;
    QTest::newRow("region selected down and left")
        << CellPos{4, 4} << CellPos{5, 3} << block << square;
    // The 4 x 4 selection still changes only the 2 x 2 square: the CR LF pairs split rows without
    // leaving a CR in a cell, and the final break adds no empty row.
    QTest::newRow("CR LF line ends and a final line break land exactly")
        << CellPos{4, 3} << CellPos{7, 6} << QStringLiteral("a\tb\r\nc\td\r\n") << square;
    QTest::newRow("empty pieces empty their cells")
        << CellPos{4, 3} << CellPos{4, 6} << QStringLiteral("1\t\t3\r\n")
        << QStringList{"4,3=1", "4,4=", "4,5=3"};
    QTest::newRow("an empty clipboard changes nothing")
        << CellPos{4, 3} << CellPos{5, 4} << QString() << QStringList{};
    QTest::newRow("text beyond Latin letters")
        << CellPos{4, 3} << CellPos{4, 4} << QStringLiteral("M\u00fcller\t5,5")
        << QStringList{"4,3=M\u00fcller", "4,4=5,5"};
    // Anchor (0, 0) means no mouse selection is made at all, so Paste works on what New File left.
    QTest::newRow("right after New File the block lands at (1, 1)")
        << CellPos{0, 0} << CellPos{0, 0} << block
        << QStringList{"1,1=a", "1,2=b", "2,1=c", "2,2=d"};
}

void EditCommandsTest::paste() {
    QFETCH(CellPos, anchor);
    QFETCH(CellPos, end);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, changes);

    // Any other anchor is selected with the mouse first; (0, 0) cannot be clicked and stands for
    // the untouched New File selection.
    if (!(anchor == CellPos{0, 0})) selectByMouse(view(), anchor, end);
    desk_->clipboard.content = clipboard;

    item("mnuEditPaste")->trigger();

    // Paste reads the clipboard exactly once and never writes it, even when the clipboard is
    // empty.
    QCOMPARE(desk_->clipboard.log, QStringList{"get"});
    QStringList got;
    // Every cell of the 13 x 9 area that differs from what init left is recorded as "r,c=text",
    // e.g. "4,4=" for a cell that was emptied.
    for (int r = 1; r <= kFilledRows + 1; ++r) {
        for (int c = 1; c <= kFilledColumns + 1; ++c) {
            const QString want =
                r <= kFilledRows && c <= kFilledColumns ? pattern(r, c) : QString();
            const QString text = cellText(window_->sheet(), r, c);
            if (text != want) got << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(text);
        }
    }
    QCOMPARE(got, changes);
    if (!changes.isEmpty()) {
        // The first change is taken apart again: "4,3=a" gives the text "a" after the '=' and the
        // cell 4, 3 from the part before it, so the view can be checked at that cell.
        const QString first = changes.front().section(QLatin1Char('='), 1);
        const QStringList at =
            changes.front().section(QLatin1Char('='), 0, 0).split(QLatin1Char(','));
        QCOMPARE(view()
                     ->model()
                     ->data(view()->gridModel()->indexOf({at[0].toInt(), at[1].toInt()}))
                     .toString(),
                 first);
    }
}

// ---------------------------------------------------------------------------

void EditCommandsTest::selectAllTakesTheWholeDataArea() {
    // The view is scrolled to the bottom and the current cell set to (150, 7), so Select All has
    // to move both the current cell and the scroll position.
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
    view()->setCurrentIndex(view()->gridModel()->indexOf({150, 7}));
    QVERIFY(view()->verticalScrollBar()->value() > 0);

    item("mnuEditSelectAll")->trigger();

    QCOMPARE(window_->sheet().currentCell(), (CellPos{1, 1}));
    // Select All covers the 200 x 60 data area only, from (1, 1), leaving out row 0 and column 0.
    QCOMPARE(window_->sheet().selection(), (Region{1, 1, 200, 60}));
    QVERIFY(window_->sheetShown());
    QCOMPARE(view()->verticalScrollBar()->value(), 0);  // row 1 is the first visible row
    // The view's own selection has to match the sheet's: 200 * 60 = 12000 selected indexes.
    QCOMPARE(view()->selectionModel()->selectedIndexes().size(), 200 * 60);

    item("mnuEditCopy")->trigger();
    QStringList rows;
    for (int r = 1; r <= 200; ++r) {
        QStringList cells;
        for (int c = 1; c <= 60; ++c)
            cells << (r <= kFilledRows && c <= kFilledColumns ? pattern(r, c) : QString());
        rows << cells.join(QLatin1Char('\t'));
    }
    QCOMPARE(desk_->clipboard.content, rows.join(QLatin1Char('\r')));
}

void EditCommandsTest::resultsSelectAllTakesTheHeadingsToo() {
    ResultsWindow* results = resultsWithRows();
    // The current cell is put on a data cell first, so the move to (0, 0) by Select All can be
    // seen.
    results->tableView()->setCurrentIndex(results->tableModel()->indexOf({3, 9}));

    results->menuAction(QStringLiteral("mnuEditSelectAll"))->trigger();
    QCOMPARE(results->table().currentCell(), (CellPos{0, 0}));
    // Unlike the data-entry sheet, the results table's Select All includes row 0 and column 0, so
    // four rows of 171 columns are copied.
    QCOMPARE(results->table().selection(), (Region{0, 0, 3, 170}));

    results->menuAction(QStringLiteral("mnuEditCopy"))->trigger();
    const QStringList rows = desk_->clipboard.content.split(QLatin1Char('\r'));
    QCOMPARE(rows.size(), 4);
    // Row 0: the product name and the column numbers 1 to 170.
    QStringList numbers{QStringLiteral("Qarvelion")};
    // Row 0 has 171 pieces: a title string in column 0, then the numbers 1 to 170.
    for (int c = 1; c <= 170; ++c) numbers << QString::number(c);
    QCOMPARE(rows[0], numbers.join(QLatin1Char('\t')));
    // Row 1: the column titles, starting with the oxide block's.
    const QStringList titles = rows[1].split(QLatin1Char('\t'));
    // 171 titles, one for each of the columns 0 to 170.
    QCOMPARE(titles.size(), 171);
    const QStringList oxideTitles = {
        "Sample No", "[SiO2", "TiO2", "GeO2", "Al2O3", "Ti2O3", "Cr2O3",      "V2O3", "Fe2O3",
        "Mn2O3",     "Co2O3", "VO",   "FeO",  "MgO",   "CaO",   "MnO",        "CuO",  "ZnO",
        "CoO",       "NiO",   "Na2O", "K2O",  "Li2O",  "Sb2O5", "Total (%)]", ""};
    // Only the first 26 titles are compared in full; two more are spot-checked below.
    QCOMPARE(titles.mid(0, oxideTitles.size()), oxideTitles);
    // A second "Sample No" title at column 79 starts another block of columns.
    QCOMPARE(titles[79], QStringLiteral("Sample No"));
    QCOMPARE(titles[163], QStringLiteral("Spinel Species]"));
    // Column 0 of row 2 holds the pattern too, since resultsWithRows filled the columns from 0.
    QCOMPARE(rows[2], patternBlock(2, 0, 2, 170));
}

void EditCommandsTest::resultsEditCommandsWorkOnTheTable() {
    ResultsWindow* results = resultsWithRows();
    GridView* table = results->tableView();
    // The drag goes from (3, 4) up and left to (2, 2), but the table stores the rectangle top-left
    // first.
    selectByMouse(table, {3, 4}, {2, 2});  // up and left
    QCOMPARE(results->table().selection(), (Region{2, 2, 3, 4}));

    results->menuAction(QStringLiteral("mnuEditCut"))->trigger();
    QCOMPARE(desk_->clipboard.content, patternBlock(2, 2, 3, 4));
    QCOMPARE(cellText(results->table(), 2, 2), QString());
    QCOMPARE(cellText(results->table(), 3, 4), QString());
    // (3, 5) lies just right of the cut rectangle and keeps its text.
    QCOMPARE(cellText(results->table(), 3, 5), pattern(3, 5));

    selectByMouse(table, {2, 6}, {3, 7});
    // A 2 x 2 block with CR LF line ends, pasted into the 2 x 2 selection just made.
    desk_->clipboard.content = QStringLiteral("x\ty\r\nz\tw\r\n");
    results->menuAction(QStringLiteral("mnuEditPaste"))->trigger();
    QCOMPARE(cellText(results->table(), 2, 6), QStringLiteral("x"));
    QCOMPARE(cellText(results->table(), 3, 7), QStringLiteral("w"));

    // Delete works on the selection left from the paste, (2, 6) to (3, 7); (3, 8) just outside
    // keeps its text.
    results->menuAction(QStringLiteral("mnuEditDelete"))->trigger();
    QCOMPARE(cellText(results->table(), 2, 6), QString());
    QCOMPARE(cellText(results->table(), 3, 7), QString());
    QCOMPARE(cellText(results->table(), 3, 8), pattern(3, 8));
}

// ---------------------------------------------------------------------------

void EditCommandsTest::insertRow_data() {
    QTest::addColumn<CellPos>("current");
    QTest::addColumn<int>("rows");
    // The row where the empty row should appear; 0 stands for no insertion at all.
    QTest::addColumn<int>("inserted");  // 0: none

    // The sheet starts with 201 rows, header row 0 plus data rows 1 to 200, so one insert makes
    // 202.
    QTest::newRow("at row 5") << CellPos{5, 3} << 202 << 5;
    QTest::newRow("at the last row") << CellPos{200, 3} << 202 << 200;
    // With the current cell on row 0 the command does nothing and the row count stays 201.
    QTest::newRow("at the header row nothing happens") << CellPos{0, 60} << 201 << 0;
}

void EditCommandsTest::insertRow() {
    QFETCH(CellPos, current);
    QFETCH(int, rows);
    QFETCH(int, inserted);

    AnalysisSheet& sheet = window_->sheet();
    // Row 200 is marked so its move to row 201 can be followed.
    sheet.setText(200, 2, "last");
    sheet.setCurrentCell(current);
    // Putting the selection corner on the current cell leaves a one-cell selection there.
    sheet.setSelectionCorner(current);
    item("mnuEditInsertRow")->trigger();

    QCOMPARE(sheet.rowCount(), rows);
    // The model always reports one row fewer than the sheet holds.
    QCOMPARE(window_->sheetModel()->rowCount(), rows - 1);
    if (inserted == 0) {
        checkOutsideUnchanged({});
        return;
    }
    // The new row is empty in every column 0 to 60, its row-number cell in column 0 included.
    for (int c = 0; c <= 60; ++c)
        QCOMPARE(cellText(sheet, inserted, c), QString());  // row number too
    // The rows from there down moved one place; their numbers are stale.
    if (inserted <= kFilledRows) QCOMPARE(cellText(sheet, inserted + 1, 1), pattern(inserted, 1));
    QCOMPARE(cellText(sheet, inserted + 1, 0), QString::number(inserted));
    QCOMPARE(cellText(sheet, 201, 2), QStringLiteral("last"));
    // Row 200 ends up as row 201, keeping both "last" and its old number "200".
    QCOMPARE(cellText(sheet, 201, 0), QStringLiteral("200"));
}

void EditCommandsTest::removeRow_data() {
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<CellPos>("current");
    QTest::addColumn<int>("rowsAfter");

    // From 201 rows, i.e. header plus 200 data rows, removing row 5 leaves 200.
    QTest::newRow("row 5") << 201 << CellPos{5, 2} << 200;
    QTest::newRow("the header row stays") << 201 << CellPos{0, 60} << 201;
    // Header plus two data rows: one of them may go, leaving 2 rows.
    QTest::newRow("of two data rows one goes") << 3 << CellPos{1, 2} << 2;
    // Header plus one data row: the last data row is kept and the count stays 2.
    QTest::newRow("the last data row stays") << 2 << CellPos{1, 2} << 2;
}

void EditCommandsTest::removeRow() {
    QFETCH(int, rowsBefore);
    QFETCH(CellPos, current);
    QFETCH(int, rowsAfter);

    AnalysisSheet& sheet = window_->sheet();
    // The row count is changed directly, so the model is reset afterwards to match.
    sheet.setRowCount(rowsBefore);
    window_->sheetModel()->gridReset();
    sheet.setCurrentCell(current);
    sheet.setSelectionCorner(current);
    // The Remove Row item goes by the name "mnuDelete".
    item("mnuDelete")->trigger();

    QCOMPARE(sheet.rowCount(), rowsAfter);
    QCOMPARE(window_->sheetModel()->rowCount(), rowsAfter - 1);
    // When no row went, the first data row must still hold its pattern text.
    if (rowsAfter == rowsBefore) {
        QCOMPARE(cellText(sheet, 1, 1), pattern(1, 1));
        return;
    }
    const int removed = current.row;
    // The rows below moved up one place and keep their old numbers.
    QCOMPARE(cellText(sheet, removed, 1), pattern(removed + 1, 1));
    QCOMPARE(cellText(sheet, removed, 0), QString::number(removed + 1));
    // The row above is unchanged; when row 1 is removed that is header row 0, whose column 1 holds
    // the title "Sample No [Oxyspinel]".
    QCOMPARE(cellText(sheet, removed - 1, 1),
             removed > 1 ? pattern(removed - 1, 1) : QStringLiteral("Sample No [Oxyspinel]"));
}

void EditCommandsTest::clearAll() {
    AnalysisSheet& sheet = window_->sheet();
    // Before the clear the sheet has 202 rows, a typed header cell, an overwritten header title
    // and a changed row-number cell, all of which Clear All has to undo.
    sheet.insertRow(3);
    sheet.setText(0, 60, "typed into the untitled header");
    sheet.setText(0, 5, "overwritten");
    sheet.setText(9, 0, "x");
    window_->sheetModel()->gridReset();

    item("mnuClear")->trigger();

    // Clear All brings the sheet back to 201 rows of 61 columns, whatever the row count was.
    QCOMPARE(sheet.rowCount(), 201);
    QCOMPARE(sheet.columnCount(), 61);
    for (int r = 1; r <= 200; ++r) {
        for (int c = 1; c <= 60; ++c) QCOMPARE(cellText(sheet, r, c), QString());
    }
    // The header cell that had no title goes back to empty, while the overwritten one at (0, 5)
    // gets its title "Al2O3" back.
    QCOMPARE(cellText(sheet, 0, 60), QString());
    QCOMPARE(cellText(sheet, 0, 5), QStringLiteral("Al2O3"));
    // Row-number cells are rewritten, so (9, 0) reads "9" again after holding "x".
    QCOMPARE(cellText(sheet, 9, 0), QStringLiteral("9"));
    // The current cell ends at (0, 60), the header cell typed into above.
    QCOMPARE(sheet.currentCell(), (CellPos{0, 60}));
    // The view shows the emptied sheet too, not just the sheet itself.
    QCOMPARE(view()->model()->data(view()->gridModel()->indexOf({1, 1})).toString(), QString());
}

// ---------------------------------------------------------------------------

void EditCommandsTest::clipboardHeldByAnotherProgram_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("button");

    QTest::newRow("data-entry Cut (7)") << "kkj" << 7;
    QTest::newRow("data-entry Copy (8)") << "kkj" << 8;
    QTest::newRow("data-entry Paste (9)") << "kkj" << 9;
    QTest::newRow("results Cut (1)") << "Form10" << 1;
    QTest::newRow("results Copy (2)") << "Form10" << 2;
    QTest::newRow("results Paste (3)") << "Form10" << 3;
}

void EditCommandsTest::clipboardHeldByAnotherProgram() {
    QFETCH(QString, window);
    QFETCH(int, button);

    // The window name in each row picks which window's toolbar is pressed: "Form10" stands for the
    // results window, any other for the data-entry window.
    const bool results = window == QLatin1String("Form10");
    ResultsWindow* resultsWindow = results ? resultsWithRows() : nullptr;
    // Both the sheet and the results table are handled through their TextGrid base, so the same
    // calls set the selection and take the snapshot.
    TextGrid& grid = results ? static_cast<TextGrid&>(resultsWindow->table()) : window_->sheet();
    grid.setCurrentCell({2, 2});
    // Cells (2, 2) to (3, 3) are selected, so Cut has cells it could empty.
    grid.setSelectionCorner({3, 3});
    // The whole grid as clip text is kept as a snapshot to compare with after the command.
    const std::string before = grid.getClip(grid.all());
    // From here every clipboard access fails.
    desk_->clipboard.heldByOtherProgram = true;

    if (results) {
        resultsWindow->pressToolbarButton(button);
    } else {
        window_->pressToolbarButton(button);
    }

    // Exactly one message, with this text, for Cut, Copy and Paste alike.
    QCOMPARE(desk_->messages.texts(), QStringList{QStringLiteral("Can't open clipboard")});
    QCOMPARE(desk_->messages.shown.front().title, QStringLiteral("Qarvelion"));
    // The command ends at the failing step: Cut empties nothing when its
    // copy failed.
    QVERIFY2(grid.getClip(grid.all()) == before, "the grid changed");
}

// ---------------------------------------------------------------------------

void EditCommandsTest::rightButtonOpensTheEditMenu_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("data-entry sheet") << "kkj";
    QTest::newRow("results table") << "Form10";
}

void EditCommandsTest::rightButtonOpensTheEditMenu() {
    QFETCH(QString, window);
    const bool results = window == QLatin1String("Form10");
    ResultsWindow* resultsWindow = results ? resultsWithRows() : nullptr;
    GridView* grid = results ? resultsWindow->tableView() : view();
    QMenu* edit = results ? resultsWindow->editMenu() : window_->editMenu();
    // A left click makes (3, 4) the current cell before the right button is used on it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(grid, {3, 4}));

    const QPoint at = centreOf(grid, {3, 4});
    // Only the press is sent: the Edit menu has to pop up on the press itself.
    QTest::mousePress(grid->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(edit));
    // Horizontally centred on the pointer.
    const int pointerX = grid->viewport()->mapToGlobal(at).x();
    // A tolerance of two pixels allows for rounding in the menu's centre.
    QVERIFY2(qAbs(edit->geometry().center().x() - pointerX) <= 2,
             qPrintable(QStringLiteral("menu centre %1, pointer %2")
                            .arg(edit->geometry().center().x())
                            .arg(pointerX)));
    // The edit buffer holds the current cell's text.
    QCOMPARE(grid->editBuffer()->text(), pattern(3, 4));
    // The menu is closed before the release, so the release reaches the grid and not a menu item.
    edit->close();
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, Qt::NoModifier, at);
    // Neither the left click nor the right press and release may change the cell's text.
    QCOMPARE(cellText(grid->grid(), 3, 4), pattern(3, 4));  // a click changes nothing
}

QTEST_MAIN(EditCommandsTest)
#include "edit_commands_test.moc"
