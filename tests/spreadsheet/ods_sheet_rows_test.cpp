// OdsSheetRows against readOdsFile: for every OpenDocument fixture and for
// packages made here to show each rule and each refusal, the rows read as
// the content is unpacked are the rows of the whole reader's active sheet,
// and a file the whole reader refuses is refused in the same words.

#include <gtest/gtest.h>

#include <filesystem>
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

// Each row pairs its 1-based row number with the texts of its columns, starting at column 1, so
// both readers' results compare as plain values.
struct SheetRows {
    // Zero when the read succeeded. Otherwise it is the reader's error code, and it is compared
    // along with the message.
    int error = 0;
    std::string message;
    std::string sheet;
    std::vector<std::pair<int, std::vector<std::string>>> rows;
};

// Takes the sheet name and every row that next() yields. The error and message are read after the
// loop, so a refusal met partway through the rows is reported too, not only one met at open().
SheetRows streamed(const fs::path& path, const WorkbookReadLimits& limits) {
    SheetRows out;
    OdsSheetRows rows(path, limits);
    // When open() fails, the sheet name and rows stay empty and only the error and message are
    // filled in.
    if (rows.open()) {
        out.sheet = rows.sheetName();
        while (rows.next()) out.rows.emplace_back(rows.row(), rows.cells());
    }
    out.error = rows.error();
    out.message = rows.message();
    return out;
}

// The active sheet's rows as batch makes them of a sheet read whole.
SheetRows whole(const fs::path& path, const WorkbookReadLimits& limits) {
    SheetRows out;
    const WorkbookReadResult read = readOdsFile(path, limits);
    out.error = read.error;
    out.message = read.message;
    // On a refusal only the error and message are returned; expectSameRows compares nothing else
    // in that case.
    if (!read.ok()) return out;
    // activeSheet is used as an index into sheets, so the active sheet's rows are compared
    // whatever its position.
    const Worksheet& sheet = read.book.sheets[read.book.activeSheet];
    out.sheet = sheet.name;
    // The grouping relies on cells coming in row order: a new row entry starts whenever the row
    // number changes.
    for (const auto& [at, cell] : sheet.cells) {
        if (out.rows.empty() || out.rows.back().first != at.first)
            out.rows.push_back({at.first, {}});
        std::vector<std::string>& cells = out.rows.back().second;
        // Columns are 1-based. In a row with cells only at columns 1 and 4, the second cell
        // resizes the vector to 4 and writes index 3, leaving columns 2 and 3 as empty strings:
        // {"a", "", "", "d"}.
        if (static_cast<std::size_t>(at.second) > cells.size()) cells.resize(at.second);
        cells[at.second - 1] = cell.text;
    }
    return out;
}

// Both readers must agree on the error and its exact message. The rows are compared only when the
// whole reader succeeded.
void expectSameRows(const fs::path& path, const WorkbookReadLimits& limits = {}) {
    const SheetRows stream = streamed(path, limits);
    const SheetRows read = whole(path, limits);
    EXPECT_EQ(stream.error, read.error);
    EXPECT_EQ(stream.message, read.message);
    if (read.error != 0) return;
    EXPECT_EQ(stream.sheet, read.sheet);
    // This is an ASSERT so that the loop below never indexes past the end of stream.rows when the
    // counts differ.
    ASSERT_EQ(stream.rows.size(), read.rows.size());
    for (std::size_t i = 0; i < read.rows.size(); ++i) {
        EXPECT_EQ(stream.rows[i].first, read.rows[i].first) << "row " << i;
        EXPECT_EQ(stream.rows[i].second, read.rows[i].second) << "row " << read.rows[i].first;
    }
}

// Walks the data directory recursively and takes both packaged .ods files and flat .fods files.
TEST(OdsSheetRows, EveryFixtureGivesTheWholeReadersRows) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(QARVELION_TEST_DATA_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".ods" && ext != ".fods") continue;
        SCOPED_TRACE(entry.path().string());
        expectSameRows(entry.path());
        // A fixture must give at least one row, so two equally empty results cannot pass the
        // comparison.
        EXPECT_FALSE(streamed(entry.path(), {}).rows.empty());
        ++files;
    }
    // Guards against a wrong or empty data directory, which would otherwise let the test pass
    // having checked nothing.
    EXPECT_GT(files, 0) << "no OpenDocument fixture found";
}

using test::odsNumberCell;
using test::odsTable;
using test::odsTextCell;

