/*
 * Stores each TextGrid row in one of three forms. A loose row has a Cell per column with text,
 * alignment and colour. A packed row has one byte buffer of head bytes and texts, with digit texts
 * two characters to a byte. A blank row holds nothing and every cell in it is empty. Reads that
 * only need a copy go through visitTexts, which decodes a packed buffer in place; anything that
 * needs a Cell or a lasting reference goes through looseCells, which turns the row loose. packRow,
 * packRows and setRowTexts bring rows back to packed or blank form, and clipboard text and undo
 * snapshots are built on the same two paths.
 */
#include "sheet/text_grid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace qarv {
namespace {

// Handed out by reference for cells outside the sheet and in blank rows, so text() creates no
// string for them.
const std::string kEmpty;

constexpr char kTab = '\t';
constexpr char kCr = '\r';
constexpr char kLf = '\n';
// A packed row holds per column a head byte and the text: below 128 the
// head is the length of the text's bytes that follow; from 128 on, the text
// is a number of head - 128 characters of kDigits, two to a byte.
constexpr std::size_t kMaxPackedText = 127;
constexpr unsigned kDigitsHead = 128;
// Sixteen characters, so each one's place fits in four bits.
constexpr std::string_view kDigits = "0123456789.,-+Ee";

// Each byte's place in kDigits, or 16 for a byte that is not one of them.
constexpr std::array<std::uint8_t, 256> kDigitCodes = [] {
    std::array<std::uint8_t, 256> codes{};
    codes.fill(16);
    for (std::size_t i = 0; i < kDigits.size(); ++i)
        codes[static_cast<unsigned char>(kDigits[i])] = static_cast<std::uint8_t>(i);
    return codes;
}();

std::uint8_t digitCode(char c) {
    return kDigitCodes[static_cast<unsigned char>(c)];
}

// Empty text is not digit text, so it packs as the single head byte 0.
bool isDigitsText(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (digitCode(c) > 15) return false;
    }
    return true;
}

std::size_t packedSize(std::string_view text) {
    return 1 + (isDigitsText(text) ? (text.size() + 1) / 2 : text.size());
}

// For "12.5" this writes head 132, then 0x12 and 0xA5 (places 1, 2, 10, 5). An odd length leaves
// the last low nibble 0, which is ignored on reading because only head - 128 characters are
// decoded. out must have room for packedSize(text) bytes.
char* appendPacked(char* out, std::string_view text) {
    if (!isDigitsText(text)) {
        *out++ = static_cast<char>(text.size());
        return std::copy(text.begin(), text.end(), out);
    }
    *out++ = static_cast<char>(kDigitsHead + text.size());
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned byte = static_cast<unsigned>(digitCode(text[i])) << 4;
        if (i + 1 < text.size()) byte |= digitCode(text[i + 1]);
        *out++ = static_cast<char>(byte);
    }
    return out;
}

// The packed texts of a row (textOf(c) for each column c), null when every
// text is empty; nullopt when a text is too long to pack.
struct PackedTexts {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

template <typename TextOf>
std::optional<PackedTexts> packTexts(int columns, TextOf&& textOf) {
    // Measures first and writes second, so textOf is called twice per column and must return the
    // same text both times.
    std::size_t size = 0;
    bool empty = true;
    for (int c = 0; c < columns; ++c) {
        const std::string_view text = textOf(c);
        if (text.size() > kMaxPackedText) return std::nullopt;
        size += packedSize(text);
        empty = empty && text.empty();
    }
    // All-empty texts get no buffer: bytes stays null, and a row given it becomes blank.
    if (empty) return PackedTexts{};
    PackedTexts packed{std::make_unique_for_overwrite<char[]>(size), size};
    char* out = packed.bytes.get();
    for (int c = 0; c < columns; ++c) out = appendPacked(out, textOf(c));
    return packed;
}

}  // namespace

Region Region::spanning(CellPos a, CellPos b) {
    return {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row),
            std::max(a.column, b.column)};
}

TextGrid::Row::Row(const Row& other) : cells(other.cells), packedSize(other.packedSize) {
    if (other.packed) {
        packed = std::make_unique_for_overwrite<char[]>(packedSize);
        std::copy_n(other.packed.get(), packedSize, packed.get());
    }
}

TextGrid::Row& TextGrid::Row::operator=(const Row& other) {
    if (this != &other) *this = Row(other);
    return *this;
}

