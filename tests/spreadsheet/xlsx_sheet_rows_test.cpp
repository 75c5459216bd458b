// The active sheet of an .xlsx read row by row as it is unpacked: the same
// cells the whole-workbook reader gives, any number of rows whatever the
// whole-workbook limits, a damaged sheet reported; and a whole-workbook read
// that stops after the rows it was asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/run_errors.h"
#include "package_fixtures.h"
#include "spreadsheet/workbook_file.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

using Rows = std::map<int, std::vector<std::string>>;

Rows rowByRow(const fs::path& path, const WorkbookReadLimits& limits = {}) {
    XlsxSheetRows rows(path, limits);
    EXPECT_TRUE(rows.open()) << rows.message();
    Rows out;
    while (rows.next()) out[rows.row()] = rows.cells();
    EXPECT_EQ(rows.error(), 0) << rows.message();
    return out;
}

Rows wholeSheet(const WorkbookReadResult& read) {
    Rows out;
    const Worksheet& sheet = read.book.sheets[read.book.activeSheet];
    for (const auto& [at, cell] : sheet.cells) {
        std::vector<std::string>& row = out[at.first];
        if (row.size() < static_cast<std::size_t>(at.second)) row.resize(at.second);
        row[at.second - 1] = cellText(sheet, at.first, at.second);
    }
    return out;
}

class SheetRowsOfOtherWriters : public ::testing::TestWithParam<const char*> {};

TEST_P(SheetRowsOfOtherWriters, GiveTheCellsTheWholeWorkbookGives) {
    const fs::path path = fs::path(QARVELION_TEST_DATA_DIR) / "workbooks" / GetParam();
    const WorkbookReadResult read = readXlsxFile(path);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(rowByRow(path), wholeSheet(read));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SheetRowsOfOtherWriters,
                         ::testing::Values("openpyxl.xlsx", "libreoffice.xlsx"),
                         [](const auto& testCase) {
                             std::string name = testCase.param;
                             return name.substr(0, name.find('.'));
                         });

// Shared and inline strings, numbers, a cell placed by its reference and
// the active second sheet, in a package of its own.
TEST(SheetRows, ReadTheActiveSheetWithItsStringsAndNumbers) {
    test::TempDir dir;
    const fs::path path = dir.path() / "strings.xlsx";
    const std::string rows =
        R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>FeOT</t></is></c></row>)"
        R"(<row r="3"><c r="A3" t="s"><v>0</v></c><c r="B3"><v>55.125</v></c><c><v>7</v></c></row>)";
    ASSERT_TRUE(test::writeZip(
        path, test::workbookPackage(
                  {{"Notes", test::worksheetXml("")}, {"Analyses", test::worksheetXml(rows)}}, 1,
                  test::sharedStringsXml("<si><t>Chr 1</t></si><si><t>Sample</t></si>"))));
    XlsxSheetRows reader(path);
    ASSERT_TRUE(reader.open()) << reader.message();
    EXPECT_EQ(reader.sheetName(), "Analyses");
    EXPECT_EQ(rowByRow(path), (Rows{{1, {"Sample", "", "FeOT"}}, {3, {"Chr 1", "55.125", "7"}}}));
}

// Far more rows than a whole workbook may hold in its limits: read all the
// same, while the whole-workbook reader refuses the part.
TEST(SheetRows, HaveNoLimitOfAWholeWorkbook) {
    test::TempDir dir;
    const fs::path path = dir.path() / "long.xlsx";
    std::string rows;
    for (int r = 1; r <= 5000; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) +
                "</v></c><c t=\"inlineStr\"><is><t>s" + std::to_string(r) + "</t></is></c></row>";
    }
    ASSERT_TRUE(test::writeZip(path, test::workbookPackage({{"S", test::worksheetXml(rows)}})));
    WorkbookReadLimits limits;
    limits.maxXmlElements = 1000;
    limits.maxPartBytes = 64 * 1024;
    EXPECT_EQ(readXlsxFile(path, limits).error, err::kInvalidFileFormat);
    const Rows read = rowByRow(path, limits);
    ASSERT_EQ(read.size(), 5000u);
    EXPECT_EQ(read.at(5000), (std::vector<std::string>{"5000", "s5000"}));
}

