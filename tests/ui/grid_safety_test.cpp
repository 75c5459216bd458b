// The data-entry grid never changes a cell the user did not edit: selecting
// with the mouse or keys in every direction only reads; every kind of edit
// can be undone and redone byte for byte; the in-cell editor, the Delete
// key and Ctrl+V; and a block pasted into one cell goes in whole, with the
// user told what did not fit.

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>
#include <functional>

#include "spreadsheet/workbook_file.h"
#include "ui/data_entry_window.h"
#include "ui/grid_view.h"
#include "ui/text_grid_model.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace {

// Rows 1 to 8 hold analyses of distinct values, so that a value written into
// the wrong cell shows.
void fillAnalyses(AnalysisSheet& sheet) {
    // Column 1 holds a name such as "Kim-4" and columns 2 to 12 hold "row.column", so (4,7) holds
    // "4.7"; the tests below check cells against these values.
    for (int r = 1; r <= 8; ++r) {
        sheet.setText(r, 1, "Kim-" + std::to_string(r));
        for (int c = 2; c <= 12; ++c)
            sheet.setText(r, c, std::to_string(r) + "." + std::to_string(c));
    }
}

// A drag as the user makes it: press, moves through the cells on the way,
// release.
void drag(GridView* view, CellPos from, CellPos to) {
    // The mouse events go to the viewport, the widget that receives mouse input for an item view.
    QWidget* port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, centreOf(view, from));
    // Six intermediate moves make the view see the pointer pass through the cells; at i = steps
    // the point is exactly b, so the release happens where the last move ended.
    const int steps = 6;
    const QPoint a = centreOf(view, from), b = centreOf(view, to);
    for (int i = 1; i <= steps; ++i) QTest::mouseMove(port, a + (b - a) * i / steps);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, b);
}

}  // namespace

class GridSafetyTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    // Runs before every test function and every data row, so each starts on a freshly filled
    // sheet. gridReset tells the model about the text written straight into the sheet, and a
    // failing QVERIFY here fails the test about to run.
    void init() {
        openWindowOnNewFile({1100, 700});
        fillAnalyses(window_->sheet());
        window_->sheetModel()->gridReset();
        QVERIFY(showWindow());
    }

    void selectingNeverWrites_data();
    void selectingNeverWrites();
    void undoAndRedoRestoreTheSheet_data();
    void undoAndRedoRestoreTheSheet();
    void undoAndRedoFollowTheEditingFace();
    void inCellEditor_data();
    void inCellEditor();
    void deleteKeyAndCtrlV();
    void pasteIntoOneCellNearTheEdgeSaysWhatWasLeftOut();
    void enterMovesOnWithoutJumping();

  private:
    // The sheet's grid view.
    GridView* view() const { return window_->sheetView(); }
    // A menu action found by its object name.
    QAction* item(const char* name) const { return window_->menuAction(QString::fromLatin1(name)); }
};

// ---------------------------------------------------------------------------

void GridSafetyTest::selectingNeverWrites_data() {
    // "how" picks the gesture ("drag", "shift-click", "shift-keys" or "headers"); "from" and "to"
    // are the cells where it starts and ends.
    QTest::addColumn<QString>("how");
    QTest::addColumn<CellPos>("from");
    QTest::addColumn<CellPos>("to");
    // The drag that wrote Kim-4's Al2O3 into its Cr2O3, and the other three
    // directions; Shift+click and Shift+arrows both ways; the headers.
    QTest::newRow("drag down and right") << "drag" << CellPos{4, 5} << CellPos{6, 7};
    QTest::newRow("drag up and left") << "drag" << CellPos{6, 7} << CellPos{4, 5};
    QTest::newRow("drag down and left") << "drag" << CellPos{2, 9} << CellPos{5, 3};
    QTest::newRow("drag up and right") << "drag" << CellPos{7, 2} << CellPos{3, 10};
    QTest::newRow("drag within one row") << "drag" << CellPos{1, 2} << CellPos{1, 12};
    QTest::newRow("shift+click down") << "shift-click" << CellPos{2, 2} << CellPos{7, 8};
    QTest::newRow("shift+click up") << "shift-click" << CellPos{7, 8} << CellPos{2, 2};
    QTest::newRow("shift+arrows down and right") << "shift-keys" << CellPos{3, 3} << CellPos{5, 6};
    QTest::newRow("shift+arrows up and left") << "shift-keys" << CellPos{6, 8} << CellPos{4, 4};
    // In the headers row, from and to are equal and serve only for the first click.
    QTest::newRow("clicks on the headers") << "headers" << CellPos{3, 3} << CellPos{3, 3};
}

