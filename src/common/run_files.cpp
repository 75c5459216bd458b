/*
 * Checks a run's file names before anything is written. Each output is compared with every input,
 * then with each earlier output. The first clash found comes back as a message naming the file and
 * the option to change, and an empty string means no clash. Names match by their resolved paths,
 * and existing files also by their identity.
 */
#include "common/run_files.h"

#include <system_error>

namespace qarv {
namespace fs = std::filesystem;
namespace {

// A name as the check compares it: the path once "." and ".." and the
// symbolic links of its existing part are resolved, and whether a file is
// there (then its device and inode decide, which also finds hard links).
struct Name {
    fs::path path;
    fs::path resolved;
    bool exists = false;
};

Name nameOf(const fs::path& path) {
    std::error_code ec;
    Name name{path, fs::weakly_canonical(fs::absolute(path, ec), ec), false};
    // When resolving fails, the lexically normalised name is compared as it was given.
    if (ec) name.resolved = path.lexically_normal();
    name.exists = fs::exists(path, ec) && !ec;
    return name;
}

bool sameFile(const Name& a, const Name& b) {
    // Equal resolved paths match even when neither file exists yet, so two outputs given one new
    // name clash; existing files also match through fs::equivalent, as with a hard link.
    if (a.resolved == b.resolved) return true;
    if (!a.exists || !b.exists) return false;
    std::error_code ec;
    return fs::equivalent(a.path, b.path, ec) && !ec;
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
        // Only ASCII letters are lowered: ".CSV" gives ".csv", and a name without an extension
        // gives an empty string.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

std::string runFilesConflict(const std::vector<fs::path>& inputs,
                             const std::vector<RunOutput>& outputs) {
    std::vector<Name> in, out;
    for (const fs::path& path : inputs) in.push_back(nameOf(path));
    for (const RunOutput& output : outputs) out.push_back(nameOf(output.path));
    for (std::size_t o = 0; o < out.size(); ++o) {
        for (const Name& input : in) {
            if (!sameFile(out[o], input)) continue;
            std::string message = quoted(out[o].path) + " is an input of this run";
            if (out[o].path != input.path) message += " (" + quoted(input.path) + ")";
            return message + "; " + advice(outputs[o].option);
        }
    }
    for (std::size_t j = 1; j < out.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            if (!sameFile(out[i], out[j])) continue;
            // The later output is the one named and advised on; the earlier output's option is
            // added only when it differs.
            const bool sameOption = outputs[i].option == outputs[j].option;
            return quoted(out[j].path) + " would be written twice by this run (" +
                   std::string(outputs[i].option) +
                   (sameOption ? "" : " and " + std::string(outputs[j].option)) + "); " +
                   advice(outputs[j].option);
        }
    }
    return {};
}

}  // namespace qarv
