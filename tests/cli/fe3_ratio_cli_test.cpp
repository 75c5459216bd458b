// Measured and run-wide Fe3+/ΣFe on the command line: a ratio column of
// header-named input and --fe3-ratio give the results of typing the split
// FeO and Fe2O3; checks.tsv says which rows used a ratio; ratios that
// cannot be used refuse the run with their row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOthers = "0.5,20,45,12,0.3";  // TiO2, Al2O3, Cr2O3, MgO, MnO
constexpr const char* kHeader = "Sample,TiO2,Al2O3,Cr2O3,MgO,MnO,FeO,Fe2O3,Fe2O3T";

// Rows of header-named input: sample, then the iron cells and the ratio.
std::string table(const std::string& ratioTitle, const std::vector<std::string>& rows) {
    std::string text = kHeader;
    if (!ratioTitle.empty()) text += "," + ratioTitle;
    text += "\n";
    for (const std::string& r : rows) {
        const std::size_t comma = r.find(',');
        text += r.substr(0, comma) + "," + kOthers + r.substr(comma) + "\n";
    }
    return text;
}

// The iron of the rows as given, with their ratios (fraction or percent);
// and the same analyses typed as the split, worked out by hand: 20 FeO
// at 0.3 is 14 FeO and 6 x 1.1113 Fe2O3.
const std::vector<std::string> kMeasured = {"FeO alone,20,,,0.3", "FeO and Fe2O3,15,5.5565,,0.3",
                                            "Fe2O3T,,,22.226,0.3", "all ferric,20,,,1",
                                            "empty ratio,20,,,"};
const std::vector<std::string> kPercent = {"FeO alone,20,,,30", "FeO and Fe2O3,15,5.5565,,30",
                                           "Fe2O3T,,,22.226,30", "all ferric,20,,,100",
                                           "empty ratio,20,,,"};
const std::vector<std::string> kTyped = {"FeO alone,14,6.6678,", "FeO and Fe2O3,14,6.6678,",
                                         "Fe2O3T,14,6.6678,", "all ferric,0,22.226,",
                                         "empty ratio,20,,"};

std::vector<std::string> column(const std::string& tsv, std::size_t index) {
    std::vector<std::string> out;
    for (const auto& row : test::delimitedRows(tsv, '\t')) {
        out.push_back(index < row.size() ? row[index] : "");
    }
    return out;
}

struct BatchRun {
    test::CliResult cli;
    std::string results, checks;
};

BatchRun batch(const fs::path& input, const fs::path& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"batch", input.string(), "--out", out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    BatchRun r{test::runCliCommand(args), {}, {}};
    if (r.cli.status == kExitOk) {
        r.results = test::readFile(out / "results.tsv");
        r.checks = test::readFile(out / "checks.tsv");
    }
    return r;
}

struct RatioRunCase {
    const char* name;
    std::string ratioTitle;
    std::vector<std::string> rows;
    std::vector<std::string> runOptions;
    std::vector<std::string> typed;    // what the results must equal
    std::vector<std::string> sources;  // checks.tsv fe3_source, row by row
};

TEST(Fe3RatioCommand, RatiosGiveTheResultsOfTheTypedSplit) {
    std::vector<std::string> typedFixed = kTyped;
    typedFixed.back() = "empty ratio,10,11.113,";  // 20 FeO at 0.5
    std::vector<std::string> allFixed = kTyped;
    for (std::string& row : allFixed) row = row.substr(0, row.find(',')) + ",,,";
    const std::vector<RatioRunCase> cases = {
        {"fraction column",
         "Fe3+/ΣFe",
         kMeasured,
         {},
         kTyped,
         {"measured", "measured", "measured", "measured", "estimate"}},
        {"percent column",
         "Fe3+/FeT (%)",
         kPercent,
         {},
         kTyped,
         {"measured", "measured", "measured", "measured", "estimate"}},
        // The row's own ratio wins; an empty cell takes the run's.
        {"column and --fe3-ratio",
         "fe3/fet",
         kMeasured,
         {"--fe3-ratio", "0.5"},
         typedFixed,
         {"measured", "measured", "measured", "measured", "fixed"}},
        {"--fe3-ratio alone",
         "",
         {"a,20,,", "b,15,5.5565,", "c,,,22.226"},
         {"--fe3-ratio", "0.3"},
         {"a,14,6.6678,", "b,14,6.6678,", "c,14,6.6678,"},
         {"fixed", "fixed", "fixed"}},
    };
    for (const RatioRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::writeFile(dir.path() / "ratio.csv", table(c.ratioTitle, c.rows));
        test::writeFile(dir.path() / "typed.csv", table("", c.typed));
        const BatchRun got = batch(dir.path() / "ratio.csv", dir.path() / "ratio", c.runOptions);
        const BatchRun want = batch(dir.path() / "typed.csv", dir.path() / "typed");
        ASSERT_EQ(got.cli.status, kExitOk) << got.cli.err;
        ASSERT_EQ(want.cli.status, kExitOk) << want.cli.err;
        EXPECT_EQ(got.results, want.results) << test::firstDifference(want.results, got.results);
        std::vector<std::string> sources = column(got.checks, 15);
        ASSERT_FALSE(sources.empty());
        EXPECT_EQ(sources.front(), "fe3_source");
        sources.erase(sources.begin());
        EXPECT_EQ(sources, c.sources);
    }
}

