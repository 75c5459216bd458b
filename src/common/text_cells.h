#pragma once
// Text cells of the CSV and TSV files the program writes. A spreadsheet that
// opens such a file takes a cell beginning with "=", "+", "-" or "@" (or a
// tab or carriage return before one) for a formula and runs it; a text cell
// that begins so is written with a leading apostrophe, which the spreadsheet
// shows as text. Number cells are written as they are ("-0.12" stays a
// number), and workbooks need none of this: their texts are typed as texts.

#include <string>
#include <string_view>

namespace qarv {

inline constexpr char kTextCellMark = '\'';

constexpr bool readsAsFormula(std::string_view text) {
    if (text.empty()) return false;
    switch (text.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return true;
        default:
            return false;
    }
}

// Appends a text cell's content, marked when it would read as a formula
// (to a std::string or a TextBuffer).
template <typename Text>
void appendTextCell(Text& out, std::string_view text) {
    if (readsAsFormula(text)) out.push_back(kTextCellMark);
    out += text;
}

// The same for a TSV cell, whose tabs and line breaks become spaces.
template <typename Text>
void appendTsvTextCell(Text& out, std::string_view text) {
    if (readsAsFormula(text)) out.push_back(kTextCellMark);
    for (char c : text) out.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
}

}  // namespace qarv
