// The tidy table as analysis software reads it: calc --tidy and batch --tidy
// written as CSV and read back by Python's csv module, which must find
// unique names, a float in every filled cell of every number column, and one
// row per analysis (the rows checks.tsv reports).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "python_tidy_reader.h"
#include "results/tidy_table.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

const fs::path kData = QARVELION_TEST_DATA_DIR;

struct TidyRun {
    const char* name;
    std::vector<std::string> args;  // the command and its input; --out and --tidy follow
};

void PrintTo(const TidyRun& r, std::ostream* os) {
    *os << r.name;
}

class TidyTableInPython : public ::testing::TestWithParam<TidyRun> {};

TEST_P(TidyTableInPython, HasUniqueNamesNumbersThatParseAndARowPerAnalysis) {
    if (!test::pythonCsvAvailable()) GTEST_SKIP() << "python3 is not installed";
    test::TempDir dir;
    const fs::path tidy = dir.path() / "tidy.csv", out = dir.path() / "out";
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--out", out.string(), "--tidy", tidy.string()});
    std::ostringstream stdoutText, stderrText;
    ASSERT_EQ(runCli(args, stdoutText, stderrText, NumberFormatSettings{}), kExitOk)
        << stderrText.str();

    std::vector<std::string> texts;
    for (const TidyColumn& c : tidyColumns()) {
        if (c.kind == TidyKind::Text) texts.push_back(c.name);
    }
    const test::PythonRead read = test::readTidyTableInPython(dir.path(), tidy, ',', texts);
    ASSERT_TRUE(read.ok) << read.output;

    // checks.tsv has a line per analysed block: its distinct row numbers are
    // the analyses.
    std::set<std::string> analysed;
    std::istringstream checks(test::readFile(out / "checks.tsv"));
    std::string line;
    std::getline(checks, line);  // its header
    while (std::getline(checks, line)) analysed.insert(line.substr(0, line.find('\t')));
    ASSERT_FALSE(analysed.empty());
    EXPECT_EQ(read.output, std::to_string(analysed.size()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TidyTableInPython,
    ::testing::Values(TidyRun{"CalcAllThreeBlocks",
                              {"calc", (kData / "golden" / "sheet-101" / "input.dor").string()}},
                      TidyRun{"BatchGeorocAndASheet",
                              {"batch", (kData / "batch" / "georoc_slice.csv").string(),
                               (kData / "golden" / "sheet-103" / "input.dor").string()}}),
    [](const ::testing::TestParamInfo<TidyRun>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace qarv
