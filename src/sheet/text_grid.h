#pragma once
// A table of text cells with a current cell and a selection, copied and laid
// out as block text: the model behind both the analysis sheet and the results
// table. Plain data; a grid control only shows it.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/sheet_layout.h"  // Rgb, CellAlignment

namespace qarv {

struct CellPos {
    int row = 0;
    int column = 0;
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

// A rectangle of cells, both corners included.
struct Region {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    // The rectangle spanned by two corner cells given in either order.
    static Region spanning(CellPos a, CellPos b);
    int rowCount() const { return bottom - top + 1; }
    int columnCount() const { return right - left + 1; }
    friend bool operator==(const Region&, const Region&) = default;
};

class TextGrid {
  public:
    struct Cell {
        std::string text;
        std::optional<CellAlignment> alignment;
        std::optional<Rgb> colour;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    // The cells of a region, or of the whole grid with its shape and column
    // settings, as they were at one moment: what undo and redo put back.
    // Only cells that are not empty are kept.
    struct Snapshot {
        bool whole = false;
        Region region;  // the cells held; for a whole grid, all of it
        int rowCount = 0;
        int columnCount = 0;
        std::vector<std::optional<int>> columnWidths;                // whole grid only
        std::vector<std::optional<CellAlignment>> columnAlignments;  // whole grid only
        std::vector<std::pair<CellPos, Cell>> cells;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
        // Roughly the memory it takes, for keeping a history bounded.
        std::size_t bytes() const;
    };

    TextGrid(int rows, int columns);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return columnCount_; }
    // Rows beyond the new count are dropped with their contents; new rows
    // and columns are empty.
    void setRowCount(int count);
    void setColumnCount(int count);

    bool contains(int row, int column) const;
    // Text of a cell; an empty text for a cell outside the sheet. The
    // reference stays valid until the grid is changed.
    const std::string& text(int row, int column) const;
    // A copy of the same text, read without unpacking a packed row (see
    // packRow): what a reader of many rows (a view, a copy of the table)
    // calls.
    std::string textCopy(int row, int column) const;
    // Writes a cell; ignored outside the sheet.
    void setText(int row, int column, std::string text);

    CellPos currentCell() const { return current_; }
    void setCurrentCell(CellPos cell);
    CellPos selectionCorner() const { return corner_; }
    void setSelectionCorner(CellPos cell);
    // The rectangle between the current cell and the selection corner.
    Region selection() const { return Region::spanning(current_, corner_); }
    int firstVisibleRow() const { return firstVisibleRow_; }
    void setFirstVisibleRow(int row) { firstVisibleRow_ = row; }

    const std::string& currentText() const { return text(current_.row, current_.column); }
    void setCurrentText(std::string text) {
        setText(current_.row, current_.column, std::move(text));
    }
    void setCurrentAlignment(CellAlignment alignment);
    void setCurrentColour(Rgb colour);

    std::optional<CellAlignment> cellAlignment(int row, int column) const;
    std::optional<Rgb> cellColour(int row, int column) const;
    std::optional<int> columnWidth(int column) const;
    void setColumnWidth(int column, int twips);
    std::optional<CellAlignment> columnAlignment(int column) const;
    void setColumnAlignment(int column, CellAlignment alignment);

    // Every cell.
    Region all() const { return {0, 0, rowCount() - 1, columnCount_ - 1}; }

    // Block text of a region: cells joined by tabs, rows by carriage returns.
    std::string getClip(const Region& region) const;
    // Lays a block text over a region: piece (i, j) goes to (top + i, left + j);
    // pieces outside the region are dropped, cells without a piece keep their
    // texts. A line feed right after a carriage return is taken as part of
    // the row break, so text with CR LF line ends lands as it does with CR.
    void setClip(const Region& region, std::string_view text);

    // Empties every cell, fixed ones included, and drops per-cell alignment
    // and colour; the counts stay.
    void clearSheet();
    // Inserts an empty row before `row`; ignored outside 1..rowCount.
    void insertRow(int row);
    // Removes the row at `row`; ignored outside the sheet.
    void removeRow(int row);

    // Keeps a row's texts in one buffer instead of a cell each, numbers two
    // characters to a byte: a long table that is mostly read (the results)
    // takes a fraction of the memory. A row with a cell alignment or colour,
    // or a text of more than 127 bytes, stays as it is. A packed row reads
    // and writes as before: the first text() reference into it, or a change
    // of it, unpacks it. Packing (like any change) ends the references text()
    // gave into that row, and a grid with packed rows is read from one
    // thread at a time.
    void packRow(int row);
    // Writes a row's cells from column 0 on with `texts` (the cells after
    // them emptied), packed when it can be: what a table that appends many
    // rows calls. Ignored outside the sheet.
    void setRowTexts(int row, std::span<const std::string> texts);
    // Packs every loose row that can be packed: the rows read by reference
    // or changed since.
    void packRows();
    bool rowPacked(int row) const;

    // A copy of the region's cells (clipped to the grid), or of the whole grid.
    Snapshot snapshot(const Region& region) const;
    Snapshot wholeSnapshot() const;
    // Puts the snapshot's cells back: a region's cells all take their saved
    // state (empty where none was kept); a whole grid also gets its shape and
    // column settings back.
    void restore(const Snapshot& snapshot);

  private:
    // A row is loose (a cell each), packed (per column a head byte and the
    // text, see packTexts; no alignment or colour) or blank (every cell
    // empty, nothing held).
    struct Row {
        std::vector<Cell> cells;         // loose: one per column
        std::unique_ptr<char[]> packed;  // packed: when cells is empty
        std::size_t packedSize = 0;
        Row() = default;
        Row(Row&&) = default;
        Row& operator=(Row&&) = default;
        Row(const Row& other);
        Row& operator=(const Row& other);
        bool isLoose() const { return !cells.empty(); }
        bool isPacked() const { return cells.empty() && packed != nullptr; }
    };
    Cell* cellAt(int row, int column);
    // The row's cells, unpacking a packed row or filling a blank one.
    std::vector<Cell>& looseCells(int row) const;
    // Calls visit(column, text) for the row's columns left to right.
    template <typename Visit>
    void visitTexts(int row, int left, int right, Visit&& visit) const;

    // Mutable: reading a packed row by reference unpacks it.
    mutable std::vector<Row> rows_;
    int columnCount_ = 0;
    std::vector<std::optional<int>> columnWidths_;
    std::vector<std::optional<CellAlignment>> columnAlignments_;
    CellPos current_{};
    CellPos corner_{};
    int firstVisibleRow_ = 1;
};

}  // namespace qarv
