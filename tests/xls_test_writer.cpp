// The tests' .xls writer: the BIFF8 workbook stream is built in memory, put
// into the compound file the reader also makes, and written under a
// temporary name beside the target, which is renamed onto the target when
// the file is complete.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/run_errors.h"
#include "spreadsheet/file_checks.h"
#include "spreadsheet/workbook_file.h"
#include "spreadsheet/xls_format.h"
#include "xls_test_writer.h"

namespace qarv {
namespace detail {
namespace {

// BIFF8 sheet limits, checked below against the one-based cell positions: rows 1 to 65536, columns
// 1 to 256.
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 256;
// Longer cell text is cut to this many UTF-16 units, both when collecting strings and when writing
// cells.
constexpr std::size_t kMaxCellTextUnits = 32767;  // UTF-16 code units
// A sheet name longer than this is refused, not cut.
constexpr std::size_t kMaxSheetNameUnits = 31;
// Custom number formats are numbered from 164 upwards, in the order the cells first use them.
constexpr unsigned kFirstCustomFormat = 164;
// Cell formats 0 to 14 are styles, 15 is the default cell format, and each custom number format
// gets a cell format from 16 upwards. For example, the second custom format is number format 165
// with cell format 17.
constexpr unsigned kStyleXfCount = 15;  // then the default cell format, 15

// UTF-8 to UTF-16; bytes that are no UTF-8 become U+FFFD.
std::u16string utf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Each pass decodes one code point at i. cp starts as U+FFFD with length 1, so a bad lead
        // or sequence consumes a single byte and decoding resumes at the next byte.
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            // C2..DF start two bytes, F0..F4 start four, and any other byte from E0 up starts
            // three. Bytes below C2 that are not ASCII start no sequence.
            const std::size_t need = b >= 0xF0 && b < 0xF5   ? 4
                                     : b >= 0xE0             ? 3
                                     : b >= 0xC2 && b < 0xE0 ? 2
                                                             : 0;
            if (need != 0 && i + need <= text.size()) {
                // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
                // 0x07 for four.
                std::uint32_t v = b & (0x7F >> need);
                bool good = true;
                for (std::size_t k = 1; k < need && good; ++k) {
                    const auto c = static_cast<unsigned char>(text[i + k]);
                    // Every following byte must have the form 10xxxxxx. The loop stops at the
                    // first byte that does not, and the whole sequence is rejected.
                    good = (c & 0xC0) == 0x80;
                    v = (v << 6) | (c & 0x3F);
                }
                // Rejects overlong forms, values past U+10FFFF and surrogate code points. For
                // example, E0 80 80 decodes to 0, which is below 0x800, so it becomes U+FFFD and
                // only E0 is consumed.
                const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
                if (good && v >= least[need] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                    cp = v;
                    length = need;
                }
            }
        }
        // A code point above U+FFFF becomes a surrogate pair. U+1F600 gives 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

// Cut to n code units without splitting a surrogate pair.
std::u16string cutUnits(std::u16string s, std::size_t n) {
    if (s.size() <= n) return s;
    // If the last kept unit is a high surrogate, its low half would be lost, so the cut moves one
    // unit earlier. For example, n = 3 over "ab" plus a pair keeps only "ab".
    if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] < 0xDC00) --n;
    s.resize(n);
    return s;
}

// A string always as UTF-16 (flags 1), after its length in 16 bits (a long
// string) or in 8 (a short one).
std::string biffString(const std::u16string& s, bool longLength) {
    // The count is in UTF-16 units, so a pair counts as two. The only short strings written are
    // "Arial" and sheet names, which are limited to 31 units, so an 8-bit count is enough.
    BiffBytes b;
    if (longLength)
        b.u16(static_cast<unsigned>(s.size()));
    else
        b.u8(static_cast<unsigned>(s.size()));
    b.u8(1);
    b.units(s);
    return b.data;
}

std::string longString(const std::u16string& s) {
    return biffString(s, true);
}

std::string shortString(const std::u16string& s) {
    return biffString(s, false);
}

// The kind distinguishes substreams: this file passes 0x0005 for the workbook globals and 0x0010
// for each worksheet.
std::string bof(unsigned kind) {
    BiffBytes b;
    b.u16(0x0600);  // BIFF8
    b.u16(kind);
    b.u16(0x0DBB);  // build
    b.u16(0x07CC);  // year
    b.u32(0x000100C1);
    b.u32(0x00000406);
    return b.data;
}

