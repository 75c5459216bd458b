#pragma once
// A file written through a buffer in flat memory, for the outputs made in a
// staging folder and put in place with the folder's other files.

#include <cstdio>
#include <filesystem>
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
    // Writes what is buffered and closes; false (with error()) on failure.
    bool close();
    const std::string& error() const { return error_; }

  private:
    static constexpr std::size_t kFlushBytes = std::size_t{1} << 17;
    void flush();

    std::FILE* file_ = nullptr;
    TextBuffer buffer_;
    std::string error_;
};

}  // namespace qarv
