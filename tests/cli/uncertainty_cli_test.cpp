// batch --uncertainty as a user runs it: the options refused with words,
// uncertainty.tsv reproducible from its seed and readable by Python's csv
// module as a tidy table (unique names, a float in every number cell), one
// line per oxyspinel analysis the results show.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "python_tidy_reader.h"
#include "results/uncertainty_file.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

// Fixture root for test data; the batch runs below read its georoc_slice.csv.
const fs::path kData = QARVELION_TEST_DATA_DIR;

// Only the exit status and stderr of one run; the tests read results from files, so stdout is
// dropped.
struct CliRun {
    int status;
    std::string err;
};

// Runs the command in-process with default number format settings, so the run's locale plays no
// part.
CliRun cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = runCli(args, out, err, NumberFormatSettings{});
    return {status, err.str()};
}

// The options go after a plain batch run on georoc_slice.csv; said is a piece of text that stderr
// must contain.
struct BadOption : qarv::test::NamedCase {
    std::vector<std::string> options;
    const char* said;
};

class UncertaintyOptions : public testing::TestWithParam<BadOption> {};

TEST_P(UncertaintyOptions, AreRefusedWithWhatTheyNeed) {
    test::TempDir dir;
    test::writeFile(dir.path() / "bands.txt", "0 0.1\n10 0.01\n5 0.02\n");
    std::vector<std::string> args = {"batch", (kData / "batch" / "georoc_slice.csv").string(),
                                     "--out", (dir.path() / "out").string()};
    // Taken by value so the BANDS placeholder can be swapped for the temporary file's path, which
    // is known only at run time.
    for (std::string option : GetParam().options) {
        if (option == "BANDS") option = (dir.path() / "bands.txt").string();
        args.push_back(option);
    }
    const CliRun r = cli(args);
    // A refused option exits with status 2 and must leave no uncertainty.tsv in the output folder.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().said), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "uncertainty.tsv"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncertaintyOptions,
    testing::Values(
        BadOption{"NoDraws", {"--draws", "0"}, "--draws needs a whole number from 1"},
        BadOption{"DrawsNoNumber", {"--draws", "many"}, "--draws needs"},
        BadOption{"DrawsMissing", {"--draws"}, "--draws needs"},
        BadOption{"NegativeSeed", {"--seed", "-3"}, "--seed needs a whole number"},
        BadOption{"MissingTable", {"--sigma", "nowhere.txt"}, "cannot read 'nowhere.txt'"},
        BadOption{"FallingBands", {"--sigma", "BANDS"}, "line 3: the lower bounds must rise"},
        BadOption{"NoJobs", {"--jobs", "0"}, "--jobs needs a whole number from 1"}),
    [](const testing::TestParamInfo<BadOption>& testCase) { return testCase.param.name; });

// Each line's species shares add up to 1.
constexpr const char* kShareChecks =
    R"PY(    confidence = float(row[header.index('name_confidence')])
    shares = row[header.index('species_shares')].split('; ')
    if abs(sum(float(s.rsplit(' ', 1)[1]) for s in shares) - 1) > 1e-9:
        sys.exit('line %d: shares do not add up to 1' % line)
)PY";

