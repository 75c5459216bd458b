/*
 * DelimitedReader reads CSV, TSV and analysis-file block text one record at a time, from a file or
 * from bytes in memory, through one buffer that fill compacts and grows. start reads the first
 * buffer's worth, rejects UTF-16 and UTF-32, and skips a UTF-8 byte order mark. For CSV and TSV it
 * then calls detectDialect, which splits the first records by each candidate separator, scores the
 * splits with scoreSplit and betterSplit, and fixes the separator and the decimal character. Each
 * next call finds a whole record with scanRecord or scanBlockRecord, filling as needed, and splits
 * it into fields_, unquoting in place in the buffer. fail keeps the first error, and after it no
 * more records are read.
 */
#include "sheet/delimited_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <map>

#include "common/read_number.h"
#include "common/text_encoding.h"

namespace qarv {
namespace {

// The most the first buffer holds, and so the most of the input the dialect is judged from. start
// makes it smaller when maxRecordBytes is smaller, but never below 64 bytes.
constexpr std::size_t kInitialBuffer = 1u << 20;
constexpr char kQuote = '"';
// Records after the header that the separator and decimal character are
// found from.
constexpr std::size_t kSampleRecords = 20;
// Candidate separators in their default order.
constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        // Lead bytes C0 and C1 are refused outright, as they can only start overlong forms; min
        // catches the remaining overlong forms. Example: E0 80 80 decodes to 0, below 0x800, so it
        // is refused. ED A0 80 decodes to D800, a surrogate, and F4 90 80 80 lies above 10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of s is
        // invalid.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string separatorName(char separator) {
    if (separator == '\t') return "tabs";
    // Example: ';' appears in messages as "';'", and a tab as "tabs".
    return std::string("'") + separator + "'";
}

std::string joinedText(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out += p;
    return out;
}

// One record of the sample, split by one candidate separator.
struct SampleRecord {
    // The physical line the record starts on, counting line breaks inside earlier quoted fields.
    std::size_t line = 0;
    std::vector<std::string> fields;
};

// The first records of head split by separator, with the reader's quoting
// rules. A record that head cuts off is left out unless head is the whole
// input.
std::vector<SampleRecord> sampleRecords(std::string_view head, char separator, bool whole,
                                        std::size_t maxRecords, std::size_t maxFields) {
    std::vector<SampleRecord> records;
    const std::size_t n = head.size();
    std::size_t i = 0;
    std::size_t line = 1;
    while (i < n && records.size() < maxRecords) {
        SampleRecord record{line, {}};
        std::size_t j = i;
        while (true) {
            std::string field;
            // Inside a quoted field, "" stands for one quote. Breaks inside the field are counted
            // toward line numbers; a CR counts only when no LF follows it, so CR LF counts once.
            if (j < n && head[j] == kQuote) {
                bool closed = false;
                for (++j; j < n; ++j) {
                    if (head[j] == kQuote) {
                        if (j + 1 < n && head[j + 1] == kQuote) {
                            field.push_back(kQuote);
                            ++j;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    if (head[j] == '\n' ||
                        (head[j] == '\r' && !(j + 1 < n && head[j + 1] == '\n'))) {
                        ++line;
                    }
                    field.push_back(head[j]);
                }
                // A quote still open at the end of head may close beyond it, so the sample stops
                // before this record.
                if (!closed) return records;
            }
            // Text after a closing quote, or a whole unquoted field, runs up to the separator or a
            // line break.
            while (j < n && head[j] != separator && head[j] != '\n' && head[j] != '\r') {
                field.push_back(head[j++]);
            }
            // Fields past maxFields are read over but not kept.
            if (record.fields.size() < maxFields) record.fields.push_back(std::move(field));
            if (j >= n) {
                if (!whole) return records;
                break;
            }
            if (head[j] == separator) {
                ++j;
                continue;
            }
            // A CR that is the last byte of a cut-off head may be the first half of CR LF, so that
            // record is left out.
            if (head[j] == '\r' && j + 1 >= n && !whole) return records;
            j += head.compare(j, 2, "\r\n") == 0 ? 2 : 1;
            ++line;
            break;
        }
        records.push_back(std::move(record));
        i = j;
    }
    return records;
}

// A record is blank when every field is empty or only spaces; a record with no fields counts as
// blank.
bool isBlankRecord(const SampleRecord& record) {
    for (const std::string& f : record.fields) {
        if (f.find_first_not_of(' ') != std::string::npos) return false;
    }
    return true;
}

std::string_view trimmedBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The first field written with a decimal character, and where.
struct DecimalSeen {
    // count counts every such field; line and field (its first 40 characters) belong to the first
    // one, for the error messages.
    std::size_t count = 0;
    std::size_t line = 0;
    std::string field;
    void add(const SampleRecord& record, std::string_view f) {
        if (count++ == 0) {
            line = record.line;
            field = f.substr(0, 40);
        }
    }
};

// What the sample looks like split by one separator.
struct SplitScore {
    char separator = 0;
    std::size_t headerFields = 0;
    std::size_t width = 0;       // the field count most data records have
    std::size_t ofWidth = 0;     // data records of that width
    std::size_t integers = 0;    // fields that are numbers with either decimal character
    DecimalSeen points, commas;  // fields that are numbers with only one of them
    std::size_t firstDataLine = 0;
    // Per column, the same: a column with both is a file that mixes them
    // (columns that differ may be texts such as spot lists "3,4").
    std::vector<std::pair<DecimalSeen, DecimalSeen>> columns;
    std::size_t mixedColumn = 0;  // from 1; 0: none

    // A field read as a number with either character counts once, plus the larger of the two
    // single-character groups.
    std::size_t numbers() const { return integers + std::max(points.count, commas.count); }
    // A split is useful when the header or the usual data record has two fields or more.
    bool splits() const { return std::max(headerFields, width) >= 2; }
    // A tie, including no evidence at all, gives the point.
    char decimal() const { return commas.count > points.count ? ',' : '.'; }
};

SplitScore scoreSplit(const std::vector<SampleRecord>& records, char separator) {
    SplitScore score;
    score.separator = separator;
    if (records.empty()) return score;
    // Record 0 is the header; only later records, with blank ones skipped, are scored.
    score.headerFields = records[0].fields.size();
    std::map<std::size_t, std::size_t> widths;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const SampleRecord& record = records[r];
        if (isBlankRecord(record)) continue;
        if (score.firstDataLine == 0) score.firstDataLine = record.line;
        ++widths[record.fields.size()];
        for (std::size_t column = 0; column < record.fields.size(); ++column) {
            const std::string_view t = trimmedBlanks(record.fields[column]);
            if (t.empty()) continue;
            const bool point = isWholeNumber(t, '.');
            const bool comma = isWholeNumber(t, ',');
            // When both readings accept the field it counts as an integer; when neither does, it
            // counts for nothing. Only a field that one reading accepts and the other refuses is
            // evidence of a decimal character, both overall and for its column.
            if (point == comma) {
                score.integers += point;
                continue;
            }
            if (score.columns.size() <= column) score.columns.resize(column + 1);
            (point ? score.points : score.commas).add(record, t);
            auto& [columnPoints, columnCommas] = score.columns[column];
            (point ? columnPoints : columnCommas).add(record, t);
            // The first column, counted from 1, to show both characters is kept for the error
            // message.
            if (score.mixedColumn == 0 && columnPoints.count > 0 && columnCommas.count > 0) {
                score.mixedColumn = column + 1;
            }
        }
    }
    for (const auto& [width, count] : widths) {
        // The map runs from narrow to wide, and >= lets a later width take a tie. So with widths 3
        // and 4 on five records each, the width is 4.
        if (count >= score.ofWidth) score.width = width, score.ofWidth = count;
    }
    // With no data records the header's width stands, so a header-only sample counts as fitting.
    if (widths.empty()) score.width = score.headerFields;
    return score;
}

// Whether a splits the sample better than b.
bool betterSplit(const SplitScore& a, const SplitScore& b) {
    // The criteria are tried in turn: more numbers, then a header as wide as the usual data
    // record, then more records of that width, then more header fields.
    if (a.numbers() != b.numbers()) return a.numbers() > b.numbers();
    const bool aFits = a.headerFields == a.width, bFits = b.headerFields == b.width;
    if (aFits != bFits) return aFits;
    if (a.ofWidth != b.ofWidth) return a.ofWidth > b.ofWidth;
    return a.headerFields > b.headerFields;
}

}  // namespace

// Example: a given ';' with a found decimal ',' gives "fields separated by ';' (as given), decimal
// comma".
std::string describeDialect(char separator, char decimal, const DelimitedDialect& given) {
    return joinedText({"fields separated by ", separatorName(separator),
                       given.separator != 0 ? " (as given)" : "", ", decimal ",
                       decimal == ',' ? "comma" : "point",
                       given.decimal != 0 ? " (as given)" : ""});
}

bool separatorNamed(std::string_view name, char& separator) {
    // Accepts the separator characters themselves or the word "tab". For any other name it returns
    // false and leaves separator unchanged.
    if (name == "," || name == ";" || name == "\t") {
        separator = name[0];
    } else if (name == "tab") {
        separator = '\t';
    } else {
        return false;
    }
    return true;
}

bool decimalNamed(std::string_view name, char& decimal) {
    if (name != "." && name != ",") return false;
    decimal = name[0];
    return true;
}

DelimitedReader::~DelimitedReader() {
    // open sets file_ from fopen; bytes read from memory leave it null.
    if (file_ != nullptr) std::fclose(file_);
}

bool DelimitedReader::fail(std::string message) {
    // Only the first message is kept, so a later failure cannot hide the cause. fields_ is cleared
    // so a failed call never leaves a partial record, and false is returned so callers can write
    // return fail(...).
    if (error_.empty()) error_ = std::move(message);
    fields_.clear();
    return false;
}

bool DelimitedReader::open(const std::filesystem::path& path, DelimitedFormat format,
                           const DelimitedLimits& limits, const DelimitedDialect& dialect) {
    std::error_code ec;
    // A folder is refused with its own message before fopen is tried.
    if (std::filesystem::is_directory(path, ec)) return fail("it is a folder, not a file");
    file_ = std::fopen(path.string().c_str(), "rb");
    if (file_ == nullptr) return fail(std::strerror(errno));
    return start(format, limits, dialect);
}

bool DelimitedReader::openBytes(std::string_view bytes, DelimitedFormat format,
                                const DelimitedLimits& limits, const DelimitedDialect& dialect) {
    bytes_ = bytes;
    return start(format, limits, dialect);
}

bool DelimitedReader::start(DelimitedFormat format, const DelimitedLimits& limits,
                            const DelimitedDialect& dialect) {
    format_ = format;
    limits_ = limits;
    separator_ = format == DelimitedFormat::Csv ? ',' : '\t';
    decimal_ = '.';
    // The first buffer is at least 64 bytes and at most 1 MiB; fill can grow it later for a long
    // record.
    buf_.resize(std::min(kInitialBuffer, std::max<std::size_t>(limits_.maxRecordBytes, 64)));
    // The first buffer's worth: what the encoding, the separator and the
    // decimal character are found from.
    while (end_ < buf_.size() && fill()) {
    }
    // fill returns false both at end of input and on error, so error_ tells the two apart.
    if (!error_.empty()) return false;
    const std::string_view head(buf_.data(), end_);
    if (const std::string wide = wideEncodingOf(head); !wide.empty()) {
        return fail(wideEncodingMessage(wide));
    }
    // A UTF-8 byte order mark is skipped by starting reading past it.
    if (head.starts_with("\xEF\xBB\xBF")) begin_ = 3;
    // An analysis file has no dialect to find: its opening quote is checked and skipped, and its
    // cells are later split on tabs.
    if (format_ == DelimitedFormat::AnalysisFile) {
        if (begin_ == end_) return fail("the file is empty");
        if (buf_[begin_] != kQuote) {
            return fail("not an analysis file (it does not start with a double quote)");
        }
        ++begin_;
        return true;
    }
    return detectDialect(dialect);
}

bool DelimitedReader::detectDialect(const DelimitedDialect& given) {
    const std::string_view head(buf_.data() + begin_, end_ - begin_);
    // The sample is the header plus kSampleRecords records. eof_ is true when the first buffer
    // already holds all the input, so the last record counts even without a line end.
    const auto sample = [&](char separator) {
        return sampleRecords(head, separator, eof_, kSampleRecords + 1, limits_.maxFields);
    };
    SplitScore chosen;
    // A given separator is scored alone and used even if it splits nothing; its score still feeds
    // the decimal choice below.
    if (given.separator != 0) {
        chosen = scoreSplit(sample(given.separator), given.separator);
    } else {
        // The preferred separator first, so that it wins a tie.
        std::array<char, 3> order = kSeparators;
        if (format_ == DelimitedFormat::Tsv) {
            // For TSV the order becomes tab, comma, semicolon; otherwise it is comma, semicolon,
            // tab.
            std::rotate(order.begin(), order.begin() + 2, order.end());
        }
        std::vector<SplitScore> scores;
        for (char c : order) scores.push_back(scoreSplit(sample(c), c));
        const bool headerSplits = std::any_of(
            scores.begin(), scores.end(), [](const SplitScore& s) { return s.headerFields >= 2; });
        if (!headerSplits) {
            // A header of one title: one column, read with the separator
            // that splits the rows least ("SiO2" over "55,12").
            chosen = scores.front();
            // A separator replaces the choice only with a strictly smaller width, so the earlier
            // one wins a tie. Example: "SiO2" over "55,12" gives comma a width of 2 and semicolon
            // a width of 1. Semicolon is chosen, and the row reads as one field.
            for (const SplitScore& s : scores) {
                if (s.width < chosen.width) chosen = s;
            }
        } else {
            // Only in this case does checkMixedRecord check later records.
            separatorFound_ = true;
            bool found = false;
            for (const SplitScore& s : scores) {
                // Only separators that split something compete, and a later one must be strictly
                // better. At least one header splits here, so some candidate always competes.
                if (s.splits() && (!found || betterSplit(s, chosen))) {
                    chosen = s;
                    found = true;
                }
            }
            // A header with another separator than its rows.
            if (chosen.headerFields < 2) {
                // The best split of the data can leave the header whole, as with a header split by
                // tabs over rows split by commas; the message names both separators.
                for (const SplitScore& s : scores) {
                    if (s.headerFields >= 2) {
                        return fail(joinedText({"line 1 (the header) has its fields separated by ",
                                                separatorName(s.separator), " but line ",
                                                std::to_string(chosen.firstDataLine), " by ",
                                                separatorName(chosen.separator),
                                                ": save the file with one separator throughout"}));
                    }
                }
            }
        }
    }
    separator_ = chosen.separator;
    if (given.decimal != 0) {
        decimal_ = given.decimal;
    } else {
        if (chosen.mixedColumn > 0) {
            const auto& [points, commas] = chosen.columns[chosen.mixedColumn - 1];
            const bool pointFirst = points.line <= commas.line;
            const DecimalSeen& a = pointFirst ? points : commas;
            const DecimalSeen& b = pointFirst ? commas : points;
            return fail(joinedText(
                {"column ", std::to_string(chosen.mixedColumn), ": line ", std::to_string(a.line),
                 " has \"", a.field, "\" with a decimal ", pointFirst ? "point" : "comma",
                 " but line ", std::to_string(b.line), " has \"", b.field, "\" with a decimal ",
                 pointFirst ? "comma" : "point",
                 ": save the file with one decimal character, or name the one to read"}));
        }
        decimal_ = chosen.decimal();
    }
    return true;
}

bool DelimitedReader::checkMixedRecord(bool quoted) {
    // A record of one field under a header of several: read as it stands it
    // would be one long name with no values. When another separator splits
    // it into half the header's fields or more, the file mixes separators.
    // A quoted field is a text written so on purpose.
    if (!separatorFound_ || quoted || fields_.size() != 1 || headerFields_ < 2) return true;
    const std::string_view f = fields_[0];
    for (char c : kSeparators) {
        if (c == separator_) continue;
        // Example: a header of 6 fields read with ',' and a record "a;b;c" give 3 parts, and 3 × 2
        // ≥ 6, so the file mixes separators. "3;4" gives 2 parts, 4 < 6, and is kept as one field.
        const std::size_t parts = static_cast<std::size_t>(std::count(f.begin(), f.end(), c)) + 1;
        if (parts >= 2 && parts * 2 >= headerFields_) {
            return fail(joinedText(
                {"line ", std::to_string(recordLine_), " has its fields separated by ",
                 separatorName(c), " where the header has them separated by ",
                 separatorName(separator_), ": save the file with one separator throughout"}));
        }
    }
    return true;
}

bool DelimitedReader::fill() {
    if (eof_) return false;
    // Unread bytes move to the front, so all free space is at the end.
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // The buffer is still full after compacting only when the record at begin_ fills all of it.
    if (end_ == buf_.size()) {
        // One record fills the buffer: grow it, up to the limit.
        const std::size_t cap = limits_.maxRecordBytes + 2;
        if (buf_.size() >= cap) {
            return fail("line " + std::to_string(line_) + ": a record longer than " +
                        std::to_string(limits_.maxRecordBytes >> 20) +
                        " MiB (a quoted field that is never closed?)");
        }
        buf_.resize(std::min(cap, buf_.size() * 2));
    }
    std::size_t got = 0;
    const std::size_t room = buf_.size() - end_;
    // From a file, fread may return fewer bytes than room without reaching the end; only a read of
    // zero sets eof_. From memory, as many bytes as fit are copied and dropped from bytes_.
    if (file_ != nullptr) {
        got = std::fread(buf_.data() + end_, 1, room, file_);
        if (got == 0 && std::ferror(file_)) return fail(std::strerror(errno));
    } else {
        got = std::min(room, bytes_.size());
        std::memcpy(buf_.data() + end_, bytes_.data(), got);
        bytes_.remove_prefix(got);
    }
    end_ += got;
    if (got == 0) eof_ = true;
    return got > 0;
}

// Finds the end of the record at begin_. length excludes the line end;
// complete is false when more bytes are needed to decide.
bool DelimitedReader::scanRecord(std::size_t& length, bool& complete) {
    const char* b = buf_.data();
    const char sep = separator_;
    std::size_t i = begin_;
    bool fieldStart = true;
    bool inQuotes = false;
    complete = false;
    // Most records hold no double quote: such a record ends at the first line
    // break, found a block at a time instead of character by character. Only
    // the next stretch is searched, so that a file whose lines end in CR
    // alone is not searched to its end for an LF at every record; a longer
    // record takes the way below.
    {
        // Example: "1,2,3\n" with no quote is found by two memchr calls and returned at once. CR
        // is searched for only before the LF, so whichever break comes first ends the record.
        constexpr std::size_t kStretch = 2048;
        const char* start = b + begin_;
        const std::size_t left = std::min(end_ - begin_, kStretch);
        const void* lf = std::memchr(start, '\n', left);
        std::size_t span = lf != nullptr ? static_cast<const char*>(lf) - start : left;
        if (const void* cr = std::memchr(start, '\r', span))
            span = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
        // span < left means a break lies within the stretch; any quote before it sends the record
        // through the loop below.
        if (span < left && std::memchr(start, kQuote, span) == nullptr) {
            i = begin_ + span;
            // A CR at the buffer's end, with more input to come, may be half of a CR LF. The
            // record is reported incomplete and scanned again after fill.
            if (b[i] == '\r' && i + 1 >= end_ && !eof_) return true;  // CR LF or CR?
            length = span;
            complete = true;
            return true;
        }
    }
    while (i < end_) {
        const char c = b[i];
        if (inQuotes) {
            // Inside quotes the next quote is found directly. A quote that is the last byte before
            // more input is undecided between "" and the closing quote.
            const void* q = std::memchr(b + i, kQuote, end_ - i);
            if (q == nullptr) {
                i = end_;
                break;
            }
            i = static_cast<std::size_t>(static_cast<const char*>(q) - b);
            if (i + 1 >= end_ && !eof_) return true;  // "" or the closing quote?
            if (i + 1 < end_ && b[i + 1] == kQuote) {
                i += 2;
            } else {
                inQuotes = false;
                ++i;
            }
            continue;
        }
        // A line break ends the record only outside quotes.
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 >= end_ && !eof_) return true;  // CR LF or CR?
            length = i - begin_;
            complete = true;
            return true;
        }
        if (c == sep) {
            fieldStart = true;
        } else {
            // A quote opens quoting only at the start of a field; elsewhere it is plain text.
            if (c == kQuote && fieldStart) inQuotes = true;
            fieldStart = false;
        }
        ++i;
    }
    // Without end of input, the caller fills and scans again from begin_.
    if (!eof_) return true;
    if (inQuotes) {
        return fail("line " + std::to_string(line_) +
                    ": a quoted field starts in this record and is never closed");
    }
    // Returns false only when no bytes are left at end of input; otherwise the rest is a last
    // record with no line break.
    if (end_ == begin_) return false;  // nothing left
    length = end_ - begin_;
    complete = true;
    return true;
}

