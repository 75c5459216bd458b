// OpenDocument spreadsheets: LibreOffice's own files give the cells its
// .xlsx export gives, the flat form reads as the package does, packages made
// here show each rule (paragraphs, repeats, active sheet) and each refusal
// in words a user can act on.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/run_errors.h"
#include "package_fixtures.h"
#include "spreadsheet/date_format.h"
#include "spreadsheet/workbook_file.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

// Fixtures live under the workbooks folder of the test data directory fixed at build time.
fs::path workbookFixture(const std::string& name) {
    return fs::path(QARVELION_TEST_DATA_DIR) / "workbooks" / name;
}

// ---------------------------------------------------------------------------
// The same sheet in three files: opendocument.fods written by hand,
// LibreOffice's .ods and .xlsx of it.

struct ExpectedCell {
    // Row and column count from 1, as cellText and findCell take them. number says whether the
    // cell must be kept as a Number cell rather than as text.
    int row;
    int column;
    const char* text;
    bool number;
};

// Every cell of the Analyses sheet that holds something, except D3, whose text differs between the
// three files and is checked on its own. Number cells hold the value as the reader prints it:
// 1e-07 rather than its shown form, dates and times in ISO form, 12.5% as 0.125. Rows 4 to 6 hold
// the same cells.
constexpr ExpectedCell kAnalyses[] = {
    {1, 1, "Sample", false},    {1, 2, "SiO2", false},
    {1, 3, "Date", false},      {1, 4, "Note", false},
    {1, 5, "Flag", false},      {1, 6, "Share", false},
    {1, 7, "Merged", false},    {2, 1, "Chr 1", false},
    {2, 2, "55.125", true},  // shown as 55.13: the value, not the shown text
    {2, 3, "2024-05-01", true}, {2, 4, "two\nlines", false},
    {2, 5, "TRUE", false},      {2, 6, "0.125", true},  // 12.5%
    {2, 7, "wide", false},      {3, 1, "a  b", false},
    {3, 2, "1e-07", true},      {3, 3, "2024-05-01 13:45:00", true},
    {3, 5, "FALSE", false},     {3, 6, "13:45:00", true},
    {4, 1, "rep", false},       {4, 2, "7", true},
    {4, 3, "7", true},          {4, 7, "-0.5", true},
    {5, 1, "rep", false},       {5, 2, "7", true},
    {5, 3, "7", true},          {5, 7, "-0.5", true},
    {6, 1, "rep", false},       {6, 2, "7", true},
    {6, 3, "7", true},          {6, 7, "-0.5", true},
};

// Names the fixture, the text expected in D3 and whether the active sheet index is checked.
struct SameSheetCase {
    const char* file;
    const char* d3;   // LibreOffice drops the tab of "x<tab/>y z" on import
    bool activeKept;  // its .xlsx export keeps no active sheet from the flat file
};

// Runs once for each fixture listed below.
class SameSheet : public ::testing::TestWithParam<SameSheetCase> {};

TEST_P(SameSheet, GivesTheSameCellsInEveryForm) {
    const SameSheetCase& c = GetParam();
    const WorkbookReadResult read = readWorkbookFile(workbookFixture(c.file));
    ASSERT_TRUE(read.ok()) << read.message;
    // Notes comes first and is not the active one, so a reader that takes the first sheet as
    // active fails here.
    ASSERT_EQ(read.book.sheets.size(), 2u);
    EXPECT_EQ(read.book.sheets[0].name, "Notes");
    EXPECT_EQ(cellText(read.book.sheets[0], 1, 1), "not the active sheet");
    if (c.activeKept) {
        // activeSheet counts from 0, so 1 is the second sheet.
        EXPECT_EQ(read.book.activeSheet, 1u);
    }

    // Found by name, so the check does not hang on sheet order.
    const Worksheet* sheet = read.book.sheetNamed("Analyses");
    ASSERT_NE(sheet, nullptr);
    std::size_t expected = 1;  // D3
    for (const ExpectedCell& e : kAnalyses) {
        SCOPED_TRACE(columnLetters(e.column) + std::to_string(e.row));
        const Cell* cell = findCell(*sheet, e.row, e.column);
        // An ASSERT failing here ends the whole test, not just this cell.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text, e.text);
        // The kind must match both ways: a number kept as text fails, and so does text taken for a
        // number.
        EXPECT_EQ(cell->kind == Cell::Kind::Number, e.number);
        ++expected;
    }
    EXPECT_EQ(cellText(*sheet, 3, 4), c.d3);
    // The merged cell's covered neighbour and the trailing empty rows hold
    // nothing.
    EXPECT_EQ(sheet->cells.size(), expected);
}

