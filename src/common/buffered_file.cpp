/*
 * Writes an output file either as one stream or, after the first reserve(), as pieces placed by
 * offset from several threads. In stream mode, appended text collects in the buffer and goes out
 * through fwrite once it grows large or on close. The first failure is kept in error_, stops every
 * later write, and close() reports it. Each write asks the test fault seam first.
 */
#include "common/buffered_file.h"

#include <cerrno>
#include <system_error>

#include "common/atomic_file.h"
#include "common/file_pieces.h"

namespace qarv {
namespace {

std::string systemError() {
    return std::error_code(errno, std::generic_category()).message();
}

}  // namespace

BufferedFile::~BufferedFile() {
    if (file_ != nullptr) std::fclose(file_);
}

// Resets every field, so one object can be reopened for another file; an earlier file is closed
// without writing out what was still buffered.
bool BufferedFile::open(const std::filesystem::path& path) {
    if (file_ != nullptr) std::fclose(file_);
    error_.clear();
    buffer_.clear();
    pieces_.reset();
    reservedEnd_ = 0;
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error_ = systemError();
        return false;
    }
    return true;
}

void BufferedFile::flush() {
    // Once pieces are written side by side, a failure is only read under
    // their lock, which writeAt takes.
    if (pieces_ != nullptr) {
        if (!buffer_.empty()) writeAt(reserve(buffer_.size()), buffer_.view());
        buffer_.clear();
        return;
    }
    // A recorded failure stops further writes, but the buffer is still emptied so that it does not
    // keep growing.
    if (file_ == nullptr || !error_.empty()) return;
    if (!buffer_.empty()) {
        if (const std::error_code fault = askFileWriteFault(FileWriteStep::Write, path_)) {
            error_ = fault.message();
        } else if (std::fwrite(buffer_.view().data(), 1, buffer_.size(), file_) != buffer_.size()) {
            error_ = systemError();
        }
    }
    buffer_.clear();
}

std::uint64_t BufferedFile::reserve(std::size_t bytes) {
    if (pieces_ == nullptr) {
        // What was buffered goes out first; the pieces follow it.
        flush();
        pieces_ = std::make_unique<std::mutex>();
        // The pieces start where the flushed stream ends: after 100 buffered bytes go out, the
        // first reserve(50) returns 100 and the next reserve() starts at 150.
        if (file_ != nullptr && error_.empty()) {
            if (const std::error_code ec = endAfterFlush(file_, reservedEnd_))
                error_ = ec.message();
        }
    }
    const std::uint64_t at = reservedEnd_;
    reservedEnd_ += bytes;
    return at;
}

bool BufferedFile::writeAt(std::uint64_t offset, std::string_view bytes) {
    // Before the first reserve(), or with no open file, it returns false and records no error.
    if (file_ == nullptr || pieces_ == nullptr) return false;
    {
        std::lock_guard lock(*pieces_);
        // The failure is checked under the lock, but the write itself runs unlocked so that pieces
        // go out side by side; only the first failure is kept.
        if (!error_.empty()) return false;
    }
    if (bytes.empty()) return true;
    std::error_code ec = askFileWriteFault(FileWriteStep::Write, path_);
    if (!ec) ec = writeAllAt(file_, offset, bytes);
    if (!ec) return true;
    std::lock_guard lock(*pieces_);
    if (error_.empty()) error_ = ec.message();
    return false;
}

bool BufferedFile::close() {
    flush();
    if (file_ != nullptr) {
        if (std::fclose(file_) != 0 && error_.empty()) error_ = systemError();
        file_ = nullptr;
    }
    return error_.empty();
}

}  // namespace qarv
