#pragma once
// The readers of workbooks take a file name: each input is written to one
// file in a memory-backed folder, rewritten for every run and removed when
// the target exits.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace qarv::fuzz {

class InputFile {
  public:
    explicit InputFile(const char* extension) {
        const std::filesystem::path folder = std::filesystem::exists("/dev/shm")
                                                 ? "/dev/shm"
                                                 : std::filesystem::temp_directory_path();
        path_ = folder / ("qarvelion-fuzz-" + std::to_string(::getpid()) + extension);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline const std::filesystem::path& inputFile(const char* extension) {
    static const InputFile file(extension);
    return file.path();
}

inline const std::filesystem::path& writeInput(const std::uint8_t* data, std::size_t size,
                                               const char* extension) {
    const std::filesystem::path& path = inputFile(extension);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

}  // namespace qarv::fuzz