// calc reads the analysis sheet: --fe3-ratio applies to every row, and a
// ratio column of its input is said not to be kept.
TEST(Fe3RatioCommand, CalcTakesTheRunRatioAndSaysItDropsAColumn) {
    test::TempDir dir;
    test::writeFile(dir.path() / "plain.csv", table("", {"a,20,,", "b,,,22.226"}));
    test::writeFile(dir.path() / "typed.csv", table("", {"a,14,6.6678,", "b,14,6.6678,"}));
    test::writeFile(dir.path() / "column.csv", table("Fe3+/FeT", {"a,20,,,0.3"}));
    const auto calc = [&](const char* input, const char* out, std::vector<std::string> extra) {
        std::vector<std::string> args = {"calc", (dir.path() / input).string(), "--out",
                                         (dir.path() / out).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runCliCommand(args);
    };
    const test::CliResult fixed = calc("plain.csv", "fixed", {"--fe3-ratio", "0.3"});
    ASSERT_EQ(fixed.status, kExitOk) << fixed.err;
    EXPECT_NE(fixed.err.find("ferric iron: Fe3+/ΣFe 0.3 for every oxyspinel analysis"),
              std::string::npos)
        << fixed.err;
    ASSERT_EQ(calc("typed.csv", "typed", {}).status, kExitOk);
    EXPECT_EQ(test::readFile(dir.path() / "fixed" / "results.tsv"),
              test::readFile(dir.path() / "typed" / "results.tsv"));
    EXPECT_EQ(column(test::readFile(dir.path() / "fixed" / "checks.tsv"), 15),
              (std::vector<std::string>{"fe3_source", "fixed", "fixed"}));

    const test::CliResult column = calc("column.csv", "column", {});
    ASSERT_EQ(column.status, kExitOk) << column.err;
    EXPECT_NE(column.err.find("column 10 (measured Fe3+/ΣFe) is not kept"), std::string::npos)
        << column.err;
}

struct RefusedCase {
    std::string ratioTitle;
    std::string row;
    std::vector<std::string> options;
    std::string message;
};

TEST(Fe3RatioCommand, UnusableRatiosRefuseTheRunWithTheirRow) {
    const std::vector<RefusedCase> cases = {
        {"Fe3+/ΣFe",
         "b,20,,,1.2",
         {},
         "ratio.csv:3: row 2, column 10 \"Fe3+/ΣFe\": \"1.2\" is outside 0-1"},
        {"Fe3+/ΣFe", "b,20,,,-0.1", {}, "row 2, column 10 \"Fe3+/ΣFe\": \"-0.1\" is outside 0-1"},
        {"Fe3+/ΣFe", "b,20,,,n.d.", {}, "row 2, column 10 \"Fe3+/ΣFe\": \"n.d.\" is no number"},
        {"Fe3+/ΣFe %", "b,20,,,130", {}, "\"130\" is outside 0-100"},
        {"", "b,20,,", {"--fe3-ratio", "1.5"}, "--fe3-ratio takes Fe3+/ΣFe from 0 to 1, not '1.5'"},
        {"", "b,20,,", {"--fe3-ratio", "x"}, "--fe3-ratio needs a number from 0 to 1"},
        {"", "b,20,,", {"--fe3-ratio"}, "--fe3-ratio needs a number from 0 to 1"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.message);
        test::TempDir dir;
        const std::string firstRow = c.ratioTitle.empty() ? "a,20,," : "a,20,,,0.2";
        test::writeFile(dir.path() / "ratio.csv", table(c.ratioTitle, {firstRow, c.row}));
        for (const char* command : {"batch", "calc"}) {
            if (std::string(command) == "calc" && !c.ratioTitle.empty()) continue;
            SCOPED_TRACE(command);
            std::vector<std::string> args = {command, (dir.path() / "ratio.csv").string(), "--out",
                                             (dir.path() / "out").string()};
            args.insert(args.end(), c.options.begin(), c.options.end());
            const test::CliResult r = test::runCliCommand(args);
            EXPECT_EQ(r.status, kExitFailure);
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(dir.path() / "out" / "results.tsv"));
        }
    }
}

}  // namespace
}  // namespace qarv
