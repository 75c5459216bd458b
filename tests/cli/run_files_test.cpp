// Outputs that would replace an input of the same run, or that name another
// format than the one the option writes: refused before anything is read or
// written, with a message that names the file and says what to do.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

const fs::path kGeorocSlice = fs::path(QARVELION_TEST_DATA_DIR) / "batch" / "georoc_slice.csv";
const fs::path kGoldenSheet =
    fs::path(QARVELION_TEST_DATA_DIR) / "golden" / "sheet-101" / "input.dor";

// Every file under a folder with its bytes.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    // A map, so that two snapshots compare equal regardless of the order in which the directory is
    // walked.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path relative = fs::relative(entry.path(), folder);
        // Keys are paths relative to the folder. Directories, symlinks and other non-regular
        // entries are recorded with empty contents, so a link counts by its presence and is never
        // followed into its target's bytes.
        files[relative.string()] =
            entry.is_regular_file() && !entry.is_symlink() ? test::readFile(entry.path()) : "";
    }
    return files;
}

struct RefusedRun : qarv::test::NamedCase {
    // Lays out the inputs under `dir` and returns the arguments of the run.
    std::function<std::vector<std::string>(const fs::path& dir)> make;
    std::string message;  // what stderr must hold
};

class CliRefusedOutput : public ::testing::TestWithParam<RefusedRun> {};

TEST_P(CliRefusedOutput, IsRefusedBeforeAnythingIsWritten) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "out");
    fs::copy_file(kGoldenSheet, dir.path() / "in.dor");
    // in.xlsx holds the .dor bytes, so it is no workbook. Any attempt to read it would fail with a
    // different message than the refusal the cases expect.
    fs::copy_file(kGoldenSheet, dir.path() / "in.xlsx");  // refused before it is read
    fs::copy_file(kGeorocSlice, dir.path() / "in.csv");
    // A results.tsv already sits in out, so a run whose default output would replace it has an
    // existing file at stake.
    fs::copy_file(kGeorocSlice, dir.path() / "out" / "results.tsv");
    const std::vector<std::string> args = GetParam().make(dir.path());
    const auto before = contentsOf(dir.path());

    std::ostringstream out, err;
    // Each case must fail, print nothing on stdout and leave every file under the folder byte for
    // byte unchanged, with none added or removed.
    EXPECT_EQ(runCli(args, out, err, NumberFormatSettings{}), kExitFailure);
    EXPECT_NE(err.str().find(GetParam().message), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(contentsOf(dir.path()), before);  // no input replaced, nothing added
}

