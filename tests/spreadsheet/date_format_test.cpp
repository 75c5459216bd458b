/*
 * Tests how the spreadsheet reader recognises and shows dates. dateKindOfFormat judges a number
 * format as date, time, date-time or none: built-in ids by their id, custom ids by their format
 * code. serialDateText turns a serial number of a given kind into ISO text, in the 1900 or 1904
 * date system, or gives nothing. The last test writes an .xlsx with libxlsxwriter and reads it
 * back with readXlsxFile, so both functions are checked through the real reader.
 */
#include "spreadsheet/date_format.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "spreadsheet/spreadsheet_app.h"
#include "spreadsheet/workbook_file.h"
#include "test_support.h"

namespace qarv {
namespace {

// One case of the format table. Built-in ids get an empty code because they are judged by id
// alone; custom id 164 is judged by its code.
struct FormatCase {
    int id;
    const char* code;
    DateKind kind;
};

class NumberFormatKind : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatKind, DatesAndTimesAreRecognised) {
    // The cases have no names, so the streamed id and code tell which value failed.
    EXPECT_EQ(dateKindOfFormat(GetParam().id, GetParam().code), GetParam().kind)
        << GetParam().id << " " << GetParam().code;
}

// Built-in ids: 0, 2 and 49 are no dates, 14 and 17 dates, 18 and 46 times, 22 date-time. Under id
// 164 the code decides. y, m and d give Date; h and [h] give Time; a code with both gives
// DateTime. Letters in quotes, after a backslash, inside [Red] or [Blue], or in General and
// 0.00E+00 count as no date code.
INSTANTIATE_TEST_SUITE_P(
    Formats, NumberFormatKind,
    ::testing::Values(FormatCase{0, "", DateKind::None}, FormatCase{2, "", DateKind::None},
                      FormatCase{14, "", DateKind::Date}, FormatCase{17, "", DateKind::Date},
                      FormatCase{18, "", DateKind::Time}, FormatCase{22, "", DateKind::DateTime},
                      FormatCase{46, "", DateKind::Time}, FormatCase{49, "", DateKind::None},
                      FormatCase{164, "yyyy-mm-dd", DateKind::Date},
                      FormatCase{164, "d mmm yyyy", DateKind::Date},
                      FormatCase{164, "hh:mm", DateKind::Time},
                      FormatCase{164, "[h]:mm:ss", DateKind::Time},
                      FormatCase{164, "dd/mm/yyyy hh:mm", DateKind::DateTime},
                      FormatCase{164, "#,##0.000", DateKind::None},
                      FormatCase{164, "0.00\" days\"", DateKind::None},  // quoted text
                      FormatCase{164, "0.0\\d", DateKind::None},         // escaped letter
                      FormatCase{164, "[Red]0.00;[Blue]-0.00", DateKind::None},
                      FormatCase{164, "General", DateKind::None},
                      FormatCase{164, "0.00E+00", DateKind::None}));

// date1904 selects the 1904 date system. A null shown means serialDateText must return no value at
// all.
struct SerialCase {
    double serial;
    DateKind kind;
    bool date1904;
    const char* shown;  // nullptr: no date text, the number stays
};

class SerialDate : public ::testing::TestWithParam<SerialCase> {};

// Traced cases: in the 1900 system serial 1 is 1900-01-01, 60 shows 1900-02-29 and 61 shows
// 1900-03-01. 2958465 is the last date, 9999-12-31, and 2958466 or -1 give nothing. In the 1904
// system 0 is 1904-01-01. The fraction is the time of day, rounded to the second: 0.5 is 12:00:00,
// and 45000.9999999 carries into 2023-03-16. Kind None gives nothing even for a valid serial.
TEST_P(SerialDate, ShownInIsoForm) {
    const auto shown = serialDateText(GetParam().serial, GetParam().kind, GetParam().date1904);
    if (!GetParam().shown) {
        // gtest builds the streamed message only when the check fails, so *shown is read only when
        // a value is there.
        EXPECT_FALSE(shown.has_value()) << *shown;
    } else {
        ASSERT_TRUE(shown.has_value()) << GetParam().serial;
        EXPECT_EQ(*shown, GetParam().shown);
    }
}

// The serial numbers are those a spreadsheet program gives the dates.
INSTANTIATE_TEST_SUITE_P(
    Serials, SerialDate,
    ::testing::Values(SerialCase{1, DateKind::Date, false, "1900-01-01"},
                      SerialCase{59, DateKind::Date, false, "1900-02-28"},
                      SerialCase{60, DateKind::Date, false, "1900-02-29"},
                      SerialCase{61, DateKind::Date, false, "1900-03-01"},
                      SerialCase{36526, DateKind::Date, false, "2000-01-01"},
                      SerialCase{45000, DateKind::Date, false, "2023-03-15"},
                      SerialCase{2958465, DateKind::Date, false, "9999-12-31"},
                      SerialCase{2958466, DateKind::Date, false, nullptr},
                      SerialCase{-1, DateKind::Date, false, nullptr},
                      SerialCase{0, DateKind::Date, true, "1904-01-01"},
                      SerialCase{34064, DateKind::Date, true, "1997-04-06"},
                      SerialCase{0.5, DateKind::Time, false, "12:00:00"},
                      SerialCase{0.99999999, DateKind::Time, false, "00:00:00"},
                      SerialCase{45000.75, DateKind::DateTime, false, "2023-03-15 18:00:00"},
                      SerialCase{45000.9999999, DateKind::DateTime, false, "2023-03-16 00:00:00"},
                      SerialCase{45000, DateKind::None, false, nullptr}));

// Dates written by libxlsxwriter with built-in and custom formats read as
// their dates; numbers with number formats stay numbers.
TEST(XlsxDates, ReadAsTheirShownDate) {
    test::TempDir dir;
    const auto path = dir.path() / "dates.xlsx";
    // workbook_new gives null when the workbook cannot be made, and the ASSERT stops the test
    // there.
    lxw_workbook* wb = workbook_new(path.c_str());
    ASSERT_NE(wb, nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Analyses");
    lxw_format* iso = workbook_add_format(wb);
    format_set_num_format(iso, "yyyy-mm-dd");
    lxw_format* builtIn = workbook_add_format(wb);
    // Index 14 is a built-in date format, so the file holds its id and no format code.
    format_set_num_format_index(builtIn, 14);
    lxw_format* clock = workbook_add_format(wb);
    format_set_num_format(clock, "hh:mm");
    lxw_format* fixed = workbook_add_format(wb);
    format_set_num_format(fixed, "0.000");
    // The fields are year, month, day, hour, minute and second.
    lxw_datetime analysed = {2024, 5, 1, 0, 0, 0};
    // With the date fields all zero, libxlsxwriter writes a time-only value, read back as
    // 13:45:00.
    lxw_datetime at = {0, 0, 0, 13, 45, 0};
    // libxlsxwriter counts rows and columns from 0 and cellText from 1, so cell (0, 0) is read at
    // (1, 1).
    worksheet_write_datetime(ws, 0, 0, &analysed, iso);
    worksheet_write_datetime(ws, 0, 1, &analysed, builtIn);
    worksheet_write_datetime(ws, 0, 2, &at, clock);
    // Read as 45.5, the stored value, not the 45.500 that the format shows.
    worksheet_write_number(ws, 0, 3, 45.5, fixed);
    // 45413 is the serial of 2024-05-01 (45000 is 2023-03-15, plus 413 days), yet without a date
    // format it stays a number.
    worksheet_write_number(ws, 0, 4, 45413, nullptr);
    // The file exists on disk only after workbook_close has written it, so reading must come after
    // this call.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    const WorkbookReadResult read = readXlsxFile(path);
    ASSERT_TRUE(read.ok()) << read.message;
    const Worksheet& sheet = read.book.sheets[0];
    EXPECT_EQ(cellText(sheet, 1, 1), "2024-05-01");
    EXPECT_EQ(cellText(sheet, 1, 2), "2024-05-01");
    EXPECT_EQ(cellText(sheet, 1, 3), "13:45:00");
    EXPECT_EQ(cellText(sheet, 1, 4), "45.5");
    EXPECT_EQ(cellText(sheet, 1, 5), "45413");
}

}  // namespace
}  // namespace qarv
