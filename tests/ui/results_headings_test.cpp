// The results table's headings while the user scrolls: the row of column
// titles stays under the column numbers and moves sideways with the columns;
// the cell being worked on never hides under it; the first column shows the
// sample names of the block in view, named in the corner; and none of this
// changes the table, what is copied or what is sent to the workbook.

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "results/results_layout.h"
#include "results/results_workbook.h"
#include "spreadsheet/workbook_file.h"
#include "test_config.h"
#include "ui/data_entry_window.h"
#include "ui/frozen_rows.h"
#include "ui/grid_view.h"
#include "ui/results_headings.h"
#include "ui/results_window.h"
#include "ui/text_grid_model.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace {

constexpr int kRuns = 4;  // the example's twelve rows, four times over

// A session as a user has it: the example opened, calculated a few times,
// the results window shown at a size that shows a part of the table. With
// `applicationFolder`, the window's workbook link finds Output.xlsx there.
struct Session {
    InTempFolder folder;
    FakeDesktop desk;
    std::unique_ptr<DataEntryWindow> entry;
    ResultsWindow* results = nullptr;
    GridView* table = nullptr;
    FrozenRows* titles = nullptr;

    explicit Session(const QString& applicationFolder = {}) {
        if (!applicationFolder.isEmpty()) desk.context.applicationFolder = applicationFolder;
        entry = std::make_unique<DataEntryWindow>(desk.context);
        desk.dialogs.answers.push_back(kExample);
        entry->menuAction(QStringLiteral("mnuOpenFile"))->trigger();
        for (int run = 0; run < kRuns; ++run)
            entry->menuAction(QStringLiteral("mnuOpen"))->trigger();
        results = entry->resultsWindow();
        table = results->tableView();
        titles = results->tableHeadings()->titleRow();
        results->resize(900, 520);
        results->show();
        QVERIFY(QTest::qWaitForWindowExposed(results));
        QCoreApplication::processEvents();
    }

    TextGrid& grid() const { return table->grid(); }
    QScrollBar* down() const { return table->verticalScrollBar(); }
    QScrollBar* across() const { return table->horizontalScrollBar(); }
    // The frozen title row's place in the table's viewport.
    QRect titleBand() const {
        return QRect(table->viewport()->mapFrom(table, titles->geometry().topLeft()),
                     titles->geometry().size())
            .intersected(table->viewport()->rect());
    }
    // What the user sees at a point of the table's viewport: the grid cell
    // drawn there, title row included.
    CellPos cellShownAt(QPoint point) const {
        QWidget* shown = table->childAt(table->viewport()->mapTo(table, point));
        if (shown == titles->viewport()) {
            const QModelIndex index = titles->indexAt(
                titles->viewport()->mapFromGlobal(table->viewport()->mapToGlobal(point)));
            return TextGridModel::cellOf(index);
        }
        if (shown == table->viewport()) return TextGridModel::cellOf(table->indexAt(point));
        return {-1, -1};
    }
    // The model column shown whole at the left edge.
    int firstWholeColumn() const {
        const int column = table->columnAt(0);
        return table->columnViewportPosition(column) < 0 ? column + 1 : column;
    }
    // The grid row shown first under the titles.
    int firstRowShown() const { return table->rowAt(titleBand().bottom() + 1) + 1; }
    // The names of the first column beside the rows in view under the
    // titles, as its header draws them.
    QStringList firstColumnShown() const {
        QStringList names;
        const QHeaderView* rows = table->verticalHeader();
        const int first = rows->logicalIndexAt(titleBand().bottom() + 1);
        int last = rows->logicalIndexAt(table->viewport()->height() - 1);
        if (last < 0) last = rows->count() - 1;
        for (int section = first; section >= 0 && section <= last; ++section)
            names << rows->model()->headerData(section, Qt::Vertical).toString();
        return names;
    }
};

// The texts of one grid column over a run of rows.
QStringList columnTexts(const TextGrid& grid, int column, int firstRow, int count) {
    QStringList out;
    for (int r = firstRow; r < firstRow + count && r < grid.rowCount(); ++r)
        out << QString::fromStdString(grid.text(r, column));
    return out;
}

enum class Scroll { ToMiddle, ToEnd, PageDownTwice, CtrlEnd };

}  // namespace

Q_DECLARE_METATYPE(Scroll)