void GridSafetyTest::selectingNeverWrites() {
    QFETCH(QString, how);
    QFETCH(CellPos, from);
    QFETCH(CellPos, to);
    // The user has just typed into a cell: the edit buffer holds its text.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      centreOf(view(), {8, 12}));
    // Typing 9 into (8,12) leaves text in the edit buffer, and the snapshot is taken afterwards so
    // that the typing itself is not counted as a change.
    QTest::keyClicks(view(), QStringLiteral("9"));
    const TextGrid::Snapshot before = window_->sheet().wholeSnapshot();

    if (how == QLatin1String("drag")) {
        drag(view(), from, to);
    } else if (how == QLatin1String("shift-click")) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          centreOf(view(), from));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          centreOf(view(), to));
    } else if (how == QLatin1String("shift-keys")) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          centreOf(view(), from));
        // The arrow keys' directions come from the signs of the row and column differences: all
        // row steps are taken first, then all column steps, each with Shift held.
        const Qt::Key vertical = to.row > from.row ? Qt::Key_Down : Qt::Key_Up;
        const Qt::Key horizontal = to.column > from.column ? Qt::Key_Right : Qt::Key_Left;
        for (int i = 0; i < std::abs(to.row - from.row); ++i)
            QTest::keyClick(view(), vertical, Qt::ShiftModifier);
        for (int i = 0; i < std::abs(to.column - from.column); ++i)
            QTest::keyClick(view(), horizontal, Qt::ShiftModifier);
    } else {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          centreOf(view(), from));
        // Clicks 5 pixels inside section 4 of the top header and section 5 of the side header,
        // then makes a drag that starts and ends on the same cell.
        QHeaderView* top = view()->horizontalHeader();
        QHeaderView* side = view()->verticalHeader();
        QTest::mouseClick(top->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(top->sectionViewportPosition(4) + 5, top->height() / 2));
        QTest::mouseClick(side->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(side->width() / 2, side->sectionViewportPosition(5) + 5));
        drag(view(), {2, 2}, {2, 2});
    }

    // The selection moved as asked; not one cell changed.
    if (how != QLatin1String("headers")) {
        // The selection is compared only for the gestures that span from and to; the headers case
        // checks just that no cell changed.
        QCOMPARE(window_->sheet().selection(), Region::spanning(from, to));
    }
    // The whole sheet is compared, not just the cells the gesture touched.
    QVERIFY(window_->sheet().wholeSnapshot() == before);
    // (4,7) lies inside the first drag's range and must still hold its fillAnalyses value.
    QCOMPARE(window_->sheet().text(4, 7), std::string("4.7"));
    // The edit buffer mirrors the current cell, whatever was typed before.
    QCOMPARE(view()->editBuffer()->text(), QString::fromStdString(window_->sheet().currentText()));
}

// ---------------------------------------------------------------------------

void GridSafetyTest::undoAndRedoRestoreTheSheet_data() {
    // Each of the twelve names becomes one data row, and the test body branches on it.
    QTest::addColumn<QString>("edit");
    for (const char* edit :
         {"typing", "backspace", "cut", "paste", "paste one cell", "delete command", "delete key",
          "clear all", "insert row", "remove row", "in-cell editor", "excel load"}) {
        QTest::newRow(edit) << QString::fromLatin1(edit);
    }
}

