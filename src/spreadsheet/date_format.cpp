/*
 * Converts between spreadsheet day serials and text. dateKindOfFormat tells from a number format's
 * id or code whether values are dates, times or both. serialOfIsoDate and serialOfIsoDuration turn
 * ISO 8601 dates and durations into serials with that kind, counting in the 1900 system with its
 * 29 February 1900. serialDateText formats a serial back as "YYYY-MM-DD", "HH:MM:SS" or both, in
 * the 1900 or 1904 system. Both directions go through helpers that count days from 1970-01-01.
 */
#include "spreadsheet/date_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace qarv {

DateKind dateKindOfFormat(int formatId, std::string_view code) {
    // Built-in format ids are classified by id alone, and their code is not read.
    if ((formatId >= 14 && formatId <= 17)) return DateKind::Date;
    if (formatId == 22) return DateKind::DateTime;
    if ((formatId >= 18 && formatId <= 21) || (formatId >= 45 && formatId <= 47))
        return DateKind::Time;
    // Any other id below 164 counts as no date whatever its code says; only ids from 164 on have
    // their code scanned.
    if (formatId < 164 || code.empty()) return DateKind::None;

    bool date = false;
    bool time = false;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown as it is
        } else if (c == '[') {
            // An unclosed bracket ends the scan. A bracket marks a time only when its first letter
            // is h or s; any other bracket, such as a colour name, is skipped whole.
            const std::size_t close = code.find(']', i);
            if (close == std::string_view::npos) break;
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            // Elapsed hours, minutes, seconds: [h], [mm], [ss].
            if (!inside.empty() && (std::tolower(static_cast<unsigned char>(inside[0])) == 'h' ||
                                    std::tolower(static_cast<unsigned char>(inside[0])) == 's'))
                time = true;
            i = close;
        } else if (c == ';') {
            break;  // the first section decides
        } else {
            // Letters are read regardless of case: "yyyy-mm-dd" gives Date, and "h:mm" gives Time
            // because its m follows an h.
            switch (std::tolower(static_cast<unsigned char>(c))) {
                case 'y':
                case 'd':
                    date = true;
                    break;
                case 'h':
                case 's':
                    time = true;
                    break;
                case 'm':
                    // Months unless hours or seconds are around; a lone m is a month.
                    if (!time) date = true;
                    break;
                default:
                    break;
            }
        }
    }
    if (date && time) return DateKind::DateTime;
    if (date) return DateKind::Date;
    if (time) return DateKind::Time;
    return DateKind::None;
}

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(long long z, int& year, unsigned& month, unsigned& day) {
    // Shifts the epoch to 0000-03-01 so that a leap day ends its year; an era is 400 years of
    // 146097 days. Traced for z = 0: z becomes 719468, era 4, doe 135080, yoe 369, doy 306 and mp
    // 10, giving day 1, month 1 and year 1969 + 1 = 1970.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(y + (month <= 2));
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(long long year, unsigned month, unsigned day) {
    // The inverse of civilFromDays: January and February count as months 10 and 11 of the year
    // before, so 1970-01-01 gives 0.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Reads exactly `digits` decimal digits at s[at...].
bool fixedDigits(std::string_view s, std::size_t at, std::size_t digits, unsigned& value) {
    if (at + digits > s.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        value = value * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return true;
}

// Reads a decimal number (digits, optionally a fraction) at s[at...]; at
// moves past it.
bool decimalAt(std::string_view s, std::size_t& at, double& value) {
    // Accepts "5", "5." and ".5", but not "." or an empty run, and takes no sign or exponent; at
    // moves even when it fails.
    const std::size_t start = at;
    value = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
        value = value * 10 + (s[at++] - '0');
    if (at < s.size() && s[at] == '.') {
        double scale = 0.1;
        for (++at; at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])); ++at) {
            value += (s[at] - '0') * scale;
            scale /= 10;
        }
    }
    return at > start && (at - start > 1 || s[start] != '.');
}

}  // namespace

