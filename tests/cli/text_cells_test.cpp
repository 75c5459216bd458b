// Sample names that a spreadsheet would run as formulas, written into every
// CSV and TSV output of calc and batch: each such text cell begins with an
// apostrophe, every other cell (numbers below zero included) as it is.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "sheet/analysis_file.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

struct Name {
    std::string name;
    std::string written;  // as a spreadsheet must find it in the file
};
const std::vector<Name> kNames = {
    {R"(=HYPERLINK("http://example.com/x","open"))",
     R"('=HYPERLINK("http://example.com/x","open"))"},
    {"+1", "'+1"},
    {"-x", "'-x"},
    {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
    {"Chr-1", "Chr-1"},
    {"'quoted", "'quoted"},
};

// A chromite with a negative SiO2 reading under each name, as an analysis
// file and as a CSV with oxide titles.
void writeInputs(const fs::path& dor, const fs::path& csv) {
    AnalysisSheet sheet;
    sheet.capCell();
    std::string text = "Sample,SiO2,Al2O3,Cr2O3,MgO\n";
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        sheet.setText(row, 1, kNames[i].name);
        sheet.setText(row, 2, "-0.12");
        sheet.setText(row, 5, "15");
        sheet.setText(row, 7, "55");
        sheet.setText(row, 14, "30");
        std::string quoted;
        for (char c : kNames[i].name) {
            if (c == '"') quoted.push_back('"');
            quoted.push_back(c);
        }
        text += "\"" + quoted + "\",-0.12,15,55,30\n";
    }
    ASSERT_TRUE(writeAnalysisFile(dor, sheet));
    test::writeFile(csv, text);
}

struct Output {
    const char* name;
    const char* command;  // "calc" or "batch"
    const char* file;     // in the output folder
    char separator;
    std::size_t firstRow;  // the first data row
    std::size_t sampleColumn;
    int siO2Column;  // -1: none
};

void PrintTo(const Output& o, std::ostream* os) {
    *os << o.name;
}

class FormulaLikeTexts : public ::testing::TestWithParam<Output> {};

TEST_P(FormulaLikeTexts, AreMarkedAsTextAndNumbersStayNumbers) {
    const Output& o = GetParam();
    test::TempDir dir;
    const fs::path dor = dir.path() / "names.dor", csv = dir.path() / "names.csv";
    ASSERT_NO_FATAL_FAILURE(writeInputs(dor, csv));
    const fs::path out = dir.path() / "out";
    std::vector<std::string> args = {
        o.command, (std::string(o.command) == "calc" ? dor : csv).string(), "--out", out.string()};
    if (std::string(o.command) == "batch" && std::string(o.file) != "checks.tsv") {
        args.insert(args.end(), {"--results", (out / o.file).string()});
    }
    std::ostringstream stdoutText, stderrText;
    ASSERT_EQ(runCli(args, stdoutText, stderrText, NumberFormatSettings{}), kExitOk)
        << stderrText.str();

    const Rows rows = test::delimitedRows(test::readFile(out / o.file), o.separator);
    ASSERT_EQ(rows.size(), o.firstRow + kNames.size());
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const auto& row = rows[o.firstRow + i];
        ASSERT_GT(row.size(), std::max<std::size_t>(o.sampleColumn, o.siO2Column + 1));
        EXPECT_EQ(row[o.sampleColumn], kNames[i].written);
        if (o.siO2Column >= 0) {
            EXPECT_EQ(row[o.siO2Column], "-0.120");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FormulaLikeTexts,
    ::testing::Values(Output{"CalcResultsTsv", "calc", "results.tsv", '\t', 2, 0, 1},
                      Output{"CalcChecksTsv", "calc", "checks.tsv", '\t', 1, 1, -1},
                      Output{"BatchResultsTsv", "batch", "results.tsv", '\t', 2, 0, 1},
                      Output{"BatchResultsCsv", "batch", "results.csv", ',', 2, 0, 1},
                      Output{"BatchChecksTsv", "batch", "checks.tsv", '\t', 1, 1, -1}),
    [](const ::testing::TestParamInfo<Output>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace qarv
