/*
 * Implements the grid editing commands on a TextGrid: keystrokes, copy, delete, paste, Select All,
 * inserting and removing rows, and Clear All. Insert Row and Remove Row act only on rows 1 to the
 * last, and Enter with NextRow wraps to row 1. Paste first measures the clipboard block with
 * clipboardBlockSize and sizes the target from the selection. It then cuts the text down to the
 * rows that land in the target and turns lone LFs into CRs before passing it to setClip.
 */
#include "sheet/grid_editing.h"

#include <algorithm>

#include "common/text_encoding.h"

namespace qarv {
namespace {

// Removes the last UTF-8 character of a text.
void dropLastCharacter(std::string& text) {
    // The empty check keeps size() - 1 from wrapping round to the largest size_t.
    if (text.empty()) return;
    text.erase(utf8PrefixLength(text, text.size() - 1));
}

bool isDataRow(const TextGrid& grid, int row) {
    // Row 0 never counts, and neither does any row past the grid, so the row commands leave them
    // alone.
    return row >= 1 && row < grid.rowCount();
}

}  // namespace

void typeCharacter(TextGrid& grid, char32_t code, EnterMove move) {
    const CellPos cell = grid.currentCell();
    // Carriage return and tab follow the same move rule, and neither changes any text.
    if (code == 13 || code == 9) {
        const int lastRow = grid.rowCount() - 1;
        const int lastColumn = grid.columnCount() - 1;
        if (move == EnterMove::NextColumn) {
            if (cell.column + 1 <= lastColumn) {
                grid.setCurrentCell({cell.row, cell.column + 1});
            } else {
                // Past the last column the cell wraps to column 1 of the next row, or of row 1
                // from the last row: in a grid of 5 rows and 4 columns, (4, 3) moves to (1, 1).
                grid.setCurrentCell({cell.row == lastRow ? 1 : cell.row + 1, 1});
            }
        } else {
            if (cell.row != lastRow) {
                grid.setCurrentCell({cell.row + 1, cell.column});
            } else {
                // From the last row the cell goes to row 1, column 0, whatever its column was.
                grid.setCurrentCell({1, 0});
            }
        }
        return;
    }
    if (code == 8) {
        std::string text = grid.currentText();
        dropLastCharacter(text);
        grid.setCurrentText(std::move(text));
        return;
    }
    // Checked after Enter, Tab and Backspace, so that only the remaining control characters are
    // dropped.
    if (code < 32) return;
    std::string text = grid.currentText();
    appendUtf8(text, code);
    grid.setCurrentText(std::move(text));
}

std::string selectionText(const TextGrid& grid) {
    return grid.getClip(grid.selection());
}

void emptySelection(TextGrid& grid) {
    const Region region = grid.selection();
    for (int r = region.top; r <= region.bottom; ++r) {
        for (int c = region.left; c <= region.right; ++c) grid.setText(r, c, std::string());
    }
}

namespace {

// The clipboard text without its one final line break.
std::string_view withoutFinalBreak(std::string_view text) {
    // A final CR LF is removed as one break, so both of its bytes go and not just the LF.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        text.remove_suffix(2);
    } else if (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

BlockSize clipboardBlockSize(std::string_view text) {
    BlockSize size;
    // Empty text is 0 by 0; any other text has at least one row and one column. For example,
    // "a\tb\r\nc\r\n" gives 2 rows and 2 columns.
    if (text.empty()) return size;
    text = withoutFinalBreak(text);
    int columns = 1;
    size.rows = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t') {
            ++columns;
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break and adds one row, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            size.columns = std::max(size.columns, columns);
            columns = 1;
            ++size.rows;
        }
    }
    // The last line has no break after it, so its width is counted here.
    size.columns = std::max(size.columns, columns);
    return size;
}

PasteResult pasteText(TextGrid& grid, std::string_view text) {
    PasteResult result;
    if (text.empty()) return result;
    const BlockSize block = clipboardBlockSize(text);
    result.blockRows = block.rows;
    result.blockColumns = block.columns;
    text = withoutFinalBreak(text);
    Region target = grid.selection();
    if (target.rowCount() == 1 && target.columnCount() == 1) {
        // One cell: the block reaches as far as the grid does.
        const CellPos from = grid.currentCell();
        // The block is clamped to the grid: 3 rows pasted at row 8 of a 10-row grid end at row 9,
        // so the target has 2 rows and rowsLeftOut is 1.
        const int bottom = std::min(from.row + block.rows - 1, grid.rowCount() - 1);
        const int right = std::min(from.column + block.columns - 1, grid.columnCount() - 1);
        // std::max keeps the target from ending above or to the left of the current cell.
        target = {from.row, from.column, std::max(bottom, from.row), std::max(right, from.column)};
        result.rowsLeftOut = block.rows - target.rowCount();
        result.columnsLeftOut = block.columns - target.columnCount();
        // The selection grows to cover the pasted block.
        grid.setSelectionCorner({target.bottom, target.right});
    }
    result.region = target;
    // Only the rows that land in the target are looked at: a clipboard of
    // any size costs no more than the cells it fills.
    std::size_t end = 0;
    // Stops after the last row that lands: for a 2-row target over "a\r\nb\r\nc", end stops after
    // "b\r\n", so "c" is cut off.
    for (int row = 0; row < target.rowCount() && end < text.size(); ++row) {
        const std::size_t lineEnd = text.find_first_of("\r\n", end);
        if (lineEnd == std::string_view::npos) {
            end = text.size();
            break;
        }
        end = lineEnd + (text.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1);
    }
    text = text.substr(0, end);
    // Line feeds alone (from programs that end lines with LF) are row breaks
    // too; setClip takes CR and CR LF.
    std::string rows(text);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // An LF that follows a CR is kept, so CR LF stays a single break.
        if (rows[i] == '\n' && (i == 0 || rows[i - 1] != '\r')) rows[i] = '\r';
    }
    grid.setClip(target, rows);
    return result;
}

void selectAll(TextGrid& grid, int firstRow, int firstColumn) {
    grid.setCurrentCell({firstRow, firstColumn});
    grid.setSelectionCorner({grid.rowCount() - 1, grid.columnCount() - 1});
    grid.setFirstVisibleRow(firstRow);
}

void insertRowAtCurrent(TextGrid& grid) {
    const int row = grid.currentCell().row;
    if (isDataRow(grid, row)) grid.insertRow(row);
}

void removeCurrentRow(TextGrid& grid) {
    const int row = grid.currentCell().row;
    // At least one data row stays: with a rowCount of 2 nothing is removed.
    if (!isDataRow(grid, row) || grid.rowCount() <= 2) return;
    grid.removeRow(row);
    // The row below takes the removed row's place; on the last row the
    // current cell moves up to the new last row.
    const CellPos cell = grid.currentCell();
    // Clamped so that removing the last row leaves the current cell on the new last row.
    grid.setCurrentCell({std::min(cell.row, grid.rowCount() - 1), cell.column});
}

void clearAll(AnalysisSheet& sheet) {
    sheet.clearSheet();
    sheet.capCell();
}

}  // namespace qarv
