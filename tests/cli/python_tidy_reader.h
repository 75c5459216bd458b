#pragma once
// Reads a tidy table (the --tidy table, uncertainty.tsv) as analysis
// software does, with Python's csv module: the names unique, every line as
// long as the header, and a float in every filled cell of every column but
// the text columns. Extra Python may check each data row further (it sees
// header, row and line).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace qarv::test {

inline bool pythonCsvAvailable() {
    return std::system("/usr/bin/python3 -c 'import csv' >/dev/null 2>&1") == 0;
}

struct PythonRead {
    bool ok = false;
    std::string output;  // the number of data rows and a line end, or what failed
};

// Writes its script and files into `dir`, which the caller's test owns.
// rowChecks: Python lines indented by four spaces, run for each data row.
inline PythonRead readTidyTableInPython(const std::filesystem::path& dir,
                                        const std::filesystem::path& table, char delimiter,
                                        const std::vector<std::string>& textColumns,
                                        std::string_view rowChecks = {}) {
    std::string script = R"PY(import csv, sys
texts = set(open(sys.argv[2]).read().split())
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f, delimiter=sys.argv[3]))
header = rows[0]
if len(set(header)) != len(header):
    sys.exit('names repeated: %s' % sorted(n for n in header if header.count(n) > 1))
for line, row in enumerate(rows[1:], 2):
    if len(row) != len(header):
        sys.exit('line %d has %d cells, not %d' % (line, len(row), len(header)))
    for name, cell in zip(header, row):
        if name in texts or cell == '':
            continue
        try:
            float(cell)
        except ValueError:
            sys.exit('line %d, %s: %r is no number' % (line, name, cell))
)PY";
    script += rowChecks;
    script += "print(len(rows) - 1)\n";
    std::string texts;
    for (const std::string& name : textColumns) texts += name + "\n";
    writeFile(dir / "read.py", script);
    writeFile(dir / "texts.txt", texts);
    const std::filesystem::path output = dir / "read-output.txt";
    const std::string command = "/usr/bin/python3 '" + (dir / "read.py").string() + "' '" +
                                table.string() + "' '" + (dir / "texts.txt").string() + "' '" +
                                std::string(1, delimiter) + "' > '" + output.string() + "' 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    return {ok, readFile(output)};
}

}  // namespace qarv::test
