// A table read from a workbook or a CSV file comes into the analysis sheet
// laid out as its first row says: the sheet's own titles cell for cell, the
// sheet's data columns one to the right, columns named by oxide or element
// one analysis per row in its block's columns; anything else is refused.

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "batch/sheet_import.h"
#include "sheet/analysis_file.h"
#include "test_support.h"

namespace qarv {
namespace {

using Table = std::vector<std::vector<std::string>>;

struct SheetCell {
    int row;
    int column;
    std::string text;
};

struct ImportCase : qarv::test::NamedCase {
    Table table;
    std::vector<SheetCell> cells;  // what the sheet then holds (others are as listed)
    std::string error;             // part of the refusal, or empty
    std::string line;              // part of one of the lines told the user, or empty
    bool workbookOnly = false;     // a case a text file cannot be (see its comment)
};

Worksheet worksheetOf(const Table& table) {
    Worksheet ws;
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            if (!table[r][c].empty()) {
                setCellText(ws, static_cast<int>(r) + 1, static_cast<int>(c) + 1, table[r][c]);
            }
        }
    }
    return ws;
}

void expectImport(const ImportCase& c, const SheetImport& imported, const AnalysisSheet& sheet) {
    if (!c.error.empty()) {
        EXPECT_NE(imported.error.find(c.error), std::string::npos) << imported.error;
        return;
    }
    ASSERT_TRUE(imported.ok()) << imported.error;
    for (const SheetCell& cell : c.cells) {
        EXPECT_EQ(sheet.text(cell.row, cell.column), cell.text)
            << "row " << cell.row << ", column " << cell.column;
    }
    if (!c.line.empty()) {
        std::string all;
        for (const std::string& l : imported.lines) all += l + "\n";
        EXPECT_NE(all.find(c.line), std::string::npos) << all;
    }
}

class SheetImportCases : public ::testing::TestWithParam<ImportCase> {};

TEST_P(SheetImportCases, FromAWorksheet) {
    const ImportCase& c = GetParam();
    AnalysisSheet sheet;
    newSheet(sheet);
    const Worksheet ws = worksheetOf(c.table);
    expectImport(c, importWorksheet(ws, sheet), sheet);
}

TEST_P(SheetImportCases, FromACsvFileTheSame) {
    const ImportCase& c = GetParam();
    if (c.workbookOnly) GTEST_SKIP() << "a workbook's case";
    test::TempDir dir;
    const auto path = dir.path() / "table.csv";
    {
        std::ofstream out(path, std::ios::binary);
        for (const auto& row : c.table) {
            for (std::size_t i = 0; i < row.size(); ++i) out << (i ? "," : "") << row[i];
            out << "\n";
        }
    }
    AnalysisSheet sheet;
    newSheet(sheet);
    expectImport(c, importDelimited(path, DelimitedFormat::Csv, sheet), sheet);
}

Table manyChromites(int rows) {
    Table t{{"Sample", "Cr2O3", "Al2O3", "FeO", "MgO"}};
    for (int i = 1; i <= rows; ++i) t.push_back({"C" + std::to_string(i), "50", "15", "20", "12"});
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SheetImportCases,
    ::testing::Values(
        // Titles by oxide, in another order than the sheet's, with a column
        // the sheet has no place for and total iron as FeO.
        ImportCase{"HeaderNamedOxides",
                   {{"Sample", "MgO", "Comment", "SiO2", "FeOT", "Al2O3"},
                    {"Sp 1", "20.5", "fresh", "0.12", "9.8", "68"},
                    {"Sp 2", "19", "", "", "10", "67.25"}},
                   {{1, kOxySampleColumn, "Sp 1"},
                    {1, kOxyFirstValueColumn + SiO2, "0.12"},
                    {1, kOxyFirstValueColumn + FeO, "9.8"},
                    {1, kAl2O3Column, "68"},
                    {1, kOxyFirstValueColumn + MgO, "20.5"},
                    {2, kOxySampleColumn, "Sp 2"},
                    {2, kOxyFirstValueColumn + SiO2, ""},
                    {2, kAl2O3Column, "67.25"},
                    {0, kOxyFirstValueColumn + SiO2, "SiO2"},  // the sheet's own titles
                    {3, kOxySampleColumn, ""}},
                   "",
                   "columns ignored: \"Comment\""},
        // Element titles: each row is a thiospinel, in the sulfide block.
        ImportCase{"HeaderNamedSulfides",
                   {{"Name", "Cu", "Co", "S"}, {"Carr", "20.1", "38", "41.5"}},
                   {{1, kThioSampleColumn, "Carr"},
                    {1, kThioFirstValueColumn + tCu, "20.1"},
                    {1, kThioSulfurColumn, "41.5"},
                    {1, kOxySampleColumn, ""}},
                   "",
                   "1 analysis read into the sheet"},
        // The sheet's own layout, row numbers first: cell for cell.
        ImportCase{"SheetWithRowNumbers",
                   {{"Row No", "Sample No [Oxyspinel]", "SiO2"}, {"1", "007", "abc"}},
                   {{1, 1, "007"}, {1, 2, "abc"}, {1, 0, "1"}},
                   "",
                   ""},
        // The sheet's 60 data columns without the row numbers: one to the right.
        ImportCase{"SheetDataColumns",
                   {{"Sample No [Oxyspinel]", "SiO2", "TiO2"}, {"Chr 1", "0.5", "0.25"}},
                   {{1, kOxySampleColumn, "Chr 1"},
                    {1, kOxyFirstValueColumn + SiO2, "0.5"},
                    {1, kOxyFirstValueColumn + TiO2, "0.25"}},
                   "",
                   ""},
        // No titles at all: by position, as a load always took it. (A text
        // file's blank first line tells nothing of its separator: the
        // workbook's case.)
        ImportCase{"BlankFirstRow",
                   {{}, {"1", "Chr 1", "", "", "15.25"}},
                   {{1, 1, "Chr 1"}, {1, 4, "15.25"}},
                   "",
                   "",
                   true},
        // Titles that name nothing: refused, with what was expected.
        ImportCase{"NeitherLayout",
                   {{"Label", "Value"}, {"x", "1"}},
                   {},
                   "expected the analysis sheet's layout",
                   ""},
        // More rows than the sheet holds: the first 200, and the advice.
        ImportCase{"MoreThanTheSheetHolds",
                   manyChromites(203),
                   {{200, kOxySampleColumn, "C200"}, {1, kOxySampleColumn, "C1"}},
                   "",
                   "more analyses follow than the sheet's 200 rows hold and were not loaded"}),
    [](const ::testing::TestParamInfo<ImportCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace qarv
