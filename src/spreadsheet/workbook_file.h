#pragma once
// Workbook files: .xlsx and .xls (BIFF8) read and written, OpenDocument
// spreadsheets (.ods, and the flat .fods) read. Failures carry
// the run-time error number the windows report (53 missing file, 76 missing
// folder, 75 no access, 321 a file that is not a readable workbook).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/workbook.h"

namespace qarv {

// Bounds on what a workbook file can make the reader hold.
struct WorkbookReadLimits {
    // One part of an .xlsx or .ods package (a sheet, the shared strings, the
    // workbook, the content) may unpack to at most this many bytes; a larger
    // one makes the file unreadable.
    // An .xls or .fods file may be at most this large.
    std::uint64_t maxPartBytes = 256ull * 1024 * 1024;
    // All parts of an .xlsx package together may unpack to at most this many
    // bytes, however often the workbook names the same part. The texts of an
    // OpenDocument sheet's cells may take as many bytes in all, counting
    // each copy a repetition makes and the spaces <text:s text:c="n"/> stands
    // for.
    std::uint64_t maxTotalBytes = 1024ull * 1024 * 1024;
    // One XML part may hold at most this many elements (its parsed form
    // takes some tens of bytes per element). In an OpenDocument sheet each
    // copy of a cell that a repeated row or column makes counts as four
    // elements (those of a written-out cell); empty repeats count nothing.
    std::size_t maxXmlElements = 8u * 1024 * 1024;
    // A package may hold at most this many files, a workbook this many
    // sheets.
    std::size_t maxPackageEntries = 65536;
    std::size_t maxSheets = 4096;
    // Cells kept over all sheets; further cells are ignored. Also the most
    // shared strings and cell styles kept.
    std::size_t maxCells = 16u * 1024 * 1024;
    // The .xls reader allocates a table of every cell a sheet's size record
    // claims (16 bytes a cell); a file whose sheets claim more in all is
    // refused. Two sheets of the largest size (65536 rows, 256 columns).
    std::uint64_t maxXlsDeclaredCells = 2ull * 65536 * 256;
    // Rows below this one are not read (an .xlsx sheet's reading stops
    // there): what needs only the top of a sheet reads only that.
    long long maxRows = 1048576;
};

// Why a workbook that needs a password is refused, whatever its kind.
inline constexpr const char* kPasswordProtectedReason =
    "password-protected: save it without a password";

struct WorkbookReadResult {
    Workbook book;
    int error = 0;        // a run-time error number; 0 on success
    std::string message;  // what went wrong, for diagnostics
    bool ok() const { return error == 0; }
};

enum class WorkbookFileKind { Xlsx, Xls, Ods, Unknown };

// What the file's content says it is: an OLE2 compound file (.xls), a zip
// package whose "mimetype" part names an OpenDocument type (.ods; also other
// OpenDocument packages, which the reader refuses in words), any other zip
// package (.xlsx), or an XML file whose root is an OpenDocument document
// (.fods). The extension is not looked at.
WorkbookFileKind workbookFileKind(const std::filesystem::path& path);

// Reads a workbook of either kind, chosen by content.
WorkbookReadResult readWorkbookFile(const std::filesystem::path& path,
                                    const WorkbookReadLimits& limits = {});
WorkbookReadResult readXlsxFile(const std::filesystem::path& path,
                                const WorkbookReadLimits& limits = {});
// An OpenDocument spreadsheet, packaged (.ods) or flat (.fods): numbers,
// percentages and currencies as numbers, dates and times as numbers shown as
// the .xlsx reader shows them, booleans as TRUE/FALSE, texts with their
// paragraphs joined by line feeds. The active sheet is the one its settings
// name (ActiveTable), else the first. An encrypted file is refused as
// password-protected, another OpenDocument package as what it is.
WorkbookReadResult readOdsFile(const std::filesystem::path& path,
                               const WorkbookReadLimits& limits = {});
// The active sheet of a workbook, row by row as it is unpacked, for inputs
// of any length.
class SheetRowReader {
  public:
    virtual ~SheetRowReader() = default;
    SheetRowReader(const SheetRowReader&) = delete;
    SheetRowReader& operator=(const SheetRowReader&) = delete;

    // Reads up to the active sheet's rows; false (with error() and
    // message()) when the workbook cannot be read.
    virtual bool open() = 0;
    const std::string& sheetName() const { return sheetName_; }
    // The next row that holds a cell; false at the end, or when the sheet
    // turns out damaged or beyond the limits (then error() and message()
    // say so).
    virtual bool next() = 0;
    // The row's number, and its cells' texts as cellText gives them, column
    // A first (up to its last cell).
    virtual int row() const = 0;
    virtual const std::vector<std::string>& cells() const = 0;
    int error() const { return error_; }
    const std::string& message() const { return message_; }

  protected:
    SheetRowReader(const std::filesystem::path& path, const WorkbookReadLimits& limits)
        : path_(path), limits_(limits) {}

    std::filesystem::path path_;
    WorkbookReadLimits limits_;
    std::string sheetName_;
    int error_ = 0;
    std::string message_;
};

// An .xlsx workbook's active sheet: the workbook's other parts are read
// first, within the limits; then the sheet takes memory for a piece of the
// file and a row at a time, however many rows it has.
class XlsxSheetRows final : public SheetRowReader {
  public:
    explicit XlsxSheetRows(const std::filesystem::path& path,
                           const WorkbookReadLimits& limits = {});
    ~XlsxSheetRows() override;
    bool open() override;
    bool next() override;
    int row() const override;
    const std::vector<std::string>& cells() const override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// An OpenDocument spreadsheet's active sheet, with the cells' texts
// readOdsFile gives. A package's content is parsed as it is unpacked: the
// sheets before the active one are read through (and bounded as readOdsFile
// bounds them), the active sheet's rows are handed on as they come, repeated
// rows one copy at a time, and the rest is read through to check it. Only
// the copies repetition makes count against maxXmlElements, and no cell is
// dropped for maxCells: the memory taken is a piece of the file and a row.
// A flat document (.fods) is one XML file and is read whole.
class OdsSheetRows final : public SheetRowReader {
  public:
    explicit OdsSheetRows(const std::filesystem::path& path, const WorkbookReadLimits& limits = {});
    ~OdsSheetRows() override;
    bool open() override;
    bool next() override;
    int row() const override;
    const std::vector<std::string>& cells() const override;

  private:
    struct State;
    bool fail(const std::string& why);
    bool startContent(const std::string& wanted);
    int makeRows(bool wantOne);

    std::unique_ptr<State> state_;
};

// The active sheet of an .xls file is the current tab its workbook globals
// record (the first sheet when they record none).
WorkbookReadResult readXlsFile(const std::filesystem::path& path,
                               const WorkbookReadLimits& limits = {});

// Writes the workbook as .xlsx under a temporary name in the target folder
// and renames it onto the target when complete; the target is untouched on
// failure. Text cells are written as text, number cells as numbers in their
// number format; numbers keep 16 significant digits, so a double that needs
// all 17 reads back as its 16-digit neighbour. A workbook without sheets is written with one empty
// sheet "Sheet1". Returns 0 or a run-time error number; message says why.
int writeXlsxFile(const Workbook& book, const std::filesystem::path& path,
                  std::string* message = nullptr);

}  // namespace qarv
