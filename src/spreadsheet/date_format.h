#pragma once

// Dates and times in workbooks are numbers (days since the workbook's epoch)
// shown through a date format. The readers give them as the text a user sees
// in ISO form, the same for .xlsx and .xls: "2024-05-01", "2024-05-01 13:45:00",
// "13:45:00".

#include <optional>
#include <string>
#include <string_view>

namespace qarv {

enum class DateKind { None, Date, DateTime, Time };

// What a number format shows a number as: built-in format ids 14-22 and 45-47
// are dates and times; a custom format code is one when it holds day, month,
// year, hour or second codes outside quoted text, escapes and [colour] parts.
DateKind dateKindOfFormat(int formatId, std::string_view formatCode);

// The shown text of a serial date; nothing when the serial lies outside the
// range a workbook can show (before its epoch, after 9999-12-31).
std::optional<std::string> serialDateText(double serial, DateKind kind, bool date1904);

// Files that store dates as ISO 8601 text (OpenDocument) give them as the
// serial of the 1900 system, shown through serialDateText like the rest.
struct SerialDate {
    double serial = 0;
    DateKind kind = DateKind::None;
};
// "2024-05-01" (a Date) or "2024-05-01T13:45:00[.5][Z|+01:00]" (a DateTime;
// the zone is not applied); nothing for other text or a day before
// 1900-01-01 or after 9999-12-31.
std::optional<SerialDate> serialOfIsoDate(std::string_view text);
// A duration "PT13H45M00S" or "P1DT2H" (a Time, in days); nothing for other
// text or a negative duration.
std::optional<SerialDate> serialOfIsoDuration(std::string_view text);

}  // namespace qarv
