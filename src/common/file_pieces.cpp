/*
 * Wraps the POSIX steps for writing a stdio file at chosen offsets. fflush and ftello give the
 * stream's end, and pwrite writes at an offset without moving the file position that other writers
 * share.
 */
#include "common/file_pieces.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace qarv {
namespace {

std::error_code lastError() {
    // A failing call that left errno at 0 still reads as EIO, never as success.
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

}  // namespace

std::error_code endAfterFlush(std::FILE* file, std::uint64_t& end) {
    if (std::fflush(file) != 0) return lastError();
    const off_t at = ::ftello(file);
    if (at < 0) return lastError();
    end = static_cast<std::uint64_t>(at);
    return {};
}

std::error_code writeAllAt(std::FILE* file, std::uint64_t offset, std::string_view bytes) {
    const int fd = ::fileno(file);
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        // Interrupted writes are retried, and short writes continue from where they stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lastError();
        if (n == 0) return std::make_error_code(std::errc::no_space_on_device);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

}  // namespace qarv