class ResultsHeadingsTest : public QObject {
    Q_OBJECT

  private slots:
    void titleRowStaysUnderTheColumnNumbers_data();
    void titleRowStaysUnderTheColumnNumbers();
    void titleRowMovesSidewaysWithTheColumns();
    void currentCellNeverHidesUnderTheTitles_data();
    void currentCellNeverHidesUnderTheTitles();
    void titlesClickedWhileScrolledAreTheTableCells();
    void aTitleEditedInPlaceIsEditedWhereItIsSeen();
    void firstColumnShowsTheBlockInView_data();
    void firstColumnShowsTheBlockInView();
    void enterIntoTheFirstColumnBringsItsBlockBack();
    void tableClipboardAndWorkbookStayAsTheyWere();
};

void ResultsHeadingsTest::titleRowStaysUnderTheColumnNumbers_data() {
    QTest::addColumn<Scroll>("scroll");
    QTest::newRow("scroll bar to the middle") << Scroll::ToMiddle;
    QTest::newRow("scroll bar to the end") << Scroll::ToEnd;
    QTest::newRow("Page Down twice") << Scroll::PageDownTwice;
    QTest::newRow("Ctrl+End") << Scroll::CtrlEnd;
}

void ResultsHeadingsTest::titleRowStaysUnderTheColumnNumbers() {
    QFETCH(Scroll, scroll);
    Session s;
    s.table->setFocus();
    s.table->setCurrentIndex(s.table->model()->index(2, 3));
    QCOMPARE(s.down()->value(), 0);
    const QRect band = s.titleBand();
    QVERIFY(!band.isEmpty());
    // Right under the column numbers, over the whole width.
    QCOMPARE(s.titles->geometry().top(), s.table->horizontalHeader()->geometry().bottom() + 1);
    QCOMPARE(band.width(), s.table->viewport()->width());
    const QImage before = s.table->grab(s.titles->geometry()).toImage();

    switch (scroll) {
        case Scroll::ToMiddle:
            s.down()->setValue(s.down()->maximum() / 2);
            break;
        case Scroll::ToEnd:
            s.down()->setValue(s.down()->maximum());
            break;
        case Scroll::PageDownTwice:
            QTest::keyClick(s.table, Qt::Key_PageDown);
            QTest::keyClick(s.table, Qt::Key_PageDown);
            break;
        case Scroll::CtrlEnd:
            QTest::keyClick(s.table, Qt::Key_End, Qt::ControlModifier);
            break;
    }
    QVERIFY(s.down()->value() > 0);
    QCoreApplication::processEvents();

    // Where the titles were, the titles are still drawn, as they were.
    const int leftmost = s.firstWholeColumn() + 1;
    for (int c : {leftmost, leftmost + 2, leftmost + 4}) {
        const QModelIndex title = s.titles->model()->index(0, c - 1);
        const QPoint point(s.table->columnViewportPosition(c - 1) + 5, band.center().y());
        QCOMPARE(s.cellShownAt(point), (CellPos{1, c}));
        QCOMPARE(title.data().toString(), QString::fromStdString(s.grid().text(1, c)));
    }
    QCOMPARE(s.titles->verticalHeader()->model()->headerData(0, Qt::Vertical).toString(),
             QStringLiteral("Sample No"));
    if (scroll == Scroll::ToMiddle || scroll == Scroll::ToEnd)
        QCOMPARE(s.table->grab(s.titles->geometry()).toImage(), before);
    // Right under them, a data row of the scrolled table.
    const CellPos below = s.cellShownAt(QPoint(5, band.bottom() + 3));
    QVERIFY(below.row > 1);
    QCOMPARE(below.row, s.table->rowAt(band.bottom() + 3) + 1);
}