void GridSafetyTest::undoAndRedoRestoreTheSheet() {
    QFETCH(QString, edit);
    AnalysisSheet& sheet = window_->sheet();
    // Every edit starts from the block (3,4)-(5,6) selected with a click and a Shift+click.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(view(), {3, 4}));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      centreOf(view(), {5, 6}));
    // The undo history must be empty here, so that one undo below has to land exactly on the
    // snapshot that follows.
    QVERIFY(!item("mnuEditUndo")->isEnabled());
    const TextGrid::Snapshot before = sheet.wholeSnapshot();
    // The clipboard is filled for every row; only the paste rows read it.
    desk_->clipboard.content = QStringLiteral("a\tb\r\nc\td\r\n");

    if (edit == QLatin1String("typing")) {
        QTest::keyClicks(view(), QStringLiteral("12,5"));
    } else if (edit == QLatin1String("backspace")) {
        QTest::keyClick(view(), Qt::Key_Backspace);
        QTest::keyClick(view(), Qt::Key_Backspace);
    } else if (edit == QLatin1String("cut")) {
        item("mnuEditCut")->trigger();
    } else if (edit == QLatin1String("paste")) {
        item("mnuEditPaste")->trigger();
    } else if (edit == QLatin1String("paste one cell")) {
        // A plain click first collapses the selection to (7,11), so the block is pasted from that
        // single cell.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          centreOf(view(), {7, 11}));
        item("mnuEditPaste")->trigger();
    } else if (edit == QLatin1String("delete command")) {
        window_->pressToolbarButton(10);
    } else if (edit == QLatin1String("delete key")) {
        QTest::keyClick(view(), Qt::Key_Delete);
    } else if (edit == QLatin1String("clear all")) {
        item("mnuClear")->trigger();
    } else if (edit == QLatin1String("insert row")) {
        item("mnuEditInsertRow")->trigger();
    } else if (edit == QLatin1String("remove row")) {
        item("mnuDelete")->trigger();
    } else if (edit == QLatin1String("in-cell editor")) {
        // F2 opens the in-cell editor, which is expected to have taken the focus.
        QTest::keyClick(view(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, QStringLiteral("41.5"));
        QTest::keyClick(editor, Qt::Key_Return);
    } else if (edit == QLatin1String("excel load")) {
        // Writes a one-sheet workbook to the test folder; the test expects writeXlsxFile to return
        // 0, and the dialog answer makes the load pick that file. The workbook's (2,2) is expected
        // at the sheet's (1,1).
        Workbook book;
        Worksheet& data = book.addSheet("Analyses");
        setCellText(data, 2, 2, "Chr 1");
        setCellText(data, 2, 7, "55.1");
        const QString path = folder_->file(QStringLiteral("analyses.xlsx"));
        QCOMPARE(writeXlsxFile(book, path.toStdString()), 0);
        desk_->dialogs.answers.push_back(path);
        window_->pressToolbarButton(16);
        QCOMPARE(sheet.text(1, 1), std::string("Chr 1"));
    }
    // Pending events are processed before the after-snapshot is taken.
    QApplication::processEvents();
    const TextGrid::Snapshot after = sheet.wholeSnapshot();
    // Fails any row whose edit changed nothing, since the undo and redo checks would then pass
    // without testing anything.
    QVERIFY2(!(after == before), "the edit changed nothing");
    QVERIFY(window_->isModified());
    QVERIFY(item("mnuEditUndo")->isEnabled());

    // Ctrl+Z and Ctrl+Shift+Z, twice over.
    window_->setFocus();
    // Two rounds show that an undo and redo cycle keeps the history intact, and that the modified
    // flag goes back to clear when the sheet returns to its saved state.
    for (int round = 0; round < 2; ++round) {
        window_->undo();
        QVERIFY(sheet.wholeSnapshot() == before);
        QVERIFY(!window_->isModified());
        QVERIFY(item("mnuEditRedo")->isEnabled());
        window_->redo();
        QVERIFY(sheet.wholeSnapshot() == after);
        QVERIFY(window_->isModified());
    }
    // The view shows what the sheet holds.
    const QModelIndex cell = window_->sheetModel()->indexOf({3, 4});
    QCOMPARE(cell.data().toString(), QString::fromStdString(sheet.text(3, 4)));
}

void GridSafetyTest::undoAndRedoFollowTheEditingFace() {
    QCOMPARE(item("mnuEditUndo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(item("mnuEditRedo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(view(), {2, 2}));
    QTest::keyClicks(view(), QStringLiteral("7"));
    QVERIFY(item("mnuEditUndo")->isEnabled());
    // The shortcut reaches the command.
    QTest::keySequence(window_.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(window_->sheet().text(2, 2), std::string("2.2"));
    QTest::keySequence(window_.get(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    QCOMPARE(window_->sheet().text(2, 2), std::string("2.27"));
    // On the start-up face there is nothing to undo into.
    desk_->messages.saveAnswers.push_back(SaveChoice::Discard);
    item("mnuClose")->trigger();
    QVERIFY(!item("mnuEditUndo")->isEnabled());
    QVERIFY(!item("mnuEditRedo")->isEnabled());
}

// ---------------------------------------------------------------------------

void GridSafetyTest::inCellEditor_data() {
    // "open" is F2 or a double-click, and "close" is stored as an int and cast back to Qt::Key
    // when used.
    QTest::addColumn<QString>("open");  // "F2" or "double-click"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("close");     // the key that ends editing
    QTest::addColumn<QString>("cell");  // the cell's text afterwards
    QTest::newRow("F2, Enter commits") << "F2"
                                       << "15.42" << int(Qt::Key_Return) << "15.42";
    // Escape leaves the cell with its fillAnalyses text, "4.7".
    QTest::newRow("F2, Escape cancels") << "F2"
                                        << "15.42" << int(Qt::Key_Escape) << "4.7";
    QTest::newRow("double-click, Enter commits") << "double-click"
                                                 << "0.5" << int(Qt::Key_Enter) << "0.5";
    QTest::newRow("double-click, Escape cancels") << "double-click"
                                                  << "0.5" << int(Qt::Key_Escape) << "4.7";
    // The editor's text is selected and deleted, and the empty text is then committed.
    QTest::newRow("emptied and committed") << "F2"
                                           << "" << int(Qt::Key_Return) << "";
}

void GridSafetyTest::inCellEditor() {
    QFETCH(QString, open);
    QFETCH(QString, typed);
    QFETCH(int, close);
    QFETCH(QString, cell);
    const QPoint at = centreOf(view(), {4, 7});
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (open == QLatin1String("F2")) {
        QTest::keyClick(view(), Qt::Key_F2);
    } else {
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    // The editor starts out holding the cell's text.
    QCOMPARE(editor->text(), QStringLiteral("4.7"));  // it starts from the cell's text
    editor->selectAll();
    if (typed.isEmpty()) {
        // The Delete key is needed because keyClicks with an empty string sends no key at all.
        QTest::keyClick(editor, Qt::Key_Delete);
    } else {
        QTest::keyClicks(editor, typed);
    }
    QTest::keyClick(editor, static_cast<Qt::Key>(close));
    QApplication::processEvents();
    QCOMPARE(QString::fromStdString(window_->sheet().text(4, 7)), cell);
    // The file counts as modified only when the committed text differs from "4.7", so both Escape
    // rows expect it to be unmodified.
    QCOMPARE(window_->isModified(), cell != QLatin1String("4.7"));
    // No other cell took the text; the current cell stays where it was.
    QCOMPARE(window_->sheet().text(4, 8), std::string("4.8"));
    QCOMPARE(window_->sheet().text(5, 7), std::string("5.7"));
    QCOMPARE(window_->sheet().currentCell(), (CellPos{4, 7}));
    // Typing afterwards keeps the design's rule: characters are appended.
    QTest::keyClicks(view(), QStringLiteral("1"));
    QCOMPARE(QString::fromStdString(window_->sheet().text(4, 7)), cell + QLatin1Char('1'));
}

void GridSafetyTest::deleteKeyAndCtrlV() {
    // Selects the 2x2 block (2,3)-(3,4).
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(view(), {2, 3}));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      centreOf(view(), {3, 4}));
    QTest::keyClick(view(), Qt::Key_Delete);
    for (const CellPos cell : {CellPos{2, 3}, CellPos{2, 4}, CellPos{3, 3}, CellPos{3, 4}})
        QCOMPARE(window_->sheet().text(cell.row, cell.column), std::string());
    // (2,5) is just outside the block and must keep its text.
    QCOMPARE(window_->sheet().text(2, 5), std::string("2.5"));
    // The fake clipboard's log is expected to hold no entries after Delete.
    QVERIFY(desk_->clipboard.log.isEmpty());  // Delete leaves the clipboard alone

    desk_->clipboard.content = QStringLiteral("x\ty\r\n");
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(view(), {6, 6}));
    // Ctrl+V sent to the window pastes the one-row block with (6,6) as its top-left cell.
    QTest::keySequence(window_.get(), QKeySequence(QStringLiteral("Ctrl+V")));
    QCOMPARE(window_->sheet().text(6, 6), std::string("x"));
    QCOMPARE(window_->sheet().text(6, 7), std::string("y"));
    // The design's own Paste key still pastes.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(view(), {7, 6}));
    // The paste is anchored at (7,6), so "y" lands in (7,7).
    QTest::keySequence(window_.get(), QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(window_->sheet().text(7, 7), std::string("y"));
}

void GridSafetyTest::pasteIntoOneCellNearTheEdgeSaysWhatWasLeftOut() {
    AnalysisSheet& sheet = window_->sheet();
    // From (199,59), only rows 199 and 200 and columns 59 and 60 are left, so 2 of the 4 rows and
    // 2 of the 3 columns fit; "e" (second row, second column) lands at (200,60).
    sheet.setCurrentCell({199, 59});
    view()->showGridSelection();
    desk_->clipboard.content = QStringLiteral("a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\nj\tk\tl\r\n");
    item("mnuEditPaste")->trigger();
    QCOMPARE(sheet.text(199, 59), std::string("a"));
    QCOMPARE(sheet.text(200, 60), std::string("e"));
    // The selection becomes just the part that was pasted.
    QCOMPARE(sheet.selection(), (Region{199, 59, 200, 60}));
    QCOMPARE(
        desk_->messages.texts(),
        QStringList{QStringLiteral("The copied block has 4 rows and 3 columns, but the grid ends "
                                   "before it does: 2 rows and 1 column did not fit and were not "
                                   "pasted.")});
    // A block that fits says nothing.
    desk_->messages.shown.clear();
    // From (10,2) the whole 4x3 block fits, covering rows 10 to 13 and columns 2 to 4, and its
    // last value "l" lands at (13,4).
    sheet.setCurrentCell({10, 2});
    view()->showGridSelection();
    item("mnuEditPaste")->trigger();
    QCOMPARE(sheet.text(13, 4), std::string("l"));
    QVERIFY(desk_->messages.shown.empty());
}

// Enter far down the sheet moves one cell on; the rows in view stay where
// they were instead of jumping to the top and back.
void GridSafetyTest::enterMovesOnWithoutJumping() {
    QScrollBar* down = view()->verticalScrollBar();
    // Scrolls to the middle of the sheet and records the position.
    down->setValue(down->maximum() / 2);
    QApplication::processEvents();
    const int before = down->value();
    // Takes the row at the middle of the viewport and clicks in its column 2 cell.
    const int row = view()->rowAt(view()->viewport()->height() / 2);
    QTest::mouseClick(
        view()->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(view()->columnViewportPosition(2) + 5, view()->rowViewportPosition(row) + 5));
    int moves = 0;
    // The counter catches a scroll that jumps away and comes back, which the final value alone
    // would not show.
    QObject::connect(down, &QScrollBar::valueChanged, [&moves] { ++moves; });
    QTest::keyClick(view(), Qt::Key_Return);
    QTest::keyClick(view(), Qt::Key_Tab);
    // After Enter and then Tab, the current cell is expected at (row + 1, 5).
    QCOMPARE(window_->sheet().currentCell(), (CellPos{row + 1, 5}));
    QCOMPARE(down->value(), before);
    QCOMPARE(moves, 0);
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(GridSafetyTest)
#include "grid_safety_test.moc"
