/*
 * Brings one table, either a loaded worksheet or a delimited text file, into the analysis sheet.
 * TableRows hides the source so that importRows can step through rows and read cells the same way
 * for both. importRows reads the first row and chooses a layout from it. Position layouts make the
 * source copy itself onto the sheet cell for cell. Header-named layouts build one analysis per row
 * and write its three value blocks into the next sheet row. The result carries an error or the
 * description lines for the user.
 */
#include "batch/sheet_import.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "common/enum_table.h"
#include "sheet/analysis_file.h"
#include "spreadsheet/workbook_import.h"

namespace qarv {
namespace {

// A row counts as blank when every cell holds only spaces and tabs; a row with no cells at all is
// blank too.
bool isBlankRow(const std::vector<std::string>& cells) {
    for (const std::string& c : cells) {
        if (c.find_first_not_of(" \t") != std::string::npos) return false;
    }
    return true;
}

// A number written with a decimal comma ("55,12") as the sheet reads
// numbers, with a point; any other text stays as it is.
std::string withDecimalPoint(std::string text, char decimal) {
    // Only a comma decimal needs changing; with a point decimal the text already reads as the
    // sheet reads numbers.
    if (decimal != ',') return text;
    const std::size_t comma = text.find(',');
    // Exactly one comma is required. "1,234,5" stays as it is, since more than one comma cannot be
    // a single decimal comma.
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return text;
    std::string pointed = text;
    pointed[comma] = '.';
    const char* begin = pointed.c_str();
    char* end = nullptr;
    // strtod checks that the pointed text is a number. "55,12" gives "55.12", and trailing blanks
    // are allowed. "a,b" (nothing parsed) and "5,1x" (text after the number) keep their comma.
    std::strtod(begin, &end);
    if (end == begin) return text;
    for (const char* p = end; *p != '\0'; ++p) {
        if (*p != ' ') return text;
    }
    return pointed;
}

// A cell of the sheet as a workbook load leaves it: tabs and line breaks
// become blanks, so the cell cannot split at the next save or copy.
void setCell(AnalysisSheet& sheet, int row, int column, std::string text) {
    // The cell is selected first, and the text is then written into whatever cell is current.
    sheet.setCurrentCell({row, column});
    sheet.setCurrentText(sheetCellText(std::move(text)));
}

// The rows of a table, one at a time: for a workbook the rows that hold a
// cell, for delimited text every record.
class TableRows : public BatchRecord {
  public:
    // Moves to the next row and fills cells_. It returns false at the end of the table or when the
    // reader fails.
    virtual bool next() = 0;
    // The current row is the table's first (row 1 of a worksheet).
    virtual bool firstRow() const = 0;
    // Worksheet rows have no read error, so only the delimited reader overrides this.
    virtual std::string error() const { return {}; }
    // The table laid out like the sheet, put into it by position: with the
    // row numbers, the block A1:BH201 cell for cell; the 60 data columns
    // alone, one column to the right below the sheet's own titles.
    virtual void copyByPosition(AnalysisSheet& sheet, BatchLayoutKind kind) = 0;
    const std::vector<std::string>& cells() const { return cells_; }
    std::size_t size() const override { return cells_.size(); }
    // An index past the row's last cell reads as an empty cell, so short rows need no padding.
    std::string_view raw(std::size_t i) const override {
        return i < cells_.size() ? std::string_view(cells_[i]) : std::string_view{};
    }
    std::string text(std::size_t i) const override { return std::string(raw(i)); }

  protected:
    std::vector<std::string> cells_;
};

class WorksheetRows : public TableRows {
  public:
    // readWorksheetRow advances at_ through the cells and fills cells_ for one row. It returns
    // that row's worksheet number, or 0 when no cells remain.
    explicit WorksheetRows(const Worksheet& sheet) : sheet_(sheet), at_(sheet.cells.begin()) {}
    bool next() override {
        const int row = readWorksheetRow(sheet_, at_, cells_);
        if (row == 0) return false;
        row_ = row;
        return true;
    }
    // Worksheet rows are numbered as stored. A worksheet whose first filled row is below row 1 is
    // therefore treated as having no title row.
    bool firstRow() const override { return row_ == 1; }
    void copyByPosition(AnalysisSheet& sheet, BatchLayoutKind kind) override {
        if (kind != BatchLayoutKind::SheetColumns) {
            importWorksheetBlock(sheet_, sheet);
            return;
        }
        newSheet(sheet);
        // Worksheet row r + 1 goes to sheet row r, so worksheet row 1 (the titles) is never copied
        // and the new sheet keeps its own. Empty cells are skipped and keep what newSheet left
        // there.
        for (int r = 1; r <= kLastDataRow; ++r) {
            for (int c = 1; c <= kLastDataColumn; ++c) {
                std::string text = cellText(sheet_, r + 1, c);
                if (!text.empty()) setCell(sheet, r, c, std::move(text));
            }
        }
    }