void ResultsHeadingsTest::titleRowMovesSidewaysWithTheColumns() {
    Session s;
    s.down()->setValue(s.down()->maximum() / 2);
    const int last = s.across()->maximum();
    for (int value : {0, 1, 40, 90, last}) {
        s.across()->setValue(value);
        QCoreApplication::processEvents();
        const int leftmost = s.firstWholeColumn();
        QVERIFY(leftmost >= 0);
        for (int column = leftmost;
             column < leftmost + 6 && column < kResultColumnCount - 1 &&
             s.table->columnViewportPosition(column) + 3 < s.table->viewport()->width();
             ++column) {
            QCOMPARE(s.titles->columnViewportPosition(column),
                     s.table->columnViewportPosition(column));
            const QPoint point(s.table->columnViewportPosition(column) + 3,
                               s.titleBand().center().y());
            QCOMPARE(s.cellShownAt(point), (CellPos{1, column + 1}));
        }
    }
    // A narrower window keeps them in step, at the right edge too.
    s.results->resize(640, 520);
    QCoreApplication::processEvents();
    s.across()->setValue(s.across()->maximum());
    QCoreApplication::processEvents();
    QCOMPARE(s.titles->columnViewportPosition(kResultColumnCount - 2),
             s.table->columnViewportPosition(kResultColumnCount - 2));
    QCOMPARE(s.titles->width(), s.table->verticalHeader()->width() + s.table->viewport()->width());
}

void ResultsHeadingsTest::currentCellNeverHidesUnderTheTitles_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("rowsMoved");
    QTest::newRow("Up from the first row shown") << int(Qt::Key_Up) << -1;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0;
    QTest::newRow("Enter down to the next row") << int(Qt::Key_Return) << 1;
    QTest::newRow("grid's first visible row") << 0 << 0;
}

void ResultsHeadingsTest::currentCellNeverHidesUnderTheTitles() {
    QFETCH(int, key);
    QFETCH(int, rowsMoved);
    Session s;
    s.table->setFocus();
    s.down()->setValue(20);
    QCoreApplication::processEvents();
    const int frozen = s.titles->frozenHeight();
    // The first data row the user sees, right under the titles.
    const int firstShown = s.table->rowAt(frozen + 1);
    QVERIFY(firstShown > 1);
    s.table->setCurrentIndex(s.table->model()->index(firstShown, 5));

    if (key == 0) {
        // A command that leaves the grid showing one of its rows first: that
        // row comes right under the titles.
        s.grid().setFirstVisibleRow(firstShown + 1 + 7);
        s.table->showGridSelection();
        QCOMPARE(s.table->rowAt(frozen + 1), firstShown + 7);
        QVERIFY(s.table->rowViewportPosition(firstShown + 7) >= frozen);
        return;
    }
    QTest::keyClick(s.table, Qt::Key(key));
    QCoreApplication::processEvents();
    const QModelIndex current = s.table->currentIndex();
    if (key != Qt::Key_PageUp) QCOMPARE(current.row(), firstShown + rowsMoved);
    if (key == Qt::Key_PageUp) QVERIFY(current.row() < firstShown);
    const QRect cell = s.table->visualRect(current);
    QVERIFY2(cell.top() >= frozen, qPrintable(QStringLiteral("the current cell is at %1, "
                                                             "under titles %2 high")
                                                  .arg(cell.top())
                                                  .arg(frozen)));
    QVERIFY(cell.bottom() < s.table->viewport()->height());
    QCOMPARE(s.cellShownAt(cell.center()), TextGridModel::cellOf(current));
}

void ResultsHeadingsTest::titlesClickedWhileScrolledAreTheTableCells() {
    Session s;
    s.down()->setValue(s.down()->maximum());
    s.across()->setValue(3);
    QCoreApplication::processEvents();
    const int down = s.down()->value();
    const int across = s.across()->value();
    QWidget* titles = s.titles->viewport();
    const auto titleCentre = [&](int column) {
        return s.titles->visualRect(s.titles->model()->index(0, column - 1)).center();
    };

    // A click makes the title the current cell, with the grid's focus, and
    // the table stays where it is.
    QTest::mouseClick(titles, Qt::LeftButton, {}, titleCentre(6));
    QCOMPARE(s.grid().currentCell(), (CellPos{1, 6}));
    QVERIFY(s.table->hasFocus());
    QCOMPARE(s.down()->value(), down);
    QCOMPARE(s.across()->value(), across);

    // Typing goes into it by the window's rules, and the row shows it.
    const QString title = QString::fromStdString(s.grid().text(1, 6));
    QTest::keyClicks(s.table, QStringLiteral("x"));
    QCOMPARE(QString::fromStdString(s.grid().text(1, 6)), title + QStringLiteral("x"));
    QCOMPARE(s.titles->model()->index(0, 5).data().toString(), title + QStringLiteral("x"));
    QTest::keyClick(s.table, Qt::Key_Backspace);
    QCOMPARE(QString::fromStdString(s.grid().text(1, 6)), title);

    // A drag from a title down into the rows shown selects both.
    const QPoint from = titleCentre(7);
    const int rowY = s.titleBand().bottom() + 2 * s.table->rowHeight(0);
    const QPoint to(s.table->columnViewportPosition(8) + 4, rowY);
    QTest::mousePress(titles, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), titles->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(titles, &move);
    QTest::mouseRelease(titles, Qt::LeftButton, {}, to);
    const Region selected = s.grid().selection();
    QCOMPARE(selected.top, 1);
    QCOMPARE(selected.left, 7);
    QCOMPARE(selected.right, 9);
    QCOMPARE(selected.bottom, s.table->rowAt(rowY) + 1);

    // The right button brings up the Edit menu, as on any cell.
    QTest::mouseClick(titles, Qt::RightButton, {}, titleCentre(2));
    QTRY_VERIFY(s.results->editMenu()->isVisible());
    s.results->editMenu()->close();
    QCOMPARE(s.grid().currentCell(), (CellPos{1, 2}));
}