TextGrid::TextGrid(int rows, int columns) {
    // Columns come first: setColumnCount walks the existing rows, and with none yet, the rows
    // added next are blank and need no resizing.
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
        // A packed buffer holds one entry per column at the count it was written with, so it is
        // unpacked before columnCount_ changes; blank rows stay blank.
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

// Const so that text() can call it; it rewrites the mutable rows_. A blank row gets columnCount_
// empty cells, while a packed row is decoded at the current columnCount_ and its buffer freed.
std::vector<TextGrid::Cell>& TextGrid::looseCells(int row) const {
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (r.isLoose()) return r.cells;
    std::vector<Cell> cells(static_cast<std::size_t>(columnCount_));
    if (r.isPacked()) {
        visitTexts(row, 0, columnCount_ - 1,
                   [&cells](int c, std::string_view text) { cells[c].text = text; });
        r.packed.reset();
        r.packedSize = 0;
    }
    r.cells = std::move(cells);
    return r.cells;
}

template <typename Visit>
void TextGrid::visitTexts(int row, int left, int right, Visit&& visit) const {
    // Entries in a packed buffer vary in length, so reading always starts at column 0, skips the
    // entries before left and stops after right.
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (r.isLoose()) {
        for (int c = left; c <= right; ++c) visit(c, std::string_view(r.cells[c].text));
    } else if (r.isPacked()) {
        const char* in = r.packed.get();
        // Reused for every digit text, so the view passed to visit lives only for that call.
        std::string digits;
        for (int c = 0; c <= right; ++c) {
            const unsigned head = static_cast<unsigned char>(*in++);
            if (head < kDigitsHead) {
                if (c >= left) visit(c, std::string_view(in, head));
                in += head;
                continue;
            }
            const std::size_t count = head - kDigitsHead;
            if (c >= left) {
                digits.resize(count);
                for (std::size_t i = 0; i < count; ++i) {
                    const unsigned byte = static_cast<unsigned char>(in[i / 2]);
                    // Even positions take the high nibble and odd ones the low: 0xA5 gives '.'
                    // then '5'.
                    digits[i] = kDigits[(i % 2 == 0 ? byte >> 4 : byte) & 0xF];
                }
                visit(c, std::string_view(digits));
            }
            in += (count + 1) / 2;
        }
    } else {
        for (int c = left; c <= right; ++c) visit(c, std::string_view());
    }
}

TextGrid::Cell* TextGrid::cellAt(int row, int column) {
    // Handing out a Cell makes its row loose, a blank row included.
    return contains(row, column) ? &looseCells(row)[column] : nullptr;
}

const std::string& TextGrid::text(int row, int column) const {
    if (!contains(row, column)) return kEmpty;
    const Row& r = rows_[row];
    if (r.isLoose()) return r.cells[column].text;
    // A blank row needs no unpacking; a packed one does, since its texts have no string a
    // reference could point to.
    if (!r.isPacked()) return kEmpty;
    return looseCells(row)[column].text;
}

std::string TextGrid::textCopy(int row, int column) const {
    if (!contains(row, column)) return {};
    std::string out;
    visitTexts(row, column, column, [&out](int, std::string_view text) { out = text; });
    return out;
}

void TextGrid::setText(int row, int column, std::string text) {
    if (!contains(row, column)) return;
    // Emptying a cell of a blank row leaves it blank.
    if (text.empty() && !rows_[row].isLoose() && textCopy(row, column).empty()) return;
    cellAt(row, column)->text = std::move(text);
}

void TextGrid::setCurrentCell(CellPos cell) {
    // Collapses the selection to that one cell; a later setSelectionCorner widens it.
    current_ = cell;
    corner_ = cell;
}

void TextGrid::setSelectionCorner(CellPos cell) {
    corner_ = cell;
}

void TextGrid::setCurrentAlignment(CellAlignment alignment) {
    // Ignored outside the sheet; otherwise the row turns loose, and with the alignment set,
    // packRow leaves it loose.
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
    for (const Cell& cell : r.cells) {
        // The packed form has no place for an alignment or colour, so one such cell keeps the
        // whole row loose.
        if (cell.alignment || cell.colour) return;
    }
    auto packed =
        packTexts(columnCount_, [&r](int c) { return std::string_view(r.cells[c].text); });
    if (!packed) return;
    r.packed = std::move(packed->bytes);
    r.packedSize = packed->size;
    // Swapping with an empty vector frees the storage that clear() would keep; a row whose texts
    // were all empty ends blank.
    std::vector<Cell>().swap(r.cells);
}

void TextGrid::setRowTexts(int row, std::span<const std::string> texts) {
    if (row < 0 || row >= rowCount()) return;
    // For example, three texts in a five-column grid write columns 0 to 2 and empty columns 3 and
    // 4; extra texts are ignored.
    texts = texts.first(std::min(texts.size(), static_cast<std::size_t>(columnCount_)));
    const auto textOf = [&texts](int c) {
        return static_cast<std::size_t>(c) < texts.size() ? std::string_view(texts[c])
                                                          : std::string_view();
    };
    auto packed = packTexts(columnCount_, textOf);
    if (!packed) {
        // Too long for a packed row: written cell by cell.
        std::vector<Cell>& cells = looseCells(row);
        for (std::size_t c = 0; c < cells.size(); ++c)
            cells[c] = Cell{std::string(textOf(static_cast<int>(c))), std::nullopt, std::nullopt};
        return;
    }
    rows_[row] = Row{};
    rows_[row].packed = std::move(packed->bytes);
    rows_[row].packedSize = packed->size;
}

void TextGrid::packRows() {
    for (int r = 0; r < rowCount(); ++r) packRow(r);
}

bool TextGrid::rowPacked(int row) const {
    // True for blank rows too, not only packed ones.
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
        // Region columns left of column 0 read as empty, and each one after region.left adds a
        // tab. For left = -2 and right = 1 this adds one tab, and columns 0 and 1 add one each,
        // three in all, so every row has right - left tabs.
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
        // Rows past bottom are dropped. A text ending in CR has one more, empty piece, which
        // empties the left cell of the next row when that row is in the region.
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
            // Pieces past right are dropped; a row with fewer pieces leaves the cells after them
            // as they were.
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
        // Loose rows stay loose with empty cells until packRow turns them blank; packed rows
        // become blank at once.
        if (row.isLoose()) {
            for (Cell& cell : row.cells) cell = Cell{};
        } else {
            row = Row{};
        }
    }
}

