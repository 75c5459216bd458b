#include "sheet/text_grid.h"

#include <algorithm>

namespace qarv {
namespace {

const std::string kEmpty;

constexpr char kTab = '\t';
constexpr char kCr = '\r';
constexpr char kLf = '\n';
// The longest text a packed row holds: its length fits the length byte.
constexpr std::size_t kMaxPackedText = 254;

}  // namespace

Region Region::spanning(CellPos a, CellPos b) {
    return {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row),
            std::max(a.column, b.column)};
}

TextGrid::TextGrid(int rows, int columns) {
    setColumnCount(columns);
    setRowCount(rows);
}

void TextGrid::setRowCount(int count) {
    count = std::max(count, 0);
    rows_.resize(static_cast<std::size_t>(count));
}

void TextGrid::setColumnCount(int count) {
    // Packed rows are read at the old count.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].isPacked()) looseCells(static_cast<int>(r));
    }
    columnCount_ = std::max(count, 0);
    for (Row& row : rows_) {
        if (row.isLoose()) row.cells.resize(static_cast<std::size_t>(columnCount_));
    }
    columnWidths_.resize(static_cast<std::size_t>(columnCount_));
    columnAlignments_.resize(static_cast<std::size_t>(columnCount_));
}

bool TextGrid::contains(int row, int column) const {
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount_;
}

std::vector<TextGrid::Cell>& TextGrid::looseCells(int row) const {
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (r.isLoose()) return r.cells;
    std::vector<Cell> cells(static_cast<std::size_t>(columnCount_));
    if (r.isPacked()) {
        visitTexts(row, 0, columnCount_ - 1,
                   [&cells](int c, std::string_view text) { cells[c].text = text; });
        std::string().swap(r.packed);
    }
    r.cells = std::move(cells);
    return r.cells;
}

template <typename Visit>
void TextGrid::visitTexts(int row, int left, int right, Visit&& visit) const {
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (r.isLoose()) {
        for (int c = left; c <= right; ++c) visit(c, std::string_view(r.cells[c].text));
    } else if (r.isPacked()) {
        const std::string_view packed = r.packed;
        std::size_t pos = 0;
        for (int c = 0; c <= right; ++c) {
            const std::size_t length = static_cast<unsigned char>(packed[pos]);
            if (c >= left) visit(c, packed.substr(pos + 1, length));
            pos += 1 + length;
        }
    } else {
        for (int c = left; c <= right; ++c) visit(c, std::string_view());
    }
}

TextGrid::Cell* TextGrid::cellAt(int row, int column) {
    return contains(row, column) ? &looseCells(row)[column] : nullptr;
}

const std::string& TextGrid::text(int row, int column) const {
    if (!contains(row, column)) return kEmpty;
    const Row& r = rows_[row];
    if (r.isLoose()) return r.cells[column].text;
    if (!r.isPacked()) return kEmpty;
    return looseCells(row)[column].text;
}

std::string_view TextGrid::textView(int row, int column) const {
    if (!contains(row, column)) return {};
    std::string_view out;
    visitTexts(row, column, column, [&out](int, std::string_view text) { out = text; });
    return out;
}

void TextGrid::setText(int row, int column, std::string text) {
    if (!contains(row, column)) return;
    // Emptying a cell of a blank row leaves it blank.
    if (text.empty() && !rows_[row].isLoose() && textView(row, column).empty()) return;
    cellAt(row, column)->text = std::move(text);
}

void TextGrid::setCurrentCell(CellPos cell) {
    current_ = cell;
    corner_ = cell;
}

void TextGrid::setSelectionCorner(CellPos cell) {
    corner_ = cell;
}

void TextGrid::setCurrentAlignment(CellAlignment alignment) {
    if (Cell* cell = cellAt(current_.row, current_.column)) cell->alignment = alignment;
}

void TextGrid::setCurrentColour(Rgb colour) {
    if (Cell* cell = cellAt(current_.row, current_.column)) cell->colour = colour;
}

std::optional<CellAlignment> TextGrid::cellAlignment(int row, int column) const {
    if (!contains(row, column) || !rows_[row].isLoose()) return std::nullopt;
    return rows_[row].cells[column].alignment;
}

std::optional<Rgb> TextGrid::cellColour(int row, int column) const {
    if (!contains(row, column) || !rows_[row].isLoose()) return std::nullopt;
    return rows_[row].cells[column].colour;
}

void TextGrid::packRow(int row) {
    if (row < 0 || row >= rowCount() || !rows_[row].isLoose()) return;
    Row& r = rows_[row];
    std::size_t size = 0;
    bool empty = true;
    for (const Cell& cell : r.cells) {
        if (cell.alignment || cell.colour || cell.text.size() > kMaxPackedText) return;
        size += 1 + cell.text.size();
        empty = empty && cell.text.empty();
    }
    std::string packed;
    if (!empty) {
        packed.reserve(size);
        for (const Cell& cell : r.cells) {
            packed.push_back(static_cast<char>(cell.text.size()));
            packed += cell.text;
        }
    }
    r.packed = std::move(packed);
    std::vector<Cell>().swap(r.cells);
}

void TextGrid::packRows() {
    for (int r = 0; r < rowCount(); ++r) packRow(r);
}

bool TextGrid::rowPacked(int row) const {
    return row >= 0 && row < rowCount() && !rows_[row].isLoose();
}

std::optional<int> TextGrid::columnWidth(int column) const {
    if (column < 0 || column >= columnCount_) return std::nullopt;
    return columnWidths_[column];
}