// The generator turns dots into underscores because gtest parameter names allow only letters,
// digits and underscores; opendocument.fods becomes opendocument_fods.
INSTANTIATE_TEST_SUITE_P(Files, SameSheet,
                         ::testing::Values(SameSheetCase{"opendocument.fods", "x\ty z", true},
                                           SameSheetCase{"opendocument.ods", "xy z", true},
                                           SameSheetCase{"opendocument.xlsx", "xy z", false}),
                         [](const auto& testCase) {
                             std::string name = testCase.param.file;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------
// Packages made here.

using test::odsNumberCell;
using test::odsTable;
using test::odsTextCell;

// Writes the parts as a zip in dir and reads it with readWorkbookFile, so the reader is chosen by
// content. EXPECT rather than ASSERT because ASSERT needs a function that returns void. A test
// that reads several packages gives each its own name.
WorkbookReadResult readPackage(const test::TempDir& dir, const test::PackageParts& parts,
                               const WorkbookReadLimits& limits = {},
                               const std::string& name = "made.ods") {
    const fs::path path = dir.path() / name;
    EXPECT_TRUE(test::writeZip(path, parts));
    return readWorkbookFile(path, limits);
}

// cellXml is one table-cell element. It becomes the only cell of row 1 in a one-sheet package, and
// text is what A1 must read.
struct TextCase {
    const char* name;
    const char* cellXml;
    const char* text;
};

class CellText : public ::testing::TestWithParam<TextCase> {};

TEST_P(CellText, IsWhatTheCellShows) {
    test::TempDir dir;
    const std::string row =
        std::string("<table:table-row>") + GetParam().cellXml + "</table:table-row>";
    // Wraps the row in sheet S, the sheet in content.xml and that in a full .ods package.
    const WorkbookReadResult read =
        readPackage(dir, test::odsPackage(test::odsContentXml(odsTable("S", row))));
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(cellText(read.book.sheets[0], 1, 1), GetParam().text);
}

// Traced cases: runs of white space, line breaks and tabs included, collapse to one space. Leading
// space goes and a trailing one stays: "\n  a \n\t b " reads "a b ". text:s with c=3 gives three
// spaces. Annotations and notes are dropped, while spans and links keep their text. Paragraphs and
// headings are joined by line feeds, and an empty paragraph gives an empty line. Currency, a
// string-value attribute and a calcext error twin give the value over the shown text. An
// unreadable float, or a date before 1900, keeps its shown text.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellText,
    ::testing::Values(
        TextCase{"WhiteSpaceCollapsed",
                 "<table:table-cell office:value-type=\"string\"><text:p>\n  a \n\t b "
                 "</text:p></table:table-cell>",
                 "a b "},
        TextCase{"SpacesTabsBreaksExpanded",
                 "<table:table-cell office:value-type=\"string\"><text:p>a<text:s "
                 "text:c=\"3\"/>b<text:tab/>c<text:line-break/>d</text:p></table:table-cell>",
                 "a   b\tc\nd"},
        TextCase{"SpansAndLinksKeptNotesLeftOut",
                 "<table:table-cell office:value-type=\"string\"><office:annotation><text:p>a "
                 "note</text:p></office:annotation><text:p><text:span>Chr</text:span> "
                 "<text:a>1</text:a><text:note><text:note-body><text:p>foot</text:p>"
                 "</text:note-body></text:note></text:p></table:table-cell>",
                 "Chr 1"},
        TextCase{"ParagraphsJoinedByLineFeeds",
                 "<table:table-cell office:value-type=\"string\"><text:p>one</text:p><text:p/>"
                 "<text:h>three</text:h></table:table-cell>",
                 "one\n\nthree"},
        TextCase{"CurrencyIsItsValue",
                 "<table:table-cell office:value-type=\"currency\" office:currency=\"EUR\" "
                 "office:value=\"1234.5\"><text:p>1.234,50 €</text:p></table:table-cell>",
                 "1234.5"},
        TextCase{"LibreOfficesErrorTwinIgnored",
                 "<table:table-cell office:value-type=\"string\" calcext:value-type=\"error\" "
                 "xmlns:calcext=\"x\"><text:p>#DIV/0!</text:p></table:table-cell>",
                 "#DIV/0!"},
        TextCase{"UnreadableValueShowsItsText",
                 "<table:table-cell office:value-type=\"float\" office:value=\"many\">"
                 "<text:p>many</text:p></table:table-cell>",
                 "many"},
        TextCase{"DateBefore1900ShowsItsText",
                 "<table:table-cell office:value-type=\"date\" office:date-value=\"1850-07-01\">"
                 "<text:p>01.07.1850</text:p></table:table-cell>",
                 "01.07.1850"},
        TextCase{"StringValueAttribute",
                 "<table:table-cell office:value-type=\"string\" office:string-value=\"given\">"
                 "<text:p>shown</text:p></table:table-cell>",
                 "given"},
        TextCase{"NoValueTypeIsText", "<table:table-cell><text:p>plain</text:p></table:table-cell>",
                 "plain"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(OdsRepeats, PlaceCellsAndCostNothingWhenEmpty) {
    test::TempDir dir;
    // LibreOffice ends a sheet with a million repeated empty rows of 1024
    // empty columns; a value after them lands where the repeats say.
    const std::string rows =
        "<table:table-row table:number-rows-repeated=\"2\">" + odsNumberCell("1") +
        "<table:table-cell table:number-columns-repeated=\"16000\"/>" +
        odsNumberCell("2", " table:number-columns-repeated=\"2\"") +
        "</table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048000\">"
        "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
        "<table:table-row><table:covered-table-cell table:number-columns-repeated=\"4\"/>" +
        odsTextCell("<text:p>far</text:p>") +
        "</table:table-row>"
        // Five rows asked for from 1048574 on: three fit.
        "<table:table-row table:number-rows-repeated=\"570\"/>"
        "<table:table-row table:number-rows-repeated=\"5\">" +
        odsTextCell("<text:p>end</text:p>") + "</table:table-row>";
    // The clock starts after the XML is built, so it times only writing the zip and reading it.
    const auto started = std::chrono::steady_clock::now();
    const WorkbookReadResult read =
        readPackage(dir, test::odsPackage(test::odsContentXml(odsTable("S", rows))));
    ASSERT_TRUE(read.ok()) << read.message;
    const Worksheet& sheet = read.book.sheets[0];
    // Trace: rows 1 and 2 each hold 1 in column 1. 16000 empty columns fill 2 to 16001, so the
    // repeated 2 lands in 16002 and 16003. The 1048000 empty rows take rows 3 to 1048002, so "far"
    // sits in row 1048003. The four covered cells count as columns but hold nothing, which puts it
    // in column 5.
    EXPECT_EQ(cellText(sheet, 1, 1), "1");
    EXPECT_EQ(cellText(sheet, 2, 1), "1");
    EXPECT_EQ(cellText(sheet, 2, 16002), "2");
    EXPECT_EQ(cellText(sheet, 2, 16003), "2");
    EXPECT_EQ(cellText(sheet, 1048003, 5), "far");
    // 570 empty rows end at 1048573, so the five "end" rows would run 1048574 to 1048578. Only the
    // three up to kMaxSheetRows are kept.
    EXPECT_EQ(cellText(sheet, kMaxSheetRows, 1), "end");
    EXPECT_EQ(cellText(sheet, kMaxSheetRows - 2, 1), "end");
    // 3 cells in each of rows 1 and 2, one "far" and three "end". The millions of repeated empty
    // cells add none.
    EXPECT_EQ(sheet.cells.size(), 6u + 1 + 3);
    // Not a timing goal: a sign the empty repeats were skipped, not walked.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// 16380 empty columns put the nine repeated 3s from column 16381 on. Only 16381 to
// kMaxSheetColumns, four cells, fit, and the 4 after them is dropped without an error.
TEST(OdsRepeats, ColumnsBeyondTheSheetAreLeftOut) {
    test::TempDir dir;
    const std::string rows =
        "<table:table-row><table:table-cell "
        "table:number-columns-repeated=\"16380\"/>" +
        odsNumberCell("3", " table:number-columns-repeated=\"9\"") + odsNumberCell("4") +
        "</table:table-row>";
    const WorkbookReadResult read =
        readPackage(dir, test::odsPackage(test::odsContentXml(odsTable("S", rows))));
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.book.sheets[0].cells.size(), 4u);
    EXPECT_EQ(cellText(read.book.sheets[0], 1, kMaxSheetColumns), "3");
}

// 1048576 rows by 16384 columns asks for about 17 billion cells. The whole file is refused and no
// sheet is kept.
TEST(OdsRepeats, ABombIsRefusedAndTheCellLimitHolds) {
    test::TempDir dir;
    // A few bytes that ask for every cell of the largest sheet.
    const std::string bomb = "<table:table-row table:number-rows-repeated=\"1048576\">" +
                             odsNumberCell("5", " table:number-columns-repeated=\"16384\"") +
                             "</table:table-row>";
    const WorkbookReadResult refused =
        readPackage(dir, test::odsPackage(test::odsContentXml(odsTable("S", bomb))));
    EXPECT_EQ(refused.error, err::kInvalidFileFormat);
    EXPECT_NE(refused.message.find("repeat more cells than the reader accepts"), std::string::npos)
        << refused.message;
    EXPECT_TRUE(refused.book.sheets.empty());

    // Within the elements allowed, the cells kept stop at the cell limit.
    WorkbookReadLimits fewCells;
    fewCells.maxCells = 10;
    // 4 rows by 4 columns asks for 16 cells. With maxCells at 10 the read still succeeds and keeps
    // 10, so the cell limit cuts instead of refusing.
    const std::string rows = "<table:table-row table:number-rows-repeated=\"4\">" +
                             odsNumberCell("6", " table:number-columns-repeated=\"4\"") +
                             "</table:table-row>";
    const WorkbookReadResult capped = readPackage(
        dir, test::odsPackage(test::odsContentXml(odsTable("S", rows))), fewCells, "capped.ods");
    ASSERT_TRUE(capped.ok()) << capped.message;
    EXPECT_EQ(capped.book.sheets[0].cells.size(), 10u);
}

TEST(OdsRepeats, TextMadeFromAFewBytesIsBounded) {
    test::TempDir dir;
    WorkbookReadLimits limits;
    // 1 MiB, 1048576 bytes.
    limits.maxTotalBytes = 1u << 20;
    std::string spaces;
    for (int i = 0; i < 40; ++i) spaces += "<text:s text:c=\"32767\"/>";
    const struct {
        const char* name;
        std::string rows;
    } cases[] = {
        {"spaces.ods", "<table:table-row>" + odsTextCell("<text:p>a" + spaces + "b</text:p>") +
                           "</table:table-row>"},
        {"copies.ods", "<table:table-row table:number-rows-repeated=\"2\">" +
                           odsTextCell("<text:p>" + std::string(1000, 'x') + "</text:p>",
                                       " table:number-columns-repeated=\"600\"") +
                           "</table:table-row>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkbookReadResult read = readPackage(
            dir, test::odsPackage(test::odsContentXml(odsTable("S", c.rows))), limits, c.name);
        EXPECT_EQ(read.error, err::kInvalidFileFormat);
        EXPECT_TRUE(read.book.sheets.empty());
        EXPECT_NE(read.message.find("the sheets hold more text than the reader accepts"),
                  std::string::npos)
            << read.message;
    }
    // Within the budget the same kind of file reads whole.
    const WorkbookReadResult read =
        readPackage(dir,
                    test::odsPackage(test::odsContentXml(odsTable(
                        "S", "<table:table-row>" +
                                 odsTextCell("<text:p>a<text:s text:c=\"30000\"/>b</text:p>",
                                             " table:number-columns-repeated=\"20\"") +
                                 "</table:table-row>"))),
                    limits, "within.ods");
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(cellText(read.book.sheets[0], 1, 20), "a" + std::string(30000, ' ') + "b");
}

// settings is the settings.xml text, empty for none. active is the expected index, counted from 0.
struct ActiveCase {
    const char* name;
    std::string settings;
    std::size_t active;
};

class OdsActiveSheet : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(OdsActiveSheet, IsTheOneTheSettingsName) {
    test::TempDir dir;
    const std::string tables =
        odsTable("First", "") + odsTable("Second", "") + odsTable("Third", "");
    const WorkbookReadResult read =
        readPackage(dir, test::odsPackage(test::odsContentXml(tables), GetParam().settings));
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_EQ(read.book.sheets.size(), 3u);
    EXPECT_EQ(read.book.activeSheet, GetParam().active);
}

// Third is the third sheet, index 2. No settings, an unknown sheet name or settings that are not
// XML all fall back to the first sheet, and the read still succeeds.
INSTANTIATE_TEST_SUITE_P(Settings, OdsActiveSheet,
                         ::testing::Values(ActiveCase{"Named", test::odsSettingsXml("Third"), 2},
                                           ActiveCase{"NoSettings", "", 0},
                                           ActiveCase{"UnknownName", test::odsSettingsXml("Gone"),
                                                      0},
                                           ActiveCase{"SettingsNotXml", "<config <", 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class OdsRefusal : public ::testing::TestWithParam<test::RefusedPackage> {};

// A refusal must name invalid format, keep no sheet and give a message that holds the expected
// phrase.
TEST_P(OdsRefusal, SaysWhatTheFileIs) {
    test::TempDir dir;
    const WorkbookReadResult read = readPackage(dir, GetParam().parts);
    EXPECT_EQ(read.error, err::kInvalidFileFormat);
    EXPECT_TRUE(read.book.sheets.empty());
    EXPECT_NE(read.message.find(GetParam().says), std::string::npos) << read.message;
}

// Takes the parts by value, so the caller's list is unchanged. Every part with that name is
// removed.
test::PackageParts withoutPart(test::PackageParts parts, const std::string& name) {
    std::erase_if(parts, [&](const auto& part) { return part.first == name; });
    return parts;
}

// Those refused for what they are, then those refused for what they hold.
std::vector<test::RefusedPackage> odsRefusals() {
    // The shared list covers packages refused for their kind. The cases added after it are ODF
    // packages whose content is wrong.
    std::vector<test::RefusedPackage> cases = test::odsRefusedForWhatTheyAre();
    cases.insert(
        cases.end(),
        {{"OtherPackageType", test::odsPackage("", "", "application/vnd.oasis.opendocument.fancy"),
          "OpenDocument document of type application/vnd.oasis.opendocument.fancy, "
          "not a spreadsheet"},
         {"ContentMissing", withoutPart(test::odsPackage(test::odsContentXml("")), "content.xml"),
          "part content.xml is missing"},
         {"ContentNotXml", test::odsPackage("<office:document-content <"),
          "part content.xml is not XML"},
         {"NoSpreadsheetBody",
          test::odsPackage("<office:document-content><office:body><office:text/>"
                           "</office:body></office:document-content>"),
          "the document holds no spreadsheet"},
         {"NoSheets", test::odsPackage(test::odsContentXml("")), "the workbook has no sheets"}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, OdsRefusal, ::testing::ValuesIn(odsRefusals()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// One tiny, valid package read under three lowered limits, each of which alone must refuse it.
TEST(OdsLimits, ThePackageLimitsHold) {
    test::TempDir dir;
    const test::PackageParts parts = test::odsPackage(test::odsContentXml(
        odsTable("S", "<table:table-row>" + odsNumberCell("1") + "</table:table-row>")));
    WorkbookReadLimits smallParts;
    // 200 bytes is set below the size of this package's parts, so the part-size check refuses it.
    smallParts.maxPartBytes = 200;
    const WorkbookReadResult large = readPackage(dir, parts, smallParts, "large.ods");
    EXPECT_EQ(large.error, err::kInvalidFileFormat);
    EXPECT_NE(large.message.find("is larger than the reader accepts"), std::string::npos)
        << large.message;

    WorkbookReadLimits fewElements;
    fewElements.maxXmlElements = 8;
    const WorkbookReadResult many = readPackage(dir, parts, fewElements, "many.ods");
    EXPECT_NE(many.message.find("holds more elements than the reader accepts"), std::string::npos)
        << many.message;

    // Two tables against a limit of one sheet.
    WorkbookReadLimits fewSheets;
    fewSheets.maxSheets = 1;
    const WorkbookReadResult sheets = readPackage(
        dir, test::odsPackage(test::odsContentXml(odsTable("A", "") + odsTable("B", ""))),
        fewSheets, "sheets.ods");
    EXPECT_NE(sheets.message.find("more sheets than the reader accepts"), std::string::npos)
        << sheets.message;
}

// Each case is a damaged copy of the hand-written flat fixture, held to the same rules as a
// package.
TEST(OdsFlat, TheFlatFormHoldsToTheSameRules) {
    test::TempDir dir;
    const std::string fixture = test::readFile(workbookFixture("opendocument.fods"));
    struct {
        const char* name;
        std::string bytes;
        WorkbookReadLimits limits;
        const char* says;
    } cases[] = {
        {"text.fods",
         [&] {
             std::string text = fixture;
             const std::string type = "opendocument.spreadsheet\"";
             // The fixture must contain this type string, or find returns npos and replace throws.
             text.replace(text.find(type), type.size(), "opendocument.text\"");
             return text;
         }(),
         {},
         "this is an OpenDocument text document, not a spreadsheet"},
        {"large.fods", fixture,
         [] {
             WorkbookReadLimits small;
             // maxPartBytes applies to the whole flat file, since it is one XML document.
             small.maxPartBytes = 1000;
             return small;
         }(),
         "the file is larger than the reader accepts"},
        {"cut.fods", fixture.substr(0, fixture.size() / 2), {}, "the file is not readable XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path() / c.name;
        test::writeFile(path, c.bytes);
        // Every damaged copy is still taken for ODS, so the refusal comes from the ODS reader and
        // not from kind detection.
        EXPECT_EQ(workbookFileKind(path), WorkbookFileKind::Ods);
        const WorkbookReadResult read = readWorkbookFile(path, c.limits);
        EXPECT_EQ(read.error, err::kInvalidFileFormat);
        EXPECT_TRUE(read.book.sheets.empty());
        EXPECT_NE(read.message.find(c.says), std::string::npos) << read.message;
    }
}

// ---------------------------------------------------------------------------
// What a file is, whatever its name says.

TEST(WorkbookKind, FollowsTheContentNotTheName) {
    // Each fixture is copied under another kind's extension. Kind and reading must follow the
    // bytes, not the name.
    test::TempDir dir;
    const struct {
        const char* fixture;
        const char* copiedAs;
        WorkbookFileKind kind;
        // In the flat fixture the Analyses sheet starts at column 1, while the LibreOffice
        // fixtures hold Chr 1 in column 2.
        int sampleColumn;  // where "Chr 1" stands in row 2 of the active sheet
    } cases[] = {
        {"libreoffice.ods", "renamed.xlsx", WorkbookFileKind::Ods, 2},
        {"libreoffice.xlsx", "renamed.ods", WorkbookFileKind::Xlsx, 2},
        {"opendocument.fods", "renamed.xml", WorkbookFileKind::Ods, 1},
        {"libreoffice.xls", "renamed.fods", WorkbookFileKind::Xls, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copiedAs);
        const fs::path copy = dir.path() / c.copiedAs;
        fs::copy_file(workbookFixture(c.fixture), copy);
        EXPECT_EQ(workbookFileKind(copy), c.kind);
        const WorkbookReadResult read = readWorkbookFile(copy);
        ASSERT_TRUE(read.ok()) << read.message;
        // In every fixture the active sheet is the second one.
        EXPECT_EQ(read.book.activeSheet, 1u);
        EXPECT_EQ(cellText(read.book.sheets[1], 2, c.sampleColumn), "Chr 1");
    }
}

TEST(WorkbookKind, EachReaderNamesTheOtherKind) {
    // Each reader, given the other reader's kind, names what the file really is rather than
    // failing blindly.
    const WorkbookReadResult odsAsXlsx = readXlsxFile(workbookFixture("libreoffice.ods"));
    EXPECT_EQ(odsAsXlsx.error, err::kInvalidFileFormat);
    EXPECT_NE(odsAsXlsx.message.find("this is an OpenDocument spreadsheet (.ods), not an .xlsx "
                                     "workbook"),
              std::string::npos)
        << odsAsXlsx.message;
    const WorkbookReadResult xlsxAsOds = readOdsFile(workbookFixture("libreoffice.xlsx"));
    EXPECT_EQ(xlsxAsOds.error, err::kInvalidFileFormat);
    EXPECT_NE(xlsxAsOds.message.find("this is an .xlsx workbook, not an OpenDocument spreadsheet"),
              std::string::npos)
        << xlsxAsOds.message;
    // Nor is a plain zip archive, whichever reader it reaches.
    test::TempDir dir;
    const fs::path archive = dir.path() / "analyses.zip";
    // A valid zip with none of the parts of either package kind.
    ASSERT_TRUE(test::writeZip(archive, {{"analyses.csv", "Sample,SiO2\nChr 1,0.1\n"}}));
    for (const WorkbookReadResult& read :
         {readWorkbookFile(archive), readXlsxFile(archive), readOdsFile(archive)}) {
        EXPECT_EQ(read.error, err::kInvalidFileFormat);
        EXPECT_NE(read.message.find("a zip archive that holds no workbook"), std::string::npos)
            << read.message;
    }
    // Plain XML that is no OpenDocument file is no workbook at all.
    const fs::path xml = dir.path() / "plain.fods";
    test::writeFile(xml, "<?xml version=\"1.0\"?><table><row/></table>");
    // XML alone does not make a flat ODS file, so detection gives Unknown. readOdsFile called on
    // it directly still explains the refusal.
    EXPECT_EQ(workbookFileKind(xml), WorkbookFileKind::Unknown);
    EXPECT_NE(readOdsFile(xml).message.find("not an OpenDocument spreadsheet"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Dates written as ISO text show as the .xlsx reader shows serial dates.

struct IsoCase {
    // duration chooses serialOfIsoDuration over serialOfIsoDate. An empty shown means no serial
    // may be given.
    const char* given;
    bool duration;
    const char* shown;  // empty: not read as a date
};

class IsoDates : public ::testing::TestWithParam<IsoCase> {};

TEST_P(IsoDates, ShowAsSerialDatesDo) {
    const IsoCase& c = GetParam();
    // Both parsers give a serial and its kind. serialDateText turns them into text in the 1900
    // system, so ODS dates show as .xlsx serial dates do.
    const auto serial = c.duration ? serialOfIsoDuration(c.given) : serialOfIsoDate(c.given);
    if (std::string(c.shown).empty()) {
        EXPECT_FALSE(serial.has_value());
        return;
    }
    ASSERT_TRUE(serial.has_value());
    EXPECT_EQ(serialDateText(serial->serial, serial->kind, false), std::string(c.shown));
}

// 23:59:59.6 rounds up to the next second, carrying into 2024-03-01. The +02:00 offset is dropped
// and the time kept. 1899-12-31 lies before serial 1, 2023-02-29 and month 13 do not exist, and a
// space in place of T or hour 25 is refused. Durations show as a time of day: P1DT2H30M gives
// 02:30:00, and PT36H, 1.5 days, gives 12:00:00. An empty, negative or unknown-unit duration is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsoDates,
    ::testing::Values(
        IsoCase{"2024-05-01", false, "2024-05-01"},
        IsoCase{"2024-02-29T23:59:59.6", false, "2024-03-01 00:00:00"},
        IsoCase{"2024-05-01T13:45:00+02:00", false, "2024-05-01 13:45:00"},
        IsoCase{"1900-01-01", false, "1900-01-01"}, IsoCase{"1900-02-28", false, "1900-02-28"},
        IsoCase{"1900-03-01", false, "1900-03-01"}, IsoCase{"9999-12-31", false, "9999-12-31"},
        IsoCase{"1899-12-31", false, ""}, IsoCase{"2023-02-29", false, ""},
        IsoCase{"2024-13-01", false, ""}, IsoCase{"2024-05-01 13:45", false, ""},
        IsoCase{"2024-05-01T25:00:00", false, ""}, IsoCase{"PT13H45M00S", true, "13:45:00"},
        IsoCase{"P1DT2H30M", true, "02:30:00"}, IsoCase{"PT36H", true, "12:00:00"},
        IsoCase{"PT", true, ""}, IsoCase{"-PT1H", true, ""}, IsoCase{"PT1X", true, ""}));

}  // namespace
}  // namespace qarv
