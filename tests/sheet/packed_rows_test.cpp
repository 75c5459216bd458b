// Packed rows of a grid (the results table keeps its rows so): a grid whose
// rows are packed reads, copies, snapshots and changes exactly as the same
// grid unpacked, whatever is done to it; rows that cannot be packed (a cell
// alignment or colour, a very long text) stay as they are.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sheet/text_grid.h"
#include "test_support.h"

namespace qarv {
namespace {

constexpr int kRows = 6;
constexpr int kColumns = 5;

// Rows 1 to 4 hold texts (some empty, numbers and words);
// row 0 and row 5 stay blank.
TextGrid filledGrid() {
    TextGrid grid(kRows, kColumns);
    for (int r = 1; r <= 4; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if ((r + c) % 3 != 0) grid.setText(r, c, std::to_string(r) + "." + std::to_string(c));
        }
    }
    grid.setText(2, 4, "0.123456789012345678");  // beyond a short string's room
    grid.setText(3, 0, "Chromite ü");
    // Numbers of odd and even length, in either decimal character.
    grid.setText(4, 3, "-1.5E+03");
    grid.setText(4, 4, "1,25e-7");
    grid.setText(1, 3, "12");
    return grid;
}

void expectSame(const TextGrid& packed, const TextGrid& loose) {
    ASSERT_EQ(packed.rowCount(), loose.rowCount());
    ASSERT_EQ(packed.columnCount(), loose.columnCount());
    EXPECT_EQ(packed.getClip(packed.all()), loose.getClip(loose.all()));
    // A region reaching beyond the grid on every side.
    const Region wide{-1, -2, packed.rowCount() + 1, packed.columnCount() + 1};
    EXPECT_EQ(packed.getClip(wide), loose.getClip(wide));
    EXPECT_EQ(packed.wholeSnapshot(), loose.wholeSnapshot());
    for (int r = -1; r <= packed.rowCount(); ++r) {
        for (int c = -1; c <= packed.columnCount(); ++c) {
            EXPECT_EQ(packed.textCopy(r, c), loose.text(r, c)) << r << "," << c;
            EXPECT_EQ(packed.cellAlignment(r, c), loose.cellAlignment(r, c));
            EXPECT_EQ(packed.cellColour(r, c), loose.cellColour(r, c));
        }
    }
    for (int r = -1; r <= packed.rowCount(); ++r) {
        for (int c = -1; c <= packed.columnCount(); ++c)
            EXPECT_EQ(packed.text(r, c), loose.text(r, c)) << r << "," << c;
    }
}

struct Change : qarv::test::NamedCase {
    std::function<void(TextGrid&)> apply;
};

class PackedGrid : public ::testing::TestWithParam<Change> {};

TEST_P(PackedGrid, ChangesAsTheGridUnpacked) {
    TextGrid loose = filledGrid();
    TextGrid packed = filledGrid();
    packed.packRows();
    for (int r = 0; r < kRows; ++r) ASSERT_TRUE(packed.rowPacked(r)) << r;
    GetParam().apply(loose);
    GetParam().apply(packed);
    expectSame(packed, loose);
    // Packed again after the change, still the same.
    packed.packRows();
    expectSame(packed, loose);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PackedGrid,
    ::testing::Values(
        Change{"nothing", [](TextGrid&) {}},
        Change{"a cell written", [](TextGrid& g) { g.setText(2, 1, "new"); }},
        Change{"a cell emptied", [](TextGrid& g) { g.setText(2, 1, ""); }},
        Change{"a blank row's cell emptied", [](TextGrid& g) { g.setText(5, 1, ""); }},
        Change{"a blank row's cell written", [](TextGrid& g) { g.setText(0, 4, "x"); }},
        Change{"a row inserted", [](TextGrid& g) { g.insertRow(2); }},
        Change{"a row removed", [](TextGrid& g) { g.removeRow(1); }},
        Change{"rows dropped", [](TextGrid& g) { g.setRowCount(3); }},
        Change{"rows added", [](TextGrid& g) { g.setRowCount(9); }},
        Change{"columns dropped", [](TextGrid& g) { g.setColumnCount(2); }},
        Change{"columns added", [](TextGrid& g) { g.setColumnCount(8); }},
        Change{"the sheet cleared", [](TextGrid& g) { g.clearSheet(); }},
        Change{"a block pasted",
               [](TextGrid& g) {
                   g.setClip({1, 1, 3, 3}, "a\tb\rc\t\td");
               }},
        Change{"an alignment and a colour set",
               [](TextGrid& g) {
                   g.setCurrentCell({3, 2});
                   g.setCurrentAlignment(CellAlignment::Centre);
                   g.setCurrentColour(Rgb{1, 2, 3});
               }},
        Change{"a region put back",
               [](TextGrid& g) {
                   const TextGrid::Snapshot saved = g.snapshot({1, 1, 4, 3});
                   g.setClip({1, 1, 4, 3}, "x\tx\tx\rx\tx\tx\rx\tx\tx\rx\tx\tx");
                   g.restore(saved);
               }},
        Change{"an empty region put back over blank and packed rows",
               [](TextGrid& g) {
                   g.restore(TextGrid(kRows, kColumns).snapshot({0, 0, 5, 4}));
               }},
        Change{"the whole grid put back",
               [](TextGrid& g) {
                   const TextGrid::Snapshot saved = g.wholeSnapshot();
                   g.clearSheet();
                   g.setRowCount(2);
                   g.restore(saved);
               }}),
    [](const ::testing::TestParamInfo<Change>& testCase) {
        std::string name;
        for (const char* p = testCase.param.name; *p != '\0'; ++p)
            name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
        return name;
    });

// setRowTexts writes what setText cell by cell writes, packed or not.
TEST(PackedGridRows, RowTextsAreTheCellsWrittenOneByOne) {
    const std::vector<std::vector<std::string>> cases = {
        {"a", "", "b"},                       // fewer texts than columns
        {"1", "2", "3", "4", "5", "6", "7"},  // more: the rest left out
        {"x", std::string(128, '9'), "z"},    // too long to pack
        {"", "", ""},                         // all empty
    };
    for (const auto& texts : cases) {
        TextGrid byCell = filledGrid();
        TextGrid byRow = filledGrid();
        byRow.packRows();
        for (int c = 0; c < kColumns; ++c)
            byCell.setText(2, c, c < static_cast<int>(texts.size()) ? texts[c] : "");
        byRow.setRowTexts(2, texts);
        byRow.setRowTexts(kRows, texts);  // outside: ignored
        EXPECT_EQ(byRow.rowPacked(2), texts[1].size() <= 127);
        expectSame(byRow, byCell);
    }
}

TEST(PackedGridRows, RowsThatCannotBePackedStayAsTheyAre) {
    TextGrid grid(3, 2);
    grid.setText(0, 0, std::string(128, 'x'));
    grid.setText(1, 1, std::string(127, 'y'));
    grid.setCurrentCell({2, 0});
    grid.setCurrentColour(Rgb{9, 9, 9});
    grid.packRows();
    EXPECT_FALSE(grid.rowPacked(0));
    EXPECT_TRUE(grid.rowPacked(1));
    EXPECT_FALSE(grid.rowPacked(2));
    EXPECT_EQ(grid.text(0, 0), std::string(128, 'x'));
    EXPECT_EQ(grid.textCopy(1, 1), std::string(127, 'y'));
    EXPECT_EQ(grid.cellColour(2, 0), (Rgb{9, 9, 9}));
}

TEST(PackedGridRows, ATextReadStaysValidWhileOtherRowsAreRead) {
    TextGrid grid = filledGrid();
    grid.packRows();
    const std::string& first = grid.text(1, 1);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) (void)grid.text(r, c);
    }
    grid.setText(4, 0, "changed");
    EXPECT_EQ(first, "1.1");
    EXPECT_FALSE(grid.rowPacked(1));  // read by reference: unpacked
    EXPECT_EQ(grid.textCopy(2, 2), "2.2");
}

}  // namespace
}  // namespace qarv
