#pragma once
// Runs the command-line program in the test's process with the C locale's
// number format and keeps what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "cli.h"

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

}  // namespace qarv::test