std::string font() {
    BiffBytes b;
    b.u16(200);     // 10 points
    b.u16(0);       // plain
    b.u16(0x7FFF);  // automatic colour
    b.u16(400);     // normal weight
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.raw(shortString(u"Arial"));
    return b.data;
}

// Style records use 0xFFF5 and attribute flags 0xF4. Cell formats use 0x0001 (locked, parent style
// 0). Every format uses font 0.
std::string xf(unsigned formatIndex, bool style) {
    BiffBytes b;
    b.u16(0);  // font
    b.u16(formatIndex);
    b.u16(style ? 0xFFF5 : 0x0001);  // locked; a style has no parent
    b.u8(0x20);                      // bottom aligned
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0xF4 : 0);  // attributes of its own
    b.u32(0);                // no borders
    b.u32(0);
    b.u16(0x20C0);  // automatic pattern colours
    return b.data;
}

// A name is refused if it is empty, longer than 31 units, starts or ends with an apostrophe, or
// contains any of [ ] : * ? / or backslash.
bool badSheetName(const std::u16string& name) {
    if (name.empty() || name.size() > kMaxSheetNameUnits) return true;
    if (name.front() == u'\'' || name.back() == u'\'') return true;
    return name.find_first_of(u"[]:*?/\\") != std::u16string::npos;
}

// Only ASCII a to z are upper-cased, so names that differ only in ASCII case count as the same
// name; other letters compare as they are.
std::u16string foldedName(std::u16string name) {
    for (auto& c : name)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return name;
}

// The shared strings in CONTINUE records where they outgrow one record. A
// string's length and flags stay in one record; its characters may go on in
// the next, which then starts with the flags again.
void sharedStrings(BiffBytes& out, const std::vector<std::u16string>& strings, std::size_t uses) {
    // bodies[0] becomes the SST record and each later body a CONTINUE record. The head holds the
    // total number of text cells, then the number of distinct strings.
    std::vector<std::string> bodies(1);
    BiffBytes head;
    head.u32(static_cast<std::uint32_t>(uses));
    head.u32(static_cast<std::uint32_t>(strings.size()));
    bodies.back() = head.data;
    for (const auto& s : strings) {
        // The 16-bit count and the flag byte need 3 bytes; if they do not fit, a new record
        // starts, so a string's header is never split.
        if (bodies.back().size() + 3 > kBiffMaxRecordBody) bodies.emplace_back();
        BiffBytes h;
        h.u16(static_cast<unsigned>(s.size()));
        h.u8(1);
        bodies.back() += h.data;
        std::size_t done = 0;
        while (done < s.size()) {
            // Room is counted in whole two-byte characters. When none is left, a CONTINUE body
            // starts with flag byte 1 and the characters go on there. An empty string writes only
            // its header.
            std::size_t room = (kBiffMaxRecordBody - bodies.back().size()) / 2;
            if (room == 0) {
                bodies.emplace_back(1, '\x01');
                continue;
            }
            const std::size_t n = std::min(room, s.size() - done);
            BiffBytes chars;
            chars.units(s.substr(done, n));
            bodies.back() += chars.data;
            done += n;
        }
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) out.record(i == 0 ? 0x00FC : 0x003C, bodies[i]);
}

}  // namespace

