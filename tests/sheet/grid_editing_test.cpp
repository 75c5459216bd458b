// Paste as the grids run it: a block pasted into one selected cell goes in
// whole from there, as far as the grid reaches, and what did not fit is
// counted for the user; the block's size as Paste reads it; and the cells an
// analysis file cannot hold as typed.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "sheet/analysis_file.h"
#include "sheet/analysis_sheet.h"
#include "sheet/grid_editing.h"
#include "test_support.h"

namespace qarv {
namespace {

struct OneCellPaste : qarv::test::NamedCase {
    CellPos at;
    std::string text;
    Region region;
    int rowsLeftOut;
    int columnsLeftOut;
};

class PasteIntoOneCell : public ::testing::TestWithParam<OneCellPaste> {};

TEST_P(PasteIntoOneCell, FillsTheBlockAsFarAsTheGridReaches) {
    const OneCellPaste& c = GetParam();
    AnalysisSheet sheet;
    sheet.capCell();
    sheet.setCurrentCell(c.at);
    // A cell just beyond the block's reach keeps its text.
    sheet.setText(c.region.bottom, c.region.right, "old");
    if (c.region.right + 1 < sheet.columnCount())
        sheet.setText(c.at.row, c.region.right + 1, "keep");

    const PasteResult pasted = pasteText(sheet, c.text);

    EXPECT_EQ(pasted.region, c.region);
    EXPECT_EQ(pasted.rowsLeftOut, c.rowsLeftOut);
    EXPECT_EQ(pasted.columnsLeftOut, c.columnsLeftOut);
    // The pasted block is selected, from the cell pasted into.
    EXPECT_EQ(sheet.currentCell(), c.at);
    EXPECT_EQ(sheet.selection(), c.region);
    EXPECT_EQ(sheet.text(c.at.row, c.at.column), "a");
    EXPECT_NE(sheet.text(c.region.bottom, c.region.right), "old");
    if (c.region.right + 1 < sheet.columnCount()) {
        EXPECT_EQ(sheet.text(c.at.row, c.region.right + 1), "keep");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteIntoOneCell,
    ::testing::Values(
        OneCellPaste{"OneValue", {4, 3}, "a", {4, 3, 4, 3}, 0, 0},
        OneCellPaste{"BlockFits", {4, 3}, "a\tb\tc\r\nd\te\tf\r\n", {4, 3, 5, 5}, 0, 0},
        OneCellPaste{"RowsOfUnequalLength", {4, 3}, "a\nb\tc\td\ne\tf\tg", {4, 3, 6, 5}, 0, 0},
        OneCellPaste{"PastTheLastRow", {199, 2}, "a\t1\nb\t2\nc\t3\nd\t4", {199, 2, 200, 3}, 2, 0},
        OneCellPaste{"PastTheLastColumn", {10, 59}, "a\t1\t2\t3", {10, 59, 10, 60}, 0, 2},
        OneCellPaste{"PastBoth", {200, 60}, "a\t1\nb\t2", {200, 60, 200, 60}, 1, 1}),
    [](const ::testing::TestParamInfo<OneCellPaste>& testCase) { return testCase.param.name; });

TEST(PasteOverARegion, KeepsToTheRegionAndCountsNothingLeftOut) {
    AnalysisSheet sheet;
    sheet.capCell();
    sheet.setCurrentCell({4, 3});
    sheet.setSelectionCorner({4, 4});
    const PasteResult pasted = pasteText(sheet, "a\tb\tc\nd\te");
    EXPECT_EQ(pasted.region, (Region{4, 3, 4, 4}));
    EXPECT_EQ(pasted.rowsLeftOut, 0);
    EXPECT_EQ(pasted.columnsLeftOut, 0);
    EXPECT_EQ(sheet.text(4, 5), "");
    EXPECT_EQ(sheet.text(5, 3), "");
}

struct BlockCase {
    const char* name;
    std::string text;
    int rows;
    int columns;
};

class ClipboardBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ClipboardBlock, HasTheRowsAndColumnsPasteLaysDown) {
    const BlockCase& c = GetParam();
    const BlockSize size = clipboardBlockSize(c.text);
    EXPECT_EQ(size.rows, c.rows);
    EXPECT_EQ(size.columns, c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardBlock,
    ::testing::Values(BlockCase{"Empty", "", 0, 0}, BlockCase{"OneCell", "x", 1, 1},
                      BlockCase{"FinalCrLfIsNoRow", "a\tb\r\n", 1, 2},
                      BlockCase{"CrRows", "a\rb\rc", 3, 1}, BlockCase{"LfRows", "a\nb\n", 2, 1},
                      BlockCase{"WidestRowCounts", "a\nb\tc\td\ne", 3, 3},
                      BlockCase{"EmptyCellsCount", "\t\t\r\n", 1, 3},
                      BlockCase{"BlankLineInside", "a\r\n\r\nb", 3, 1}),
    [](const ::testing::TestParamInfo<BlockCase>& testCase) { return testCase.param.name; });

TEST(AnalysisFileText, NamesTheCellsThatWouldBeSavedAsQuestionMarks) {
    AnalysisSheet sheet;
    sheet.capCell();
    sheet.setText(1, 1, "Müller 3");    // Windows-1252 holds it
    sheet.setText(2, 1, "Příbram-łα");  // it does not
    sheet.setText(2, 27, "Cu–Fe");      // the en dash is in the code page
    sheet.setText(5, 60, "α");
    sheet.setText(0, 5, "Ω header");  // headers are not saved
    EXPECT_EQ(cellsOutsideWindows1252(sheet), (std::vector<CellPos>{{2, 1}, {5, 60}}));
}

}  // namespace
}  // namespace qarv
