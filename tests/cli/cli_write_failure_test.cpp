// The command line when its output cannot be written (a full disk, no
// rights, a failing rename): it exits with status 2 and a message naming the
// file, and the output folder keeps the previous run's files byte for byte,
// with nothing half-written or temporary left beside them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "cli_run.h"
#include "file_write_faults.h"
#include "sheet/analysis_file.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return files;
}

struct WriteFailure : qarv::test::NamedCase {
    FileWriteStep step;
    std::errc code;
    const char* fileName;  // the file whose write fails
    // Whether the output folder must keep its old files: everything is made
    // complete before anything is put in place, so only a failure of the
    // workbook's own last step comes after the folder's files were replaced.
    bool folderKept;
};

class CliWriteFailure : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(CliWriteFailure, ExitsWithAMessageAndKeepsThePreviousOutput) {
    test::TempDir root;
    const fs::path dor = root.path() / "in.dor";
    AnalysisSheet sheet = test::chromiteSheet();
    ASSERT_TRUE(writeAnalysisFile(dor, sheet));
    const fs::path out = root.path() / "out";
    const fs::path xlsx = root.path() / "results.xlsx";
    const fs::path tidy = root.path() / "tidy.csv";
    const std::vector<std::string> args = {"calc",   dor.string(),  "--out",  out.string(),
                                           "--xlsx", xlsx.string(), "--tidy", tidy.string()};
    std::ostringstream ok, okErr;
    ASSERT_EQ(runCli(args, ok, okErr, NumberFormatSettings{}), kExitOk) << okErr.str();
    const auto before = filesIn(out);
    const std::string xlsxBefore = test::readFile(xlsx);
    const std::string tidyBefore = test::readFile(tidy);
    ASSERT_GT(before.size(), 50u);

    // The second run has another sample, so every file would change.
    sheet.setText(1, 1, "Chr 2");
    ASSERT_TRUE(writeAnalysisFile(dor, sheet));
    std::ostringstream stdOut, stdErr;
    int status = 0;
    {
        test::InjectedWriteFault fault(GetParam().step, GetParam().code, GetParam().fileName);
        status = runCli(args, stdOut, stdErr, NumberFormatSettings{});
        EXPECT_GE(fault.hits(), 1);
    }
    EXPECT_EQ(status, kExitFailure);
    EXPECT_NE(stdErr.str().find("qarvelion-cli: "), std::string::npos) << stdErr.str();
    EXPECT_NE(stdErr.str().find(GetParam().fileName), std::string::npos) << stdErr.str();
    if (GetParam().folderKept) {
        EXPECT_TRUE(filesIn(out) == before) << "the output folder changed";
    }
    EXPECT_EQ(test::readFile(xlsx), xlsxBefore);
    if (GetParam().folderKept) {
        EXPECT_EQ(test::readFile(tidy), tidyBefore);
    }
    EXPECT_EQ(filesIn(root.path()).size(), 4u) << "only in.dor, out, results.xlsx and tidy.csv";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CliWriteFailure,
    ::testing::Values(WriteFailure{"ResultsDiskFull", FileWriteStep::Write,
                                   std::errc::no_space_on_device, "results.tsv", true},
                      WriteFailure{"DataFileDiskFull", FileWriteStep::Finish,
                                   std::errc::no_space_on_device, "MgFeCrAl100.dat", true},
                      WriteFailure{"DataFileNoRights", FileWriteStep::Create,
                                   std::errc::permission_denied, "CuCoNiss.dat", true},
                      WriteFailure{"WorkbookNoRights", FileWriteStep::Create,
                                   std::errc::permission_denied, "results.xlsx", true},
                      WriteFailure{"WorkbookDiskFull", FileWriteStep::Finish,
                                   std::errc::no_space_on_device, "results.xlsx", false},
                      WriteFailure{"WorkbookRenameFails", FileWriteStep::Replace,
                                   std::errc::io_error, "results.xlsx", false},
                      WriteFailure{"TidyTableNoRights", FileWriteStep::Create,
                                   std::errc::permission_denied, "tidy.csv", true},
                      WriteFailure{"TidyTableDiskFull", FileWriteStep::Write,
                                   std::errc::no_space_on_device, "tidy.csv", true},
                      WriteFailure{"TidyTableRenameFails", FileWriteStep::Replace,
                                   std::errc::io_error, "tidy.csv", true}),
    [](const ::testing::TestParamInfo<WriteFailure>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace qarv
