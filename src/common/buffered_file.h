#pragma once
// A file written through a buffer in flat memory, for the outputs made in a
// staging folder and put in place with the folder's other files.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/text_buffer.h"

namespace qarv {

class BufferedFile {
  public:
    BufferedFile() = default;
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;
    ~BufferedFile();

    // Creates (or empties) the file; false with error() when it cannot.
    bool open(const std::filesystem::path& path);
    // What is to be written: append to it, then call written().
    TextBuffer& buffer() { return buffer_; }
    // Writes the buffer out once it has grown large.
    void written() {
        if (buffer_.size() >= kFlushBytes) flush();
    }
    void write(std::string_view bytes) {
        buffer_ += bytes;
        written();
    }
    // Pieces written side by side. reserve() hands out the next `bytes` of
    // the file, in the order the pieces follow each other (one thread at a
    // time); writeAt() writes a reserved piece at its place, from any
    // thread and in any order. The file is complete once every reserved
    // piece is written. After the first reserve(), what is buffered goes
    // out through reserve() too. A failure is reported by close();
    // writeAt() returns false once the file has failed.
    std::uint64_t reserve(std::size_t bytes);
    bool writeAt(std::uint64_t offset, std::string_view bytes);
    // Writes what is buffered and closes; false (with error()) on failure.
    bool close();
    const std::string& error() const { return error_; }

  private:
    static constexpr std::size_t kFlushBytes = std::size_t{1} << 17;
    void flush();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    TextBuffer buffer_;
    std::string error_;
    // Set by the first reserve(): the end of the reserved pieces, and the
    // lock of error_ while pieces are written side by side.
    std::unique_ptr<std::mutex> pieces_;
    std::uint64_t reservedEnd_ = 0;
};

}  // namespace qarv
