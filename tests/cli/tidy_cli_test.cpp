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
#include "results/tidy_table.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

const fs::path kData = QARVELION_TEST_DATA_DIR;

// Reads the table with the csv module; prints the number of data rows, or
// fails with the first cell that does not fit.
constexpr const char* kReader = R"PY(import csv, sys
texts = set(open(sys.argv[2]).read().split())
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
header = rows[0]
if len(set(header)) != len(header):
    sys.exit('names repeated: %s' % sorted(n for n in header if header.count(n) > 1))
for line, row in enumerate(rows[1:], 2):
    if len(row) != len(header):
        sys.exit('line %d has %d cells, not %d' % (line, len(row), len(header)))
    for name, cell in zip(header, row):
        if name in texts or cell == '':
            continue
        try:
            float(cell)
        except ValueError:
            sys.exit('line %d, %s: %r is no number' % (line, name, cell))
print(len(rows) - 1)
)PY";

struct TidyRun {
    const char* name;
    std::vector<std::string> args;  // the command and its input; --out and --tidy follow
};

void PrintTo(const TidyRun& r, std::ostream* os) {
    *os << r.name;
}

class TidyTableInPython : public ::testing::TestWithParam<TidyRun> {};

TEST_P(TidyTableInPython, HasUniqueNamesNumbersThatParseAndARowPerAnalysis) {
    if (std::system("/usr/bin/python3 -c 'import csv' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    test::TempDir dir;
    const fs::path tidy = dir.path() / "tidy.csv", out = dir.path() / "out";
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--out", out.string(), "--tidy", tidy.string()});
    std::ostringstream stdoutText, stderrText;
    ASSERT_EQ(runCli(args, stdoutText, stderrText, NumberFormatSettings{}), kExitOk)
        << stderrText.str();

    std::string texts;
    for (const TidyColumn& c : tidyColumns()) {
        if (c.kind == TidyKind::Text) texts += c.name + "\n";
    }
    test::writeFile(dir.path() / "texts.txt", texts);
    test::writeFile(dir.path() / "read.py", kReader);
    const fs::path rows = dir.path() / "rows.txt";
    const std::string command = "/usr/bin/python3 '" + (dir.path() / "read.py").string() + "' '" +
                                tidy.string() + "' '" + (dir.path() / "texts.txt").string() +
                                "' > '" + rows.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test::readFile(rows);

    // checks.tsv has a line per analysed block: its distinct row numbers are
    // the analyses.
    std::set<std::string> analysed;
    std::istringstream checks(test::readFile(out / "checks.tsv"));
    std::string line;
    std::getline(checks, line);  // its header
    while (std::getline(checks, line)) analysed.insert(line.substr(0, line.find('\t')));
    ASSERT_FALSE(analysed.empty());
    EXPECT_EQ(test::readFile(rows), std::to_string(analysed.size()) + "\n");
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