  private:
    const Worksheet& sheet_;
    // The map is ordered by (row, column), so each row's cells come one after another and rows
    // come in ascending order.
    std::map<std::pair<int, int>, Cell>::const_iterator at_;
    int row_ = 0;
};

class DelimitedRows : public TableRows {
  public:
    // Must be called before next(). The path and format are kept so that copyByPosition can read
    // the file again.
    bool open(const std::filesystem::path& path, DelimitedFormat format) {
        path_ = path;
        format_ = format;
        return reader_.open(path, format);
    }
    bool next() override {
        cells_.clear();
        if (!reader_.next()) return false;
        for (std::size_t i = 0; i < reader_.fieldCount(); ++i) {
            cells_.push_back(reader_.fieldText(i));
        }
        return true;
    }
    std::string error() const override { return reader_.error(); }
    char decimal() const override { return reader_.decimal(); }
    // The reader's line counter says whether the current record came from the file's first line.
    bool firstRow() const override { return reader_.line() == 1; }
    void copyByPosition(AnalysisSheet& sheet, BatchLayoutKind kind) override {
        // Read again from the top: record r is sheet row r.
        DelimitedReader reader;
        const bool withRowNumbers = kind != BatchLayoutKind::SheetColumns;
        if (withRowNumbers) {
            sheet.setColumnCount(kImportColumns);
            sheet.setRowCount(kImportRows);
        } else {
            newSheet(sheet);
        }
        if (!reader.open(path_, format_)) return;
        while (reader.next()) {
            // Record on line n is sheet row n - 1 (blank lines are rows too).
            if (reader.line() < 1 || reader.line() > static_cast<std::size_t>(kLastDataRow) + 1)
                break;
            const int r = static_cast<int>(reader.line()) - 1;
            if (!withRowNumbers && r == 0) continue;  // the sheet's own titles stay
            const int offset = withRowNumbers ? 0 : 1;
            const int columns = withRowNumbers ? kImportColumns : kLastDataColumn;
            for (int c = 0; c < columns && static_cast<std::size_t>(c) < reader.fieldCount(); ++c) {
                setCell(sheet, r, c + offset,
                        withDecimalPoint(reader.fieldText(c), reader.decimal()));
            }
        }
    }

  private:
    std::filesystem::path path_;
    DelimitedFormat format_ = DelimitedFormat::Csv;
    DelimitedReader reader_;
};

// A value as the shortest text that reads back as the same number.
std::string numberText(double v) {
    // to_chars writes the shortest round-trip form, for example 55.1 as "55.1", with no padding or
    // trailing zeros.
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Writes one block of a sheet row. Values equal to 0 are left as empty cells, and an empty name
// writes nothing, so missing and zero values look alike on the sheet.
template <std::size_t N>
void setBlock(AnalysisSheet& sheet, int row, int nameColumn, int firstValueColumn,
              const std::string& name, const std::array<double, N>& values) {
    if (!name.empty()) setCell(sheet, row, nameColumn, name);
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] != 0) {
            setCell(sheet, row, firstValueColumn + static_cast<int>(i), numberText(values[i]));
        }
    }
}

// Items are separated by ", "; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

// Appended after the layout detector's own error, so a refused file also says which first rows are
// accepted.
constexpr std::string_view kExpected =
    "expected the analysis sheet's layout (first title \"Row No\" or \"Sample No [Oxyspinel]\") "
    "or columns titled by oxide (\"SiO2\", \"Al2O3\", \"FeO\" ...) or element (\"Cu\", \"S\" "
    "...) with one analysis per row";

