#pragma once
// The sheet the benchmark and the soak run on: the bundled example's
// analysed rows repeated down all 200 data rows.

#include "common/read_number.h"
#include "sheet/analysis_file.h"
#include "sheet/analysis_sheet.h"
#include "sheet/sheet_layout.h"

namespace qarv::bench {

// Fills the sheet from QARVELION_EXAMPLE_FILE; false where the example
// cannot be read or holds no analysed row.
inline bool fillFullSheet(AnalysisSheet& sheet) {
    if (!openAnalysisFile(sheet, QARVELION_EXAMPLE_FILE).ok) return false;
    int analysed = 0;
    while (analysed < kLastDataRow && readNumber(sheet.text(analysed + 1, kAl2O3Column)) > 0)
        ++analysed;
    if (analysed == 0) return false;
    for (int r = analysed + 1; r <= kLastDataRow; ++r) {
        const int from = (r - 1) % analysed + 1;
        for (int c = 1; c <= kLastDataColumn; ++c) sheet.setText(r, c, sheet.text(from, c));
    }
    return true;
}

}  // namespace qarv::bench
