/*
 * Decides which reader handles a workbook file and checks paths for reading and writing.
 * readWorkbookFile first runs checkReadableFile, which turns a missing path, a folder, a
 * non-regular file or a failed open into an error number and message. It then dispatches on
 * workbookFileKind, which looks at the file's first 4096 bytes. reserveTemporaryBeside and
 * putInPlace bracket a write: the first checks the folder and creates a temporary path beside the
 * target, and the second replaces the target with that temporary.
 */
#include "spreadsheet/workbook_file.h"

#include <unzip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "common/atomic_file.h"
#include "common/run_errors.h"
#include "spreadsheet/file_checks.h"
#include "spreadsheet/zip_package.h"

namespace qarv {

namespace detail {

int checkReadableFile(const std::filesystem::path& path, std::string& message) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        // A not-found status without an error code gets a no-such-file code, so runErrorNumber
        // maps it like other missing paths.
        if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
        message = "cannot find " + path.string();
        return runErrorNumber(ec, path);
    }
    if (std::filesystem::is_directory(status)) {
        message = path.string() + " is a folder";
        return err::kPathFileAccessError;
    }
    // A pipe would block the reader and a device never ends: only regular
    // files are workbooks.
    if (!std::filesystem::is_regular_file(status)) {
        message = path.string() + " is not a regular file";
        return err::kInvalidFileFormat;
    }
    // A trial open catches access problems the status cannot show; the file is closed at once and
    // the reader opens it again.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        const std::error_code openError(errno, std::generic_category());
        message = "cannot open " + path.string() + ": " + openError.message();
        return runErrorNumber(openError, path);
    }
    std::fclose(file);
    return err::kNone;
}

int reserveTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp,
                           std::string& message) {
    std::filesystem::path folder = target.parent_path();
    // A bare file name has an empty parent, which stands for the current folder.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        message = "no folder " + folder.string();
        return err::kPathNotFound;
    }
    // If this status query fails, is_directory gives false and the temporary creation reports the
    // problem.
    if (std::filesystem::is_directory(target, ec)) {
        message = target.string() + " is a folder";
        return err::kPathFileAccessError;
    }
    if (const std::error_code created = createTemporaryBeside(target, temp)) {
        message = "cannot write in " + folder.string() + ": " + created.message();
        return runErrorNumber(created, target);
    }
    return err::kNone;
}

int putInPlace(const std::filesystem::path& temp, const std::filesystem::path& target,
               std::string& message) {
    const std::error_code ec = replaceWithTemporary(temp, target);
    if (!ec) return err::kNone;
    message = "cannot put " + target.string() + " in place: " + ec.message();
    return runErrorNumber(ec, target);
}

}  // namespace detail

namespace {

// An OpenDocument package stores its media type, uncompressed, in the part
// "mimetype".
bool hasOpenDocumentMediaType(const std::filesystem::path& path) {
    // A package that cannot be opened counts as not OpenDocument, so the caller treats it as
    // .xlsx.
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return false;
    // One byte is kept free and only the prefix is compared, so a longer media type still matches.
    char type[128] = {};
    int got = 0;
    if (unzLocateFile(zip, "mimetype", 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        // A negative result (read error) fails the got > 0 test below.
        got = unzReadCurrentFile(zip, type, sizeof type - 1);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    constexpr std::string_view kPrefix = detail::kOpenDocumentTypePrefix;
    return got > 0 &&
           std::string_view(type, static_cast<std::size_t>(got)).substr(0, kPrefix.size()) ==
               kPrefix;
}

// A flat OpenDocument file names the office namespace on its root element,
// within its first bytes.
bool isFlatOpenDocument(std::string_view head) {
    // Both strings must fall within the bytes read, so a root element after the first 4096 bytes
    // is not recognised.
    return head.find("<office:document") != std::string_view::npos &&
           head.find("urn:oasis:names:tc:opendocument:xmlns:office:1.0") != std::string_view::npos;
}

}  // namespace

WorkbookFileKind workbookFileKind(const std::filesystem::path& path) {
    std::error_code ec;
    // With ec, an unreadable status gives false rather than throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return WorkbookFileKind::Unknown;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return WorkbookFileKind::Unknown;
    char head[4096] = {};
    // A short file reads fewer bytes; each signature test below checks got first, and the text
    // view covers only got bytes.
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    static constexpr unsigned char kZip[4] = {'P', 'K', 0x03, 0x04};
    static constexpr unsigned char kOle2[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Zip content is tested first; a mimetype part then separates OpenDocument packages from
    // .xlsx.
    if (got >= 4 && std::memcmp(head, kZip, 4) == 0)
        return hasOpenDocumentMediaType(path) ? WorkbookFileKind::Ods : WorkbookFileKind::Xlsx;
    if (got >= 8 && std::memcmp(head, kOle2, 8) == 0) return WorkbookFileKind::Xls;
    if (isFlatOpenDocument(std::string_view(head, got))) return WorkbookFileKind::Ods;
    return WorkbookFileKind::Unknown;
}

WorkbookReadResult readWorkbookFile(const std::filesystem::path& path,
                                    const WorkbookReadLimits& limits) {
    WorkbookReadResult result;
    // Checked first so missing or inaccessible files get their own error numbers instead of the
    // invalid-format error.
    result.error = detail::checkReadableFile(path, result.message);
    if (!result.ok()) return result;
    // A file that changes between the check and this look can still come out Unknown and take the
    // invalid-format path.
    switch (workbookFileKind(path)) {
        case WorkbookFileKind::Xlsx:
            return readXlsxFile(path, limits);
        case WorkbookFileKind::Xls:
            return readXlsFile(path, limits);
        case WorkbookFileKind::Ods:
            return readOdsFile(path, limits);
        case WorkbookFileKind::Unknown:
            break;
    }
    result.error = err::kInvalidFileFormat;
    result.message = path.string() + " is no workbook (.xlsx, .xls or .ods)";
    return result;
}

}  // namespace qarv