TEST(SheetRows, ASheetDamagedPartWayIsReportedAfterTheRowsBeforeIt) {
    test::TempDir dir;
    const fs::path path = dir.path() / "cut.xlsx";
    std::string sheet =
        test::worksheetXml("<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c><v>2");
    sheet.resize(sheet.find("<v>2") + 4);  // the XML ends inside a cell
    ASSERT_TRUE(test::writeZip(path, test::workbookPackage({{"S", sheet}})));
    XlsxSheetRows rows(path);
    ASSERT_TRUE(rows.open()) << rows.message();
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.cells(), std::vector<std::string>{"1"});
    EXPECT_FALSE(rows.next());
    EXPECT_EQ(rows.error(), err::kInvalidFileFormat);
    EXPECT_NE(rows.message().find("is not XML"), std::string::npos) << rows.message();
}

// What needs the top of a sheet reads only that, however long the sheet.
TEST(WholeWorkbook, StopsAfterTheRowsAskedFor) {
    test::TempDir dir;
    const fs::path path = dir.path() / "top.xlsx";
    std::string rows;
    for (int r = 1; r <= 300; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c><v>1</v></c></row>";
    ASSERT_TRUE(test::writeZip(path, test::workbookPackage({{"S", test::worksheetXml(rows)}})));
    WorkbookReadLimits limits;
    limits.maxRows = 202;
    const WorkbookReadResult read = readXlsxFile(path, limits);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.book.sheets[0].cells.size(), 202u);
    EXPECT_EQ(cellText(read.book.sheets[0], 202, 1), "1");
    EXPECT_EQ(cellText(read.book.sheets[0], 203, 1), "");
}

}  // namespace
}  // namespace qarv

namespace qarv {
namespace {

// One long shared string standing in many cells: a few bytes of sheet that
// would make the reader hold its text once per cell. The whole workbook's
// texts are bounded by the package budget, a row's by a part's.
TEST(SharedStringBomb, IsRefusedByBothReaders) {
    test::TempDir dir;
    const fs::path path = dir.path() / "bomb.xlsx";
    std::string row;
    for (int c = 1; c <= 100; ++c) row += "<c t=\"s\"><v>0</v></c>";
    std::string rows;
    for (int r = 1; r <= 20; ++r) rows += "<row r=\"" + std::to_string(r) + "\">" + row + "</row>";
    ASSERT_TRUE(test::writeZip(
        path, test::workbookPackage(
                  {{"S", test::worksheetXml(rows)}}, 0,
                  test::sharedStringsXml("<si><t>" + std::string(1000, 'x') + "</t></si>"))));
    WorkbookReadLimits limits;
    limits.maxTotalBytes = 512 * 1024;  // the texts would be 2 MB
    const WorkbookReadResult whole = readXlsxFile(path, limits);
    EXPECT_EQ(whole.error, err::kInvalidFileFormat);
    EXPECT_NE(whole.message.find("texts are larger than the reader accepts"), std::string::npos)
        << whole.message;

    limits = {};
    limits.maxPartBytes = 64 * 1024;  // a row's texts would be 100 KB
    XlsxSheetRows rowByRow(path, limits);
    ASSERT_TRUE(rowByRow.open()) << rowByRow.message();
    EXPECT_FALSE(rowByRow.next());
    EXPECT_EQ(rowByRow.error(), err::kInvalidFileFormat);
    EXPECT_NE(rowByRow.message().find("a row's texts are larger"), std::string::npos)
        << rowByRow.message();
}

}  // namespace
}  // namespace qarv
