// The batch command's arguments: what it accepts, what it refuses.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "cli.h"
#include "common/staged_files.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

struct ArgsCase {
    std::vector<std::string> args;
    int status;
    std::string message;  // expected in stderr
};

TEST(BatchCommand, ArgumentsAreCheckedBeforeAnythingIsWritten) {
    test::TempDir dir;
    const std::string input =
        (fs::path(QARVELION_TEST_DATA_DIR) / "batch" / "georoc_slice.csv").string();
    const std::string out = (dir.path() / "out").string();
    const std::vector<ArgsCase> cases = {
        {{"batch"}, kExitFailure, "batch needs at least one input file"},
        {{"batch", input, "--out"}, kExitFailure, "--out needs a folder"},
        {{"batch", input, "--results"}, kExitFailure, "--results needs a file name"},
        {{"batch", input, "--fast"}, kExitFailure, "unknown option '--fast'"},
        {{"batch", input, "--separator", "|"}, kExitFailure, "--separator needs ',', ';' or tab"},
        {{"batch", input, "--separator"}, kExitFailure, "--separator needs ',', ';' or tab"},
        {{"batch", input, "--decimal", ";"}, kExitFailure, "--decimal needs '.' or ','"},
        {{"batch", input, "--out", out, "--results", out + "/r.ods"},
         kExitFailure,
         "must end in .tsv, .csv or .xlsx"},
        {{"batch", input, (dir.path() / "none.csv").string(), "--out", out},
         kExitFailure,
         "none.csv': no such file (nothing was replaced)"},
        {{"batch", input, input, "--out", out}, kExitOk, "18 rows calculated"},
    };
    for (const ArgsCase& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::ostringstream stdoutText, stderrText;
        EXPECT_EQ(runCli(c.args, stdoutText, stderrText, NumberFormatSettings{}), c.status);
        EXPECT_NE(stderrText.str().find(c.message), std::string::npos) << stderrText.str();
    }
    // Only the successful call wrote anything: the results, the checks and
    // the data files.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator{}), 59);
}

// A file from a spreadsheet set to decimal commas: found and said, and
// calculated as the comma file; given the wrong separator, it is refused.
TEST(BatchCommand, ReadsSemicolonsAndDecimalCommas) {
    test::TempDir dir;
    const fs::path data = fs::path(QARVELION_TEST_DATA_DIR) / "batch";
    const std::string comma = (data / "georoc_slice.csv").string();
    const std::string semicolon = (data / "georoc_slice_semicolon.csv").string();
    const std::string want = (dir.path() / "want").string();
    const std::string got = (dir.path() / "got").string();
    std::ostringstream stdoutText, stderrText;
    ASSERT_EQ(runCli({"batch", comma, "--out", want}, stdoutText, stderrText, {}), kExitOk);
    std::ostringstream semicolonOut, semicolonErr;
    ASSERT_EQ(runCli({"batch", semicolon, "--out", got}, semicolonOut, semicolonErr, {}), kExitOk)
        << semicolonErr.str();
    EXPECT_NE(semicolonErr.str().find(
                  "georoc_slice_semicolon.csv: CSV, fields separated by ';', decimal comma"),
              std::string::npos)
        << semicolonErr.str();
    EXPECT_EQ(semicolonOut.str(), stdoutText.str());
    for (const char* name : {"results.tsv", "checks.tsv", "MgFeCrAl100.dat"}) {
        EXPECT_EQ(test::readFile(fs::path(got) / name), test::readFile(fs::path(want) / name))
            << name;
    }

    std::ostringstream forcedOut, forcedErr;
    EXPECT_EQ(runCli({"batch", semicolon, "--separator", ",", "--decimal", ".", "--out",
                      (dir.path() / "forced").string()},
                     forcedOut, forcedErr, {}),
              kExitFailure);
    EXPECT_NE(forcedErr.str().find("no column is titled by an oxide"), std::string::npos)
        << forcedErr.str();
}

// A run killed while writing leaves its hidden staging folder in the output
// folder; the next calc or batch there removes it and says so.
TEST(BatchCommand, RunsRemoveTheStagingFolderOfAKilledRun) {
    const fs::path data = QARVELION_TEST_DATA_DIR;
    const std::vector<std::vector<std::string>> commands = {
        {"calc", (data / "golden" / "sheet-101" / "input.dor").string()},
        {"batch", (data / "batch" / "georoc_slice.csv").string()},
    };
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args[0]);
        test::TempDir dir;
        const fs::path killed = dir.path() / ".qarvelion-run-k1ll3d";
        fs::create_directory(killed);
        test::writeFile(killed / "results.tsv", "partial");
        StagingOwner owner = currentStagingOwner();
        if (owner.boot.empty()) GTEST_SKIP() << "this system does not tell its processes apart";
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        owner.pid = child;
        ASSERT_TRUE(writeStagingMarker(killed, owner));

        args.insert(args.end(), {"--out", dir.path().string()});
        std::ostringstream stdoutText, stderrText;
        ASSERT_EQ(runCli(args, stdoutText, stderrText, NumberFormatSettings{}), kExitOk)
            << stderrText.str();
        EXPECT_NE(stderrText.str().find("qarvelion-cli: removed a staging folder left by an "
                                        "interrupted run: " +
                                        killed.string() + "\n"),
                  std::string::npos)
            << stderrText.str();
        EXPECT_FALSE(fs::exists(killed));
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            EXPECT_NE(entry.path().filename().string().rfind(".qarvelion-run-", 0), 0u)
                << entry.path();
        }
    }
}

}  // namespace
}  // namespace qarv
