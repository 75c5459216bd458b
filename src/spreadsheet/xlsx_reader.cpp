// .xlsx reading: the zip package through minizip (zip_package.h); the small
// XML parts (workbook, relationships, styles) through pugixml, the sheets
// and the shared strings through expat as they are unpacked, so that their
// size never decides the memory taken.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/run_errors.h"
#include "common/text_encoding.h"
#include "spreadsheet/date_format.h"
#include "spreadsheet/file_checks.h"
#include "spreadsheet/workbook_file.h"
#include "spreadsheet/xml_stream.h"
#include "spreadsheet/zip_package.h"

namespace qarv {
namespace {

using detail::attributeNamed;
using detail::attributeValue;
using detail::childNamed;
using detail::forEachChild;
using detail::localName;
using detail::parseXml;
using detail::XmlHandler;
using detail::XmlPartStream;
using detail::ZipPackage;

// Gives the value of one hex digit in either case, and -1 for any other character, so that
// decodeEscapes can tell a real escape from text that only looks like one.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strings in a package write characters XML cannot carry as _xHHHH_.
std::string decodeEscapes(std::string_view s) {
    // With no "_x" anywhere there can be no escape, and the text is copied as it is.
    if (s.find("_x") == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An escape is exactly seven characters: "_x", four hex digits at i+2 to i+5, and a
        // closing underscore at i+6. So "a_x0041_b" turns "_x0041_" into code 0x41, and "_x12_" is
        // kept as it stands.
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            unsigned code = 0;
            bool hex = true;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                const int v = hexValue(s[k]);
                // One non-hex digit makes the underscore plain text. Scanning then goes on from
                // the next character, so a later escape can still be found.
                if (v < 0) {
                    hex = false;
                    break;
                }
                code = code * 16 + static_cast<unsigned>(v);
            }
            if (hex) {
                appendUtf8(out, code);
                // Together with the loop's ++i, this moves past all seven characters of the
                // escape.
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Strips only spaces, tabs, CR and LF from both ends. The result is a view into the caller's
// buffer, not a copy.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be a number: " 12.5 " gives 12.5 and true, while "12abc" fails
// because from_chars stops before the end. A leading '+' is dropped because from_chars does not
// accept one. Empty text gives false.
bool parseNumber(std::string_view s, double& value) {
    s = trimmed(s);
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// A whole integer with nothing after it. Unlike parseNumber, a leading '+' fails, and so does
// empty text.
bool parseIndex(std::string_view s, long long& value) {
    s = trimmed(s);
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// A part name from a relationship target: relative to the source part's
// folder, or absolute from the package root; "." and ".." are resolved.
std::string resolveTarget(std::string_view sourceFolder, std::string_view target) {
    // An absolute target loses its leading slash. A relative one is appended to the source folder,
    // which is either empty or ends in '/'.
    std::string joined = (!target.empty() && target.front() == '/')
                             ? std::string(target.substr(1))
                             : std::string(sourceFolder) + std::string(target);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The test is <= so that the segment after the last slash is read too, even when it is empty.
    // For example, ("xl/", "worksheets/sheet1.xml") gives "xl/worksheets/sheet1.xml", and ("xl/",
    // "../a.xml") gives "a.xml".
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string part = joined.substr(start, end - start);
        // A ".." with nothing left to climb out of is dropped rather than treated as an error.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a name with no slash gives an empty
// folder.
std::string folderOf(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a root part such as ".rels"-less
// "x.xml" gives "_rels/x.xml.rels".
std::string relationshipsPartOf(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return folderOf(part) + "_rels/" + std::string(file) + ".rels";
}

// Types are only ever compared by their ending, through endsWith, so any namespace prefix in front
// of it does not matter.
struct Relationship {
    std::string type;
    std::string target;  // resolved part name
};

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Shared strings in one buffer: a workbook of a million named rows holds a
// million of them.
class StringTable {
  public:
    // Each string is appended to pool_, and its end offset is recorded. For example, add("ab")
    // then add("c") gives pool "abc" and ends [2,3]. Empty strings are allowed and give two equal
    // ends.
    void add(std::string_view s) {
        pool_ += s;
        ends_.push_back(pool_.size());
    }
    std::size_t size() const { return ends_.size(); }
    std::size_t bytes() const { return pool_.size(); }
    // String i spans from the end of string i-1 to its own end. There is no range check, so
    // callers compare i with size() first, as makeCell does.
    std::string_view at(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(pool_).substr(begin, ends_[i] - begin);
    }

  private:
    // Views returned by at() point into this buffer, so a later add may leave them dangling;
    // makeCell copies the text out at once.
    std::string pool_;
    std::vector<std::size_t> ends_;
};

// The text of a string item (<si>, or a cell's <is>) as it is parsed: its
// <t>, or its runs' <t> joined; phonetic runs are left out.
class StringItemText {
  public:
    // phonetic_ counts nested rPh elements, so a <t> inside a phonetic run is never collected.
    // Each <t> that is collected starts a fresh piece_.
    void start(std::string_view name) {
        if (name == "rPh") ++phonetic_;
        if (name == "t" && phonetic_ == 0) {
            inT_ = true;
            piece_.clear();
        }
    }
    // The parser may deliver one text node in several calls, so the pieces are appended.
    void text(std::string_view chars) {
        if (inT_) piece_ += chars;
    }
    // A piece joins text_ only when its </t> arrives, so text in a <t> left unclosed is never
    // kept.
    void end(std::string_view name) {
        if (name == "rPh" && phonetic_ > 0) --phonetic_;
        if (name == "t" && inT_) {
            inT_ = false;
            text_ += piece_;
        }
    }
    // The item's text, decoded; and ready for the next item.
    std::string take() {
        // Escapes are decoded once, over the joined text of all runs. The phonetic depth is not
        // reset between items.
        std::string out = decodeEscapes(text_);
        text_.clear();
        return out;
    }

  private:
    int phonetic_ = 0;
    bool inT_ = false;
    std::string piece_;
    std::string text_;
};

// A cell as its XML gives it, before its value is worked out.
struct RawCell {
    // The cell's t attribute. It stays empty when absent, and makeCell then reads the value as a
    // number.
    std::string type;
    // -1 means the s attribute was missing or was not a whole integer.
    long long style = -1;
    // Set as soon as a <v> starts, so an empty <v/> counts as having a value, only an empty one.
    bool hasValue = false;
    std::string value;
    bool hasInline = false;
    std::string inlineText;
};

// Reads a workbook's head (sheet list, shared strings, styles) and then its sheets through expat
// handlers that call back into it. The handlers reach its private fields, and stream_ lets them
// stop the part being parsed.
class XlsxReader {
  public:
    XlsxReader(const std::filesystem::path& path, const WorkbookReadLimits& limits)
        : path_(path), limits_(limits), zip_(path, limits) {}

    // sheetParts_ and book.sheets are filled in the same order, so index i of each names the same
    // sheet. The first failure ends the read, and result_ is moved out, so a reader serves one
    // read only.
    WorkbookReadResult read() {
        if (!readHead()) return std::move(result_);
        for (std::size_t i = 0; i < sheetParts_.size(); ++i) {
            // A sheet whose relationship id matched nothing has an empty part, and that fails the
            // whole workbook.
            if (sheetParts_[i].empty()) return fail("a sheet has no part");
            if (!readSheet(sheetParts_[i], result_.book.sheets[i])) return std::move(result_);
        }
        return std::move(result_);
    }

    // Everything but the sheets' cells: the sheet list, the active sheet,
    // the shared strings and the styles. False (with the reason in the
    // result) when the workbook cannot be read.
    bool readHead() {
        // This is checked before isOpen, so when both hold, the reason about too many files is the
        // one reported.
        if (zip_.hadTooManyEntries())
            return failed("the package holds more files than the reader accepts");
        if (!zip_.isOpen()) return failed("not a readable zip package");
        // A package that declares an OpenDocument media type is refused with a message naming what
        // it actually is.
        if (const std::string type = detail::openDocumentMediaType(zip_); !type.empty())
            return failed(detail::openDocumentMismatch(type, "an .xlsx workbook"));
        // This name is used when the root relationships name no office document.
        std::string workbookPart = "xl/workbook.xml";
        {
            std::string rels;
            // The root relationships are optional. Only a reason recorded by readPart, such as
            // damage or size, stops the read; a missing part just leaves rels empty.
            if (readPart("_rels/.rels", rels, /*required=*/false) != ZipPackage::Status::Ok &&
                result_.error)
                return false;
            // If several relationships claim to be the office document, whichever the unordered
            // map yields last wins.
            for (const auto& [id, rel] : parseRelationships(rels, ""))
                if (endsWith(rel.type, "/officeDocument")) workbookPart = rel.target;
        }
        // A plain zip archive (of CSV files, say) is no package at all.
        if (!zip_.has(workbookPart) && !zip_.has("[Content_Types].xml"))
            return failed("a zip archive that holds no workbook (neither .xlsx nor .ods)");
        // Targets here are resolved against the workbook's own folder. A missing .rels gives an
        // empty map and no error.
        const auto rels = readRelationships(workbookPart);
        if (result_.error) return false;

        std::string bytes;
        // Required is true, so a missing workbook part fails the read with a reason.
        if (readPart(workbookPart, bytes, true) != ZipPackage::Status::Ok) return false;
        pugi::xml_document doc;
        if (!parseXml(bytes, doc)) return failed("the workbook part is not XML");
        const pugi::xml_node workbook = doc.document_element();
        if (localName(workbook.name()) != "workbook") return failed("no workbook element");

        // Shared strings and styles are read here, before any sheet, because makeCell needs both.
        // Neither depends on the other, so the map's arbitrary order does no harm.
        for (const auto& [id, rel] : rels) {
            if (endsWith(rel.type, "/sharedStrings")) {
                if (!readSharedStrings(rel.target)) return false;
            } else if (endsWith(rel.type, "/styles")) {
                if (!readStyles(rel.target)) return false;
            }
        }
        // Only "1" or "true" turns the 1904 date system on. A missing element or attribute yields
        // an empty string and so false.
        const std::string_view date1904 =
            childNamed(workbook, "workbookPr").attribute("date1904").as_string();
        date1904_ = date1904 == "1" || date1904 == "true";

        // The sheets are counted in a first pass, so the limit is checked before any sheet is
        // added to the book.
        std::size_t sheetCount = 0;
        forEachChild(childNamed(workbook, "sheets"), "sheet",
                     [&](pugi::xml_node) { ++sheetCount; });
        if (sheetCount > limits_.maxSheets)
            return failed("the workbook has more sheets than the reader accepts");
        // A sheet with no matching relationship still gets a slot, holding an empty part, so that
        // indices stay aligned with book.sheets.
        forEachChild(childNamed(workbook, "sheets"), "sheet", [&](pugi::xml_node sheet) {
            result_.book.addSheet(decodeEscapes(sheet.attribute("name").as_string()));
            const auto it = rels.find(attributeNamed(sheet, "id", true).as_string());
            sheetParts_.push_back(it == rels.end() ? std::string() : it->second.target);
        });
        if (result_.book.sheets.empty()) return failed("the workbook has no sheets");

        const pugi::xml_node view = childNamed(childNamed(workbook, "bookViews"), "workbookView");
        // A missing, negative or too large activeTab falls back to the first sheet.
        const long long activeTab = view.attribute("activeTab").as_llong(0);
        result_.book.activeSheet =
            activeTab >= 0 && static_cast<std::size_t>(activeTab) < result_.book.sheets.size()
                ? static_cast<std::size_t>(activeTab)
                : 0;

        return true;
    }

    WorkbookReadResult& result() { return result_; }
    // From here on, parts read piece by piece are not counted against the
    // budget and element limits of a whole workbook.
    void readRowByRow() { chargeBudget_ = false; }
    // stopTooLarge and SheetCells act on stream_, and currentPart_ names the part in their
    // messages. Both must point at the stream being read.
    void setStream(XmlPartStream* stream, const std::string& part) {
        stream_ = stream;
        currentPart_ = part;
    }
    ZipPackage& zip() { return zip_; }
    // There is no range check; callers pass indices of sheets that readHead added.
    const std::string& sheetPart(std::size_t i) const { return sheetParts_[i]; }

    // What a cell's XML gives, as the workbook shows it; false for a cell
    // that holds nothing to keep.
    bool makeCell(const RawCell& raw, Cell& cell) const {
        // The t attribute picks the case: inlineStr, s (shared string), b, str/e/d, or anything
        // else, including no type, as a number.
        const std::string_view type = raw.type;
        if (type == "inlineStr") {
            // An inline-string cell uses only its <is> text; any <v> it has is ignored.
            if (!raw.hasInline) return false;
            cell.text = raw.inlineText;
        } else if (!raw.hasValue) {
            return false;  // a formatted but empty cell
        } else if (type == "s") {
            // The index must be a whole integer inside the table. Because the table stops growing
            // at maxCells, a reference past that point drops the cell.
            long long index = -1;
            if (!parseIndex(raw.value, index) || index < 0 ||
                static_cast<unsigned long long>(index) >= sharedStrings_.size())
                return false;
            cell.text = std::string(sharedStrings_.at(static_cast<std::size_t>(index)));
        } else if (type == "b") {
            // Only "1" (after trimming) is TRUE; every other value, "true" included, gives FALSE.
            cell.text = trimmed(raw.value) == "1" ? "TRUE" : "FALSE";
        } else if (type == "str" || type == "e" || type == "d") {
            cell.text = decodeEscapes(raw.value);
        } else {
            double number = 0;
            if (parseNumber(raw.value, number)) {
                cell.kind = Cell::Kind::Number;
                cell.number = number;
                // The number keeps its value and kind. Only the shown text changes when the style
                // is a date or time style and serialDateText gives a text.
                cell.text = shortestNumberText(number);
                // A style of -1, or one beyond the styles read, leaves the plain number text.
                if (raw.style >= 0 &&
                    static_cast<unsigned long long>(raw.style) < styleDateKinds_.size()) {
                    const DateKind kind = styleDateKinds_[static_cast<std::size_t>(raw.style)];
                    if (auto shown = serialDateText(number, kind, date1904_))
                        cell.text = std::move(*shown);
                }
            } else {
                // A value that is not a number is kept exactly as written, without escape
                // decoding.
                cell.text = raw.value;
            }
        }
        // Only text cells with empty text are dropped, such as a shared string that is "" or a
        // "str" with no characters.
        return !(cell.text.empty() && cell.kind == Cell::Kind::Text);
    }

    // fail is for paths that return the result, failed for those that return bool. Each call
    // overwrites any earlier error and message, and the message is prefixed with the file path.
    WorkbookReadResult fail(const std::string& why, int number = err::kInvalidFileFormat) {
        failed(why, number);
        return std::move(result_);
    }
    bool failed(const std::string& why, int number = err::kInvalidFileFormat) {
        result_.error = number;
        result_.message = path_.string() + ": " + why;
        return false;
    }

  private:
    // Any reason zip_ gives is recorded as a failure. The status is still returned so callers can
    // treat Missing differently from other statuses.
    ZipPackage::Status readPart(const std::string& name, std::string& out, bool required) {
        std::string why;
        const ZipPackage::Status status = zip_.readXml(name, limits_, required, out, why);
        if (!why.empty()) failed(why);
        return status;
    }

    // Empty or unparsable bytes give an empty map rather than an error. External targets are
    // skipped because they are not parts of the package. A repeated Id keeps its last entry.
    static std::unordered_map<std::string, Relationship> parseRelationships(
        std::string& bytes, std::string_view sourceFolder) {
        std::unordered_map<std::string, Relationship> rels;
        pugi::xml_document doc;
        if (bytes.empty() || !parseXml(bytes, doc)) return rels;
        forEachChild(doc.document_element(), "Relationship", [&](pugi::xml_node rel) {
            if (std::string_view(rel.attribute("TargetMode").as_string()) == "External") return;
            rels[rel.attribute("Id").as_string()] =
                Relationship{rel.attribute("Type").as_string(),
                             resolveTarget(sourceFolder, rel.attribute("Target").as_string())};
        });
        return rels;
    }

    std::unordered_map<std::string, Relationship> readRelationships(const std::string& part) {
        std::string bytes;
        // The .rels part is optional, so a missing one leaves bytes empty.
        readPart(relationshipsPartOf(part), bytes, false);
        return parseRelationships(bytes, folderOf(part));
    }

    // Unpacks a part and parses it as it comes, within the part and package
    // limits; a handler may stop it early. False (with the reason) when the
    // part is missing and required, damaged, too large or not XML.
    bool streamPart(const std::string& part, XmlHandler& handler, bool required,
                    std::uint64_t maxBytes, bool* missing = nullptr) {
        // The stream is given chargeBudget_, so parts read after readRowByRow are not counted
        // against the package budget.
        XmlPartStream stream(zip_, handler, maxBytes, chargeBudget_);
        const ZipPackage::Status opened = stream.open(part);
        if (opened == ZipPackage::Status::Missing) {
            // An optional missing part counts as success; *missing lets the caller tell this apart
            // from a part that was read.
            if (missing) *missing = true;
            return required ? failed("part " + part + " is missing") : true;
        }
        if (opened != ZipPackage::Status::Ok) return failed("part " + part + " is damaged");
        // The stream is set before reading so handlers can stop it. elements_ is reset here, which
        // makes the element limit apply to each part separately.
        setStream(&stream, part);
        elements_ = 0;
        const bool read = stream.readToEnd();
        // The stream is a local that dies on return, so stream_ must not keep pointing at it.
        stream_ = nullptr;
        // If reading did not finish, the stream's own reason becomes the failure.
        return read || failed(stream.why());
    }

  public:
    // Stops the part being parsed, as too large for the reader.
    void stopTooLarge(const std::string& why) {
        // When no part is being parsed, there is nothing to stop and the call does nothing.
        if (stream_) stream_->stop(why);
    }

  private:
    class SharedStrings : public XmlHandler {
      public:
        explicit SharedStrings(XlsxReader& reader) : reader_(reader) {}
        void start(std::string_view name, const char**) override {
            // Unlike SheetCells, this handler counts every element whether or not chargeBudget_ is
            // set. Once the stream has been stopped, the current element is still handled.
            if (++reader_.elements_ > reader_.limits_.maxXmlElements) {
                reader_.stopTooLarge(
                    "the shared strings hold more elements than the reader "
                    "accepts");
            }
            // An item begins at <si>, and every element from it on is passed to StringItemText
            // until the matching </si>.
            if (name == "si") inItem_ = true;
            if (inItem_) item_.start(name);
        }
        void text(std::string_view chars) override {
            if (inItem_) item_.text(chars);
        }
        void end(std::string_view name) override {
            if (!inItem_) return;
            item_.end(name);
            if (name != "si") return;
            inItem_ = false;
            std::string text = item_.take();
            // Strings past maxCells are parsed but not kept; cells that refer to them are then
            // dropped by makeCell.
            if (reader_.sharedStrings_.size() < reader_.limits_.maxCells)
                reader_.sharedStrings_.add(text);
        }

      private:
        XlsxReader& reader_;
        StringItemText item_;
        bool inItem_ = false;
    };

    bool readSharedStrings(const std::string& part) {
        SharedStrings handler(*this);
        // The shared strings part is optional: if it is missing, the table stays empty and every
        // "s" cell is dropped.
        return streamPart(part, handler, false, limits_.maxPartBytes);
    }

    // What each cell style shows numbers as: only whether it is a date or a
    // time matters here.
    bool readStyles(const std::string& part) {
        std::string bytes;
        const ZipPackage::Status status = readPart(part, bytes, false);
        // A missing styles part reads as success, and a damaged one as failure.
        if (status == ZipPackage::Status::Missing) return true;
        if (status != ZipPackage::Status::Ok) return false;
        pugi::xml_document doc;
        if (!parseXml(bytes, doc)) return true;  // unreadable styles: numbers stay numbers
        const pugi::xml_node styleSheet = doc.document_element();
        std::unordered_map<long long, std::string> codes;
        forEachChild(childNamed(styleSheet, "numFmts"), "numFmt", [&](pugi::xml_node f) {
            // Custom format codes, keyed by their id. An entry with no id is stored under -1.
            codes[f.attribute("numFmtId").as_llong(-1)] = f.attribute("formatCode").as_string();
        });
        // An xf's position is its style index, the number a cell's s attribute gives. That is why
        // an entry is pushed for every xf, None included, up to maxCells of them.
        forEachChild(childNamed(styleSheet, "cellXfs"), "xf", [&](pugi::xml_node xf) {
            if (styleDateKinds_.size() >= limits_.maxCells) return;
            // An xf without numFmtId uses id 0. An id with no custom code passes an empty code to
            // dateKindOfFormat.
            const long long id = xf.attribute("numFmtId").as_llong(0);
            const auto code = codes.find(id);
            styleDateKinds_.push_back(
                id < 0 || id > 0xFFFF
                    ? DateKind::None
                    : dateKindOfFormat(static_cast<int>(id),
                                       code == codes.end() ? std::string_view() : code->second));
        });
        return true;
    }

  public:
    // A sheet's <sheetData> as it is parsed: each cell worked out as it
    // ends, each row handed on as it ends. Rows are numbered as the file
    // numbers them (or one after the last); a cell's own reference decides
    // its column. Reading stops at the first row beyond the limits' rows.
    class SheetCells : public XmlHandler {
      public:
        // onCell receives the cell's row, its column and the worked-out cell. onRowEnd receives
        // the number of each row that ends within the limits.
        SheetCells(XlsxReader& reader, std::function<void(int, int, Cell&&)> onCell,
                   std::function<void(int)> onRowEnd)
            : reader_(reader), onCell_(std::move(onCell)), onRowEnd_(std::move(onRowEnd)) {}

        void start(std::string_view name, const char** attributes) override {
            // The element limit applies only while chargeBudget_ is set. An element past the limit
            // is not looked at at all.
            if (reader_.chargeBudget_ && ++reader_.elements_ > reader_.limits_.maxXmlElements) {
                reader_.stopTooLarge("part " + reader_.currentPart_ +
                                     " holds more elements than the reader accepts");
                return;
            }
            // Inside a cell only <v> and <is> matter, along with the runs within <is>. Other
            // children, such as a formula, are ignored, and so is their text.
            if (inCell_) {
                if (name == "v") {
                    inValue_ = true;
                    raw_.hasValue = true;
                } else if (name == "is") {
                    inInline_ = true;
                    raw_.hasInline = true;
                } else if (inInline_) {
                    item_.start(name);
                }
                return;
            }
            if (name == "row") {
                long long given = 0;
                const char* r = attributeValue(attributes, "r");
                // A row with no r, or an unreadable one, takes the previous row's number plus one;
                // for example, r="5" followed by a row without r gives 6. column_ is reset so that
                // cells without references count from 1 again.
                row_ = (r && parseIndex(r, given)) ? given : row_ + 1;
                column_ = 0;
                // The stream is stopped with no reason given, which next() treats as the end of
                // the sheet, not as an error.
                if (row_ > reader_.limits_.maxRows && reader_.limits_.maxRows < kMaxSheetRows &&
                    reader_.stream_) {
                    reader_.stream_->stop();  // rows come in order: nothing more is wanted
                }
            } else if (name == "c") {
                inCell_ = true;
                raw_ = RawCell{};
                cellRow_ = row_;
                const char* ref = attributeValue(attributes, "r");
                // A readable reference sets both the cell's own row, which may differ from the
                // enclosing row's, and its column.
                if (const auto at = ref ? parseCellReference(ref) : std::nullopt) {
                    cellRow_ = at->first;
                    column_ = at->second;
                } else if (ref) {
                    column_ = kMaxSheetColumns + 1;  // an unreadable reference: skip the cell
                } else {
                    // A cell with no reference sits one column after the previous cell in its row.
                    ++column_;
                }
                if (const char* type = attributeValue(attributes, "t")) raw_.type = type;
                long long style = 0;
                const char* st = attributeValue(attributes, "s");
                // An s attribute that is not a whole integer leaves the style at -1.
                if (st && parseIndex(st, style)) raw_.style = style;
            }
        }
        void text(std::string_view chars) override {
            if (inValue_) {
                // The value's text may arrive in several calls, so it is appended.
                raw_.value += chars;
            } else if (inInline_) {
                item_.text(chars);
            }
        }
        void end(std::string_view name) override {
            if (!inCell_) {
                // Row ends are reported only for rows from 1 up to both the sheet's and the
                // limits' row maximum.
                if (name == "row" && row_ >= 1 &&
                    row_ <= std::min<long long>(kMaxSheetRows, reader_.limits_.maxRows))
                    onRowEnd_(static_cast<int>(row_));
                return;
            }
            if (name == "v" && inValue_) {
                inValue_ = false;
            } else if (name == "is" && inInline_) {
                inInline_ = false;
                raw_.inlineText = item_.take();
            } else if (inInline_) {
                item_.end(name);
            } else if (name == "c") {
                inCell_ = false;
                // The enclosing row, not the cell's own reference, decides whether the cell is
                // within the row limits.
                if (row_ < 1 || row_ > std::min<long long>(kMaxSheetRows, reader_.limits_.maxRows))
                    return;
                // The cell's row is clamped to INT32_MAX first, so a huge reference cannot
                // overflow the int.
                const int cellRow = static_cast<int>(std::min<long long>(cellRow_, INT32_MAX));
                if (!isCellInRange(cellRow, column_)) return;
                Cell cell;
                // Only cells that makeCell keeps reach the callback.
                if (reader_.makeCell(raw_, cell)) onCell_(cellRow, column_, std::move(cell));
            }
        }

      private:
        XlsxReader& reader_;
        std::function<void(int, int, Cell&&)> onCell_;
        std::function<void(int)> onRowEnd_;
        long long row_ = 0;
        long long cellRow_ = 0;
        int column_ = 0;
        bool inCell_ = false;
        bool inValue_ = false;
        bool inInline_ = false;
        RawCell raw_;
        StringItemText item_;
    };

  private:
    bool readSheet(const std::string& part, Worksheet& sheet) {
        SheetCells handler(
            *this,
            [&](int row, int column, Cell&& cell) {
                // Cells past maxCells are ignored without stopping the parse. The count belongs to
                // the reader, so the cap covers all sheets together.
                if (cellCount_ >= limits_.maxCells) return;
                // One shared string may stand in many cells: their texts
                // together are bounded like the package's parts.
                textBytes_ += cell.text.size();
                if (textBytes_ > limits_.maxTotalBytes) {
                    stopTooLarge("the sheets' texts are larger than the reader accepts");
                    return;
                }
                // A repeated reference replaces the earlier cell without being counted again,
                // though its text bytes are still added.
                const auto [it, inserted] =
                    sheet.cells.insert_or_assign({row, column}, std::move(cell));
                if (inserted) ++cellCount_;
            },
            [](int) {});
        return streamPart(part, handler, true, limits_.maxPartBytes);
    }

    std::filesystem::path path_;
    WorkbookReadLimits limits_;
    ZipPackage zip_;
    WorkbookReadResult result_;
    std::vector<std::string> sheetParts_;
    XmlPartStream* stream_ = nullptr;  // the part being parsed
    std::string currentPart_;
    std::uint64_t textBytes_ = 0;  // the cells' texts kept so far
    // Whole workbooks count every part against the package's budget and
    // the element limit; a sheet read row by row holds none of it at once.
    bool chargeBudget_ = true;
    // Elements seen in the part being parsed; reset by streamPart for each part.
    std::size_t elements_ = 0;
    StringTable sharedStrings_;
    // Indexed by the cell style number, as given by the xf positions.
    std::vector<DateKind> styleDateKinds_;
    bool date1904_ = false;
    std::size_t cellCount_ = 0;
};

}  // namespace

// reader is declared before handler, so it is built first, and handler can safely hold a reference
// to it. The lambdas capture this, so a State must not be moved; it lives behind a unique_ptr.
struct XlsxSheetRows::State {
    State(const std::filesystem::path& path, const WorkbookReadLimits& limits)
        : reader(path, limits),
          handler(
              reader,
              [this](int, int column, Cell&& cell) {
                  // A row's texts are bounded like one part of the package.
                  rowBytes += cell.text.size();
                  if (rowBytes > maxRowBytes) {
                      reader.stopTooLarge("a row's texts are larger than the reader accepts");
                      return;
                  }
                  // building grows to the cell's column and leaves the gaps as empty strings.
                  // Cells in columns 2 and 5 give five entries, of which the 1st, 3rd and 4th are
                  // empty.
                  if (static_cast<std::size_t>(column) > building.size())
                      building.resize(static_cast<std::size_t>(column));
                  building[static_cast<std::size_t>(column) - 1] = std::move(cell.text);
              },
              [this](int row) {
                  // The byte count starts afresh for each row. A row with no kept cells is never
                  // queued, so next() never hands out an empty row.
                  rowBytes = 0;
                  if (!building.empty()) ready.emplace_back(row, std::move(building));
                  building.clear();
              }) {}

    XlsxReader reader;
    XlsxReader::SheetCells handler;
    std::unique_ptr<XmlPartStream> stream;
    std::string part;
    std::vector<std::string> building;  // the row being parsed
    // Rows that have ended but not yet been handed out; one parser step can finish more than one
    // of them.
    std::deque<std::pair<int, std::vector<std::string>>> ready;
    // The row last returned by next(); it starts as row 0 with no cells.
    std::pair<int, std::vector<std::string>> current;
    bool finished = false;
    std::uint64_t rowBytes = 0;
    std::uint64_t maxRowBytes = 0;
};

XlsxSheetRows::XlsxSheetRows(const std::filesystem::path& path, const WorkbookReadLimits& limits)
    : SheetRowReader(path, limits) {}

XlsxSheetRows::~XlsxSheetRows() = default;

bool XlsxSheetRows::open() {
    error_ = detail::checkReadableFile(path_, message_);
    if (error_ != 0) return false;
    state_ = std::make_unique<State>(path_, limits_);
    // Row texts are bounded by the size of one part, since the sheet itself is read without a size
    // limit.
    state_->maxRowBytes = limits_.maxPartBytes;
    XlsxReader& reader = state_->reader;
    if (!reader.readHead()) {
        error_ = reader.result().error;
        message_ = reader.result().message;
        return false;
    }
    const Workbook& book = reader.result().book;
    const std::size_t active = book.activeSheet;
    // Only the active sheet is read, and readHead guarantees that it exists.
    sheetName_ = book.sheets[active].name;
    state_->part = reader.sheetPart(active);
    // The sheet is read whatever its size, and holds a row at a time.
    reader.readRowByRow();
    state_->stream =
        std::make_unique<XmlPartStream>(reader.zip(), state_->handler, UINT64_MAX, false);
    if (state_->part.empty() || state_->stream->open(state_->part) != ZipPackage::Status::Ok) {
        reader.failed(state_->part.empty() ? "a sheet has no part"
                                           : "part " + state_->part + " is missing or damaged");
        error_ = reader.result().error;
        message_ = reader.result().message;
        return false;
    }
    // Set here so that stopTooLarge from the row callback reaches this stream.
    reader.setStream(state_->stream.get(), state_->part);
    return true;
}

bool XlsxSheetRows::next() {
    if (!state_ || error_ != 0) return false;
    State& st = *state_;
    // The parser is stepped until a row is queued or the part ends. An end with a reason is an
    // error, and from then on every call returns false.
    while (st.ready.empty() && !st.finished) {
        if (st.stream->step()) continue;
        st.finished = true;
        if (!st.stream->why().empty()) {
            st.reader.failed(st.stream->why());
            error_ = st.reader.result().error;
            message_ = st.reader.result().message;
            return false;
        }
    }
    // The part has ended and no row is left to hand out.
    if (st.ready.empty()) return false;
    st.current = std::move(st.ready.front());
    st.ready.pop_front();
    return true;
}

int XlsxSheetRows::row() const {
    // Before open, this is 0; before the first next(), it is row 0.
    return state_ ? state_->current.first : 0;
}

const std::vector<std::string>& XlsxSheetRows::cells() const {
    // A static empty vector, so callers have something to refer to before open.
    static const std::vector<std::string> none;
    return state_ ? state_->current.second : none;
}

WorkbookReadResult readXlsxFile(const std::filesystem::path& path,
                                const WorkbookReadLimits& limits) {
    WorkbookReadResult checked;
    // The file is checked before any reader is built, and so before its zip package is opened.
    checked.error = detail::checkReadableFile(path, checked.message);
    if (!checked.ok()) return checked;
    return XlsxReader(path, limits).read();
}

}  // namespace qarv