bool DelimitedReader::scanBlockRecord(std::size_t& length, bool& complete) {
    const char* b = buf_.data();
    complete = false;
    // Quotes inside the block are doubled, except the closing one. So the first single quote ends
    // both the record and the block, while a row break ends only the record.
    for (std::size_t i = begin_; i < end_; ++i) {
        const char c = b[i];
        if (c == kQuote) {
            if (i + 1 >= end_ && !eof_) return true;
            if (i + 1 < end_ && b[i + 1] == kQuote) {
                ++i;
                continue;
            }
            length = i - begin_;
            complete = true;
            return true;
        }
        if (c == '\r' || c == '\n') {
            // CR (with a line feed after it dropped) or a bare LF ends a row.
            if (c == '\r' && i + 1 >= end_ && !eof_) return true;
            length = i - begin_;
            complete = true;
            return true;
        }
    }
    if (!eof_) return true;
    return fail("the analysis file is incomplete (its closing double quote is missing)");
}

void DelimitedReader::splitRecord(std::size_t length) {
    char* b = buf_.data();
    const char sep = separator_;
    const std::size_t stop = begin_ + length;
    std::size_t breaks = 0;
    std::size_t i = begin_;
    while (true) {
        // Checked as each field starts, so a record of exactly maxFields fields passes and one
        // with more fails.
        if (fields_.size() >= limits_.maxFields) {
            fail("line " + std::to_string(recordLine_) + ": more than " +
                 std::to_string(limits_.maxFields) + " fields in one record");
            return;
        }
        const std::size_t fieldBegin = i;
        if (i < stop && b[i] == kQuote) {
            // Quoted: "" stands for one quote; what follows the closing
            // quote up to the separator is kept as it is.
            std::size_t w = i;
            // Unquotes in place: w trails r over the same bytes. Example: "a""b"c,d gives the
            // field a"bc.
            std::size_t r = i + 1;
            while (r < stop) {
                if (b[r] == kQuote) {
                    if (r + 1 < stop && b[r + 1] == kQuote) {
                        b[w++] = kQuote;
                        r += 2;
                        continue;
                    }
                    ++r;
                    break;
                }
                // Breaks inside the field are counted as in sampleRecords and added to line_ after
                // the record, so later messages give physical line numbers.
                if (b[r] == '\n' || (b[r] == '\r' && !(r + 1 < stop && b[r + 1] == '\n'))) {
                    ++breaks;
                }
                b[w++] = b[r++];
            }
            while (r < stop && b[r] != sep) b[w++] = b[r++];
            fields_.emplace_back(b + fieldBegin, w - fieldBegin);
            i = r;
        } else {
            // An unquoted field runs to the next separator or the record's end.
            const void* s = std::memchr(b + i, sep, stop - i);
            const std::size_t r = s == nullptr ? stop : static_cast<const char*>(s) - b;
            fields_.emplace_back(b + fieldBegin, r - fieldBegin);
            i = r;
        }
        if (i >= stop) break;
        ++i;  // past the separator
    }
    line_ += breaks;
}

