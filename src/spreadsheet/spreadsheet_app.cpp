/*
 * Implements the application operations over in-memory workbooks. createExcel makes a new
 * application and records it in a weak registry, so attachExcel finds it only while some caller
 * still holds it. openWorkbook reads a file through readWorkbookFile and keeps the result in the
 * application's workbooks. The sheet getters turn a workbook into a SheetHandle by index, and the
 * cell and save operations act through those handles. Each operation checks its handle first and
 * reports failure as an error number, not an exception.
 */
#include "spreadsheet/spreadsheet_app.h"

#include <algorithm>
#include <cctype>

#include "common/run_errors.h"
#include "spreadsheet/workbook_file.h"

namespace qarv {
namespace {

// Weak, so this registry never keeps an application alive; once every AppHandle is released,
// attachExcel gives an empty handle.
std::weak_ptr<SpreadsheetApp>& runningApp() {
    static std::weak_ptr<SpreadsheetApp> running;
    return running;
}

// Lower-cased so "BOOK.XLS" and "book.xls" compare alike; the unsigned char cast keeps tolower
// defined for bytes above 127.
std::string lowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

AppHandle createExcel() {
    auto app = std::make_shared<SpreadsheetApp>();
    // Replaces any earlier entry: older applications stay usable through their own handles but can
    // no longer be attached.
    runningApp() = app;
    return app;
}

AppHandle attachExcel() {
    return runningApp().lock();
}

SpreadsheetResult<WorkbookHandle> openWorkbook(const AppHandle& app,
                                               const std::filesystem::path& path, std::string* why,
                                               const WorkbookReadLimits& limits) {
    if (!app) return {nullptr, err::kObjectRequired};
    WorkbookReadResult read = readWorkbookFile(path, limits);
    if (!read.ok()) {
        // why is written only on a failed read; on success, and when the application is missing,
        // it is left unchanged.
        if (why) *why = read.message;
        return {nullptr, read.error};
    }
    auto opened = std::make_shared<OpenWorkbook>();
    opened->book = std::move(read.book);
    opened->path = path;
    // The application shares ownership, so the workbook outlives a caller that drops its handle.
    app->workbooks.push_back(opened);
    return {opened, err::kNone};
}

SpreadsheetResult<SheetHandle> firstSheet(const WorkbookHandle& workbook) {
    if (!workbook) return {{}, err::kObjectRequired};
    if (workbook->book.sheets.empty()) return {{}, err::kSubscriptOutOfRange};
    return {SheetHandle{workbook, 0}, err::kNone};
}

SpreadsheetResult<SheetHandle> activeSheet(const WorkbookHandle& workbook) {
    if (!workbook) return {{}, err::kObjectRequired};
    // The stored index is checked because nothing here keeps it within sheets.
    if (workbook->book.activeSheet >= workbook->book.sheets.size())
        return {{}, err::kSubscriptOutOfRange};
    return {SheetHandle{workbook, workbook->book.activeSheet}, err::kNone};
}

SpreadsheetResult<std::string> readCell(const SheetHandle& sheet, int row, int column) {
    // The handle's bool also checks its index against sheets, so the subscript below stays in
    // bounds.
    if (!sheet) return {{}, err::kObjectRequired};
    // cellText does no range check, so this gives out-of-range positions an error instead of an
    // empty text.
    if (!isCellInRange(row, column)) return {{}, err::kSubscriptOutOfRange};
    return {cellText(sheet.workbook->book.sheets[sheet.index], row, column), err::kNone};
}

int writeCell(const SheetHandle& sheet, int row, int column, const std::string& text) {
    if (!sheet) return err::kObjectRequired;
    if (!setCellText(sheet.workbook->book.sheets[sheet.index], row, column, text))
        return err::kSubscriptOutOfRange;
    return err::kNone;
}

int writeNumberCell(const SheetHandle& sheet, int row, int column, double value,
                    const std::string& numberFormat) {
    if (!sheet) return err::kObjectRequired;
    if (!setCellNumber(sheet.workbook->book.sheets[sheet.index], row, column, value, numberFormat))
        return err::kSubscriptOutOfRange;
    return err::kNone;
}

int saveWorkbookAs(const WorkbookHandle& workbook, const std::filesystem::path& path) {
    if (!workbook) return err::kObjectRequired;
    // Only ".xls" is refused: any other name, "out.ods" included, gets .xlsx content.
    if (lowerExtension(path) == ".xls") return err::kPropertyOrMethodNotSupported;
    const int error = writeXlsxFile(workbook->book, path);
    // The path changes only on success, so a failed save keeps the workbook's previous file.
    if (error == err::kNone) workbook->path = path;
    return error;
}

}  // namespace qarv