// F2 on a title while the rows are scrolled opens the editor on the title
// row that is seen, not on the hidden row under it; Enter writes the title.
void ResultsHeadingsTest::aTitleEditedInPlaceIsEditedWhereItIsSeen() {
    Session s;
    s.down()->setValue(s.down()->maximum());
    QCoreApplication::processEvents();
    const QPoint at = s.titles->visualRect(s.titles->model()->index(0, 4)).center();
    QTest::mouseClick(s.titles->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(s.grid().currentCell(), (CellPos{1, 5}));
    QTest::keyClick(s.table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    QVERIFY(editor->isVisible());
    QVERIFY(s.titles->isAncestorOf(editor));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Al2O3 (wt%)"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(QString::fromStdString(s.grid().text(1, 5)), QStringLiteral("Al2O3 (wt%)"));
    QVERIFY(s.table->hasFocus());
    QCOMPARE(s.down()->value(), s.down()->maximum());
}

void ResultsHeadingsTest::firstColumnShowsTheBlockInView_data() {
    QTest::addColumn<int>("leftmost");  // grid column scrolled to the left edge
    QTest::addColumn<int>("sampleColumn");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first oxide") << 1 << rc::kOxySample << QStringLiteral("Oxyspinel");
    QTest::newRow("oxide species")
        << rc::kOxySpecies << rc::kOxySample << QStringLiteral("Oxyspinel");
    QTest::newRow("separator before sulfides")
        << rc::kThioSample - 1 << rc::kThioSample << QStringLiteral("Thiospinel");
    QTest::newRow("sulfide names")
        << rc::kThioSample << rc::kThioSample << QStringLiteral("Thiospinel");
    QTest::newRow("sulfide apfu") << rc::kThioApfu + 3 << rc::kThioSample
                                  << QStringLiteral("Thiospinel");
    QTest::newRow("separator before selenides")
        << rc::kSelenoSample - 1 << rc::kSelenoSample << QStringLiteral("Selenospinel");
    QTest::newRow("selenide apfu")
        << rc::kSelenoApfu << rc::kSelenoSample << QStringLiteral("Selenospinel");
    QTest::newRow("right end") << -1 << rc::kSelenoSample << QStringLiteral("Selenospinel");
}

void ResultsHeadingsTest::firstColumnShowsTheBlockInView() {
    QFETCH(int, leftmost);
    QFETCH(int, sampleColumn);
    QFETCH(QString, caption);
    Session s;
    s.down()->setValue(15);
    s.across()->setValue(leftmost < 0 ? s.across()->maximum() : leftmost - 1);
    QCoreApplication::processEvents();
    if (leftmost > 0) QCOMPARE(s.table->columnAt(0) + 1, leftmost);

    // The names drawn beside the rows in view are that block's names.
    const int firstRow = s.firstRowShown();
    const QStringList shown = s.firstColumnShown();
    QVERIFY(shown.size() > 5);
    QCOMPARE(shown, columnTexts(s.grid(), sampleColumn, firstRow, int(shown.size())));
    if (sampleColumn != rc::kOxySample)
        QVERIFY(shown != columnTexts(s.grid(), rc::kOxySample, firstRow, int(shown.size())));
    // The corner above them says which block.
    QLabel* corner = s.results->tableHeadings()->blockCaption();
    QCOMPARE(corner->text(), caption);
    const QPoint cornerPoint = s.table->horizontalHeader()->geometry().topLeft() - QPoint(5, -5);
    QCOMPARE(s.table->childAt(cornerPoint), corner);

    // Back at the left edge, the oxyspinel names return.
    s.across()->setValue(0);
    QCoreApplication::processEvents();
    QCOMPARE(s.firstColumnShown(),
             columnTexts(s.grid(), rc::kOxySample, firstRow, int(shown.size())));
    QCOMPARE(corner->text(), QStringLiteral("Oxyspinel"));
}

void ResultsHeadingsTest::enterIntoTheFirstColumnBringsItsBlockBack() {
    Session s;
    s.table->setFocus();
    s.across()->setValue(rc::kThioSample + 2);
    const int lastRow = s.grid().rowCount() - 1;
    s.table->setCurrentIndex(s.table->model()->index(lastRow - 1, rc::kThioApfu));
    // Enter on the last row moves to the oxyspinel block's "Sample No" title.
    QTest::keyClick(s.table, Qt::Key_Return);
    QCOMPARE(s.grid().currentCell(), (CellPos{1, 0}));
    QCOMPARE(s.across()->value(), 0);
    QCOMPARE(s.results->tableHeadings()->blockCaption()->text(), QStringLiteral("Oxyspinel"));
    QTest::keyClick(s.table, Qt::Key_Return);
    QTest::keyClicks(s.table, QStringLiteral("!"));
    QCOMPARE(s.grid().text(2, 0), std::string("CHR-01 core!"));
    QCOMPARE(s.table->verticalHeader()->model()->headerData(1, Qt::Vertical).toString(),
             QStringLiteral("CHR-01 core!"));
}

void ResultsHeadingsTest::tableClipboardAndWorkbookStayAsTheyWere() {
    TempDir app;
    {
        Workbook output;
        output.addSheet("Sheet1");
        writeXlsxFile(output, app.path() / "Output.xlsx");
    }
    Session s(QString::fromStdString(app.path().string()));
    const std::string before = s.grid().getClip(s.grid().all());
    s.results->selectAllCells();
    s.results->copy();
    const QString copiedBefore = s.desk.clipboard.content;

    // Scrolled down and into the sulfide block, the first column shows
    // the sulfide names; the table, the copy and the send do not change.
    s.down()->setValue(s.down()->maximum());
    s.across()->setValue(rc::kThioApfu);
    QCoreApplication::processEvents();
    QCOMPARE(s.results->tableHeadings()->blockCaption()->text(), QStringLiteral("Thiospinel"));
    QCOMPARE(s.grid().getClip(s.grid().all()), before);
    QCOMPARE(s.table->model()->columnCount(), kResultColumnCount - 1);
    s.desk.clipboard.content.clear();
    s.results->selectAllCells();
    s.results->copy();
    QCOMPARE(s.desk.clipboard.content, copiedBefore);
    const QStringList lines = copiedBefore.split(QLatin1Char('\r'));
    QCOMPARE(lines.at(2).section(QLatin1Char('\t'), 0, 0), QStringLiteral("CHR-01 core"));
    QCOMPARE(lines.at(2).section(QLatin1Char('\t'), rc::kThioSample, rc::kThioSample),
             QStringLiteral("Carr-2"));

    s.results->menuAction(QStringLiteral("mnuSEF"))->trigger();
    s.results->menuAction(QStringLiteral("mnuOEF"))->trigger();
    QCOMPARE(s.desk.shell.requests.size(), std::size_t{1});
    const std::string shown = s.desk.shell.requests[0].target.toStdString();
    const WorkbookReadResult book = readWorkbookFile(shown);
    QVERIFY2(book.ok(), book.message.c_str());
    const Worksheet& sheet = book.book.sheets.at(0);
    for (int r = 0; r < s.grid().rowCount(); r += 7) {
        for (int c : {rc::kOxySample, rc::kThioSample, rc::kSelenoSample}) {
            QCOMPARE(cellText(sheet, r + 1, c + 1), s.grid().text(r, c));
        }
    }
    QCOMPARE(cellText(sheet, 3, 1), std::string("CHR-01 core"));
    std::filesystem::remove_all(std::filesystem::path(shown).parent_path());
}

QTEST_MAIN(ResultsHeadingsTest)
#include "results_headings_test.moc"
