#pragma once
// Workbook packages built by the tests themselves: hand-written XML parts in
// a zip, so each case shows exactly what the reader is given.

#include <unzip.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/workbook.h"
#include "spreadsheet/workbook_file.h"
#include "test_support.h"

namespace qarv::test {

using PackageParts = std::vector<std::pair<std::string, std::string>>;

// A workbook laid out as the fixture workbooks are: a "Notes" sheet, then
// the active "Analyses" sheet headed "Row No" and "Sample No [Oxyspinel]",
// which is returned for the test to fill.
inline Worksheet& addAnalysesSheet(Workbook& book) {
    setCellText(book.addSheet("Notes"), 1, 1, "not the active sheet");
    Worksheet& sheet = book.addSheet("Analyses");
    book.activeSheet = 1;
    setCellText(sheet, 1, 1, "Row No");
    setCellText(sheet, 1, 2, "Sample No [Oxyspinel]");
    return sheet;
}

// Writes the parts as a deflated zip; false if minizip fails.
inline bool writeZip(const std::filesystem::path& path, const PackageParts& parts) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& [name, content] : parts) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, content.data(),
                                       static_cast<unsigned>(content.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// One part of a zip, empty when it cannot be read.
inline std::string readZipPart(const std::filesystem::path& path, const std::string& name) {
    std::string out;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return out;
    if (unzLocateFile(zip, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[4096];
        int got = 0;
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) out.append(buffer, got);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}

inline const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

inline std::string worksheetXml(const std::string& rows) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + kMainNs +
           "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

inline std::string sharedStringsXml(const std::string& items) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") + kMainNs +
           "\">" + items + "</sst>";
}

// A package of the given sheets (name, sheet XML), the activeTab given and,
// when not empty, a shared-strings part.
inline PackageParts workbookPackage(const std::vector<std::pair<std::string, std::string>>& sheets,
                                    int activeTab = 0, const std::string& sharedStrings = {}) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    PackageParts parts;
    parts.emplace_back("_rels/.rels",
                       "<?xml version=\"1.0\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" +
                           rel +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                           "</Relationships>");
    std::string workbook = std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMainNs +
                           "\" xmlns:r=\"" + rel + "\"><bookViews><workbookView activeTab=\"" +
                           std::to_string(activeTab) + "\"/></bookViews><sheets>";
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        workbook +=
            "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel +
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.emplace_back("xl/worksheets/sheet" + n + ".xml", sheets[i].second);
    }
    if (!sharedStrings.empty()) {
        rels += "<Relationship Id=\"rIdS\" Type=\"" + rel +
                "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>";
        parts.emplace_back("xl/sharedStrings.xml", sharedStrings);
    }
    workbook += "</sheets></workbook>";
    rels += "</Relationships>";
    parts.emplace_back("xl/workbook.xml", workbook);
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
    return parts;
}

inline const char* kOdsSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";

// The content part of an OpenDocument spreadsheet whose body holds `tables`
// (the <table:table> elements).
inline std::string odsContentXml(const std::string& tables) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
           "<office:spreadsheet>" +
           tables + "</office:spreadsheet></office:body></office:document-content>";
}

// A <table:table> of the rows, and cells of a text (its paragraphs) and of
// a number, each with further attributes.
inline std::string odsTable(const std::string& name, const std::string& rows) {
    return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

inline std::string odsTextCell(const std::string& paragraphs, const std::string& attributes = {}) {
    return "<table:table-cell office:value-type=\"string\"" + attributes + ">" + paragraphs +
           "</table:table-cell>";
}

inline std::string odsNumberCell(const std::string& value, const std::string& attributes = {}) {
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"" +
           attributes + "><text:p>" + value + "</text:p></table:table-cell>";
}

// Settings naming the active table, as a window save writes them.
inline std::string odsSettingsXml(const std::string& activeTable) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-settings "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings>"
           "<config:config-item-set config:name=\"ooo:view-settings\">"
           "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
           "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">" +
           activeTable +
           "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
           "</config:config-item-set></office:settings></office:document-settings>";
}

// A package of the media type, content and, when not empty, settings.
inline PackageParts odsPackage(const std::string& content, const std::string& settings = {},
                               const std::string& mediaType = kOdsSpreadsheetType) {
    PackageParts parts{{"mimetype", mediaType},
                       {"META-INF/manifest.xml",
                        "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\""
                        "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" +
                            mediaType + "\"/></manifest:manifest>"},
                       {"content.xml", content}};
    if (!settings.empty()) parts.emplace_back("settings.xml", settings);
    return parts;
}

// A package a reader refuses, and what the refusal says.
struct RefusedPackage : NamedCase {
    PackageParts parts;
    const char* says;
};

// A password-protected package: its manifest gives the content's encryption
// data, and the content is no XML.
inline PackageParts encryptedOdsPackage() {
    PackageParts parts = odsPackage("\x8f\x01 not readable without the key");
    parts[1].second =
        "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\""
        "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"><manifest:file-entry "
        "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\" "
        "manifest:size=\"1200\"><manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" "
        "manifest:checksum=\"AAAA\"><manifest:algorithm manifest:algorithm-name=\"AES\"/>"
        "</manifest:encryption-data></manifest:file-entry></manifest:manifest>";
    return parts;
}

// OpenDocument packages refused for what they are whatever they hold: a
// password-protected spreadsheet and a text document. The reader refuses
// them, and every command reading a sheet says why.
inline std::vector<RefusedPackage> odsRefusedForWhatTheyAre() {
    return {{"Encrypted", encryptedOdsPackage(), kPasswordProtectedReason},
            {"TextDocument",
             odsPackage(odsContentXml(""), "", "application/vnd.oasis.opendocument.text"),
             "this is an OpenDocument text document, not a spreadsheet"}};
}

inline std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The workbook as an OpenDocument package: its sheets and active sheet,
// number cells as floats, text cells as one paragraph each, the gaps between
// cells as repeated empty rows and cells, as LibreOffice writes them.
inline PackageParts odsOfWorkbook(const Workbook& book) {
    std::string tables;
    for (const Worksheet& sheet : book.sheets) {
        tables += "<table:table table:name=\"" + xmlEscaped(sheet.name) + "\">";
        int row = 1;
        int column = 1;
        bool open = false;
        for (const auto& [at, cell] : sheet.cells) {
            if (!open || at.first != row) {
                if (open) tables += "</table:table-row>";
                if (at.first > row + (open ? 1 : 0))
                    tables += "<table:table-row table:number-rows-repeated=\"" +
                              std::to_string(at.first - row - (open ? 1 : 0)) + "\"/>";
                tables += "<table:table-row>";
                row = at.first;
                column = 1;
                open = true;
            }
            if (at.second > column)
                tables += "<table:table-cell table:number-columns-repeated=\"" +
                          std::to_string(at.second - column) + "\"/>";
            tables += cell.kind == Cell::Kind::Number
                          ? "<table:table-cell office:value-type=\"float\" office:value=\"" +
                                cell.text + "\"><text:p>" + cell.text +
                                "</text:p></table:table-cell>"
                          : "<table:table-cell office:value-type=\"string\"><text:p>" +
                                xmlEscaped(cell.text) + "</text:p></table:table-cell>";
            column = at.second + 1;
        }
        if (open) tables += "</table:table-row>";
        tables += "</table:table>";
    }
    return odsPackage(odsContentXml(tables),
                      book.sheets.empty()
                          ? std::string()
                          : odsSettingsXml(xmlEscaped(book.sheets[book.activeSheet].name)));
}

}  // namespace qarv::test