TEST(UncertaintyFile, IsReproducibleFromItsSeedAndReadsAsATidyTable) {
    test::TempDir dir;
    const std::string input = (kData / "batch" / "georoc_slice.csv").string();
    // Each run makes 40 draws into its own folder and must name uncertainty.tsv on stderr; it
    // returns the file's text for comparison.
    const auto run = [&](const char* seed, const char* jobs, const fs::path& out) {
        const CliRun r = cli({"batch", input, "--out", out.string(), "--uncertainty", "--draws",
                              "40", "--seed", seed, "--jobs", jobs});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("uncertainty.tsv: "), std::string::npos) << r.err;
        return test::readFile(out / "uncertainty.tsv");
    };
    // The same seed with 1 or 2 jobs must give identical bytes, so the draws may not depend on how
    // work is split; seed 6 must differ.
    const std::string first = run("5", "1", dir.path() / "a");
    EXPECT_EQ(run("5", "2", dir.path() / "b"), first);
    EXPECT_NE(run("6", "1", dir.path() / "c"), first);

    // One line per oxyspinel block that checks.tsv reports as shown.
    std::istringstream checks(test::readFile(dir.path() / "a" / "checks.tsv"));
    std::string line;
    // Skips the header line.
    std::getline(checks, line);
    int shown = 0;
    // A line counts when a cell is exactly oxyspinel and the line lacks "not shown"; the bool adds
    // 0 or 1.
    while (std::getline(checks, line)) {
        shown += line.find("\toxyspinel\t") != std::string::npos &&
                 line.find("not shown") == std::string::npos;
    }
    // Checked before the Python skip, so machines without python3 still test the count.
    ASSERT_GT(shown, 0);
    if (!test::pythonCsvAvailable()) GTEST_SKIP() << "python3 is not installed";
    // Only these columns may hold text; the reader expects a float in every other filled cell, and
    // kShareChecks adds the per-line sum of species shares.
    std::vector<std::string> texts;
    for (const UncertaintyColumn& c : uncertaintyColumns()) {
        if (c.text) texts.push_back(c.name);
    }
    const test::PythonRead read = test::readTidyTableInPython(
        dir.path(), dir.path() / "a" / "uncertainty.tsv", '\t', texts, kShareChecks);
    ASSERT_TRUE(read.ok) << read.output;
    // The reader prints its row count, which must equal the shown oxyspinel lines.
    EXPECT_EQ(read.output, std::to_string(shown) + "\n");
}

// An analysis's own error columns replace the table's errors for its
// oxides: errors of 0 on every oxide draw the analysis itself, large ones
// spread the name; the file says where each line's errors came from.
TEST(UncertaintyFile, AnalysisErrorColumnsReplaceTheTable) {
    test::TempDir dir;
    // All four samples share these oxides, so only their error columns differ: all zero, all
    // blank, only FeO and MgO, and all large.
    const std::string oxides = "0.2,12.0,56.0,21.0,10.15,0.3";
    test::writeFile(dir.path() / "errors.csv",
                    "Sample,TiO2,Al2O3,Cr2O3,FeO,MgO,MnO,TiO2 sd,Al2O3 sd,Cr2O3 sd,FeO_1s,"
                    "MgO (1s),MnO err\n"
                    "exact," +
                        oxides +
                        ",0,0,0,0,0,0\n"
                        "table," +
                        oxides +
                        ",,,,,,\n"
                        "mixed," +
                        oxides +
                        ",,,,0.2,0.2,\n"
                        "wide," +
                        oxides + ",0.1,1,2,1.5,1.5,0.1\n");
    const fs::path out = dir.path() / "out";
    const CliRun r = cli({"batch", (dir.path() / "errors.csv").string(), "--out", out.string(),
                          "--uncertainty", "--draws", "400"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The headers spell errors as "sd", "_1s", "(1s)" and "err"; stderr must report FeO_1s as read
    // as 1σ of FeO.
    EXPECT_NE(r.err.find("\"FeO_1s\" as 1σ of FeO"), std::string::npos) << r.err;
    std::istringstream file(test::readFile(out / "uncertainty.tsv"));
    std::string line;
    std::getline(file, line);
    struct Row {
        std::string sample, errors;
        double confidence;
    };
    std::vector<Row> rows;
    while (std::getline(file, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        // Cell 1 holds the sample, 3 the name confidence, 7 where the errors came from.
        ASSERT_GT(cells.size(), 8u);
        rows.push_back({cells[1], cells[7], std::stod(cells[3])});
    }
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].errors, "analysis");
    // Zero errors make every draw the analysis itself, so its name is certain.
    EXPECT_EQ(rows[0].confidence, 1);
    EXPECT_EQ(rows[1].errors, "table");
    // Errors given for FeO and MgO only, so the other oxides fall back to the table.
    EXPECT_EQ(rows[2].errors, "analysis and table");
    EXPECT_EQ(rows[3].errors, "analysis");
    EXPECT_LT(rows[1].confidence, 0.95);
    // The large errors of the wide row spread the name further than the table errors do.
    EXPECT_LT(rows[3].confidence, rows[1].confidence);
}

}  // namespace
}  // namespace qarv
