#pragma once
// The tidy table: the results of a run as analysis software reads them. One
// header row of unique machine-readable names (snake_case ASCII: "sample",
// "ox_SiO2_wt", "ox_Fe3_apfu", "thio_species" ...), then one row per
// analysed row; no spacer columns; numbers unrounded, as the shortest text
// that reads back as the same double, in C format whatever the locale;
// empty cells where a block holds no analysis or is not shown; texts as
// UTF-8. Rows without any analysis (no value in any block) are left out.
//
// The columns come from one table (tidyColumns()) that names each, says
// what it holds and in which unit, and how its value is taken from the
// row's results and checks; the writer, the help page and the tests all
// read it.
//
// Files, written row by row in flat memory under a temporary name and put
// in place by commit():
//  - .csv: RFC 4180 (comma; cells with a comma, quote or line break quoted),
//    UTF-8, LF line ends;
//  - .tsv: tabs, UTF-8, LF line ends; tabs and line breaks inside texts
//    become spaces;
//  - .xlsx: one sheet "Tidy", numbers as numbers, texts as texts.
// In .csv and .tsv a text cell that a spreadsheet would take for a formula
// begins with an apostrophe (common/text_cells.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/end_members.h"
#include "calc/row_calculation.h"
#include "common/atomic_file.h"
#include "common/text_buffer.h"
#include "results/row_checks.h"
#include "spreadsheet/xlsx_stream_writer.h"

namespace qarv {

// When a column holds a value; empty otherwise.
enum class TidyWhen {
    Always,
    Analysed,  // the column's block holds an analysis (any value other than 0)
    Shown,     // the block is shown in the results table (see row_checks.h)
};

enum class TidyKind { Integer, Number, Text };

// What a column's value is taken from.
struct TidyInput {
    long row;  // the row's number in the run
    const RowResults& results;
    const RowChecks& checks;
    // The row's end-member fractions, where the caller worked them out once
    // for all the em_ columns; null: each column works them out.
    const std::optional<EndMemberFractions>* endMembers = nullptr;
};

struct TidyColumn {
    std::string name;     // unique, [a-z0-9_] with chemical symbols as written ("ox_SiO2_wt")
    std::string meaning;  // what it holds, in words, for the help
    std::string unit;     // "wt%", "apfu", "" for ratios, names and counts
    TidyKind kind;
    CheckBlock block;  // the block whose presence TidyWhen reads
    TidyWhen when;
    // The value of a number column (non-finite: empty).
    std::function<double(const TidyInput&)> number;
    // The text of a text column, appended.
    std::function<void(const TidyInput&, std::string&)> text;
};

const std::vector<TidyColumn>& tidyColumns();

// One row of the table: a cell per column, in column order. A number column
// holds its value (NaN when empty), a text column its text.
struct TidyCell {
    double number = 0;
    std::string text;
    bool empty = true;
};
using TidyRow = std::vector<TidyCell>;

// The cells of one row, into `out` (whose storage is reused); false, with
// `out` emptied, for a row that holds no analysis (no value in any block),
// which the table leaves out.
bool makeTidyRow(const TidyInput& input, TidyRow& out);

enum class TidyFileKind { Csv, Tsv, Xlsx };
// The kind a file name's extension asks for (case-insensitive), if any.
std::optional<TidyFileKind> tidyFileKindOf(const std::filesystem::path& path);
inline constexpr std::string_view kTidyFileNames = ".csv, .tsv or .xlsx";

// The rows of a .csv or .tsv tidy table as text, composed apart from the
// file: a batch's jobs compose their rows, and write them in order.
class TidyTextRows {
  public:
    explicit TidyTextRows(TidyFileKind kind = TidyFileKind::Csv) : kind_(kind) {}
    // Appends the row's line, unless it holds no analysis; whether it did.
    bool append(const TidyInput& input);
    // Appends the line of cells made by makeTidyRow.
    void append(const TidyRow& row);
    TextBuffer& text() { return buffer_; }

  private:
    void appendText(std::string_view text);

    TidyFileKind kind_;
    std::string text_;  // a text cell being made
    TextBuffer buffer_;
};

class TidyFileWriter {
  public:
    // Creates the temporary file and writes the header row.
    bool open(const std::filesystem::path& target, TidyFileKind kind);
    void writeRow(const TidyRow& row);
    // Makes the row's cells and writes them, unless the row holds no
    // analysis.
    void writeRow(const TidyInput& input);
    // Rows composed by TidyTextRows of this file's kind (.csv or .tsv),
    // written side by side with other pieces: reserveRows() gives the next
    // `bytes`, of `rows` rows, their place (in row order, one thread at a
    // time), and writeAt() writes the text there, from any thread. A failure
    // is reported by commit().
    std::uint64_t reserveRows(std::size_t bytes, long long rows);
    bool writeAt(std::uint64_t offset, std::string_view text) {
        return file_.writeAt(offset, text);
    }
    TidyFileKind kind() const { return kind_; }
    bool commit();
    void discard();
    const std::string& error() const;
    long long rows() const { return rows_; }

  private:
    void flush();

    TidyFileKind kind_ = TidyFileKind::Csv;
    AtomicFile file_;
    XlsxStreamWriter xlsx_;
    TidyRow row_;        // reused from row to row
    TidyTextRows text_;  // the .csv or .tsv text not yet written
    std::string error_;
    long long rows_ = 0;
};

}  // namespace qarv