// attributes is pasted directly after the element name, so it must begin with a space, as in "
// table:number-rows-repeated=\"2\"".
std::string row(const std::string& cells, const std::string& attributes = {}) {
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

// Only the total text budget changes; every other limit keeps its default.
WorkbookReadLimits textLimit(std::uint64_t bytes) {
    WorkbookReadLimits limits;
    limits.maxTotalBytes = bytes;
    return limits;
}

WorkbookReadLimits sheetLimit(std::size_t sheets) {
    WorkbookReadLimits limits;
    limits.maxSheets = sheets;
    return limits;
}

// The name becomes the instantiated test's name through the lambda after the cases, so it must be
// unique and made of letters and digits.
struct PackageCase {
    const char* name;
    test::PackageParts parts;
    WorkbookReadLimits limits;
    const char* refusal = nullptr;  // why the file is refused, if it is
};

class OdsSheetRowsPackages : public ::testing::TestWithParam<PackageCase> {};

// Once expectSameRows has tied the streamed reader to the whole reader, this pins the outcome
// itself: a refusal must carry kInvalidFileFormat and the expected phrase, and a case without one
// must read cleanly.
TEST_P(OdsSheetRowsPackages, GiveTheWholeReadersRowsOrRefusal) {
    test::TempDir dir;
    const fs::path path = dir.path() / "made.ods";
    ASSERT_TRUE(test::writeZip(path, GetParam().parts));
    expectSameRows(path, GetParam().limits);
    const SheetRows stream = streamed(path, GetParam().limits);
    if (GetParam().refusal) {
        EXPECT_EQ(stream.error, err::kInvalidFileFormat);
        // A substring match, so the phrase may sit inside a longer message.
        EXPECT_NE(stream.message.find(GetParam().refusal), std::string::npos) << stream.message;
    } else {
        EXPECT_EQ(stream.error, 0) << stream.message;
    }
}

// A settings part naming the active sheet is built only when one is given; otherwise an empty
// settings text goes to odsPackage.
test::PackageParts sheets(const std::string& tables, const std::string& active = {}) {
    return test::odsPackage(test::odsContentXml(tables),
                            active.empty() ? std::string() : test::odsSettingsXml(active));
}

// Forty space runs of 32767 each give 40 × 32767 = 1,310,680 spaces from under 1 KB of XML. That
// exceeds the 1u << 20 = 1,048,576 bytes allowed in SpacesBomb.
const std::string kSpaces = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "<text:s text:c=\"32767\"/>";
    return s;
}();

// Spans nested deeper than the reader follows, each holding text.
const std::string kDeepSpans = [] {
    std::string s;
    // Each opening tag is followed by its index, so there is text at every depth from 1 to 70. All
    // 70 closing tags come together at the end.
    for (int i = 0; i < 70; ++i) s += "<text:span>" + std::to_string(i);
    for (int i = 0; i < 70; ++i) s += "</text:span>";
    return s;
}();

// One number cell repeated 16,384 times across, in a row repeated 1,048,576 times down, stands for
// 2^14 × 2^20 = 17,179,869,184 cells.
const std::string kBomb = row(odsNumberCell("5", " table:number-columns-repeated=\"16384\""),
                              " table:number-rows-repeated=\"1048576\"");