// Joins a name under dir; names may contain "." and ".." that the command line must resolve
// itself.
std::string at(const fs::path& dir, const char* name) {
    return (dir / name).string();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliRefusedOutput,
    ::testing::Values(
        RefusedRun{"CalcWorkbookOntoItself",
                   [](const fs::path& d) {
                       // The same path given as input and as --xlsx.
                       return std::vector<std::string>{"calc",   at(d, "in.xlsx"),
                                                       "--out",  at(d, "out"),
                                                       "--xlsx", at(d, "in.xlsx")};
                   },
                   "in.xlsx' is an input of this run; choose another output name (--xlsx)"},
        RefusedRun{"CalcWorkbookThroughDotAndDotDot",
                   [](const fs::path& d) {
                       // out/.././in.xlsx spells in.xlsx differently, so comparing argument text
                       // alone would miss the clash.
                       return std::vector<std::string>{"calc",   at(d, "in.xlsx"),
                                                       "--out",  at(d, "out"),
                                                       "--xlsx", at(d, "out/.././in.xlsx")};
                   },
                   "is an input of this run"},
        RefusedRun{"CalcWorkbookThroughASymbolicLink",
                   [](const fs::path& d) {
                       // A symbolic link to the input. The expected message quotes the link and
                       // then opens a parenthesis, where the file it resolves to is named.
                       fs::create_symlink(d / "in.xlsx", d / "link.xlsx");
                       return std::vector<std::string>{"calc",   at(d, "in.xlsx"),
                                                       "--out",  at(d, "out"),
                                                       "--xlsx", at(d, "link.xlsx")};
                   },
                   "link.xlsx' is an input of this run ('"},
        RefusedRun{"CalcWorkbookThroughAHardLink",
                   [](const fs::path& d) {
                       // A hard link has a different path and no link to follow, so only comparing
                       // the files themselves can find that it is the input.
                       fs::create_hard_link(d / "in.xlsx", d / "out" / "hard.xlsx");
                       return std::vector<std::string>{"calc",   at(d, "in.xlsx"),
                                                       "--out",  at(d, "out"),
                                                       "--xlsx", at(d, "out/hard.xlsx")};
                   },
                   "hard.xlsx' is an input of this run"},
        RefusedRun{"CalcInputInTheOutputFolder",
                   [](const fs::path& d) {
                       // The input is placed in out under checks.tsv, a name calc itself writes
                       // there, so the fault lies with the output folder and not with a single
                       // option.
                       fs::copy_file(d / "in.dor", d / "out" / "checks.tsv");
                       return std::vector<std::string>{"calc", at(d, "out/checks.tsv"), "--out",
                                                       at(d, "out")};
                   },
                   "checks.tsv' is an input of this run; choose another output folder (--out)"},
        RefusedRun{"CalcWorkbookUnderAnotherExtension",
                   [](const fs::path& d) {
                       // A name ending in .csv given to --xlsx is refused by its extension alone.
                       return std::vector<std::string>{"calc",   at(d, "in.dor"),
                                                       "--out",  at(d, "out"),
                                                       "--xlsx", at(d, "out.csv")};
                   },
                   "--xlsx writes a workbook: give a name ending in .xlsx"},
        RefusedRun{"BatchResultsOntoItsInput",
                   [](const fs::path& d) {
                       // batch with --results naming its own input.
                       return std::vector<std::string>{"batch",     at(d, "in.csv"),
                                                       "--out",     at(d, "out"),
                                                       "--results", at(d, "in.csv")};
                   },
                   "in.csv' is an input of this run; choose another output name (--results)"},
        RefusedRun{"BatchResultsOntoTheSecondInputThroughALink",
                   [](const fs::path& d) {
                       fs::create_symlink(d / "in.csv", d / "out" / "link.csv");
                       // Two inputs here, and the link in out points at the second; the refusal
                       // must check every input, not just the first.
                       return std::vector<std::string>{
                           "batch",      at(d, "in.dor"), at(d, "in.csv"),      "--out",
                           at(d, "out"), "--results",     at(d, "out/link.csv")};
                   },
                   "link.csv' is an input of this run"},
        RefusedRun{"BatchDefaultResultsOntoItsInput",
                   [](const fs::path& d) {
                       // No --results option: the default results.tsv in out is itself the input.
                       return std::vector<std::string>{"batch", at(d, "out/results.tsv"), "--out",
                                                       at(d, "out")};
                   },
                   "results.tsv' is an input of this run; choose another output folder (--out)"},
        RefusedRun{"BatchResultsOntoTheChecks",
                   [](const fs::path& d) {
                       // Two outputs clash rather than an output and an input: --results resolves
                       // to the checks.tsv that --out writes.
                       return std::vector<std::string>{"batch",     at(d, "in.csv"),
                                                       "--out",     at(d, "out"),
                                                       "--results", at(d, "out/./checks.tsv")};
                   },
                   "checks.tsv' would be written twice by this run (--out and --results)"},
        RefusedRun{"CalcTidyOntoItsInput",
                   [](const fs::path& d) {
                       // The input gets a .tsv name so that --tidy accepts the extension, and the
                       // clash with the input is what is refused. The expected message ends with
                       // the resolved path closing the parenthesis.
                       fs::copy_file(d / "in.dor", d / "in.tsv");
                       return std::vector<std::string>{"calc",   at(d, "in.tsv"),
                                                       "--out",  at(d, "out"),
                                                       "--tidy", at(d, "./in.tsv")};
                   },
                   "in.tsv'); choose another output name (--tidy)"},
        RefusedRun{"CalcTidyOntoTheResults",
                   [](const fs::path& d) {
                       return std::vector<std::string>{"calc",   at(d, "in.dor"),
                                                       "--out",  at(d, "out"),
                                                       "--tidy", at(d, "out/results.tsv")};
                   },
                   "would be written twice by this run (--out and --tidy)"},
        RefusedRun{"CalcTidyOfAnotherFormat",
                   [](const fs::path& d) {
                       // A .dor name is not a table format for --tidy.
                       return std::vector<std::string>{"calc",   at(d, "in.dor"),
                                                       "--out",  at(d, "out"),
                                                       "--tidy", at(d, "t.dor")};
                   },
                   "--tidy writes a table as .csv, .tsv or .xlsx: give a name ending in one"},
        RefusedRun{"BatchTidyOntoItsInput",
                   [](const fs::path& d) {
                       return std::vector<std::string>{"batch",  at(d, "in.csv"),
                                                       "--out",  at(d, "out"),
                                                       "--tidy", at(d, "in.csv")};
                   },
                   "in.csv' is an input of this run; choose another output name (--tidy)"},
        RefusedRun{"BatchTidyOntoTheResults",
                   [](const fs::path& d) {
                       // --results and --tidy name the same new file; neither exists beforehand,
                       // so the clash is found from the names alone.
                       return std::vector<std::string>{
                           "batch",     at(d, "in.csv"), "--out",  at(d, "out"),
                           "--results", at(d, "r.csv"),  "--tidy", at(d, "r.csv")};
                   },
                   "would be written twice by this run (--results and --tidy)"},
        RefusedRun{"BatchTidyOfAnotherFormat",
                   [](const fs::path& d) {
                       // .ods is readable as an input but is not among the formats --tidy writes.
                       return std::vector<std::string>{"batch",  at(d, "in.csv"),
                                                       "--out",  at(d, "out"),
                                                       "--tidy", at(d, "t.ods")};
                   },
                   "--tidy writes a table as .csv, .tsv or .xlsx"},
        RefusedRun{"BatchResultsOfAnotherFormat",
                   [](const fs::path& d) {
                       // .txt is not among the formats --results accepts.
                       return std::vector<std::string>{"batch",     at(d, "in.csv"),
                                                       "--out",     at(d, "out"),
                                                       "--results", at(d, "r.txt")};
                   },
                   "must end in .tsv, .csv or .xlsx"}),
    [](const ::testing::TestParamInfo<RefusedRun>& testCase) { return testCase.param.name; });

// A copy of an input is no input: only the same file is refused.
TEST(CliOutputs, ACopyOfTheInputMayBeReplaced) {
    // Only the same file is refused: an equal copy under another name is a legitimate output.
    test::TempDir dir;
    fs::copy_file(kGeorocSlice, dir.path() / "in.csv");
    fs::copy_file(kGeorocSlice, dir.path() / "copy.csv");
    std::ostringstream out, err;
    ASSERT_EQ(
        runCli({"batch", (dir.path() / "in.csv").string(), "--out", (dir.path() / "out").string(),
                "--results", (dir.path() / "copy.csv").string()},
               out, err, NumberFormatSettings{}),
        kExitOk)
        << err.str();
    // The input keeps its bytes, while the copy, written over as results, no longer matches them.
    EXPECT_EQ(test::readFile(dir.path() / "in.csv"), test::readFile(kGeorocSlice));
    EXPECT_NE(test::readFile(dir.path() / "copy.csv"), test::readFile(kGeorocSlice));
}

}  // namespace
}  // namespace qarv
