/*
 * Fills the analysis grid from a worksheet's top-left block, flattening each cell's text so that
 * no tab or line break survives.
 */
#include "spreadsheet/workbook_import.h"

namespace qarv {

std::string sheetCellText(std::string text) {
    for (char& ch : text) {
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
    }
    return text;
}

void importWorksheetBlock(const Worksheet& worksheet, AnalysisSheet& sheet) {
    sheet.setColumnCount(kImportColumns);
    sheet.setRowCount(kImportRows);
    for (int r = 0; r < kImportRows; ++r) {
        for (int c = 0; c < kImportColumns; ++c) {
            // The grid counts from zero and the sheet from one, so grid (0, 0) takes A1 and grid
            // (200, 59) takes BH201.
            std::string text = sheetCellText(cellText(worksheet, r + 1, c + 1));
            sheet.setCurrentCell({r, c});
            sheet.setCurrentText(std::move(text));
        }
    }
}

}  // namespace qarv