// The bomb cases require a refusal even when the bomb lies in a sheet that is not active, or after
// a row the streamed reader has already given. CopiedTextBomb multiplies 1000 characters by 600
// columns and 2 rows, giving 1,200,000 bytes, which is over the 1,048,576-byte budget.
// TextWithinTheBudget gives 20 × 30,002 = 600,040 bytes, which is under it. The unknown,
// duplicated and empty active-sheet cases, and the settings part that is not XML, must simply read
// the same as the whole reader.
INSTANTIATE_TEST_SUITE_P(
    Made, OdsSheetRowsPackages,
    ::testing::Values(
        PackageCase{
            "CellTexts",
            sheets(odsTable(
                "S",
                row(odsTextCell("<text:p>\n  a \n\t b </text:p>") +
                    odsTextCell("<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d"
                                "</text:p>") +
                    odsTextCell("<office:annotation><text:p>a note</text:p></office:annotation>"
                                "<text:p><text:span>Chr</text:span> <text:a>1</text:a><text:note>"
                                "<text:note-body><text:p>foot</text:p></text:note-body></text:note>"
                                "</text:p>") +
                    odsTextCell("<text:p>one</text:p><text:p/><text:h>three</text:h>") +
                    odsTextCell("<text:p>shown</text:p>", " office:string-value=\"given\"") +
                    odsTextCell("<text:p>x</text:p>", " office:string-value=\"\"") +
                    "<table:table-cell><text:p>plain &amp; <![CDATA[raw]]></text:p>"
                    "</table:table-cell>") +
                    row("<table:table-cell office:value-type=\"currency\" "
                        "office:value=\"1234.5\"><text:p>1.234,50</text:p></table:table-cell>"
                        "<table:table-cell office:value-type=\"percentage\" "
                        "office:value=\" +0.125 \"/>"
                        "<table:table-cell office:value-type=\"float\" office:value=\"many\">"
                        "<text:p>many</text:p></table:table-cell>"
                        "<table:table-cell office:value-type=\"date\" "
                        "office:date-value=\"2024-05-01T13:45:00\"/>"
                        "<table:table-cell office:value-type=\"date\" "
                        "office:date-value=\"1850-07-01\"><text:p>01.07.1850</text:p>"
                        "</table:table-cell>"
                        "<table:table-cell office:value-type=\"time\" "
                        "office:time-value=\"PT13H45M00S\"/>"
                        "<table:table-cell office:value-type=\"boolean\" "
                        "office:boolean-value=\"true\"/>"
                        "<table:table-cell office:value-type=\"string\" "
                        "calcext:value-type=\"error\" xmlns:calcext=\"x\"><text:p>#DIV/0!</text:p>"
                        "</table:table-cell>"))),
            {}},
        PackageCase{"DeepSpans",
                    sheets(odsTable("S", row(odsTextCell("<text:p>" + kDeepSpans + "</text:p>")))),
                    {}},
        PackageCase{
            "RepeatsAndGroups",
            sheets(odsTable(
                "S",
                row(odsNumberCell("1") +
                        "<table:table-cell table:number-columns-repeated=\"16000\"/>" +
                        odsNumberCell("2", " table:number-columns-repeated=\"2\""),
                    " table:number-rows-repeated=\"2\"") +
                    "<table:table-header-rows>" + row(odsTextCell("<text:p>head</text:p>")) +
                    "</table:table-header-rows><table:table-row-group><table:table-rows>" +
                    row(odsTextCell("<text:p>grouped</text:p>",
                                    " table:number-columns-repeated=\"3\""),
                        " table:number-rows-repeated=\"4\"") +
                    "</table:table-rows></table:table-row-group>" +
                    row("<table:table-cell table:number-columns-repeated=\"1024\"/>",
                        " table:number-rows-repeated=\"1048000\"") +
                    row("<table:covered-table-cell table:number-columns-repeated=\"4\"/>" +
                        odsTextCell("<text:p>far</text:p>")) +
                    row("", " table:number-rows-repeated=\"560\"") +
                    row(odsTextCell("<text:p>end</text:p>"), " table:number-rows-repeated=\"5\"") +
                    row("<table:table-cell table:number-columns-repeated=\"16380\"/>" +
                        odsNumberCell("3", " table:number-columns-repeated=\"9\"") +
                        odsNumberCell("4")))),
            {}},
        PackageCase{"ActiveSheetNamed",
                    sheets(odsTable("First", row(odsNumberCell("1"))) +
                               odsTable("Second", row(odsNumberCell("2"))) +
                               odsTable("Third", row(odsNumberCell("3"))),
                           "Second"),
                    {}},
        PackageCase{"ActiveSheetUnknown",
                    sheets(odsTable("First", row(odsNumberCell("1"))) +
                               odsTable("Second", row(odsNumberCell("2"))),
                           "Gone"),
                    {}},
        PackageCase{
            "ActiveSheetNamedTwice",
            sheets(odsTable("A", row(odsNumberCell("1"))) + odsTable("B", row(odsNumberCell("2"))) +
                       odsTable("B", row(odsNumberCell("3"))),
                   "B"),
            {}},
        PackageCase{"SettingsNotXml",
                    test::odsPackage(test::odsContentXml(odsTable("S", row(odsNumberCell("1")))),
                                     "<config <"),
                    {}},
        PackageCase{
            "EmptyActiveSheet",
            sheets(odsTable("First", row(odsNumberCell("1"))) + odsTable("Empty", ""), "Empty"),
            {}},
        PackageCase{"RepeatBomb",
                    sheets(odsTable("S", kBomb)),
                    {},
                    "the sheets repeat more cells than the reader accepts"},
        PackageCase{"RepeatBombInAnotherSheet",
                    sheets(odsTable("Bomb", kBomb) + odsTable("S", row(odsNumberCell("1"))), "S"),
                    {},
                    "the sheets repeat more cells than the reader accepts"},
        PackageCase{"RepeatBombAfterTheRows",
                    sheets(odsTable("S", row(odsNumberCell("1")) + kBomb)),
                    {},
                    "the sheets repeat more cells than the reader accepts"},
        PackageCase{"SpacesBomb",
                    sheets(odsTable("S", row(odsTextCell("<text:p>a" + kSpaces + "b</text:p>")))),
                    textLimit(1u << 20), "the sheets hold more text than the reader accepts"},
        PackageCase{
            "CopiedTextBomb",
            sheets(odsTable("S", row(odsTextCell("<text:p>" + std::string(1000, 'x') + "</text:p>",
                                                 " table:number-columns-repeated=\"600\""),
                                     " table:number-rows-repeated=\"2\""))),
            textLimit(1u << 20), "the sheets hold more text than the reader accepts"},
        PackageCase{
            "TextWithinTheBudget",
            sheets(odsTable("S", row(odsTextCell("<text:p>a<text:s text:c=\"30000\"/>b</text:p>",
                                                 " table:number-columns-repeated=\"20\"")))),
            textLimit(1u << 20)},
        PackageCase{"TooManySheets", sheets(odsTable("A", "") + odsTable("B", "")), sheetLimit(1),
                    "more sheets than the reader accepts"},
        PackageCase{"Encrypted",
                    test::encryptedOdsPackage(),
                    {},
                    "password-protected: save it without a password"},
        PackageCase{"TextDocument",
                    test::odsPackage(test::odsContentXml(""), "",
                                     "application/vnd.oasis.opendocument.text"),
                    {},
                    "this is an OpenDocument text document, not a spreadsheet"},
        PackageCase{"XlsxParts",
                    {{"xl/workbook.xml", "<workbook/>"}},
                    {},
                    "this is an .xlsx workbook, not an OpenDocument spreadsheet"},
        PackageCase{
            "PlainZip", {{"data.csv", "a,b\n"}}, {}, "a zip archive that holds no workbook"},
        PackageCase{"ContentMissing",
                    {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}},
                    {},
                    "part content.xml is missing"},
        PackageCase{"ContentNotXml",
                    test::odsPackage("<office:document-content <"),
                    {},
                    "part content.xml is not XML"},
        PackageCase{"ContentCutShort",
                    test::odsPackage(
                        test::odsContentXml(odsTable("S", row(odsNumberCell("1")))).substr(0, 400)),
                    {},
                    "part content.xml is not XML"},
        PackageCase{"NoSpreadsheetBody",
                    test::odsPackage("<office:document-content><office:body><office:text/>"
                                     "</office:body></office:document-content>"),
                    {},
                    "the document holds no spreadsheet"},
        PackageCase{"NoSheets", sheets(""), {}, "the workbook has no sheets"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A file that is no zip at all, and one whose content is damaged inside
// the zip, are refused in the whole reader's words.
TEST(OdsSheetRows, DamagedFilesAreRefusedAlike) {
    test::TempDir dir;
    const fs::path garbage = dir.path() / "garbage.ods";
    // The file starts with a zip local-header signature but is not a zip. Only a nonzero error is
    // required here, beyond matching the whole reader.
    test::writeFile(garbage, "PK\x03\x04 not a zip at all");
    expectSameRows(garbage);
    EXPECT_NE(streamed(garbage, {}).error, 0);

    std::string rows;
    // Two thousand rows with varied values make content.xml run far past the 60 bytes flipped
    // below.
    for (int i = 0; i < 2000; ++i) rows += row(odsNumberCell(std::to_string(i * 7919 % 1000)));
    const fs::path damaged = dir.path() / "damaged.ods";
    ASSERT_TRUE(test::writeZip(damaged, sheets(odsTable("S", rows))));
    std::string bytes = test::readFile(damaged);
    // The first occurrence of the name is taken as the start of the content part's entry, and the
    // damage is placed relative to it.
    const std::size_t content = bytes.find("content.xml");
    ASSERT_NE(content, std::string::npos);
    // Inverting every bit of bytes 200 to 259 past the name damages the part inside an otherwise
    // intact zip.
    for (std::size_t i = content + 200; i < content + 260; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    test::writeFile(damaged, bytes);
    const SheetRows stream = streamed(damaged, {});
    // Unlike the garbage file, this damage must give exactly kInvalidFileFormat and the whole
    // reader's own message.
    EXPECT_EQ(stream.error, err::kInvalidFileFormat);
    EXPECT_EQ(stream.message, whole(damaged, {}).message);
}

// The cells kept in all bound what a whole workbook holds; a sheet read a
// row at a time holds a row, and drops none.
TEST(OdsSheetRows, KeepsEveryCellBeyondTheWholeWorkbooksCellLimit) {
    test::TempDir dir;
    const fs::path path = dir.path() / "cells.ods";
    // One row of four "6" cells, repeated four times, makes 16 cells.
    ASSERT_TRUE(test::writeZip(
        path, sheets(odsTable("S", row(odsNumberCell("6", " table:number-columns-repeated=\"4\""),
                                       " table:number-rows-repeated=\"4\"")))));
    WorkbookReadLimits fewCells;
    // A cell limit of 10, which the 16 cells exceed.
    fewCells.maxCells = 10;
    const SheetRows stream = streamed(path, fewCells);
    ASSERT_EQ(stream.error, 0) << stream.message;
    // All four rows must arrive with all four cells each, so the cell limit drops nothing.
    ASSERT_EQ(stream.rows.size(), 4u);
    for (const auto& [number, cells] : stream.rows)
        EXPECT_EQ(cells, std::vector<std::string>(4, "6")) << number;
}

}  // namespace
}  // namespace qarv
