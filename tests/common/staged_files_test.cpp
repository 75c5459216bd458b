// Staging folders left by killed runs: the next run in the same folder
// removes those whose run is gone, and nothing else.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/staged_files.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
long long endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Every entry of the folder, and the folder, changed two days ago.
void makeOld(const fs::path& folder) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    if (fs::is_directory(fs::symlink_status(folder))) {
        for (const auto& entry : fs::directory_iterator(folder)) fs::last_write_time(entry, old);
    }
    std::error_code ignored;
    fs::last_write_time(folder, old, ignored);
}

struct Left {
    const char* name;  // the folder's name
    bool folder;       // a folder (else a file)
    std::optional<StagingOwner> marker;
    bool old;  // nothing changed for two days
    bool removed;
};

TEST(StaleStagingFolders, OnlyFoldersOfRunsThatAreGoneAreRemoved) {
    const StagingOwner self = currentStagingOwner();
    if (self.boot.empty()) GTEST_SKIP() << "this system does not tell its processes apart";
    StagingOwner ended = self;
    ended.pid = endedProcessId();
    StagingOwner reused = self;  // this process's id, but another start
    reused.startTicks += 1;
    StagingOwner rebooted = self;
    rebooted.boot = "another boot";
    StagingOwner elsewhere = self;
    elsewhere.host = "another-host";

    const std::vector<Left> cases = {
        {".qarvelion-run-ended1", true, ended, false, true},
        {".qarvelion-run-reuse1", true, reused, false, true},
        {".qarvelion-run-reboot", true, rebooted, false, true},
        {".qarvelion-run-alive1", true, self, false, false},
        {".qarvelion-run-alive2", true, self, true, false},  // a long run
        {".qarvelion-run-nomrk1", true, std::nullopt, true, true},
        {".qarvelion-run-nomrk2", true, std::nullopt, false, false},
        {".qarvelion-run-other1", true, elsewhere, false, false},
        {".qarvelion-run-other2", true, elsewhere, true, true},
        // Not certainly ours: other names, a file.
        {".qarvelion-run-abc", true, std::nullopt, true, false},
        {".qarvelion-run-abc-de", true, ended, true, false},
        {"qarvelion-run-abcdef", true, std::nullopt, true, false},
        {".other-run-abcdef", true, ended, true, false},
        {".qarvelion-run-file01", false, std::nullopt, true, false},
    };
    test::TempDir dir;
    for (const Left& c : cases) {
        const fs::path path = dir.path() / c.name;
        if (c.folder) {
            fs::create_directory(path);
            test::writeFile(path / "results.tsv", "partial");
            if (c.marker) {
                ASSERT_TRUE(writeStagingMarker(path, *c.marker));
            }
        } else {
            test::writeFile(path, "a user's file");
        }
        if (c.old) makeOld(path);
    }
    // A link named like a staging folder, to a folder of the user's.
    fs::create_directory(dir.path() / "mine");
    test::writeFile(dir.path() / "mine" / "keep.txt", "kept");
    fs::create_directory_symlink(dir.path() / "mine", dir.path() / ".qarvelion-run-link01");
    makeOld(dir.path() / "mine");

    std::vector<std::string> removed = removeStaleStagingFolders(dir.path());
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> want;
    for (const Left& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed);
        if (c.removed) want.emplace_back(c.name);
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(removed, want);
    EXPECT_EQ(test::readFile(dir.path() / "mine" / "keep.txt"), "kept");
    EXPECT_TRUE(fs::is_symlink(dir.path() / ".qarvelion-run-link01"));
}

TEST(StaleStagingFolders, ARunRemovesThemAndKeepsItsOwnAndThoseOfLiveRuns) {
    test::TempDir dir;
    StagingOwner ended = currentStagingOwner();
    if (ended.boot.empty()) GTEST_SKIP() << "this system does not tell its processes apart";
    ended.pid = endedProcessId();
    fs::create_directory(dir.path() / ".qarvelion-run-killed");
    ASSERT_TRUE(writeStagingMarker(dir.path() / ".qarvelion-run-killed", ended));

    StagingFolder first;
    std::string error;
    ASSERT_TRUE(first.create(dir.path(), error)) << error;
    EXPECT_EQ(first.removedStale(), std::vector<std::string>{".qarvelion-run-killed"});
    EXPECT_FALSE(fs::exists(dir.path() / ".qarvelion-run-killed"));

    // A second run beside the first (still running) leaves it alone.
    StagingFolder second;
    ASSERT_TRUE(second.create(dir.path(), error)) << error;
    EXPECT_TRUE(second.removedStale().empty());
    EXPECT_TRUE(fs::is_directory(first.path()));
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(staleStagingFolderMessage(".qarvelion-run-killed"),
              "removed a staging folder left by an interrupted run: .qarvelion-run-killed");
}

}  // namespace
}  // namespace qarv
