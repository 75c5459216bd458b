#pragma once
// A BIFF8 .xls writer for the tests: the program reads .xls workbooks but
// does not write them, and the tests need .xls files of every shape (several
// sheets, a current tab, long texts spread over records, large sheets) to
// read, to damage and to hand to LibreOffice.

#include <filesystem>
#include <string>

#include "spreadsheet/workbook.h"

namespace qarv {
namespace detail {

// The BIFF8 workbook stream of the book: text cells as shared strings,
// number cells as doubles in their number format, the active sheet in
// WINDOW1 and in the sheets' WINDOW2. False with a message for a book an .xls
// cannot hold (a bad sheet name, a cell beyond 65536 rows or 256 columns).
bool biffWorkbookStream(const Workbook& book, std::string& stream, std::string& message);

}  // namespace detail

// Writes the workbook as a BIFF8 .xls under a temporary name beside the
// target, renamed onto it when complete, the target
// untouched on failure. Text cells are written as shared strings (cut at
// 32767 UTF-16 units), number cells as doubles in their number format, the
// active sheet as the current tab. A workbook without sheets gets one empty
// sheet "Sheet1"; a bad or repeated sheet name, or a cell beyond 65536 rows
// or 256 columns, is refused. Returns 0 or a run-time error number; message
// says why.
int writeXlsFile(const Workbook& book, const std::filesystem::path& path,
                 std::string* message = nullptr);

}  // namespace qarv