bool biffWorkbookStream(const Workbook& source, std::string& stream, std::string& message) {
    Workbook fallback;
    // A workbook without sheets is written as one empty sheet named "Sheet1".
    if (source.sheets.empty()) fallback.addSheet("Sheet1");
    const Workbook& book = source.sheets.empty() ? fallback : source;
    // An active index past the last sheet falls back to the first sheet.
    const std::size_t active = book.activeSheet < book.sheets.size() ? book.activeSheet : 0;

    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        const std::string& given = book.sheets[i].name;
        // A nameless sheet is named after its position, "Sheet2" for the second. The checks run on
        // that name, but the messages quote the name as given.
        std::u16string name = utf16(given.empty() ? "Sheet" + std::to_string(i + 1) : given);
        if (badSheetName(name)) {
            message = "sheet name \"" + given + "\" is not allowed";
            return false;
        }
        // Each name is compared with every earlier name after folding, so "Data" and "DATA" stop
        // the write.
        for (const auto& earlier : names)
            if (foldedName(earlier) == foldedName(name)) {
                message = "sheet name \"" + given + "\" is used twice";
                return false;
            }
        names.push_back(std::move(name));
    }

    // Number formats and shared strings, in the order the cells meet them.
    std::map<std::string, unsigned> formatXf;  // number format -> cell format index
    std::vector<std::string> formats;
    std::map<std::u16string, std::uint32_t> stringIndex;
    std::vector<std::u16string> strings;
    std::size_t stringUses = 0;
    // The first pass checks every cell position and numbers the formats and strings before any
    // record is built, so a bad cell ends the call with no stream.
    for (const Worksheet& sheet : book.sheets) {
        for (const auto& [at, cell] : sheet.cells) {
            if (at.first < 1 || at.first > kXlsMaxRows || at.second < 1 ||
                at.second > kXlsMaxColumns) {
                message = "cell " + columnLetters(std::max(at.second, 1)) +
                          std::to_string(at.first) + " of sheet " + sheet.name +
                          " is beyond an .xls sheet (65536 rows, 256 columns)";
                return false;
            }
            if (cell.kind == Cell::Kind::Number) {
                // A number with no format uses the default cell format 15. Each new format takes
                // the next cell format from 16 upwards.
                if (!cell.numberFormat.empty() && !formatXf.count(cell.numberFormat)) {
                    formatXf.emplace(cell.numberFormat,
                                     kStyleXfCount + 1 + static_cast<unsigned>(formats.size()));
                    formats.push_back(cell.numberFormat);
                }
            } else if (!cell.text.empty()) {
                // Texts that agree in their first 32767 units share one entry. Every non-empty
                // text cell counts as a use, even a repeat; empty text cells add neither a string
                // nor a record.
                auto text = cutUnits(utf16(cell.text), kMaxCellTextUnits);
                if (stringIndex.emplace(text, static_cast<std::uint32_t>(strings.size())).second)
                    strings.push_back(std::move(text));
                ++stringUses;
            }
        }
    }

    std::vector<std::string> sheetStreams;
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        const Worksheet& sheet = book.sheets[i];
        BiffBytes s;
        s.record(kBiffBof, bof(0x0010));
        // DIMENSIONS holds the first row and column zero-based, and the last ones one past the
        // last used. For example, a sheet with only B3 gives rows 2 to 3 and columns 1 to 2.
        int firstRow = kXlsMaxRows, lastRow = 0, firstColumn = kXlsMaxColumns, lastColumn = 0;
        for (const auto& [at, cell] : sheet.cells) {
            // Empty text cells are skipped here, as they are when the cell records are written.
            if (cell.kind == Cell::Kind::Text && cell.text.empty()) continue;
            firstRow = std::min(firstRow, at.first - 1);
            lastRow = std::max(lastRow, at.first);
            firstColumn = std::min(firstColumn, at.second - 1);
            lastColumn = std::max(lastColumn, at.second);
        }
        // A sheet with no written cells gets all-zero dimensions.
        if (lastRow == 0) firstRow = firstColumn = 0;
        BiffBytes dimensions;
        dimensions.u32(static_cast<std::uint32_t>(firstRow));
        dimensions.u32(static_cast<std::uint32_t>(lastRow));
        dimensions.u16(static_cast<unsigned>(firstColumn));
        dimensions.u16(static_cast<unsigned>(lastColumn));
        dimensions.u16(0);
        s.record(0x0200, dimensions.data);
        // Cells are written in the map's order with zero-based positions, as NUMBER (0x0203) or
        // LABELSST (0x00FD). The text is cut the same way as in the first pass, so the at() lookup
        // finds the key.
        for (const auto& [at, cell] : sheet.cells) {
            BiffBytes c;
            c.u16(static_cast<unsigned>(at.first - 1));
            c.u16(static_cast<unsigned>(at.second - 1));
            if (cell.kind == Cell::Kind::Number) {
                c.u16(cell.numberFormat.empty() ? kStyleXfCount : formatXf.at(cell.numberFormat));
                c.f64(cell.number);
                s.record(0x0203, c.data);
            } else if (!cell.text.empty()) {
                c.u16(kStyleXfCount);
                c.u32(stringIndex.at(cutUnits(utf16(cell.text), kMaxCellTextUnits)));
                s.record(0x00FD, c.data);
            }
        }
        BiffBytes window2;
        // Grid, headers, zeros, automatic grid colour, outline symbols; the
        // active sheet is also selected and shown.
        window2.u16(i == active ? 0x06B6 : 0x00B6);
        window2.u16(0);
        window2.u16(0);
        window2.u16(64);
        window2.u16(0);
        window2.u16(0);
        window2.u16(0);
        window2.u32(0);
        s.record(0x023E, window2.data);
        s.record(kBiffEof, "");
        sheetStreams.push_back(std::move(s.data));
    }

    // The globals up to the sheet records, whose offsets depend on their size.
    const auto globals = [&](const std::vector<std::uint32_t>& offsets) {
        BiffBytes g;
        g.record(kBiffBof, bof(0x0005));
        BiffBytes codepage;
        codepage.u16(1200);  // UTF-16
        g.record(0x0042, codepage.data);
        BiffBytes window1;
        window1.u16(0);
        window1.u16(0);
        window1.u16(0x4000);
        window1.u16(0x2000);
        window1.u16(0x0038);  // scroll bars and sheet tabs shown
        window1.u16(static_cast<unsigned>(active));
        window1.u16(0);
        window1.u16(1);
        window1.u16(600);
        g.record(kBiffWindow1, window1.data);
        for (int f = 0; f < 5; ++f)
            if (f != 4) g.record(0x0031, font());  // font 4 does not exist
        for (std::size_t f = 0; f < formats.size(); ++f) {
            BiffBytes format;
            format.u16(kFirstCustomFormat + static_cast<unsigned>(f));
            // Format strings are cut to 255 units.
            format.raw(longString(cutUnits(utf16(formats[f]), 255)));
            g.record(0x041E, format.data);
        }
        // The order of these XF records fixes the cell-format indices that the cell records
        // already use.
        for (unsigned x = 0; x < kStyleXfCount; ++x) g.record(0x00E0, xf(0, true));
        g.record(0x00E0, xf(0, false));
        for (std::size_t f = 0; f < formats.size(); ++f)
            g.record(0x00E0, xf(kFirstCustomFormat + static_cast<unsigned>(f), false));
        BiffBytes style;  // the built-in Normal style
        style.u16(0x8000);
        style.u8(0);
        style.u8(0xFF);
        g.record(0x0293, style.data);
        for (std::size_t i = 0; i < names.size(); ++i) {
            BiffBytes sheet;
            sheet.u32(offsets.empty() ? 0 : offsets[i]);
            sheet.u8(0);  // visible
            sheet.u8(0);  // worksheet
            sheet.raw(shortString(names[i]));
            g.record(kBiffBoundSheet, sheet.data);
        }
        sharedStrings(g, strings, stringUses);
        g.record(kBiffEof, "");
        return g.data;
    };
    std::vector<std::uint32_t> offsets;
    // Each sheet's offset is the size of the globals plus every earlier sheet stream. For example,
    // globals of 1000 bytes and sheets of 300 and 200 bytes give offsets 1000 and 1300.
    std::uint64_t at = globals({}).size();
    for (const auto& s : sheetStreams) {
        offsets.push_back(static_cast<std::uint32_t>(at));
        at += s.size();
    }
    // The offsets are stored in 32 bits; a stream ending past 0x7FFFFFFF is refused.
    if (at > 0x7FFFFFFF) {
        message = "the workbook is too large for an .xls file";
        return false;
    }
    stream = globals(offsets);
    for (const auto& s : sheetStreams) stream += s;
    return true;
}

}  // namespace detail

// The stream is built, wrapped in a compound file and written through AtomicFile. When message is
// non-null it is set on every return; it stays empty on success. A refused workbook returns
// err::kCantPerformOperation, and a failed commit returns the code mapped from the file error.
int writeXlsFile(const Workbook& book, const std::filesystem::path& path, std::string* message) {
    std::string why;
    const auto done = [&](int rc) {
        if (message) *message = why;
        return rc;
    };
    std::string stream;
    if (!detail::biffWorkbookStream(book, stream, why)) return done(err::kCantPerformOperation);
    const std::string file = detail::compoundFileWithWorkbook(std::move(stream));

    AtomicFile out(path);
    out.write(file);
    if (!out.commit()) {
        // The message names the path and AtomicFile's own description of the error.
        why = "cannot write " + path.string() + ": " + out.error();
        return done(runErrorNumber(out.errorCode(), path));
    }
    return done(err::kNone);
}

}  // namespace qarv