void DelimitedReader::splitBlockRecord(std::size_t length) {
    char* b = buf_.data();
    const std::size_t stop = begin_ + length;
    std::size_t w = begin_;
    std::size_t fieldBegin = begin_;
    // Cells are split on tabs; w trails r because each doubled quote is copied once.
    for (std::size_t r = begin_; r < stop; ++r) {
        const char c = b[r];
        if (c == '\t') {
            fields_.emplace_back(b + fieldBegin, w - fieldBegin);
            fieldBegin = w = r + 1;
            // Checked after each tab, so the tab that would start cell maxFields + 1 fails.
            if (fields_.size() >= limits_.maxFields) {
                fail("row " + std::to_string(recordLine_) + ": more than " +
                     std::to_string(limits_.maxFields) + " cells in one row");
                return;
            }
            continue;
        }
        b[w++] = c;
        // scanBlockRecord ends a record at any single quote, so every quote reaching this point
        // has a twin after it, which is skipped.
        if (c == kQuote) ++r;  // a doubled quote stands for one
    }
    fields_.emplace_back(b + fieldBegin, w - fieldBegin);
}

bool DelimitedReader::next() {
    fields_.clear();
    // After an error, or once the analysis file's closing quote has been read, next keeps
    // returning false.
    if (!error_.empty() || blockEnded_) return false;
    const bool block = format_ == DelimitedFormat::AnalysisFile;
    while (true) {
        std::size_t length = 0;
        bool complete = false;
        const bool more = block ? scanBlockRecord(length, complete) : scanRecord(length, complete);
        // A false result means end of input or an error.
        if (!more) return false;
        if (complete) {
            // recordLine_ is taken before splitting, because splitRecord then adds the breaks
            // inside quoted fields to line_.
            recordLine_ = line_;
            // Read before splitting, because splitting overwrites the opening quote in the buffer.
            const bool quoted = length > 0 && buf_[begin_] == kQuote;
            if (block) {
                splitBlockRecord(length);
            } else {
                splitRecord(length);
            }
            if (!error_.empty()) return false;
            if (!block) {
                if (recordLine_ == 1) headerFields_ = fields_.size();
                if (!checkMixedRecord(quoted)) return false;
            }
            std::size_t end = begin_ + length;
            // When the record ends at end of input with no line end, nothing more is consumed.
            if (end < end_) {
                // The line end: CR LF, LF or CR; in an analysis file the
                // same or the closing quote.
                const char c = buf_[end];
                // The closing quote ends the block, and no more records are read after it.
                if (block && c == kQuote) {
                    blockEnded_ = true;
                    ++end;
                } else {
                    ++end;
                    if (c == '\r' && end < end_ && buf_[end] == '\n') ++end;
                    ++line_;
                }
            }
            begin_ = end;
            return true;
        }
        // When fill adds nothing at end of input and there is no error, the loop scans again and
        // now sees eof_.
        if (!fill() && !error_.empty()) return false;
    }
}

std::string DelimitedReader::fieldText(std::size_t i) const {
    const std::string_view raw = field(i);
    // CSV and TSV fields are kept as they are when valid UTF-8 and otherwise read as Windows-1252;
    // analysis-file fields are always read as Windows-1252.
    if (format_ != DelimitedFormat::AnalysisFile && isValidUtf8(raw)) return std::string(raw);
    return decodeWindows1252(raw);
}

}  // namespace qarv
