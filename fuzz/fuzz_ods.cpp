// OpenDocument spreadsheets: any bytes as an .ods package or a flat .fods
// document, read with limits small enough that a bomb (of bytes or of
// repeated rows and columns) shows as a refusal within the run's memory,
// then the import block copied into a sheet as Load does. The same bytes
// read row by row (OdsSheetRows, as batch reads them) give, where both
// readers succeed, the whole reader's active sheet.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input_file.h"
#include "fuzz_workbook_read.h"
#include "spreadsheet/workbook_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qarv;
    const auto [path, limits, result] = fuzz::readAndCheck(data, size, ".ods", &readOdsFile);

    OdsSheetRows rows(path, limits);
    std::vector<std::pair<int, std::vector<std::string>>> streamed;
    if (rows.open()) {
        while (rows.next()) {
            if (rows.cells().empty() || rows.row() < 1 || rows.row() > kMaxSheetRows) std::abort();
            streamed.emplace_back(rows.row(), rows.cells());
        }
    }
    if (rows.error() != 0 && rows.message().empty()) std::abort();
    // A whole workbook keeps at most maxCells cells; the rows drop none.
    std::size_t cells = 0;
    for (const Worksheet& sheet : result.book.sheets) cells += sheet.cells.size();
    if (!result.ok() || rows.error() != 0 || cells >= limits.maxCells) return 0;

    const Worksheet& sheet = result.book.sheets[result.book.activeSheet];
    if (rows.sheetName() != sheet.name) std::abort();
    std::size_t at = 0;
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++at) {
        if (at >= streamed.size() || streamed[at].first != it->first.first) std::abort();
        std::vector<std::string> expected;
        for (const int row = it->first.first; it != sheet.cells.end() && it->first.first == row;
             ++it) {
            expected.resize(static_cast<std::size_t>(it->first.second));
            expected.back() = it->second.text;
        }
        if (streamed[at].second != expected) std::abort();
    }
    if (at != streamed.size()) std::abort();
    return 0;
}
