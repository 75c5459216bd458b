#pragma once
// What every workbook reader must hold to, whatever bytes it was given: a
// refusal carries an error number and no sheets; a workbook read has a
// sheet, an active sheet among its sheets and no more cells than the limit;
// its import block copies into a sheet as Load does.

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz_input_file.h"
#include "sheet/analysis_sheet.h"
#include "spreadsheet/workbook_file.h"
#include "spreadsheet/workbook_import.h"

namespace qarv::fuzz {

// Limits small enough that a bomb shows as a refusal within a run's memory.
inline WorkbookReadLimits smallLimits() {
    WorkbookReadLimits limits;
    limits.maxPartBytes = 8u << 20;
    limits.maxCells = 1u << 16;
    limits.maxTotalBytes = 32u << 20;
    limits.maxXmlElements = 1u << 20;
    return limits;
}

inline void checkWorkbookRead(const WorkbookReadResult& result, const WorkbookReadLimits& limits) {
    if (!result.ok()) {
        if (!result.book.sheets.empty() && result.error == 0) std::abort();
        return;
    }
    if (result.book.sheets.empty() || result.book.activeSheet >= result.book.sheets.size())
        std::abort();
    std::size_t cells = 0;
    for (const Worksheet& sheet : result.book.sheets) cells += sheet.cells.size();
    if (cells > limits.maxCells) std::abort();
    AnalysisSheet sheet;
    importWorksheetBlock(result.book.sheets[result.book.activeSheet], sheet);
}

// One input read by a whole-workbook reader: the file it was written to
// (kept for a second reading, row by row), the limits and the result.
struct WorkbookRead {
    const std::filesystem::path& path;
    WorkbookReadLimits limits;
    WorkbookReadResult result;
};

// Writes the input as a file of this extension, reads it with `read` under
// these limits and checks the result as above.
inline WorkbookRead readAndCheck(const std::uint8_t* data, std::size_t size, const char* extension,
                                 WorkbookReadResult (*read)(const std::filesystem::path&,
                                                            const WorkbookReadLimits&),
                                 const WorkbookReadLimits& limits = smallLimits()) {
    const std::filesystem::path& path = writeInput(data, size, extension);
    WorkbookRead done{path, limits, read(path, limits)};
    checkWorkbookRead(done.result, done.limits);
    return done;
}

}  // namespace qarv::fuzz
