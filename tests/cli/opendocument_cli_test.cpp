// OpenDocument spreadsheets through the command line: calc reads the sheet
// layout from an .ods as it does from an .xlsx, whatever the file is named,
// batch reads LibreOffice's .ods of a header-named file as it reads the
// .csv, and a file it cannot read is refused in words a user can act on.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "cli_run.h"
#include "sheet/analysis_file.h"
#include "spreadsheet/package_fixtures.h"
#include "spreadsheet/workbook_file.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

using test::CliResult;
// Each call runs the command line and returns a CliResult; the tests below read its status, its
// out (stdout) and its err (stderr).
constexpr auto run = test::runCliCommand;

// Three analyses (a chromite, a carrollite, a tyrrellite) laid out like the
// sheet on the second, active sheet; number-looking cells as numbers, as a
// spreadsheet program stores them.
Workbook threeAnalyses() {
    Workbook book;
    // Numbers are stored as number cells, not as text, as a spreadsheet program would store them,
    // so the reader must accept numeric cells where the sheet layout expects them.
    Worksheet& sheet = test::addAnalysesSheet(book);
    // Column 1 of rows 2, 3 and 4 holds 1, 2 and 3, one number per analysis row; the expected
    // stdout below starts each line with the same numbers.
    for (int row = 2; row <= 4; ++row) setCellNumber(sheet, row, 1, row - 1);
    // Each row fills its own block of columns: the chromite from column 2, the carrollite from
    // column 27 and the tyrrellite from column 53. The expected stdout therefore shows each row's
    // mineral in a separate column.
    setCellText(sheet, 2, 2, "Chr 1");
    setCellNumber(sheet, 2, 6, 15);
    setCellNumber(sheet, 2, 8, 55);
    setCellNumber(sheet, 2, 14, 30);
    setCellText(sheet, 3, 27, "Carr 2");
    setCellNumber(sheet, 3, 28, 20.52);
    setCellNumber(sheet, 3, 35, 38.06);
    setCellNumber(sheet, 3, 51, 41.42);
    setCellText(sheet, 4, 53, "Tyr 3");
    setCellNumber(sheet, 4, 54, 12.79);
    setCellNumber(sheet, 4, 56, 11.86);
    setCellNumber(sheet, 4, 57, 11.81);
    setCellNumber(sheet, 4, 60, 63.55);
    return book;
}

TEST(OpenDocumentCli, CalcReadsAnOdsAsTheSameXlsxWhateverItsName) {
    test::TempDir root;
    const Workbook book = threeAnalyses();
    const fs::path xlsx = root.path() / "three.xlsx";
    // writeXlsxFile returns 0 on success. The .xlsx run is the reference that every .ods run below
    // is compared with.
    ASSERT_EQ(writeXlsxFile(book, xlsx), 0);
    const fs::path fromXlsx = root.path() / "from-xlsx";
    const CliResult expected = run({"calc", xlsx.string(), "--out", fromXlsx.string()});
    ASSERT_EQ(expected.status, kExitOk) << expected.err;
    // One line per analysis: its number, then one tab-separated column per mineral, with only that
    // row's mineral filled.
    ASSERT_EQ(expected.out, "1\tChromite\t\t\n2\t\tCarrollite\t\n3\t\t\tTyrrellite\n");

    // The same .ods package is saved under a proper name, under a misleading .xlsx name and with
    // no extension. calc must find the format from the content, whatever the name says.
    for (const char* name : {"three.ods", "ods-named.xlsx", "no-extension"}) {
        SCOPED_TRACE(name);
        const fs::path ods = root.path() / name;
        ASSERT_TRUE(test::writeZip(ods, test::odsOfWorkbook(book)));
        const fs::path out = root.path() / (std::string("from-") + name);
        const CliResult r = run({"calc", ods.string(), "--out", out.string()});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.out, expected.out);
        // The results table, the checks and one diagram data file must be byte-equal to those of
        // the .xlsx run.
        EXPECT_EQ(test::readFile(out / "results.tsv"), test::readFile(fromXlsx / "results.tsv"));
        EXPECT_EQ(test::readFile(out / "checks.tsv"), test::readFile(fromXlsx / "checks.tsv"));
        EXPECT_EQ(test::readFile(out / "CuCoNiss.dat"), test::readFile(fromXlsx / "CuCoNiss.dat"));
    }
}

// Every file two batch runs wrote, byte for byte.
void expectSameOutputs(const fs::path& got, const fs::path& expected) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(expected))
        names.push_back(entry.path().filename().string());
    // An empty expected folder would let every comparison pass vacuously, so at least one file is
    // required.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(got / name));
        EXPECT_EQ(test::readFile(got / name), test::readFile(expected / name));
    }
    // Counting the files written in got catches extra files that the loop by name would miss.
    EXPECT_EQ(static_cast<std::size_t>(
                  std::distance(fs::directory_iterator(got), fs::directory_iterator())),
              names.size());
}

fs::path batchData(const std::string& name) {
    return fs::path(QARVELION_TEST_DATA_DIR) / "batch" / name;
}

