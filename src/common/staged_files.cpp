#include "common/staged_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace qarv {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPrefix = ".qarvelion-run-";
constexpr std::size_t kRandomChars = 6;  // what mkdtemp puts in place of XXXXXX
// The marker inside a staging folder; hidden, and a name no output has.
constexpr const char* kMarkerName = ".qarvelion-run-owner";
constexpr const char* kMarkerFirstLine = "qarvelion staging folder";
constexpr auto kStaleAge = std::chrono::hours(24);

std::string firstLineOf(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// A process's start in clock ticks after boot (field 22 of /proc/PID/stat);
// nullopt when there is no such process or no /proc.
std::optional<unsigned long long> processStartTicks(long long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return std::nullopt;
    // The command name, in parentheses, may hold blanks and parentheses:
    // the fields are counted from the last ')'.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field)) return std::nullopt;
    }
    try {
        return std::stoull(field);
    } catch (...) {
        return std::nullopt;
    }
}

bool isStagingName(std::string_view name) {
    if (name.size() != kPrefix.size() + kRandomChars || !name.starts_with(kPrefix)) return false;
    for (char c : name.substr(kPrefix.size())) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

std::optional<StagingOwner> readMarker(const fs::path& folder) {
    std::ifstream in(folder / kMarkerName);
    std::string line;
    if (!std::getline(in, line) || line != kMarkerFirstLine) return std::nullopt;
    StagingOwner owner;
    bool pid = false, start = false;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        try {
            if (key == "host") {
                owner.host = value;
            } else if (key == "boot") {
                owner.boot = value;
            } else if (key == "pid") {
                owner.pid = std::stoll(value);
                pid = true;
            } else if (key == "start") {
                owner.startTicks = std::stoull(value);
                start = true;
            }
        } catch (...) {
            return std::nullopt;
        }
    }
    if (!pid || !start || owner.host.empty() || owner.boot.empty()) return std::nullopt;
    return owner;
}

// The latest change of the folder or anything directly in it.
fs::file_time_type lastChange(const fs::path& folder) {
    std::error_code ec;
    fs::file_time_type latest = fs::last_write_time(folder, ec);
    if (ec) latest = fs::file_time_type::min();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        const fs::file_time_type t = fs::last_write_time(it->path(), ignored);
        if (!ignored && t > latest) latest = t;
    }
    return latest;
}

// Whether the run that made the folder is certainly gone.
bool runIsGone(const fs::path& folder, const StagingOwner& self) {
    const std::optional<StagingOwner> owner = readMarker(folder);
    if (owner && !self.boot.empty() && owner->host == self.host) {
        // This host: another boot, or no process with that id and start.
        if (owner->boot != self.boot) return true;
        const std::optional<unsigned long long> start = processStartTicks(owner->pid);
        return !start || *start != owner->startTicks;
    }
    // Another host, or no marker: nothing changed for a day.
    return fs::file_time_type::clock::now() - lastChange(folder) > kStaleAge;
}

}  // namespace

StagingOwner currentStagingOwner() {
    StagingOwner owner;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) owner.host = host;
    owner.pid = static_cast<long long>(::getpid());
    const std::optional<unsigned long long> start = processStartTicks(owner.pid);
    owner.boot = firstLineOf("/proc/sys/kernel/random/boot_id");
    if (!start || owner.host.empty()) {
        owner.boot.clear();  // the process cannot be told: the age decides
    } else {
        owner.startTicks = *start;
    }
    return owner;
}

bool writeStagingMarker(const fs::path& folder, const StagingOwner& owner) {
    std::ofstream out(folder / kMarkerName, std::ios::binary | std::ios::trunc);
    out << kMarkerFirstLine << "\nhost=" << owner.host << "\nboot=" << owner.boot
        << "\npid=" << owner.pid << "\nstart=" << owner.startTicks << "\n";
    out.close();
    return static_cast<bool>(out);
}

std::vector<std::string> removeStaleStagingFolders(const fs::path& parent) {
    std::vector<std::string> removed;
    const StagingOwner self = currentStagingOwner();
    const uid_t user = ::getuid();
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path folder = it->path();
        const std::string name = folder.filename().string();
        if (!isStagingName(name)) continue;
        struct stat st;
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user) {
            continue;
        }
        if (!runIsGone(folder, self)) continue;
        std::error_code removeError;
        fs::remove_all(folder, removeError);
        if (!removeError) removed.push_back(name);
    }
    return removed;
}

std::string staleStagingFolderMessage(std::string_view name) {
    return "removed a staging folder left by an interrupted run: " + std::string(name);
}

StagingFolder::~StagingFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
}

bool StagingFolder::create(const fs::path& parent, std::string& error) {
    removedStale_ = removeStaleStagingFolders(parent);
    // mkdtemp: an unpredictable name, made only if new, readable by the
    // owner alone until its files are moved out.
    std::string pattern = (parent / (std::string(kPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = std::error_code(errno, std::generic_category()).message();
        path_.clear();
        return false;
    }
    path_ = pattern;
    // Without its marker the folder is still removed a day after a kill.
    writeStagingMarker(path_, currentStagingOwner());
    return true;
}

bool replaceAll(const fs::path& from, const fs::path& to, const std::vector<std::string>& names,
                std::string& error) {
    std::error_code ec;
    for (const std::string& name : names) {
        const auto status = fs::symlink_status(to / name, ec);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            error = "'" + (to / name).string() + "': something other than a file is in the way";
            return false;
        }
    }
    const fs::path previous = from / "previous";
    fs::create_directory(previous, ec);
    if (ec) {
        error = "'" + to.string() + "': " + ec.message();
        return false;
    }
    struct Moved {
        std::string name;
        bool hadPrevious;
    };
    std::vector<Moved> moved;
    for (const std::string& name : names) {
        const bool hadPrevious = fs::exists(to / name, ec);
        if (hadPrevious) fs::rename(to / name, previous / name, ec);
        if (!ec) fs::rename(from / name, to / name, ec);
        if (ec) {
            error = "'" + (to / name).string() + "': " + ec.message();
            if (hadPrevious && fs::exists(previous / name)) {
                std::error_code ignored;
                fs::rename(previous / name, to / name, ignored);
            }
            for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
                std::error_code ignored;
                fs::remove(to / it->name, ignored);
                if (it->hadPrevious) fs::rename(previous / it->name, to / it->name, ignored);
            }
            return false;
        }
        moved.push_back({name, hadPrevious});
    }
    return true;
}

}  // namespace qarv
