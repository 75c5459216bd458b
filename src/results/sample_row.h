#pragma once
// One analysed row as the 164 texts of the results table's columns 0 to 163.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "calc/row_calculation.h"
#include "common/text_buffer.h"
#include "results/number_format.h"
#include "results/results_layout.h"

namespace qarv {

using SampleRow = std::array<std::string, kFormattedCellCount>;

// The oxyspinel block is shown only when its total, as the table shows it
// (three decimals), reads above 0 and at least 80.
constexpr bool blanksOxyspinelBlock(double shownTotal) {
    return shownTotal == 0 || shownTotal < 80;
}
bool oxyspinelBlockBlanked(double oxideTotal);

// Formats every quantity in its column's text form, then blanks the blocks
// that hold no analysis: the oxyspinel block (columns 1 to 77) when its
// formatted total reads 0 or below 80, the cation total when it reads 0, the
// thiospinel block (80 to 137) when S is 0 and the selenospinel block (140 to
// 163) when Se is 0. Sample names are never blanked.
SampleRow formatSampleRow(const RowResults& row, const NumberFormatSettings& settings);

// The numbers behind a formatted row: for each cell written as a number,
// the value it was formatted from (ShownNumbers gives what the cell shows).
// Entries of text and empty cells are left as they were: an empty cell
// shows no number.
using RowNumbers = std::array<double, kFormattedCellCount>;

// The same into a row whose texts are replaced (their storage is reused, so
// a loop over many rows does not allocate for each); with numbers, also the
// value behind each cell.
void formatSampleRowInto(SampleRow& texts, const RowResults& row,
                         const NumberFormatSettings& settings, RowNumbers* numbers = nullptr);

// The same texts held as results.tsv holds them: one block of text, each
// cell followed by a tab, and where each cell starts. A batch formats its
// rows so, straight into place, and writes them to results.tsv as they are.
class PackedSampleRow {
  public:
    std::string_view operator[](std::size_t column) const {
        const std::size_t start = starts_[column];
        return text_.view().substr(start, starts_[column + 1] - 1 - start);
    }
    // The cells joined by tabs, each followed by one.
    std::string_view cellsWithTabs() const { return text_.view(); }

  private:
    friend class PackedRowCells;
    TextBuffer text_;
    std::array<std::size_t, kFormattedCellCount + 1> starts_{};
};
void formatSampleRowInto(PackedSampleRow& row, const RowResults& results,
                         const NumberFormatSettings& settings, RowNumbers* numbers = nullptr);

}  // namespace qarv
