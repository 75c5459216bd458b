#pragma once
// Outputs made in a private folder inside their target folder and moved into
// place together once every one is complete, so the target folder holds
// either all new files or all its old ones.
//
// A run that is killed leaves its staging folder behind (hidden, named
// ".qarvelion-run-XXXXXX"). Each folder holds a marker naming the run that
// made it (host, boot, process id and process start time), so that the next
// run in the same folder can tell the folders of runs that are gone and
// remove them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qarv {

// The run a staging folder belongs to.
struct StagingOwner {
    std::string host;
    std::string boot;  // the kernel's boot id: process ids start over at a reboot
    long long pid = 0;
    unsigned long long startTicks = 0;  // the process's start, in clock ticks after boot
};

// This process, as a marker records it; empty boot when the system does not
// tell (the marker then leaves the age to decide).
StagingOwner currentStagingOwner();

// Writes the marker of owner into folder; false when it cannot.
bool writeStagingMarker(const std::filesystem::path& folder, const StagingOwner& owner);

// Removes the staging folders in parent that runs now gone have left, and
// returns their names. A folder is removed only when it is certainly one:
// a directory (not a link) of the current user named ".qarvelion-run-"
// and six letters or digits; and when its marker names a process of this
// host and boot that no longer runs, or, where that cannot be told (another
// host, no marker), nothing in it has changed for a day. A folder of a run
// that still runs is kept, however old.
std::vector<std::string> removeStaleStagingFolders(const std::filesystem::path& parent);

// What a run says for each folder removed.
std::string staleStagingFolderMessage(std::string_view name);

class StagingFolder {
  public:
    StagingFolder() = default;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    // Removes the folder and whatever is still in it.
    ~StagingFolder();

    // Removes the folders that interrupted runs left in parent (see
    // removeStaleStagingFolders), then makes a fresh hidden folder inside
    // parent with its marker; false with error otherwise.
    bool create(const std::filesystem::path& parent, std::string& error);
    const std::filesystem::path& path() const { return path_; }
    // The names of the folders create() removed.
    const std::vector<std::string>& removedStale() const { return removedStale_; }

  private:
    std::filesystem::path path_;
    std::vector<std::string> removedStale_;
};

// Moves the named files from `from` into `to`, replacing the files there. If
// one cannot be put in place, the ones already moved are taken back and the
// earlier files restored. error names the file and the reason.
bool replaceAll(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::vector<std::string>& names, std::string& error);

}  // namespace qarv
