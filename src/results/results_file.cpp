/*
 * Writes the results table to a .tsv, .csv or .xlsx file. open() resets the writer, opens either
 * the atomic file or the workbook writer, and writes the heading rows. writeRow() then adds data
 * rows: for the two text kinds they collect in buffer_, which is handed to the file once it
 * reaches kFlushBytes, and commit() writes what remains. For writing side by side, appendRow()
 * composes lines outside the writer, reserveRows() flushes and claims the next stretch of the
 * file, and writeAt() fills it. sheetRow_ counts every row including headings; rows_ counts data
 * rows only.
 */
#include "results/results_file.h"

#include <cstring>
#include <vector>

#include "common/copy_bytes.h"
#include "common/run_files.h"
#include "common/text_cells.h"
#include "results/results_layout.h"
#include "results/results_table.h"
#include "results/results_workbook.h"

namespace qarv {
namespace {

// 128 KiB (131072 bytes). The buffer is written as soon as a row takes it to this size or beyond,
// so a write carries at most one row past it.
constexpr std::size_t kFlushBytes = 128u << 10;

// These four characters force quoting; a cell with none of them is written bare.
bool needsQuotes(const std::string& cell) {
    return cell.find_first_of(",\"\r\n") != std::string::npos;
}

// In a quoted cell the mark goes after the opening quote, so it stays part of the cell's value.
// Each quote is doubled: a"b becomes "a""b".
void appendCsvCell(std::string& out, const std::string& cell, bool text) {
    const bool marked = text && readsAsFormula(cell);
    if (!needsQuotes(cell)) {
        if (marked) out.push_back(kTextCellMark);
        out += cell;
        return;
    }
    out.push_back('"');
    if (marked) out.push_back(kTextCellMark);
    for (char c : cell) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

bool isTextColumn(int c) {
    return resultColumns()[c].kind == ResultKind::Text;
}

// The columns of texts (names, species), in column order.
const std::vector<int>& textColumns() {
    // Worked out once, on first use. Only the formatted cells are looked at, since the columns
    // after them are written empty.
    static const std::vector<int> columns = [] {
        std::vector<int> out;
        for (int c = 0; c < kFormattedCellCount; ++c) {
            if (resultColumns()[c].kind == ResultKind::Text) out.push_back(c);
        }
        return out;
    }();
    return columns;
}

}  // namespace

// lowerExtension makes the match case-insensitive, so "Out.CSV" gives Csv. Any other extension, or
// none, gives no kind.
std::optional<ResultsFileKind> resultsFileKindOf(const std::filesystem::path& path) {
    const std::string ext = lowerExtension(path);
    if (ext == ".tsv") return ResultsFileKind::Tsv;
    if (ext == ".csv") return ResultsFileKind::Csv;
    if (ext == ".xlsx") return ResultsFileKind::Xlsx;
    return std::nullopt;
}

const std::string& ResultsFileWriter::error() const {
    // The writer's own message comes first; otherwise the message of the backend that the kind
    // uses.
    if (!error_.empty()) return error_;
    return kind_ == ResultsFileKind::Xlsx ? xlsx_.error() : file_.error();
}

bool ResultsFileWriter::open(const std::filesystem::path& target, ResultsFileKind kind,
                             const NumberFormatSettings& settings) {
    // Every field is reset, so one writer can be opened again after an earlier file.
    kind_ = kind;
    settings_ = settings;
    rows_ = 0;
    sheetRow_ = 0;
    buffer_.clear();
    error_.clear();
    const bool opened =
        kind == ResultsFileKind::Xlsx ? xlsx_.open(target, "Results") : file_.open(target);
    if (!opened) return false;
    // sheetRow_ is still below kResultsHeadingRows for these rows, so writeCells writes them as
    // plain text: unmarked, and never as numbers.
    const ResultsTable headings;  // the two heading rows, from the one layout
    for (int r = 0; r < kResultsHeadingRows; ++r) {
        std::string cells[kResultColumnCount];
        for (int c = 0; c < kResultColumnCount; ++c) cells[c] = headings.text(r, c);
        writeCells(cells, kResultColumnCount);
    }
    return true;
}

namespace {

// A row of cells as a line of a .tsv or .csv file. Data rows' text cells
// are marked where a spreadsheet would run them.
void appendTextCells(std::string& out, ResultsFileKind kind, const std::string* cells, int count,
                     bool dataRow) {
    const auto& columns = resultColumns();
    // Heading rows never get the mark, whatever their column.
    const auto isText = [&](int c) { return dataRow && columns[c].kind == ResultKind::Text; };
    if (kind == ResultsFileKind::Tsv) {
        for (int c = 0; c < kResultColumnCount; ++c) {
            if (c > 0) out.push_back('\t');
            // Columns past `count` are left empty but keep their tabs, so every line has the same
            // number of fields.
            if (c >= count) continue;
            if (isText(c)) {
                appendTextCell(out, cells[c]);
            } else {
                out += cells[c];
            }
        }
        out.push_back('\n');
    } else {
        for (int c = 0; c < kResultColumnCount; ++c) {
            if (c > 0) out.push_back(',');
            if (c < count) appendCsvCell(out, cells[c], isText(c));
        }
        out += "\r\n";
    }
}

// A data row as a line of a .tsv file, in one pass: the cells and their
// tabs are copied into room made at once.
void appendTsvRow(std::string& out, const SampleRow& row) {
    // Only the text columns can hold a cell that reads as a formula; a row
    // with none such (the usual row) is copied without looking.
    std::size_t marks = 0;
    // Each mark adds one byte to the room made below.
    for (const int c : textColumns()) marks += readsAsFormula(row[c]) ? 1 : 0;
    const bool anyMark = marks > 0;
    // kResultColumnCount - 1 tabs plus the line end make kResultColumnCount bytes. With two marked
    // cells, the room is that plus 2 plus the lengths of the cells.
    std::size_t size = kResultColumnCount + marks;  // the tabs, the line end, the marks
    for (int c = 0; c < kFormattedCellCount; ++c) size += row[c].size();
    const std::size_t at = out.size();
    out.resize(at + size);
    char* p = out.data() + at;
    // Without marks, the formula test for each cell is skipped.
    if (!anyMark) {
        for (int c = 0; c < kFormattedCellCount; ++c) {
            if (c > 0) *p++ = '\t';
            copyBytes(p, row[c].data(), row[c].size());
            p += row[c].size();
        }
    } else {
        for (int c = 0; c < kFormattedCellCount; ++c) {
            if (c > 0) *p++ = '\t';
            if (isTextColumn(c) && readsAsFormula(row[c])) *p++ = kTextCellMark;
            copyBytes(p, row[c].data(), row[c].size());
            p += row[c].size();
        }
    }
    // The columns after the formatted cells get only their tabs; the last byte of the room is the
    // line end.
    for (int c = kFormattedCellCount; c < kResultColumnCount; ++c) *p++ = '\t';
    *p = '\n';
}

// The cells of a packed row, one text each.
const SampleRow& unpacked(const PackedSampleRow& row) {
    // thread_local lets appendRow run in several threads at once. The returned row is overwritten
    // by the next call on the same thread, so it must be used before then.
    thread_local SampleRow cells;
    for (int c = 0; c < kFormattedCellCount; ++c) cells[c].assign(row[c]);
    return cells;
}

}  // namespace

void ResultsFileWriter::writeCells(const std::string* cells, int count) {
    if (kind_ == ResultsFileKind::Xlsx) {
        for (int c = 0; c < count; ++c) {
            // Heading rows are always text. In data rows, resultsNumberCell decides which cells
            // become numbers with a display format.
            const auto number = sheetRow_ >= kResultsHeadingRows
                                    ? resultsNumberCell(c, cells[c], settings_)
                                    : std::nullopt;
            if (number) {
                xlsx_.number(sheetRow_, c, number->value, std::string(number->format));
            } else {
                xlsx_.text(sheetRow_, c, cells[c]);
            }
        }
    } else {
        appendTextCells(buffer_, kind_, cells, count, sheetRow_ >= kResultsHeadingRows);
    }
    ++sheetRow_;
    // For .xlsx the buffer stays empty, so this never flushes.
    if (buffer_.size() >= kFlushBytes) flush();
}

void ResultsFileWriter::flush() {
    file_.write(buffer_);
    buffer_.clear();
}

void ResultsFileWriter::writeRow(const SampleRow& row) {
    // Data rows of a .tsv file take the one-pass path; .csv and .xlsx rows go through writeCells.
    if (kind_ == ResultsFileKind::Tsv) {
        appendTsvRow(buffer_, row);
        ++sheetRow_;
        if (buffer_.size() >= kFlushBytes) flush();
    } else {
        writeCells(row.data(), kFormattedCellCount);
    }
    ++rows_;
}

void ResultsFileWriter::appendRow(std::string& out, const PackedSampleRow& row) const {
    bool marks = false;
    // Any text cell that reads as a formula sends the row through the unpacked path, which adds
    // the mark.
    for (const int c : textColumns()) marks = marks || readsAsFormula(row[c]);
    if (kind_ == ResultsFileKind::Tsv && !marks) {
        // The packed row is the line already, but for the untitled
        // columns' tabs and the line end.
        out += row.cellsWithTabs();
        out.append(kResultColumnCount - kFormattedCellCount - 1, '\t');
        out += '\n';
    } else if (kind_ == ResultsFileKind::Tsv) {
        appendTsvRow(out, unpacked(row));
    } else {
        appendTextCells(out, kind_, unpacked(row).data(), kFormattedCellCount, true);
    }
}

void ResultsFileWriter::writeRow(const PackedSampleRow& row) {
    if (kind_ == ResultsFileKind::Xlsx) {
        writeRow(unpacked(row));
        return;
    }
    appendRow(buffer_, row);
    ++sheetRow_;
    ++rows_;
    if (buffer_.size() >= kFlushBytes) flush();
}

std::uint64_t ResultsFileWriter::reserveRows(std::size_t bytes, long long rows) {
    // rows_ counts the reserved rows now, before writeAt() fills them.
    flush();  // what was written before goes first
    rows_ += rows;
    return file_.reserve(bytes);
}

bool ResultsFileWriter::writeAt(std::uint64_t offset, std::string_view lines) {
    return file_.writeAt(offset, lines);
}

bool ResultsFileWriter::commit() {
    // Workbook output never uses the buffer.
    if (kind_ == ResultsFileKind::Xlsx) return xlsx_.commit();
    flush();
    return file_.commit();
}

// Both backends are discarded, whatever the kind, along with any buffered lines.
void ResultsFileWriter::discard() {
    buffer_.clear();
    xlsx_.discard();
    file_.discard();
}

}  // namespace qarv