// The analyses of LibreOffice's .ods written here as a workbook of the kind
// asked for.
fs::path rewritten(const fs::path& dir, const std::string& name) {
    // EXPECT rather than ASSERT, because the function must return a path; a failed read is still
    // recorded against the test.
    const WorkbookReadResult read = readOdsFile(batchData("georoc_slice.ods"));
    EXPECT_TRUE(read.ok()) << read.message;
    const fs::path path = dir / name;
    // The extension chooses the writer: .xlsx through writeXlsxFile, anything else as an .ods
    // package built from the same book.
    if (path.extension() == ".xlsx") {
        EXPECT_EQ(writeXlsxFile(read.book, path), 0);
    } else {
        EXPECT_TRUE(test::writeZip(path, test::odsOfWorkbook(read.book)));
    }
    return path;
}

// The reference and input functions receive the test's temporary folder, so a case can write its
// files there. The captureless lambdas in the instantiation convert to these function pointers.
struct SameBatchCase {
    const char* name;
    fs::path (*reference)(const fs::path& dir);
    fs::path (*input)(const fs::path& dir);
};

class OpenDocumentBatch : public ::testing::TestWithParam<SameBatchCase> {};

TEST_P(OpenDocumentBatch, WritesWhatTheSameAnalysesGiveInAnotherForm) {
    test::TempDir root;
    const fs::path reference = GetParam().reference(root.path());
    const fs::path input = GetParam().input(root.path());
    const fs::path expectedDir = root.path() / "expected", gotDir = root.path() / "got";
    // The run over the reference gives the expected output folder and tidy table; the run over the
    // input must reproduce them exactly.
    const CliResult expected = run({"batch", reference.string(), "--out", expectedDir.string(),
                                    "--tidy", (expectedDir / "tidy.csv").string()});
    ASSERT_EQ(expected.status, kExitOk) << expected.err;
    const CliResult got = run({"batch", input.string(), "--out", gotDir.string(), "--tidy",
                               (gotDir / "tidy.csv").string()});
    ASSERT_EQ(got.status, kExitOk) << got.err;
    EXPECT_EQ(got.out, expected.out);
    // Guards against two runs that agree only because both read nothing. A known sample name must
    // reach the results.
    EXPECT_NE(test::readFile(gotDir / "results.tsv").find("samp. AS9"), std::string::npos);
    expectSameOutputs(gotDir, expectedDir);
}

// Each case is named by its name field, so a failure shows which pair of files disagreed.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenDocumentBatch,
    ::testing::Values(SameBatchCase{"LibreOfficesOdsAsItsCsv",
                                    [](const fs::path&) { return batchData("georoc_slice.csv"); },
                                    [](const fs::path&) { return batchData("georoc_slice.ods"); }},
                      SameBatchCase{"OdsAsTheSameXlsx",
                                    [](const fs::path& dir) { return rewritten(dir, "same.xlsx"); },
                                    [](const fs::path&) { return batchData("georoc_slice.ods"); }},
                      SameBatchCase{
                          "OdsWrittenHereAsTheSameXlsx",
                          [](const fs::path& dir) { return rewritten(dir, "same.xlsx"); },
                          [](const fs::path& dir) { return rewritten(dir, "same.ods"); }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A package damaged after its first rows: batch stops with the reason and
// no results, never with the rows before it alone.
TEST(OpenDocumentCli, BatchStopsInWordsAtContentDamagedAfterItsFirstRows) {
    test::TempDir root;
    const WorkbookReadResult read = readOdsFile(batchData("georoc_slice.ods"));
    ASSERT_TRUE(read.ok()) << read.message;
    test::PackageParts parts = test::odsOfWorkbook(read.book);
    for (auto& [name, content] : parts)
        if (name == "content.xml") content.resize(content.size() - 60);
    const fs::path file = root.path() / "cut.ods";
    ASSERT_TRUE(test::writeZip(file, parts));
    const fs::path out = root.path() / "out";
    const CliResult r = run({"batch", file.string(), "--out", out.string()});
    EXPECT_EQ(r.status, kExitFailure);
    // The message must name both the file and the damaged part.
    EXPECT_NE(r.err.find("cut.ods: part content.xml is not XML"), std::string::npos) << r.err;
    // No partial results: the whole file is refused, not just the rows after the damage.
    EXPECT_FALSE(fs::exists(out / "results.tsv"));
}

class OpenDocumentRefused : public ::testing::TestWithParam<test::RefusedPackage> {};

TEST_P(OpenDocumentRefused, SayWhyAndWriteNothing) {
    test::TempDir root;
    const fs::path file = root.path() / "input.ods";
    ASSERT_TRUE(test::writeZip(file, GetParam().parts));
    // Both commands must refuse the same package with the same reason. Each writes to its own
    // folder, so a result from one cannot hide a result from the other.
    for (const char* command : {"calc", "batch"}) {
        SCOPED_TRACE(command);
        const fs::path out = root.path() / command;
        const CliResult r = run({command, file.string(), "--out", out.string()});
        EXPECT_EQ(r.status, kExitFailure);
        EXPECT_NE(r.err.find("input.ods"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out / "results.tsv"));
    }
}

// The refused packages and the words each must produce come from odsRefusedForWhatTheyAre.
INSTANTIATE_TEST_SUITE_P(Files, OpenDocumentRefused,
                         ::testing::ValuesIn(test::odsRefusedForWhatTheyAre()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace qarv
