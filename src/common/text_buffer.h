#pragma once
// Text put together for a file in one block of memory that only grows.
// Characters are written in place: for the short cells of a wide table, the
// length checks and copies of std::string's appending cost more than the
// characters themselves.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "common/copy_bytes.h"

namespace qarv {

class TextBuffer {
  public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = default;
    TextBuffer& operator=(const TextBuffer&) = default;
    // A text moved from is left empty.
    TextBuffer(TextBuffer&& other) noexcept
        : storage_(std::move(other.storage_)), size_(std::exchange(other.size_, 0)) {}
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        storage_ = std::move(other.storage_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    // Room for at least n more characters from end(); what is written there
    // becomes part of the text with advance().
    char* room(std::size_t n) {
        if (n > storage_.size() - size_) grow(n);
        return storage_.data() + size_;
    }
    // Keeps what was written up to `end` (a pointer into the last room).
    void advance(const char* end) { size_ = static_cast<std::size_t>(end - storage_.data()); }

    void push_back(char c) {
        *room(1) = c;
        ++size_;
    }
    void append(std::string_view text) {
        copyBytes(room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    TextBuffer& operator+=(char c) {
        push_back(c);
        return *this;
    }
    TextBuffer& operator+=(std::string_view text) {
        append(text);
        return *this;
    }

    std::string_view view() const { return {storage_.data(), size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }

  private:
    void grow(std::size_t n) { storage_.resize(std::max(2 * storage_.size(), size_ + n + 4096)); }

    std::string storage_;  // size() is the room; the text is its first size_ characters
    std::size_t size_ = 0;
};

}  // namespace qarv
