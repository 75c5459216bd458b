// .xls workbooks (FreeXL and our own reading of the compound file): any
// bytes as a workbook file, read with limits small enough that a bomb shows
// as a refusal within the run's memory, then the import block copied into a
// sheet as Load does.

#include <cstdint>

#include "fuzz_input_file.h"
#include "fuzz_workbook_read.h"
#include "spreadsheet/workbook_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qarv;
    WorkbookReadLimits limits;
    limits.maxPartBytes = 8u << 20;
    limits.maxCells = 1u << 16;
    limits.maxXlsDeclaredCells = 1u << 20;
    fuzz::readAndCheck(data, size, ".xls", &readXlsFile, limits);
    return 0;
}
