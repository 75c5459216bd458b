/*
 * Keeps a workbook's sheets in a vector searched by exact name, and each sheet's cells in a map
 * keyed (row, column). The map orders cells row by row and, within a row, by column, which
 * readWorksheetRow relies on to take one row per call. The setters refuse positions outside
 * kMaxSheetRows by kMaxSheetColumns. A number cell also stores its shortest text, so cellText
 * serves both kinds alike. Cell references convert between "A1" form and (row, column).
 */
#include "spreadsheet/workbook.h"

#include <charconv>
#include <cmath>

namespace qarv {

// Linear search; with duplicate names the first sheet wins.
Worksheet* Workbook::sheetNamed(std::string_view name) {
    for (Worksheet& sheet : sheets)
        if (sheet.name == name) return &sheet;
    return nullptr;
}

const Worksheet* Workbook::sheetNamed(std::string_view name) const {
    for (const Worksheet& sheet : sheets)
        if (sheet.name == name) return &sheet;
    return nullptr;
}

Worksheet& Workbook::addSheet(std::string name) {
    // The reference, like pointers from sheetNamed, is invalidated when a later addSheet makes the
    // vector reallocate.
    sheets.push_back(Worksheet{std::move(name), {}});
    return sheets.back();
}

const Cell* findCell(const Worksheet& sheet, int row, int column) {
    const auto it = sheet.cells.find({row, column});
    return it == sheet.cells.end() ? nullptr : &it->second;
}

std::string cellText(const Worksheet& sheet, int row, int column) {
    const Cell* cell = findCell(sheet, row, column);
    return cell ? cell->text : std::string();
}

int readWorksheetRow(const Worksheet& sheet,
                     std::map<std::pair<int, int>, Cell>::const_iterator& at,
                     std::vector<std::string>& cells) {
    cells.clear();
    // 0 cannot be a real row, since rows start at 1.
    if (at == sheet.cells.end()) return 0;
    const int row = at->first.first;
    // Key order keeps a row's cells together and in column order, so the loop stops at the next
    // row's first cell.
    for (; at != sheet.cells.end() && at->first.first == row; ++at) {
        const int column = at->first.second;
        // Out-of-range columns are skipped, but the loop still moves past them.
        if (column < 1 || column > kMaxSheetColumns) continue;
        // Gaps are empty strings: cells in columns 2 and 5 give {"", t2, "", "", t5}.
        if (static_cast<std::size_t>(column) > cells.size()) cells.resize(column);
        cells[column - 1] = at->second.text;
    }
    return row;
}

bool setCellText(Worksheet& sheet, int row, int column, std::string text) {
    if (!isCellInRange(row, column)) return false;
    if (text.empty()) {
        sheet.cells.erase({row, column});
        return true;
    }
    Cell& cell = sheet.cells[{row, column}];
    // Reset first, so a former number cell loses its kind, number and format.
    cell = Cell{};
    cell.text = std::move(text);
    return true;
}

bool setCellNumber(Worksheet& sheet, int row, int column, double value, std::string numberFormat) {
    if (!isCellInRange(row, column)) return false;
    // operator[] creates an absent cell; every field is then set, so no reset is needed.
    Cell& cell = sheet.cells[{row, column}];
    cell.kind = Cell::Kind::Number;
    cell.number = value;
    cell.text = shortestNumberText(value);
    cell.numberFormat = std::move(numberFormat);
    return true;
}

std::string shortestNumberText(double value) {
    if (!std::isfinite(value)) return "#NUM!";
    // Negative zero equals 0.0 here, so it gives "0" rather than to_chars' "-0".
    if (value == 0.0) return "0";
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back exactly; 64 bytes holds
    // any double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Letters then digits: "BH201" gives column 2*26+8 = 60 and row 201, so (201, 60).
std::optional<std::pair<int, int>> parseCellReference(std::string_view reference) {
    std::size_t i = 0;
    long column = 0;
    while (i < reference.size()) {
        char c = reference[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        column = column * 26 + (c - 'A' + 1);
        // Checked on each letter, so a long run of letters cannot overflow column.
        if (column > kMaxSheetColumns) return std::nullopt;
        ++i;
    }
    // i == 0 means no letters; i == size means no digits.
    if (i == 0 || i == reference.size()) return std::nullopt;
    long row = 0;
    for (; i < reference.size(); ++i) {
        const char c = reference[i];
        if (c < '0' || c > '9') return std::nullopt;
        row = row * 10 + (c - '0');
        if (row > kMaxSheetRows) return std::nullopt;
    }
    // Rejects "A0"; leading zeros pass, so "A01" is row 1.
    if (row < 1) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(row), static_cast<int>(column)};
}

// Bijective base 26: 27 gives digit 0 ('A') with 1 left, then 'A', so "AA". Columns of 0 or below
// give "".
std::string columnLetters(int column) {
    std::string letters;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

}  // namespace qarv
