#pragma once
// The .xls file's insides shared by the reader and the tests (not part of the
// module's interface): a BIFF8 workbook stream held as the stream "Workbook"
// of an OLE2 compound file.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "spreadsheet/workbook.h"

namespace qarv::detail {

// Record types the writer and the reader both look at.
inline constexpr unsigned kBiffBof = 0x0809;
inline constexpr unsigned kBiffEof = 0x000A;
inline constexpr unsigned kBiffWindow1 = 0x003D;
inline constexpr unsigned kBiffBoundSheet = 0x0085;
inline constexpr unsigned kBiffDimension = 0x0200;
inline constexpr unsigned kBiffSst = 0x00FC;
inline constexpr unsigned kBiffContinue = 0x003C;
inline constexpr unsigned kBiffFilePass = 0x002F;
// The BOF record's substream kind of a worksheet.
inline constexpr unsigned kBiffWorksheetKind = 0x0010;
// The longest body of one record; longer contents go on in CONTINUE records.
inline constexpr std::size_t kBiffMaxRecordBody = 8224;

// Little-endian fields and records, as compound files and BIFF8 streams
// lay them down.
class BiffBytes {
  public:
    void u8(unsigned v) { data.push_back(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    void units(const std::u16string& s) {
        for (char16_t c : s) u16(c);
    }
    void raw(const std::string& s) { data += s; }
    void record(unsigned type, const std::string& body) {
        u16(type);
        u16(static_cast<unsigned>(body.size()));
        raw(body);
    }
    std::string data;
};

// A version-3 compound file (512-byte sectors) whose only stream is
// "Workbook". Streams shorter than the mini-stream cutoff are padded to it,
// so that every stream lives in ordinary sectors.
std::string compoundFileWithWorkbook(std::string stream);

// One 128-byte entry of a compound file's directory (name at most 31
// characters; type 5 the root, 2 a stream, 0 unused), without siblings.
std::string compoundDirectoryEntry(std::u16string_view name, unsigned type, std::uint32_t child,
                                   std::uint32_t start, std::uint32_t size);

// What the workbook globals of an .xls file say about its sheet tabs.
struct XlsSheetTabs {
    std::size_t current = 0;  // the WINDOW1 record's current tab
    std::size_t sheets = 0;   // the BOUNDSHEET records
};
// Reads them from the file's compound directory and Workbook (or Book)
// stream, of which at most readLimit bytes are looked at; nothing when
// there is no readable directory, stream or WINDOW1 record.
std::optional<XlsSheetTabs> readXlsSheetTabs(const std::filesystem::path& path,
                                             std::size_t readLimit);

// What an .xls file's workbook stream claims about its size, read by our own
// bounded reading before FreeXL, which allocates whatever these records ask
// for, is let near the file.
struct XlsSizeClaims {
    std::uint64_t streamBytes = 0;
    // Over all DIMENSION records: last row times last column.
    std::uint64_t declaredCells = 0;
    std::uint32_t largestRowCount = 0;
    std::uint32_t largestColumnCount = 0;
    // The SST record's count of distinct strings.
    std::uint64_t sharedStrings = 0;
    // The most CONTINUE records that follow one record.
    std::size_t longestContinueRun = 0;
    // The most records one shared string is spread over (1 when every
    // string fits in its record).
    std::size_t mostRecordsOfOneString = 0;
    // A record longer than BIFF allows, or one that runs past the end of
    // the stream.
    bool badRecord = false;
    // Encrypted: a FILEPASS record in the globals (a password-protected
    // .xls), or an encrypted package in place of the workbook stream (a
    // password-protected .xlsx, which is a compound file).
    bool encrypted = false;
};
// Reads the whole Workbook (or Book) stream, if it is at most maxStreamBytes
// long, and walks its records; nothing when the compound file or the stream
// cannot be read. The stream's bytes go to *stream when it is given.
std::optional<XlsSizeClaims> readXlsSizeClaims(const std::filesystem::path& path,
                                               std::uint64_t maxStreamBytes,
                                               std::string* stream = nullptr);

}  // namespace qarv::detail
