#pragma once
// The two system steps of writing a file in pieces side by side: the first
// piece goes where what the file was written with before ends, and each
// piece is written at its own place, past the stdio buffer, from any thread.

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace qarv {

// Writes out `file`'s buffer and gives the end of what it holds; the
// system's error when that fails.
std::error_code endAfterFlush(std::FILE* file, std::uint64_t& end);

// Writes all of `bytes` at `offset` of `file`; the system's error when that
// fails (no room on the device for a write that makes no progress).
std::error_code writeAllAt(std::FILE* file, std::uint64_t offset, std::string_view bytes);

}  // namespace qarv
