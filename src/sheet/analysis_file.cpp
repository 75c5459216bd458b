/*
 * Moves an analysis sheet's data area to and from a .dor file. Saving takes the clip text of the
 * selected data area, encodes it as Windows-1252, doubles inner quotes, wraps the result in quotes
 * and writes it through AtomicFile. Opening checks the path, reads the whole file, parses the
 * quoted block back to UTF-8 and lays it over the data area with setClip. selectDataArea must run
 * before getClip or setClip, since both act on the current selection.
 */
#include "sheet/analysis_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "common/atomic_file.h"
#include "common/text_encoding.h"

namespace qarv {
namespace {

constexpr char kQuote = '"';

}  // namespace

std::string analysisFileBytes(std::string_view blockText) {
    std::string bytes;
    // The two quotes and the CR LF are the four bytes added to the text. Example: a"b becomes
    // "a""b" followed by CR LF.
    bytes.reserve(blockText.size() + 4);
    bytes.push_back(kQuote);
    // A double quote inside a cell is written twice, so that it cannot end
    // the block; files without one are unchanged.
    for (char c : encodeWindows1252(blockText)) {
        // Doubling is done on the encoded bytes, after the Windows-1252 conversion.
        if (c == kQuote) bytes.push_back(kQuote);
        bytes.push_back(c);
    }
    bytes.push_back(kQuote);
    bytes += "\r\n";
    return bytes;
}

AnalysisFileText parseAnalysisFile(std::string_view bytes) {
    AnalysisFileText result;
    if (bytes.empty()) {
        result.error = "the file is empty";
        return result;
    }
    // This check comes before the quote test, so a UTF-16 or UTF-32 file gets the encoding message
    // instead of "does not start with a double quote".
    if (const std::string wide = wideEncodingOf(bytes); !wide.empty()) {
        result.error = wideEncodingMessage(wide);
        return result;
    }
    if (bytes.front() != kQuote) {
        result.error = "not an analysis file (it does not start with a double quote)";
        return result;
    }
    // The block ends at the first double quote that is not doubled.
    std::string block;
    std::size_t i = 1;
    while (true) {
        // Each pass copies the bytes up to the next quote; a doubled quote adds one quote and the
        // scan resumes after the pair. Bytes after the closing quote, such as the trailing CR LF,
        // are never looked at.
        const std::size_t quote = bytes.find(kQuote, i);
        if (quote == std::string_view::npos) {
            result.error = "the analysis file is incomplete (its closing double quote is missing)";
            return result;
        }
        block.append(bytes.substr(i, quote - i));
        if (quote + 1 < bytes.size() && bytes[quote + 1] == kQuote) {
            block.push_back(kQuote);
            i = quote + 2;
            continue;
        }
        break;
    }
    // Rows end with CR (a line feed after it belongs to the break); a bare
    // line feed, as a file edited on Linux has, ends a row as well.
    for (std::size_t k = 0; k < block.size(); ++k) {
        // Only an LF that does not follow a CR becomes CR: "a\nb" turns into "a\rb", while
        // "a\r\nb" is left as it is.
        if (block[k] == '\n' && (k == 0 || block[k - 1] != '\r')) block[k] = '\r';
    }
    result.ok = true;
    result.blockText = decodeWindows1252(block);
    return result;
}

AnalysisFileText readAnalysisFile(const std::filesystem::path& path) {
    AnalysisFileText result;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Existence, folder, file type and size are tested in turn, each with its own message, all
    // before the file is opened.
    if (ec || !std::filesystem::exists(status)) {
        result.error = "no such file";
        return result;
    }
    if (std::filesystem::is_directory(status)) {
        result.error = "it is a folder, not a file";
        return result;
    }
    if (!std::filesystem::is_regular_file(status)) {
        result.error = "not a regular file";
        return result;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxAnalysisFileBytes) {
        result.error = "not an analysis file (larger than 64 MiB)";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = std::strerror(errno);
        return result;
    }
    std::string bytes;
    // When file_size failed, zero bytes are read and parseAnalysisFile reports an empty file. A
    // short read, as from a file that shrank after its size was taken, makes gcount differ from
    // the size.
    bytes.resize(ec ? 0 : static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || static_cast<std::size_t>(in.gcount()) != bytes.size()) {
        result.error = "the file could not be read";
        return result;
    }
    return parseAnalysisFile(bytes);
}

bool writeAnalysisFile(const std::filesystem::path& path, AnalysisSheet& sheet, std::string* error,
                       std::error_code* code) {
    // Selecting first makes getClip return exactly the data area.
    sheet.selectDataArea();
    AtomicFile file;
    // Only a successful commit returns true. On any failure the AtomicFile's error text and code
    // are passed out through whichever pointers are non-null.
    if (file.open(path)) {
        file.write(analysisFileBytes(sheet.getClip(sheet.selection())));
        if (file.commit()) return true;
    }
    if (error != nullptr) *error = file.error();
    if (code != nullptr) *code = file.errorCode();
    return false;
}

std::vector<CellPos> cellsOutsideWindows1252(const AnalysisSheet& sheet) {
    std::vector<CellPos> cells;
    const Region area = sheet.dataArea();
    // The data area's bounds are inclusive; cells are collected row by row, left to right.
    for (int r = area.top; r <= area.bottom; ++r) {
        for (int c = area.left; c <= area.right; ++c) {
            if (!fitsWindows1252(sheet.text(r, c))) cells.push_back({r, c});
        }
    }
    return cells;
}

void layBlockText(AnalysisSheet& sheet, std::string_view blockText) {
    sheet.selectDataArea();
    sheet.setClip(sheet.selection(), blockText);
}

AnalysisFileText openAnalysisFile(AnalysisSheet& sheet, const std::filesystem::path& path) {
    // capCell runs before the read, so the sheet is laid out even when the file cannot be read.
    sheet.capCell();
    AnalysisFileText file = readAnalysisFile(path);
    if (file.ok) layBlockText(sheet, file.blockText);
    return file;
}

void newSheet(AnalysisSheet& sheet) {
    sheet.clearSheet();
    sheet.capCell();
    sheet.capCell();
}

}  // namespace qarv