// The rows after the first non-blank one, by the layout it gives.
SheetImport importRows(TableRows& rows, AnalysisSheet& sheet) {
    SheetImport result;
    // A title row must be the first record or worksheet row and must not be blank; otherwise the
    // whole table is taken by position. An empty table also lands here.
    const bool haveHeader = rows.next() && rows.firstRow() && !isBlankRow(rows.cells());
    if (!rows.error().empty()) {
        result.error = rows.error();
        return result;
    }
    if (!haveHeader) {
        // No titles: the sheet's layout by position, as a load always took it.
        rows.copyByPosition(sheet, BatchLayoutKind::SheetWithRowNumbers);
        return result;
    }
    std::string error;
    const BatchLayout layout = detectLayout(rows.cells(), error);
    if (!error.empty()) {
        result.error = error + "; " + std::string(kExpected);
        return result;
    }
    result.kind = layout.kind;
    result.lines = layoutLines(layout);
    if (layout.kind != BatchLayoutKind::HeaderNamed) {
        // Position layouts ignore the rows still unread here, because the copy works from the
        // whole source.
        rows.copyByPosition(sheet, layout.kind);
        return result;
    }
    // Columns the sheet cannot hold are reported one by one with their 1-based position.
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        const ColumnTarget::Kind kind = layout.columns[i].kind;
        if (kind == ColumnTarget::Kind::Fe3Ratio) {
            result.lines.push_back(
                "column " + std::to_string(i + 1) +
                " (measured Fe3+/ΣFe) is not kept: the analysis sheet has no such column, and its "
                "run takes the ferric iron chosen for the whole run; qarvelion-cli batch uses it "
                "row by row");
        } else if (kind == ColumnTarget::Kind::OxideError) {
            result.lines.push_back("column " + std::to_string(i + 1) +
                                   " (an oxide's 1σ) is not kept: the analysis sheet has no such "
                                   "column; qarvelion-cli batch --uncertainty draws with it");
        }
    }
    newSheet(sheet);
    RowInput in;
    std::vector<CellNote> notes;
    std::size_t notANumber = 0;
    while (rows.next()) {
        // Without a sample column, a row is named by the sheet row it is about to take. The third
        // kept analysis is named "3"; rows that buildRowInput rejects use no number.
        const std::string defaultName =
            layout.hasSampleColumn ? std::string() : std::to_string(result.analyses + 1);
        notes.clear();
        if (!buildRowInput(layout, rows, defaultName, in, notes)) continue;
        // Once kLastDataRow analyses are placed, later rows are counted in leftOut but still read,
        // so a later reader error is still caught.
        if (result.analyses == static_cast<std::size_t>(kLastDataRow)) {
            ++result.leftOut;
            continue;
        }
        const int row = static_cast<int>(++result.analyses);
        // Non-number notes are counted only for rows actually placed on the sheet.
        for (const CellNote& n : notes) notANumber += n.kind == CellNote::Kind::NotANumber;
        setBlock(sheet, row, kOxySampleColumn, kOxyFirstValueColumn, in.oxySampleName, in.oxides);
        setBlock(sheet, row, kThioSampleColumn, kThioFirstValueColumn, in.thio.sampleName,
                 in.thio.wt);
        setBlock(sheet, row, kSelenoSampleColumn, kSelenoFirstValueColumn, in.seleno.sampleName,
                 in.seleno.wt);
    }
    if (!rows.error().empty()) {
        result.error = rows.error();
        return result;
    }
    if (notANumber > 0) {
        result.lines.push_back(std::to_string(notANumber) +
                               (notANumber == 1 ? " cell holds" : " cells hold") +
                               " text that is not a number, read as batch reads it");
    }
    result.lines.push_back(std::to_string(result.analyses) +
                           (result.analyses == 1 ? " analysis" : " analyses") +
                           " read into the sheet, one per row");
    if (result.leftOut > 0) {
        result.lines.push_back(
            "more analyses follow than the sheet's 200 rows hold and were not loaded; "
            "qarvelion-cli batch calculates files of any length");
    }
    return result;
}

}  // namespace

// One description per layout kind, listed in the enum's order, and checked by the static_assert
// below.
constexpr EnumEntry<BatchLayoutKind, std::string_view> kLayoutNames[] = {
    {BatchLayoutKind::SheetWithRowNumbers,
     "the analysis sheet's layout (row numbers and 60 data columns by position)"},
    {BatchLayoutKind::SheetColumns, "the analysis sheet's 60 data columns by position"},
    {BatchLayoutKind::AnalysisFileRows,
     "an analysis file (the sheet's 60 data columns by position)"},
    {BatchLayoutKind::HeaderNamed, "columns named by oxide or element, one analysis per row"}};
static_assert(coversInOrder(kLayoutNames, BatchLayoutKind::HeaderNamed));

std::string layoutName(const BatchLayout& layout) {
    return std::string(lookup(kLayoutNames, layout.kind));
}

std::vector<std::string> layoutLines(const BatchLayout& layout) {
    // Lines come in a fixed order: layout name, columns used, the missing sample-name note
    // (header-named only), columns ignored, then each warning.
    std::vector<std::string> lines{layoutName(layout)};
    if (!layout.used.empty()) lines.push_back("columns used: " + joined(layout.used));
    if (layout.kind == BatchLayoutKind::HeaderNamed && !layout.hasSampleColumn) {
        lines.push_back("no sample-name column; each row is named by its row number");
    }
    if (!layout.ignored.empty()) lines.push_back("columns ignored: " + joined(layout.ignored));
    for (const std::string& w : layout.warnings) lines.push_back(w);
    return lines;
}

SheetImport importWorksheet(const Worksheet& worksheet, AnalysisSheet& sheet) {
    WorksheetRows rows(worksheet);
    return importRows(rows, sheet);
}

SheetImport importDelimited(const std::filesystem::path& path, DelimitedFormat format,
                            AnalysisSheet& sheet) {
    DelimitedRows rows;
    // A file the reader cannot open returns the reader's error before anything is written to the
    // sheet.
    if (!rows.open(path, format)) {
        SheetImport refused;
        refused.error = rows.error();
        return refused;
    }
    return importRows(rows, sheet);
}

}  // namespace qarv