void TextGrid::insertRow(int row) {
    // Accepts 0 to rowCount, where rowCount appends at the end; the new row is blank.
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
    // Clamped to the grid; a region wholly outside leaves top > bottom or left > right, and then
    // nothing is kept.
    out.region = {std::max(region.top, 0), std::max(region.left, 0),
                  std::min(region.bottom, rowCount() - 1),
                  std::min(region.right, columnCount_ - 1)};
    const Cell empty;
    for (int r = out.region.top; r <= out.region.bottom; ++r) {
        if (rows_[r].isLoose()) {
            for (int c = out.region.left; c <= out.region.right; ++c) {
                const Cell& cell = rows_[r].cells[c];
                // A cell with only an alignment or colour counts as not empty and is kept.
                if (!(cell == empty)) out.cells.emplace_back(CellPos{r, c}, cell);
            }
            continue;
        }
        // Packed rows give their non-empty texts without unpacking; blank rows give none.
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
        // Per-cell settings and packed buffers are dropped, so only the saved cells come back
        // below.
        clearSheet();
        columnWidths_ = snapshot.columnWidths;
        columnAlignments_ = snapshot.columnAlignments;
        // Cut or padded so that there is one setting per current column.
        columnWidths_.resize(static_cast<std::size_t>(columnCount_));
        columnAlignments_.resize(static_cast<std::size_t>(columnCount_));
    } else {
        const Region& region = snapshot.region;
        for (int r = region.top; r <= region.bottom; ++r) {
            const bool blank =
                r >= 0 && r < rowCount() && !rows_[r].isLoose() && !rows_[r].isPacked();
            // A blank row already matches an empty saved state, so it is not filled with cells
            // just to clear them.
            if (blank) continue;
            for (int c = region.left; c <= region.right; ++c) {
                if (Cell* cell = cellAt(r, c)) *cell = Cell{};
            }
        }
    }
    for (const auto& [pos, saved] : snapshot.cells) {
        // Saved cells outside the current shape are dropped, and each row that gets a saved cell
        // ends loose until packRows packs it again.
        if (Cell* cell = cellAt(pos.row, pos.column)) *cell = saved;
    }
}

}  // namespace qarv
