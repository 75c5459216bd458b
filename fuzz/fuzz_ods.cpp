// OpenDocument spreadsheets: any bytes as an .ods package or a flat .fods
// document, read with limits small enough that a bomb (of bytes or of
// repeated rows and columns) shows as a refusal within the run's memory,
// then the import block copied into a sheet as Load does.

#include <cstdint>

#include "fuzz_input_file.h"
#include "fuzz_workbook_read.h"
#include "spreadsheet/workbook_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qarv;
    const auto& path = fuzz::writeInput(data, size, ".ods");
    const WorkbookReadLimits limits = fuzz::smallLimits();
    const WorkbookReadResult result = readOdsFile(path, limits);
    fuzz::checkWorkbookRead(result, limits);
    return 0;
}
