#include "common/run_files.h"

#include <system_error>

namespace qarv {
namespace fs = std::filesystem;
namespace {

// Whether two names reach the same file: the same device and inode when
// both exist, else the same path once "." and ".." and the symbolic links
// of the existing part are resolved.
fs::path resolvedPath(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path.lexically_normal() : resolved;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    return resolvedPath(a) == resolvedPath(b);
}

std::string advice(std::string_view option) {
    if (option == "--out") return "choose another output folder (--out)";
    return "choose another output name (" + std::string(option) + ")";
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

std::string lowerExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

std::string runFilesConflict(const std::vector<fs::path>& inputs,
                             const std::vector<RunOutput>& outputs) {
    for (const RunOutput& out : outputs) {
        for (const fs::path& in : inputs) {
            if (!sameFile(out.path, in)) continue;
            std::string message = quoted(out.path) + " is an input of this run";
            if (out.path != in) message += " (" + quoted(in) + ")";
            return message + "; " + advice(out.option);
        }
    }
    std::vector<fs::path> resolved;
    resolved.reserve(outputs.size());
    for (const RunOutput& out : outputs) resolved.push_back(resolvedPath(out.path));
    for (std::size_t j = 1; j < outputs.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            std::error_code ec;
            if (resolved[i] != resolved[j] && !fs::equivalent(outputs[i].path, outputs[j].path, ec))
                continue;
            const bool sameOption = outputs[i].option == outputs[j].option;
            return quoted(outputs[j].path) + " would be written twice by this run (" +
                   std::string(outputs[i].option) +
                   (sameOption ? "" : " and " + std::string(outputs[j].option)) + "); " +
                   advice(outputs[j].option);
        }
    }
    return {};
}

}  // namespace qarv
