#pragma once
// Small helpers shared by the test suites.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qarv::test {

// The first member of a table-driven test's case: the name the case goes by
// in the test's output (the test framework prints a case through the
// operator << found beside this base).
struct NamedCase {
    const char* name;
};

inline std::ostream& operator<<(std::ostream& os, const NamedCase& c) {
    return os << c.name;
}

// A fresh folder removed with everything in it when the test ends.
class TempDir {
  public:
    TempDir() {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() /
                ("qarvelion-test-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names of the entries in a folder; only those of files with this
// extension (".dat") where one is given.
inline std::set<std::string> namesIn(const std::filesystem::path& folder,
                                     std::string_view extension = {}) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (extension.empty() || entry.path().extension() == extension)
            names.insert(entry.path().filename().string());
    }
    return names;
}

// How many entries a folder holds (a left-over temporary file shows here).
inline std::size_t entriesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator{}));
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Where two texts part, with the line in which they do.
inline std::string firstDifference(std::string_view want, std::string_view got) {
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    const std::size_t lineStart = want.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t from = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    const auto lineOf = [from](std::string_view s) {
        const std::string_view rest = from < s.size() ? s.substr(from) : std::string_view{};
        return std::string(rest.substr(0, rest.find('\n')));
    };
    std::ostringstream out;
    out << "first difference at byte " << i << " (sizes " << want.size() << " and " << got.size()
        << ")\n want: " << lineOf(want) << "\n  got: " << lineOf(got);
    return out.str();
}

// The rows of a delimited text, cell by cell: CR LF or LF line ends; with a
// comma as separator, RFC 4180 quoting (double quotes doubled inside quoted
// fields).
inline std::vector<std::vector<std::string>> delimitedRows(const std::string& text,
                                                           char separator) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"' && separator == ',') {
            quoted = true;
        } else if (c == separator) {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else {
            field.push_back(c);
        }
    }
    if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

}  // namespace qarv::test
