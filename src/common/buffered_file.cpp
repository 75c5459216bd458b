#include "common/buffered_file.h"

#include <cerrno>
#include <system_error>

namespace qarv {
namespace {

std::string systemError() {
    return std::error_code(errno, std::generic_category()).message();
}

}  // namespace

BufferedFile::~BufferedFile() {
    if (file_ != nullptr) std::fclose(file_);
}

bool BufferedFile::open(const std::filesystem::path& path) {
    if (file_ != nullptr) std::fclose(file_);
    error_.clear();
    buffer_.clear();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error_ = systemError();
        return false;
    }
    return true;
}

void BufferedFile::flush() {
    if (file_ == nullptr || !error_.empty()) return;
    if (!buffer_.empty() &&
        std::fwrite(buffer_.view().data(), 1, buffer_.size(), file_) != buffer_.size())
        error_ = systemError();
    buffer_.clear();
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
