#pragma once
// Bringing a table read from a workbook or a delimited text file into the
// analysis sheet, laid out as its first row says, by the rules the batch
// reads its inputs with (see batch_input.h):
//  - the sheet's own titles ("Row No" first): the block A1:BH201 cell for
//    cell, as the sheet holds it;
//  - the sheet's 60 data columns ("Sample No [Oxyspinel]" first): the same,
//    one column to the right of the row numbers;
//  - columns named by oxide or element: each row is one analysis, put into
//    its block's columns of the next sheet row, up to the sheet's 200 rows;
//  - a blank first row: the sheet's layout by position, as it always was.
// Any other first row is refused with what was expected, and the sheet is
// left as it was.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_input.h"
#include "sheet/analysis_sheet.h"
#include "sheet/delimited_text.h"
#include "spreadsheet/workbook.h"

namespace qarv {

// The rows a workbook needs to be read to for the import: the sheet's 201
// and one more, to tell that more follow.
inline constexpr long long kImportReadRows = kSheetRowCount + 1;

struct SheetImport {
    std::string error;  // why the table was refused, and what was expected
    BatchLayoutKind kind = BatchLayoutKind::SheetWithRowNumbers;
    std::size_t analyses = 0;  // header-named rows put into the sheet
    std::size_t leftOut = 0;   // header-named rows seen beyond the sheet's 200
    // What was read: the layout, the columns used and ignored, warnings and
    // rows left out, one line each, for the user.
    std::vector<std::string> lines;
    bool ok() const { return error.empty(); }
};

// The name of a layout, for the lines that describe what was read.
std::string layoutName(const BatchLayout& layout);
// The lines that describe a detected layout: its name, the columns used and
// ignored, and its warnings.
std::vector<std::string> layoutLines(const BatchLayout& layout);

SheetImport importWorksheet(const Worksheet& worksheet, AnalysisSheet& sheet);
// A .csv or .tsv file; an error of the reader refuses it.
SheetImport importDelimited(const std::filesystem::path& path, DelimitedFormat format,
                            AnalysisSheet& sheet);

}  // namespace qarv
