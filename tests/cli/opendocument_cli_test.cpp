// OpenDocument spreadsheets through the command line: calc reads the sheet
// layout from an .ods as it does from an .xlsx, whatever the file is named,
// batch reads LibreOffice's .ods of a header-named file as it reads the
// .csv, and a file it cannot read is refused in words a user can act on.

#include <gtest/gtest.h>

#include <filesystem>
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
constexpr auto run = test::runCliCommand;

// Three analyses (a chromite, a carrollite, a tyrrellite) laid out like the
// sheet on the second, active sheet; number-looking cells as numbers, as a
// spreadsheet program stores them.
Workbook threeAnalyses() {
    Workbook book;
    setCellText(book.addSheet("Notes"), 1, 1, "not the active sheet");
    Worksheet& sheet = book.addSheet("Analyses");
    book.activeSheet = 1;
    setCellText(sheet, 1, 1, "Row No");
    setCellText(sheet, 1, 2, "Sample No [Oxyspinel]");
    for (int row = 2; row <= 4; ++row) setCellNumber(sheet, row, 1, row - 1);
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
    ASSERT_EQ(writeXlsxFile(book, xlsx), 0);
    const fs::path fromXlsx = root.path() / "from-xlsx";
    const CliResult expected = run({"calc", xlsx.string(), "--out", fromXlsx.string()});
    ASSERT_EQ(expected.status, kExitOk) << expected.err;
    ASSERT_EQ(expected.out, "1\tChromite\t\t\n2\t\tCarrollite\t\n3\t\t\tTyrrellite\n");

    for (const char* name : {"three.ods", "ods-named.xlsx", "no-extension"}) {
        SCOPED_TRACE(name);
        const fs::path ods = root.path() / name;
        ASSERT_TRUE(test::writeZip(ods, test::odsOfWorkbook(book)));
        const fs::path out = root.path() / (std::string("from-") + name);
        const CliResult r = run({"calc", ods.string(), "--out", out.string()});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(test::readFile(out / "results.tsv"), test::readFile(fromXlsx / "results.tsv"));
        EXPECT_EQ(test::readFile(out / "checks.tsv"), test::readFile(fromXlsx / "checks.tsv"));
        EXPECT_EQ(test::readFile(out / "CuCoNiss.dat"), test::readFile(fromXlsx / "CuCoNiss.dat"));
    }
}

TEST(OpenDocumentCli, BatchReadsLibreOfficesOdsAsTheCsvItWasMadeFrom) {
    test::TempDir root;
    const fs::path data = fs::path(QARVELION_TEST_DATA_DIR) / "batch";
    const fs::path fromCsv = root.path() / "csv", fromOds = root.path() / "ods";
    const CliResult csv =
        run({"batch", (data / "georoc_slice.csv").string(), "--out", fromCsv.string()});
    ASSERT_EQ(csv.status, kExitOk) << csv.err;
    const CliResult ods =
        run({"batch", (data / "georoc_slice.ods").string(), "--out", fromOds.string()});
    ASSERT_EQ(ods.status, kExitOk) << ods.err;
    EXPECT_EQ(ods.out, csv.out);
    const std::string results = test::readFile(fromOds / "results.tsv");
    EXPECT_NE(results.find("samp. AS9"), std::string::npos);
    EXPECT_EQ(results, test::readFile(fromCsv / "results.tsv"));
    EXPECT_EQ(test::readFile(fromOds / "checks.tsv"), test::readFile(fromCsv / "checks.tsv"));
}

struct RefusedCase {
    const char* name;
    test::PackageParts parts;
    const char* says;
};

class OpenDocumentRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(OpenDocumentRefused, SayWhyAndWriteNothing) {
    test::TempDir root;
    const fs::path file = root.path() / "input.ods";
    ASSERT_TRUE(test::writeZip(file, GetParam().parts));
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

INSTANTIATE_TEST_SUITE_P(
    Files, OpenDocumentRefused,
    ::testing::Values(RefusedCase{"Encrypted", test::encryptedOdsPackage(),
                                  kPasswordProtectedReason},
                      RefusedCase{"TextDocument",
                                  test::odsPackage(test::odsContentXml(""), "",
                                                   "application/vnd.oasis.opendocument.text"),
                                  "this is an OpenDocument text document, not a spreadsheet"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qarv
