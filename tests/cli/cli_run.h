#pragma once
// Runs the command-line program in the test's process with the C locale's
// number format and keeps what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "sheet/analysis_sheet.h"

namespace qarv::test {

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

inline CliResult runCliCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, out, err, NumberFormatSettings{});
    return {status, out.str(), err.str()};
}

// A sheet whose first row holds one chromite analysis, "Chr 1", for a test
// to add its own rows to.
inline AnalysisSheet chromiteSheet() {
    AnalysisSheet sheet;
    sheet.capCell();
    sheet.setText(1, 1, "Chr 1");
    sheet.setText(1, 5, "15");
    sheet.setText(1, 7, "55");
    sheet.setText(1, 13, "30");
    return sheet;
}

}  // namespace qarv::test
