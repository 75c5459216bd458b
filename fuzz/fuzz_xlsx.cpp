// .xlsx workbooks: any bytes as a workbook file, read with limits small
// enough that a bomb shows as a refusal within the run's memory, then the
// import block copied into a sheet as Load does; and the same bytes read
// row by row as the batch reads them.

#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "fuzz_workbook_read.h"
#include "spreadsheet/workbook_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qarv;
    const auto [path, limits, result] = fuzz::readAndCheck(data, size, ".xlsx", &readXlsxFile);

    // Row by row there is no limit of a whole workbook; a bomb is bounded by
    // the run's time only, so the rows read are capped here.
    XlsxSheetRows rows(path, limits);
    if (rows.open()) {
        for (int n = 0; n < 100000 && rows.next(); ++n) {
            if (rows.cells().size() > static_cast<std::size_t>(kMaxSheetColumns)) std::abort();
        }
    } else if (rows.error() == 0) {
        std::abort();  // a refusal carries its error number
    }
    return 0;
}
