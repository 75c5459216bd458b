#pragma once
// The files one run reads and writes, checked before anything is written:
// no output may be one of the run's inputs (the same file, however it is
// named: another spelling of the path, a symbolic link, a hard link), and no
// two outputs may be the same file.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qarv {

struct RunOutput {
    std::filesystem::path path;
    std::string_view option;  // what asked for it ("--results", "--out" ...), for the message
};

// Why the run must not start, in words that name the file and say what to do;
// empty when every output is a file of its own.
std::string runFilesConflict(const std::vector<std::filesystem::path>& inputs,
                             const std::vector<RunOutput>& outputs);

// The extension of a file name in lower case, with its dot (".xlsx").
std::string lowerExtension(const std::filesystem::path& path);

}  // namespace qarv