void TextGrid::setColumnWidth(int column, int twips) {
    if (column >= 0 && column < columnCount_) columnWidths_[column] = twips;
}

std::optional<CellAlignment> TextGrid::columnAlignment(int column) const {
    if (column < 0 || column >= columnCount_) return std::nullopt;
    return columnAlignments_[column];
}

void TextGrid::setColumnAlignment(int column, CellAlignment alignment) {
    if (column >= 0 && column < columnCount_) columnAlignments_[column] = alignment;
}

std::string TextGrid::getClip(const Region& region) const {
    std::string out;
    for (int r = region.top; r <= region.bottom; ++r) {
        if (r > region.top) out.push_back(kCr);
        if (r < 0 || r >= rowCount() || region.left >= columnCount_ || region.right < 0) {
            // Outside the sheet every cell is empty: only the separators.
            out.append(static_cast<std::size_t>(std::max(region.right - region.left, 0)), kTab);
            continue;
        }
        for (int c = region.left + 1; c < 0; ++c) out.push_back(kTab);
        const int right = std::min(region.right, columnCount_ - 1);
        visitTexts(r, std::max(region.left, 0), right, [&](int c, std::string_view text) {
            if (c > region.left) out.push_back(kTab);
            out += text;
        });
        for (int c = right + 1; c <= region.right; ++c) out.push_back(kTab);
    }
    return out;
}

void TextGrid::setClip(const Region& region, std::string_view text) {
    int r = region.top;
    std::size_t pos = 0;
    while (true) {
        std::size_t rowEnd = text.find(kCr, pos);
        const std::string_view rowText = text.substr(
            pos, rowEnd == std::string_view::npos ? std::string_view::npos : rowEnd - pos);
        if (r > region.bottom) break;
        int c = region.left;
        std::size_t cellPos = 0;
        while (true) {
            const std::size_t cellEnd = rowText.find(kTab, cellPos);
            if (c <= region.right) {
                setText(r, c,
                        std::string(rowText.substr(cellPos, cellEnd == std::string_view::npos
                                                                ? std::string_view::npos
                                                                : cellEnd - cellPos)));
            }
            if (cellEnd == std::string_view::npos || c >= region.right) break;
            cellPos = cellEnd + 1;
            ++c;
        }
        if (rowEnd == std::string_view::npos) break;
        pos = rowEnd + 1;
        if (pos < text.size() && text[pos] == kLf) ++pos;
        ++r;
    }
}

void TextGrid::clearSheet() {
    for (Row& row : rows_) {
        if (row.isLoose()) {
            for (Cell& cell : row.cells) cell = Cell{};
        } else {
            row = Row{};
        }
    }
}

void TextGrid::insertRow(int row) {
    if (row < 0 || row > rowCount()) return;
    rows_.insert(rows_.begin() + row, Row{});
}

void TextGrid::removeRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    rows_.erase(rows_.begin() + row);
}

std::size_t TextGrid::Snapshot::bytes() const {
    std::size_t total = sizeof(Snapshot) + columnWidths.size() * sizeof(std::optional<int>) +
                        columnAlignments.size() * sizeof(std::optional<CellAlignment>);
    for (const auto& [pos, cell] : cells) total += sizeof(pos) + sizeof(cell) + cell.text.size();
    return total;
}

TextGrid::Snapshot TextGrid::snapshot(const Region& region) const {
    Snapshot out;
    out.rowCount = rowCount();
    out.columnCount = columnCount_;
    out.region = {std::max(region.top, 0), std::max(region.left, 0),
                  std::min(region.bottom, rowCount() - 1),
                  std::min(region.right, columnCount_ - 1)};
    const Cell empty;
    for (int r = out.region.top; r <= out.region.bottom; ++r) {
        if (rows_[r].isLoose()) {
            for (int c = out.region.left; c <= out.region.right; ++c) {
                const Cell& cell = rows_[r].cells[c];
                if (!(cell == empty)) out.cells.emplace_back(CellPos{r, c}, cell);
            }
            continue;
        }
        visitTexts(r, out.region.left, out.region.right, [&](int c, std::string_view text) {
            if (!text.empty())
                out.cells.emplace_back(CellPos{r, c},
                                       Cell{std::string(text), std::nullopt, std::nullopt});
        });
    }
    return out;
}

TextGrid::Snapshot TextGrid::wholeSnapshot() const {
    Snapshot out = snapshot(all());
    out.whole = true;
    out.columnWidths = columnWidths_;
    out.columnAlignments = columnAlignments_;
    return out;
}

void TextGrid::restore(const Snapshot& snapshot) {
    if (snapshot.whole) {
        setColumnCount(snapshot.columnCount);
        setRowCount(snapshot.rowCount);
        clearSheet();
        columnWidths_ = snapshot.columnWidths;
        columnAlignments_ = snapshot.columnAlignments;
        columnWidths_.resize(static_cast<std::size_t>(columnCount_));
        columnAlignments_.resize(static_cast<std::size_t>(columnCount_));
    } else {
        const Region& region = snapshot.region;
        for (int r = region.top; r <= region.bottom; ++r) {
            const bool blank =
                r >= 0 && r < rowCount() && !rows_[r].isLoose() && !rows_[r].isPacked();
            if (blank) continue;
            for (int c = region.left; c <= region.right; ++c) {
                if (Cell* cell = cellAt(r, c)) *cell = Cell{};
            }
        }
    }
    for (const auto& [pos, saved] : snapshot.cells) {
        if (Cell* cell = cellAt(pos.row, pos.column)) *cell = saved;
    }
}

}  // namespace qarv
