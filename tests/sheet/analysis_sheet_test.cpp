// The analysis sheet model: the layout capCell gives it (checked against the
// input-column table that users and the calculation run rely on), what
// capCell keeps and restores, row insertion and removal, and the block text
// by which regions are copied, saved and laid back.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sheet/analysis_sheet.h"
#include "test_support.h"

namespace qarv {
namespace {

// Checks AnalysisSheet as the rest of the program uses it. capCell lays out a 201-row, 61-column
// grid: one header row, 200 numbered data rows, a row-number column, and three blocks of value
// columns set apart by spacers. Later capCell calls keep typed data but write titles and row
// numbers back. insertRow and removeRow shift cells without renumbering them, so those tests call
// capCell again to see the sheet trimmed or padded back to 201 rows. getClip turns a region into
// text joined by tabs and carriage returns, setClip lays such text back, and the round-trip test
// ties the two together over the whole data area.
constexpr Rgb kOxy{242, 255, 229};
constexpr Rgb kThio{255, 230, 230};
constexpr Rgb kSeleno{220, 230, 255};

// Holds what one column should show: its header cell and its column-wide settings. Each optional
// is compared directly with what the sheet returns, so nullopt has to match an unset width,
// alignment or colour exactly.
struct ExpectedColumn {
    std::string header;
    std::optional<int> width;
    CellAlignment headerAlignment;
    std::optional<CellAlignment> dataAlignment;  // empty: general (not set)
    std::optional<Rgb> headerColour;             // empty: the fixed-cell colour
};

// The 61 input columns as the user sees them, written out from the column
// table: sample names, the three runs of value columns and the spacers.
std::vector<ExpectedColumn> expectedColumns() {
    // These aliases keep each push_back on one line. The header alignment is always given; only
    // the value columns set a data alignment.
    const auto C = CellAlignment::Centre;
    const auto L = CellAlignment::Left;
    std::vector<ExpectedColumn> cols;
    // Column 0 holds the row numbers and has no width, data alignment or colour of its own.
    cols.push_back({"Row No", std::nullopt, C, std::nullopt, std::nullopt});
    // Column 1 is the first sample-name column: left-aligned and wider than the value columns.
    cols.push_back({"Sample No [Oxyspinel]", 1800, L, std::nullopt, kOxy});
    // These 23 oxides fill columns 2 to 24, so Al2O3 lands at column 5 and the first spacer at
    // column 25.
    for (const char* oxide : {"SiO2",  "TiO2",  "GeO2", "Al2O3", "Ti2O3", "Cr2O3", "V2O3", "Fe2O3",
                              "Mn2O3", "Co2O3", "VO",   "FeO",   "MgO",   "CaO",   "MnO",  "CuO",
                              "ZnO",   "CoO",   "NiO",  "Na2O",  "K2O",   "Li2O",  "Sb2O5"}) {
        cols.push_back({oxide, 910, C, C, kOxy});
    }
    cols.push_back({"", 400, C, std::nullopt, std::nullopt});  // 25
    cols.push_back({"Sample No [Thiospinel]", 1800, L, std::nullopt, kThio});
    // These 24 elements fill columns 27 to 50, ending with S at 50 and putting the second spacer
    // at 51.
    for (const char* element :
         {"Cu", "Ag", "Cd", "Fe", "Mn", "Zn", "Ge", "Co", "Ni", "Pb", "Bi", "Cr",
          "V",  "In", "Sb", "As", "Sn", "Ir", "Pd", "Pt", "Rh", "Se", "Te", "S"}) {
        cols.push_back({element, 910, C, C, kThio});
    }
    cols.push_back({"", 400, C, std::nullopt, std::nullopt});  // 51
    cols.push_back({"Sample No [Selenospinel]", 2000, L, std::nullopt, kSeleno});
    // These seven elements fill columns 53 to 59, ending with Se at 59.
    for (const char* element : {"Cu", "Fe", "Co", "Ni", "Pb", "S", "Se"}) {
        cols.push_back({element, 910, C, C, kSeleno});
    }
    // The last column is untitled like the spacers, but it is as wide as a value column rather
    // than 400.
    cols.push_back({"", 910, C, std::nullopt, std::nullopt});  // 60
    return cols;
}

TEST(CapCell, LaysOutEveryColumnAsTheInputTableGivesIt) {
    const std::vector<ExpectedColumn> want = expectedColumns();
    // 61 is 1 row-number column, 3 name columns, 23 + 24 + 7 value columns and 3 untitled columns.
    // A miscounted list fails here, before the loop indexes past its end.
    ASSERT_EQ(want.size(), 61u);
    // Spot checks that the hand-written table above is aligned with the
    // column numbers the calculation reads.
    ASSERT_EQ(want[5].header, "Al2O3");
    ASSERT_EQ(want[24].header, "Sb2O5");
    ASSERT_EQ(want[50].header, "S");
    ASSERT_EQ(want[59].header, "Se");

    AnalysisSheet sheet;
    sheet.capCell();
    // One header row plus 200 data rows.
    ASSERT_EQ(sheet.rowCount(), 201);
    ASSERT_EQ(sheet.columnCount(), 61);
    for (int c = 0; c < 61; ++c) {
        // Each failure is labelled with its column, since the five checks below look the same for
        // every column.
        SCOPED_TRACE("column " + std::to_string(c));
        const ExpectedColumn& e = want[c];
        EXPECT_EQ(sheet.text(0, c), e.header);
        // The widths are compared as optionals, so column 0 must report no width at all, not a
        // width of zero.
        EXPECT_EQ(sheet.columnWidth(c), e.width);
        EXPECT_EQ(sheet.cellAlignment(0, c), e.headerAlignment);
        EXPECT_EQ(sheet.columnAlignment(c), e.dataAlignment);
        // Value headers take their block's colour. The other headers expect nullopt, which stands
        // for the fixed-cell colour.
        EXPECT_EQ(sheet.cellColour(0, c), e.headerColour);
    }
}

TEST(CapCell, NumbersTheRowsAndTouchesNoDataCell) {
    AnalysisSheet sheet;
    sheet.capCell();
    for (int r = 1; r <= 200; ++r) {
        SCOPED_TRACE(r);
        // Each row number is the decimal text of its row index, from "1" to "200", centred and
        // uncoloured.
        EXPECT_EQ(sheet.text(r, 0), std::to_string(r));
        EXPECT_EQ(sheet.cellAlignment(r, 0), CellAlignment::Centre);
        EXPECT_EQ(sheet.cellColour(r, 0), std::nullopt);
        // ASSERT stops the test at the first touched data cell instead of reporting up to 200 × 60
        // = 12000 failures.
        for (int c = 1; c <= 60; ++c) {
            ASSERT_EQ(sheet.text(r, c), "");
            ASSERT_EQ(sheet.cellAlignment(r, c), std::nullopt);
            ASSERT_EQ(sheet.cellColour(r, c), std::nullopt);
        }
    }
    // Typing after a layout goes into the untitled header cell of column 60.
    EXPECT_EQ(sheet.currentCell(), (CellPos{0, 60}));
}

// Everything capCell can change, for comparing two sheets.
struct Snapshot {
    // The defaulted operator== compares every member in turn. A difference in shape, in any cell,
    // in any column setting or in the current cell makes two snapshots unequal.
    int rows, columns;
    // Cells are flattened row by row, in the order snapshot() pushes them, so equal vectors mean
    // equal cells at equal positions.
    std::vector<std::string> texts;
    std::vector<std::optional<CellAlignment>> alignments;
    std::vector<std::optional<Rgb>> colours;
    std::vector<std::optional<int>> widths;
    std::vector<std::optional<CellAlignment>> columnAlignments;
    CellPos current;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Walks the sheet's row and column counts as they are at the call, so a sheet whose shape changed
// also gives a differently sized snapshot.
Snapshot snapshot(const AnalysisSheet& s) {
    // The five per-cell and per-column vectors start empty and are filled by the loops below.
    Snapshot snap{s.rowCount(), s.columnCount(), {}, {}, {}, {}, {}, s.currentCell()};
    for (int r = 0; r < s.rowCount(); ++r) {
        for (int c = 0; c < s.columnCount(); ++c) {
            snap.texts.push_back(s.text(r, c));
            snap.alignments.push_back(s.cellAlignment(r, c));
            snap.colours.push_back(s.cellColour(r, c));
        }
    }
    for (int c = 0; c < s.columnCount(); ++c) {
        snap.widths.push_back(s.columnWidth(c));
        snap.columnAlignments.push_back(s.columnAlignment(c));
    }
    return snap;
}

TEST(CapCell, RunningItTwiceGivesTheSameSheetAsOnce) {
    AnalysisSheet sheet;
    // Text written before the first layout, one value in a data cell and one in the column-25
    // header, gives a second capCell call something it could still change.
    sheet.setText(3, 5, "12.5");
    sheet.setText(0, 25, "typed into the spacer");
    sheet.capCell();
    const Snapshot once = snapshot(sheet);
    sheet.capCell();
    // A second call that moved the current cell, renumbered rows, restyled a cell or dropped the
    // spacer text would fail here.
    EXPECT_TRUE(snapshot(sheet) == once);
}

TEST(CapCell, KeepsAnalysesAndRestoresOverwrittenTitlesButNotSpacerTexts) {
    AnalysisSheet sheet;
    sheet.capCell();
    // Data in the first row, a middle row and the last row and column; the layout must keep all of
    // it.
    sheet.setText(1, 1, "Chr-1");
    sheet.setText(1, 5, "12.5");
    sheet.setText(200, 60, "last cell");
    // A value with a decimal comma is kept as typed text.
    sheet.setText(117, 50, "33,1");
    // Titles and row numbers overwritten (by typing into a fixed cell, or by
    // a workbook's first row and column).
    sheet.setText(0, 0, "No");
    // Overwritten titles and row numbers, including emptied ones, are all written back by the next
    // layout.
    sheet.setText(0, 5, "alumina");
    sheet.setText(0, 26, "");
    sheet.setText(7, 0, "seven");
    sheet.setText(200, 0, "");
    // The untitled header cells.
    sheet.setText(0, 25, "x");
    sheet.setText(0, 51, "y");
    sheet.setText(0, 60, "1.5");

    sheet.capCell();
    EXPECT_EQ(sheet.text(1, 1), "Chr-1");
    EXPECT_EQ(sheet.text(1, 5), "12.5");
    EXPECT_EQ(sheet.text(200, 60), "last cell");
    EXPECT_EQ(sheet.text(117, 50), "33,1");
    EXPECT_EQ(sheet.text(0, 0), "Row No");
    EXPECT_EQ(sheet.text(0, 5), "Al2O3");
    EXPECT_EQ(sheet.text(0, 26), "Sample No [Thiospinel]");
    EXPECT_EQ(sheet.text(7, 0), "7");
    EXPECT_EQ(sheet.text(200, 0), "200");
    // The untitled header cells keep whatever was typed into them, because the layout writes no
    // title there.
    EXPECT_EQ(sheet.text(0, 25), "x");
    EXPECT_EQ(sheet.text(0, 51), "y");
    EXPECT_EQ(sheet.text(0, 60), "1.5");
}

TEST(CapCell, RestoresTheShapeLeftByAWorkbookLoad) {
    // A workbook load leaves 60 columns; the next layout brings back column
    // 60 (empty) and its width.
    AnalysisSheet sheet;
    sheet.capCell();
    sheet.setText(4, 59, "63.55");
    // Dropping column 60 gives the sheet the shape a workbook load leaves behind.
    sheet.setColumnCount(60);
    sheet.capCell();
    EXPECT_EQ(sheet.columnCount(), 61);
    // Data in the surviving columns stays put; only the missing column comes back, empty and at
    // its fixed width of 910.
    EXPECT_EQ(sheet.text(4, 59), "63.55");
    EXPECT_EQ(sheet.text(4, 60), "");
    EXPECT_EQ(sheet.columnWidth(60), 910);
}

TEST(SheetRows, InsertRowShiftsRowsDownAndCapCellDropsTheOverflow) {
    AnalysisSheet sheet;
    sheet.capCell();
    // Each data row is tagged in column 1 so its shifts can be traced: row r holds "s" followed by
    // r.
    for (int r = 1; r <= 200; ++r) sheet.setText(r, 1, "s" + std::to_string(r));

    // Inserting at row 5 leaves an empty row 5 in every column, the row-number column included,
    // and pushes the old rows 5 to 200 down to rows 6 to 201.
    sheet.insertRow(5);
    ASSERT_EQ(sheet.rowCount(), 202);
    for (int c = 0; c <= 60; ++c) EXPECT_EQ(sheet.text(5, c), "") << c;
    EXPECT_EQ(sheet.text(4, 1), "s4");
    EXPECT_EQ(sheet.text(6, 1), "s5");
    EXPECT_EQ(sheet.text(201, 1), "s200");
    // Row numbers below the inserted row are stale until the next layout.
    EXPECT_EQ(sheet.text(6, 0), "5");
    EXPECT_EQ(sheet.text(201, 0), "200");
    // The data area follows the row count, so it now ends at row 201 instead of 200.
    EXPECT_EQ(sheet.dataArea(), (Region{1, 1, 201, 60}));

    // The layout trims the sheet back to 201 rows, so the row pushed to 201 ("s200") falls off,
    // and every row is renumbered.
    sheet.capCell();
    ASSERT_EQ(sheet.rowCount(), 201);
    EXPECT_EQ(sheet.text(5, 0), "5");
    EXPECT_EQ(sheet.text(6, 0), "6");
    EXPECT_EQ(sheet.text(6, 1), "s5");
    EXPECT_EQ(sheet.text(200, 1), "s199");
    EXPECT_EQ(sheet.text(201, 1), "");  // outside the sheet now: the former row 200 is gone
}

TEST(SheetRows, RemoveRowShiftsRowsUpAndCapCellAppendsAnEmptyRow) {
    AnalysisSheet sheet;
    sheet.capCell();
    // Column 2 holds ten times the row index, from 10 in row 1 to 2000 in row 200.
    for (int r = 1; r <= 200; ++r) sheet.setText(r, 2, std::to_string(r * 10));

    // Removing row 3 drops "30". Row 3 now shows "40", and the former row 200 now sits at row 199.
    sheet.removeRow(3);
    ASSERT_EQ(sheet.rowCount(), 200);
    EXPECT_EQ(sheet.text(3, 2), "40");
    EXPECT_EQ(sheet.text(3, 0), "4");  // not renumbered yet
    EXPECT_EQ(sheet.text(199, 2), "2000");

    // The layout appends one empty row, numbered 200, to get back to 201 rows.
    sheet.capCell();
    ASSERT_EQ(sheet.rowCount(), 201);
    EXPECT_EQ(sheet.text(3, 0), "3");
    EXPECT_EQ(sheet.text(199, 2), "2000");
    EXPECT_EQ(sheet.text(200, 0), "200");
    for (int c = 1; c <= 60; ++c) EXPECT_EQ(sheet.text(200, c), "") << c;
}

TEST(SheetClear, ClearSheetEmptiesEverythingButKeepsTheCounts) {
    AnalysisSheet sheet;
    sheet.capCell();
    sheet.setText(9, 9, "data");
    // The insert takes the sheet to 202 rows, so the count check below shows that clearSheet does
    // not bring back the layout's 201.
    sheet.insertRow(2);
    sheet.clearSheet();
    EXPECT_EQ(sheet.rowCount(), 202);
    EXPECT_EQ(sheet.columnCount(), 61);
    for (int r = 0; r < sheet.rowCount(); ++r) {
        for (int c = 0; c < sheet.columnCount(); ++c) {
            // Even the header titles and row numbers are gone; only the next capCell writes them
            // again.
            ASSERT_EQ(sheet.text(r, c), "") << r << "," << c;
            ASSERT_EQ(sheet.cellAlignment(r, c), std::nullopt) << r << "," << c;
            ASSERT_EQ(sheet.cellColour(r, c), std::nullopt) << r << "," << c;
        }
    }
}

TEST(BlockText, EmptyDataAreaIs199CarriageReturnsAnd11800Tabs) {
    AnalysisSheet sheet;
    sheet.capCell();
    const std::string clip = sheet.getClip(sheet.dataArea());
    // The data area is 200 rows of 60 empty cells. Each row has 59 tabs, 11800 in all, and the
    // rows are parted by 199 carriage returns, giving 11999 characters.
    EXPECT_EQ(clip.size(), 11999u);
    EXPECT_EQ(std::count(clip.begin(), clip.end(), '\r'), 199);
    EXPECT_EQ(std::count(clip.begin(), clip.end(), '\t'), 11800);
    // No separator before the first cell, after a row's last cell or after
    // the last row: every row is 59 tabs.
    EXPECT_EQ(clip.substr(0, 60), std::string(59, '\t') + "\r");
    EXPECT_EQ(clip.substr(clip.size() - 59), std::string(59, '\t'));
}

TEST(BlockText, JoinsCellsByTabsAndRowsByCarriageReturns) {
    AnalysisSheet sheet;
    sheet.capCell();
    sheet.setText(2, 3, "a");
    sheet.setText(2, 4, "b c");
    // An explicitly empty cell still takes its place, so the second row of the clip starts with a
    // tab.
    sheet.setText(3, 3, "");
    sheet.setText(3, 4, "d");
    EXPECT_EQ(sheet.getClip({2, 3, 3, 4}), "a\tb c\r\td");
    // A region given by corners in either order is the same rectangle.
    EXPECT_EQ(Region::spanning({3, 4}, {2, 3}), (Region{2, 3, 3, 4}));
    EXPECT_EQ(Region::spanning({2, 4}, {3, 3}), (Region{2, 3, 3, 4}));
    // A single-cell region gives just that cell's text, with no separators.
    EXPECT_EQ(sheet.getClip({2, 4, 2, 4}), "b c");
}

// setClip over a 4 x 4 block of cells that all start as "x", the region
// being the top-left part described by each case.
struct ClipCase : qarv::test::NamedCase {
    // These are counts, used as the region's lower-right corner because it starts at (1, 1); a 2 x
    // 2 case gives Region{1, 1, 2, 2}.
    int rows, columns;  // the region, from (1, 1)
    std::string text;
    std::vector<std::string> want;  // the 4 x 4 block afterwards, row by row
};

// Each ClipCase runs as a test of its own, named after the case.
class SetClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(SetClip, WritesThePiecesThatFallInsideTheRegion) {
    const ClipCase& c = GetParam();
    AnalysisSheet sheet;
    sheet.capCell();
    // The "x" block is 5 x 5, one wider than the 4 x 4 part that is compared, so the fifth row and
    // column can show any write that leaks past a region.
    for (int r = 1; r <= 5; ++r) {
        for (int col = 1; col <= 5; ++col) sheet.setText(r, col, "x");
    }
    // The text is laid into the region from (1, 1). Pieces beyond its rows or columns are dropped,
    // and cells the text does not reach keep their "x".
    sheet.setClip({1, 1, c.rows, c.columns}, c.text);
    std::vector<std::string> got;
    for (int r = 1; r <= 4; ++r) {
        for (int col = 1; col <= 4; ++col) got.push_back(sheet.text(r, col));
    }
    EXPECT_EQ(got, c.want);
    // Nothing outside the region's rows and columns is ever written.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(sheet.text(5, i), "x");
        EXPECT_EQ(sheet.text(i, 5), "x");
    }
}

// The cases are named after their name field, which therefore has to be unique and usable as a
// test name. In ShortRowsKeepTheRestOfTheirRow, "a\rb\tc\r\t" over a 3 x 3 region writes a into
// row 1, b and c into row 2, and two empty pieces into row 3, leaving the third column of rows 1
// and 2 as "x".
INSTANTIATE_TEST_SUITE_P(
    Cases, SetClip,
    ::testing::Values(
        ClipCase{"OneTabTwoOverOneByThree",
                 1,
                 3,
                 "1\t2",
                 {"1", "2", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"OneTabTwoOverASingleCell",
                 1,
                 1,
                 "1\t2",
                 {"1", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"EmptyTextEmptiesOnlyTheTopLeftCell",
                 2,
                 2,
                 "",
                 {"", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"ExactFit",
                 2,
                 2,
                 "a\tb\rc\td",
                 {"a", "b", "x", "x", "c", "d", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"PiecesBeyondTheRegionAreDropped",
                 2,
                 2,
                 "a\tb\tc\rd\te\tf\rg\th",
                 {"a", "b", "x", "x", "d", "e", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"ShortRowsKeepTheRestOfTheirRow",
                 3,
                 3,
                 "a\rb\tc\r\t",
                 {"a", "x", "x", "x", "b", "c", "x", "x", "", "", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"EmptyPiecesEmptyTheirCells",
                 1,
                 4,
                 "\t\t",
                 {"", "", "", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"EmptyRowBetweenTwoBreaks",
                 3,
                 1,
                 "a\r\rb",
                 {"a", "x", "x", "x", "", "x", "x", "x", "b", "x", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"TrailingCarriageReturnEmptiesTheNextRowsFirstCell",
                 2,
                 2,
                 "a\tb\r",
                 {"a", "b", "x", "x", "", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"CrLfIsOneRowBreak",
                 3,
                 2,
                 "a\tb\r\nc\td\r\ne",
                 {"a", "b", "x", "x", "c", "d", "x", "x", "e", "x", "x", "x", "x", "x", "x", "x"}},
        ClipCase{"CrLfWithEmptyRows",
                 4,
                 1,
                 "a\r\n\r\nb\r\n",
                 {"a", "x", "x", "x", "", "x", "x", "x", "b", "x", "x", "x", "", "x", "x", "x"}},
        ClipCase{"TextWithoutBreaksOverATallRegion",
                 4,
                 4,
                 "Fo90 rim",
                 {"Fo90 rim", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x",
                  "x"}}),
    [](const ::testing::TestParamInfo<ClipCase>& testCase) { return testCase.param.name; });

TEST(BlockText, DataAreaSurvivesCopyAndLayingBack) {
    AnalysisSheet source;
    source.capCell();
    // Every seventh row and every third column gets text holding its coordinates and a non-ASCII
    // letter. The rest stay empty, so the clip mixes filled and empty pieces.
    for (int r = 1; r <= 200; r += 7) {
        for (int c = 1; c <= 60; c += 3) {
            source.setText(r, c, std::to_string(r) + "," + std::to_string(c) + " é");
        }
    }
    // The last cell is filled so that the clip's final piece is not empty; a lost trailing piece
    // would then show.
    source.setText(200, 60, "corner");
    const std::string clip = source.getClip(source.dataArea());

    AnalysisSheet target;
    target.capCell();
    // Every target data cell starts as "old", so any cell that setClip fails to write shows up as
    // a mismatch.
    for (int r = 1; r <= 200; ++r) {
        for (int c = 1; c <= 60; ++c) target.setText(r, c, "old");
    }
    target.setClip(target.dataArea(), clip);
    // The comparison starts at row and column 0, so the headers and row numbers of the two fresh
    // layouts must match as well.
    for (int r = 0; r <= 200; ++r) {
        for (int c = 0; c <= 60; ++c) {
            ASSERT_EQ(target.text(r, c), source.text(r, c)) << r << "," << c;
        }
    }
}

TEST(BlockText, ACellHoldingATabSplitsWhenLaidBack) {
    // Only a workbook load can put a tab into a cell; copying and laying the
    // region back then spreads it over two cells.
    AnalysisSheet sheet;
    sheet.capCell();
    sheet.setText(1, 1, "a\tb");
    sheet.setText(1, 2, "c");
    const std::string clip = sheet.getClip({1, 1, 1, 3});
    // The tab inside the cell's text sits among the separators, and the empty third cell leaves a
    // trailing tab.
    EXPECT_EQ(clip, "a\tb\tc\t");
    // Over three columns the clip splits into four pieces: a, b, c and an empty one. The fourth
    // lies beyond the region and is dropped.
    sheet.setClip({1, 1, 1, 3}, clip);
    EXPECT_EQ(sheet.text(1, 1), "a");
    EXPECT_EQ(sheet.text(1, 2), "b");
    EXPECT_EQ(sheet.text(1, 3), "c");
}

TEST(SheetSelection, SelectDataAreaSpansRowOneToTheLastRow) {
    AnalysisSheet sheet;
    sheet.capCell();
    sheet.selectDataArea();
    // Selecting the data area also moves the current cell to the region's top-left corner.
    EXPECT_EQ(sheet.currentCell(), (CellPos{1, 1}));
    EXPECT_EQ(sheet.selection(), (Region{1, 1, 200, 60}));
    // After the removal the selection ends at row 199, the last row left, since no layout runs in
    // between.
    sheet.removeRow(10);
    sheet.selectDataArea();
    EXPECT_EQ(sheet.selection(), (Region{1, 1, 199, 60}));
}

}  // namespace
}  // namespace qarv