std::optional<SerialDate> serialOfIsoDate(std::string_view s) {
    unsigned year = 0, month = 0, day = 0;
    // Needs "YYYY-MM-DD" at the start. A longer text must go on with "THH:MM", then optionally
    // ":SS" with a fraction, then "Z", "+HH:MM", "-HH:MM" or nothing.
    if (!fixedDigits(s, 0, 4, year) || s.size() < 10 || s[4] != '-' ||
        !fixedDigits(s, 5, 2, month) || s[7] != '-' || !fixedDigits(s, 8, 2, day))
        return std::nullopt;
    static constexpr unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 29 February passes the month table and is then checked against the leap rule, so 1900-02-29
    // is rejected; years before 1900 are rejected too.
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] ||
        (month == 2 && day == 29 && !leap) || year < 1900)
        return std::nullopt;
    // Serial 1 is 1900-01-01, and the 1900 system counts a 29 February 1900
    // that never was: from 1900-03-01 on, days since 1899-12-30.
    long long days = daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30);
    // For 1900-01-01 the difference is 2, giving serial 1, and 1900-02-28 gives 59. From
    // 1900-03-01 (61) on, nothing is taken off, which leaves serial 60 for the day that never was.
    if (days < 61) --days;
    SerialDate date{static_cast<double>(days), DateKind::Date};
    if (s.size() == 10) return date;
    unsigned hour = 0, minute = 0;
    if (s[10] != 'T' || !fixedDigits(s, 11, 2, hour) || s.size() < 16 || s[13] != ':' ||
        !fixedDigits(s, 14, 2, minute) || hour > 23 || minute > 59)
        return std::nullopt;
    double second = 0;
    std::size_t at = 16;
    if (at < s.size() && s[at] == ':') {
        ++at;
        if (!decimalAt(s, at, second) || second >= 61) return std::nullopt;
    }
    // A zone, if any, is not applied: the text shows the time as written.
    const std::string_view zone = s.substr(at);
    if (!zone.empty() && zone != "Z") {
        unsigned zh = 0, zm = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
            !fixedDigits(zone, 1, 2, zh) || zone[3] != ':' || !fixedDigits(zone, 4, 2, zm))
            return std::nullopt;
    }
    // "2000-01-01T12:00" adds 0.5 to the date's serial; the kind is DateTime even at midnight.
    date.serial += (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    date.kind = DateKind::DateTime;
    return date;
}

std::optional<SerialDate> serialOfIsoDuration(std::string_view s) {
    // Takes days before T and hours, minutes and seconds after it, each with an optional fraction.
    // Years, months, weeks, or a unit on the wrong side of T give nullopt.
    if (s.empty() || s.front() != 'P') return std::nullopt;
    double days = 0;
    bool inTime = false;
    bool any = false;
    for (std::size_t at = 1; at < s.size();) {
        if (s[at] == 'T' && !inTime) {
            inTime = true;
            ++at;
            continue;
        }
        double value = 0;
        // A number must be followed by a unit letter, so a second T also fails here.
        if (!decimalAt(s, at, value) || at >= s.size()) return std::nullopt;
        const char unit = s[at++];
        if (!inTime && unit == 'D') {
            days += value;
        } else if (inTime && unit == 'H') {
            days += value / 24;
        } else if (inTime && unit == 'M') {
            days += value / 1440;
        } else if (inTime && unit == 'S') {
            days += value / 86400;
        } else {
            return std::nullopt;
        }
        // Repeated units are summed: "PT1H30M" gives 1/24 + 30/1440 = 0.0625 days; "P" or "PT"
        // alone has no value and is rejected.
        any = true;
    }
    if (!any) return std::nullopt;
    return SerialDate{days, DateKind::Time};
}

std::optional<std::string> serialDateText(double serial, DateKind kind, bool date1904) {
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0) return std::nullopt;
    // Whole seconds, rounded as a spreadsheet program shows them.
    const double totalSeconds = std::round(serial * 86400.0);
    if (totalSeconds > 2958465.0 * 86400.0 + 86399.0) return std::nullopt;
    const long long seconds = static_cast<long long>(totalSeconds);
    long long days = seconds / 86400;
    const long long secondOfDay = seconds % 86400;

    char date[32] = "";
    if (kind != DateKind::Time) {
        int year = 0;
        unsigned month = 0;
        unsigned day = 0;
        if (date1904) {
            civilFromDays(days - 24107, year, month, day);  // 1904-01-01 is day 0
        } else if (days == 60) {
            // The 1900 system counts a 29 February 1900 that never was.
            year = 1900, month = 2, day = 29;
        } else if (days == 0) {
            year = 1900, month = 1, day = 0;  // shown as 1900-01-00
        } else {
            // Serials below 60 are one short of the days since 1899-12-30. Serial 1 becomes 2,
            // which is 1900-01-01, while serial 61 stays 61, which is 1900-03-01.
            if (days < 60) ++days;
            civilFromDays(days - 25569, year, month, day);  // 1899-12-30 is day 0
        }
        if (year > 9999) return std::nullopt;
        std::snprintf(date, sizeof date, "%04d-%02u-%02u", year, month, day);
    }
    char time[32] = "";
    // A Time kind drops the whole days: serial 1.25 shows as "06:00:00".
    if (kind != DateKind::Date)
        std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", secondOfDay / 3600,
                      secondOfDay / 60 % 60, secondOfDay % 60);
    switch (kind) {
        case DateKind::Date:
            return std::string(date);
        case DateKind::Time:
            return std::string(time);
        default:
            return std::string(date) + " " + time;
    }
}

}  // namespace qarv
