/*
 * Round-trips workbooks through writeXlsxFile and readWorkbookFile, checking cell kinds, text,
 * numbers, sheet names and the active sheet, and looks inside the written package for what the
 * reader does not take back. The SaveWorkbookAs cases drive the handle functions createExcel,
 * openWorkbook, firstSheet, writeCell and saveWorkbookAs, and check the error code each misuse
 * gives. Failure cases check that the target keeps its old bytes and that no extra file stays in
 * the folder, either by counting the folder's entries or by injecting a fault at the file-creation
 * step. The Application cases cover absent handles and which instance attachExcel finds.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/run_errors.h"
#include "file_write_faults.h"
#include "spreadsheet/package_fixtures.h"
#include "spreadsheet/spreadsheet_app.h"
#include "spreadsheet/workbook_file.h"
#include "test_support.h"

namespace qarv {
namespace {

// Two sheets are used so that the second sheet's name, its far corner cell and activeSheet = 1
// prove that more than the first sheet survives. The first sheet mixes a digit stored as text,
// leading and trailing blanks, characters XML must escape, a cell out at column 171, and numbers
// with format codes.
TEST(XlsxRoundTrip, TextAndNumbersReadBackAsWritten) {
    Workbook book;
    book.addSheet("Results");
    book.addSheet("Notes");
    Worksheet& results = book.sheets[0];
    setCellText(results, 1, 1, "Qarvelion");
    setCellText(results, 1, 2, "1");  // a digit written as text stays text
    setCellText(results, 2, 1, "Sample No");
    setCellText(results, 3, 171, "Fe\xC2\xB3\xE2\x81\xBA / \xCE\xA3 < & >");
    setCellText(results, 4, 1, "  padded  ");
    setCellNumber(results, 3, 2, 12.5, "#,##0.000");
    setCellNumber(results, 3, 3, 100.0, "#,##0.0000");
    setCellNumber(results, 3, 4, 0.1 + 0.2);  // needs 17 significant digits; the file keeps 16
    setCellNumber(results, 3, 5, -1234567.875, "#,###0.000");
    setCellText(book.sheets[1], 201, 60, "corner");
    book.activeSheet = 1;

    test::TempDir dir;
    const auto path = dir.path() / "Output.xlsx";
    std::string message;
    ASSERT_EQ(writeXlsxFile(book, path, &message), err::kNone) << message;
    // The folder is fresh, so exactly one entry means only Output.xlsx is there.
    EXPECT_EQ(test::entriesIn(dir.path()), 1u) << "no temporary file is left behind";

    const WorkbookReadResult read = readWorkbookFile(path);
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_EQ(read.book.sheets.size(), 2u);
    EXPECT_EQ(read.book.sheets[0].name, "Results");
    EXPECT_EQ(read.book.sheets[1].name, "Notes");
    EXPECT_EQ(read.book.activeSheet, 1u);
    const Worksheet& back = read.book.sheets[0];
    // Equal counts, together with the per-cell loop below, show the reader neither drops cells nor
    // adds any.
    EXPECT_EQ(back.cells.size(), results.cells.size());
    for (const auto& [at, cell] : results.cells) {
        const Cell* got = findCell(back, at.first, at.second);
        // On failure the output names the cell as its column letters followed by the row number.
        ASSERT_NE(got, nullptr) << columnLetters(at.second) << at.first;
        EXPECT_EQ(got->kind, cell.kind) << columnLetters(at.second) << at.first;
        // Column 4 holds only the 0.1 + 0.2 cell, whose exact value cannot come back, so its text
        // and number are left to the check after the loop.
        if (at.second != 4) {
            EXPECT_EQ(got->text, cell.text) << columnLetters(at.second) << at.first;
        }
        if (cell.kind == Cell::Kind::Number && at.second != 4) {
            EXPECT_EQ(got->number, cell.number);
        }
    }
    // 0.1 + 0.2 is 0.30000000000000004. Kept to 16 significant digits it becomes
    // 0.3000000000000000, which reads back as the text "0.3".
    EXPECT_EQ(cellText(back, 3, 4), "0.3");
    EXPECT_EQ(cellText(read.book.sheets[1], 201, 60), "corner");
}

TEST(XlsxRoundTrip, NumberFormatsAreWrittenToTheStyles) {
    Workbook book;
    setCellNumber(book.addSheet("S"), 1, 1, 1.5, "#,##0.000");
    test::TempDir dir;
    const auto path = dir.path() / "fmt.xlsx";
    ASSERT_EQ(writeXlsxFile(book, path), err::kNone);
    // The reader does not take formats back, so look into the package.
    const std::string styles = test::readZipPart(path, "xl/styles.xml");
    // The exact format code given to setCellNumber must appear as a formatCode attribute in the
    // styles part.
    EXPECT_NE(styles.find("formatCode=\"#,##0.000\""), std::string::npos) << styles;
}

// A Workbook with no sheets still gives a file the reader opens, holding exactly one sheet with no
// cells.
TEST(XlsxRoundTrip, WorkbookWithoutSheetsGetsOneEmptySheet) {
    test::TempDir dir;
    const auto path = dir.path() / "empty.xlsx";
    ASSERT_EQ(writeXlsxFile(Workbook{}, path), err::kNone);
    const WorkbookReadResult read = readWorkbookFile(path);
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_EQ(read.book.sheets.size(), 1u);
    EXPECT_TRUE(read.book.sheets[0].cells.empty());
}

// Seeds a file, edits it through the handle functions and saves it under a new name. The open
// workbook's path then follows the copy, while the seed file keeps its old value.
TEST(SaveWorkbookAs, EditsMadeThroughTheInterfaceReachTheFile) {
    test::TempDir dir;
    Workbook seed;
    setCellText(seed.addSheet("Sheet1"), 1, 1, "old");
    ASSERT_EQ(writeXlsxFile(seed, dir.path() / "Output.xlsx"), err::kNone);

    const AppHandle app = createExcel();
    // While app still holds the instance, attachExcel returns that same instance.
    EXPECT_EQ(attachExcel(), app);
    const auto book = openWorkbook(app, dir.path() / "Output.xlsx");
    ASSERT_TRUE(book.ok());
    const auto sheet = firstSheet(book.value);
    ASSERT_TRUE(sheet.ok());
    EXPECT_EQ(writeCell(sheet.value, 1, 1, "Qarvelion"), err::kNone);
    // A single blank is a value to keep, not an empty cell; it is read back from the copy below.
    EXPECT_EQ(writeCell(sheet.value, 123, 1, " "), err::kNone);
    // Rows and columns count from 1. A 0 in either gives kSubscriptOutOfRange, for a write and for
    // a read alike.
    EXPECT_EQ(writeCell(sheet.value, 0, 1, "x"), err::kSubscriptOutOfRange);
    EXPECT_EQ(readCell(sheet.value, 1, 0).error, err::kSubscriptOutOfRange);

    const auto copy = dir.path() / "Copy.xlsx";
    ASSERT_EQ(saveWorkbookAs(book.value, copy), err::kNone);
    // After the save-as, the open workbook points at the copy, not at the file it was opened from.
    EXPECT_EQ(book.value->path, copy);
    const auto reopened = openWorkbook(app, copy);
    ASSERT_TRUE(reopened.ok());
    const auto again = firstSheet(reopened.value).value;
    EXPECT_EQ(readCell(again, 1, 1).value, "Qarvelion");
    EXPECT_EQ(readCell(again, 123, 1).value, " ");
    // The file it came from is unchanged.
    EXPECT_EQ(cellText(readWorkbookFile(dir.path() / "Output.xlsx").book.sheets[0], 1, 1), "old");
}

// Each bad call returns its own code, and the file already at the target keeps its bytes through
// all of them.
TEST(SaveWorkbookAs, FailuresLeaveTheTargetAsItWas) {
    test::TempDir dir;
    const auto target = dir.path() / "Output.xlsx";
    test::writeFile(target, "previous content");
    const auto book = std::make_shared<OpenWorkbook>();
    setCellText(book->book.addSheet("Sheet1"), 1, 1, "x");

    EXPECT_EQ(saveWorkbookAs(nullptr, target), err::kObjectRequired);
    // The .XLS extension, even in upper case, is refused as unsupported.
    EXPECT_EQ(saveWorkbookAs(book, dir.path() / "Output.XLS"), err::kPropertyOrMethodNotSupported);
    // A parent folder that does not exist gives kPathNotFound.
    EXPECT_EQ(saveWorkbookAs(book, dir.path() / "missing" / "Output.xlsx"), err::kPathNotFound);
    std::filesystem::create_directory(dir.path() / "folder.xlsx");
    // A folder standing where the file should go gives kPathFileAccessError.
    EXPECT_EQ(saveWorkbookAs(book, dir.path() / "folder.xlsx"), err::kPathFileAccessError);

    // A sheet name no workbook may hold makes the save fail before the
    // target is touched.
    book->book.addSheet("bad[name]");
    std::string message;
    EXPECT_NE(writeXlsxFile(book->book, target, &message), err::kNone);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(test::readFile(target), "previous content");
    EXPECT_EQ(test::entriesIn(dir.path()), 2u) << "only the target and the folder remain";
}

TEST(SaveWorkbookAs, FolderWithoutWriteRightsGivesNoAccess) {
    // The folder refuses the new file as a read-only folder would (also
    // for root, whom permissions do not bind): the save reports no access
    // and leaves nothing behind.
    test::TempDir dir;
    const auto target = dir.path() / "Output.xlsx";
    Workbook book;
    book.addSheet("S");
    std::string message;
    {
        // The fault lasts for this block and makes the create step fail with permission_denied.
        // hits() == 1 shows the writer reached that step exactly once.
        const test::InjectedWriteFault fault(FileWriteStep::Create, std::errc::permission_denied);
        EXPECT_EQ(writeXlsxFile(book, target, &message), err::kPathFileAccessError);
        EXPECT_EQ(fault.hits(), 1);
    }
    // The message names the folder that refused the file.
    EXPECT_NE(message.find(dir.path().string()), std::string::npos) << message;
    // Not even a partial file is left.
    EXPECT_EQ(test::entriesIn(dir.path()), 0u);
}

TEST(Application, HandlesThatAreAbsentGiveObjectRequired) {
    EXPECT_EQ(openWorkbook(nullptr, "/tmp/whatever.xlsx").error, err::kObjectRequired);
    EXPECT_EQ(firstSheet(nullptr).error, err::kObjectRequired);
    EXPECT_EQ(activeSheet(nullptr).error, err::kObjectRequired);
    // A default SheetHandle has no workbook behind it.
    EXPECT_EQ(readCell(SheetHandle{}, 1, 1).error, err::kObjectRequired);
    EXPECT_EQ(writeCell(SheetHandle{}, 1, 1, "x"), err::kObjectRequired);
    // A sheet index the workbook does not have is no sheet either.
    const auto book = std::make_shared<OpenWorkbook>();
    // A workbook with no sheets has no first sheet, so the result is out of range rather than
    // object required.
    EXPECT_EQ(firstSheet(book).error, err::kSubscriptOutOfRange);
    // A handle naming sheet 3 of that same empty workbook gives object required when it is used,
    // unlike firstSheet.
    EXPECT_EQ(readCell(SheetHandle{book, 3}, 1, 1).error, err::kObjectRequired);
}

TEST(Application, AttachFindsOnlyAnInstanceStillHeld) {
    { const AppHandle app = createExcel(); }
    EXPECT_EQ(attachExcel(), nullptr);
    const AppHandle held = createExcel();
    EXPECT_EQ(attachExcel(), held);
}

}  // namespace
}  // namespace qarv
