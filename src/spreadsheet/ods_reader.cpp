// OpenDocument spreadsheets: the .ods zip package (its content.xml and
// settings.xml) and the flat .fods, one XML file holding both. Repeated rows
// and columns are expanded only where they hold something: the million empty
// rows a sheet may end with cost nothing.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_errors.h"
#include "spreadsheet/date_format.h"
#include "spreadsheet/file_checks.h"
#include "spreadsheet/workbook_file.h"
#include "spreadsheet/zip_package.h"

namespace qarv {
namespace {

using detail::childNamed;
using detail::forEachChild;
using detail::localName;
using detail::ZipPackage;

// Nested row groups and text spans deeper than this are not followed.
constexpr int kMaxNesting = 64;

// The attribute in the office or table namespace with this local name.
// LibreOffice also writes calcext: and loext: twins of some attributes (its
// own value types, "error" among them), which are not the standard's.
pugi::xml_attribute standardAttribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view full(a.name());
        if (localName(a.name()) != name) continue;
        if (full.substr(0, 8) == "calcext:" || full.substr(0, 6) == "loext:") continue;
        return a;
    }
    return {};
}

// A repeat count: 1 when absent or unreadable, at most `most`.
long long repeatCount(pugi::xml_node node, std::string_view name, long long most) {
    const pugi::xml_attribute a = standardAttribute(node, name);
    if (!a) return 1;
    const std::string_view s(a.value());
    long long n = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), n);
    if (result.ec == std::errc::result_out_of_range) return most;
    if (result.ec != std::errc() || n < 1) return 1;
    return std::min(n, most);
}

bool parseNumber(std::string_view s, double& value) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '+')) s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// The bytes of text the cells may hold in all, copies made by repetition
// and spaces made by <text:s text:c="n"/> included: as much as the whole
// package may unpack to, so that neither makes a few bytes stand for
// gigabytes of text.
class TextBudget {
  public:
    explicit TextBudget(std::uint64_t bytes) : left_(bytes) {}
    bool take(std::uint64_t bytes) {
        if (bytes > left_) {
            exceeded_ = true;
            left_ = 0;
            return false;
        }
        left_ -= bytes;
        return true;
    }
    bool exceeded() const { return exceeded_; }

  private:
    std::uint64_t left_;
    bool exceeded_ = false;
};

// The text a paragraph shows. White space in the XML is collapsed to one
// space as the format prescribes; spaces, tabs and line breaks the text
// holds are written as <text:s text:c="n"/>, <text:tab/>, <text:line-break/>.
// Notes and annotations inside are not part of it.
class ParagraphText {
  public:
    explicit ParagraphText(TextBudget& budget) : budget_(budget) {}

    void add(pugi::xml_node node, int depth) {
        for (pugi::xml_node child = node.first_child(); child && !budget_.exceeded();
             child = child.next_sibling()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                addCollapsed(child.value());
                continue;
            }
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = localName(child.name());
            if (name == "s") {
                const long long n = repeatCount(child, "c", kMaxSpaces);
                if (!budget_.take(static_cast<std::uint64_t>(n))) return;
                text_.append(static_cast<std::size_t>(n), ' ');
                lastWasSpace_ = false;
            } else if (name == "tab") {
                text_ += '\t';
                lastWasSpace_ = false;
            } else if (name == "line-break") {
                text_ += '\n';
                lastWasSpace_ = false;
            } else if (name == "note" || name == "annotation" || name == "ruby-text" ||
                       name == "bookmark" || name == "bookmark-start" || name == "bookmark-end") {
                continue;
            } else if (depth < kMaxNesting) {
                add(child, depth + 1);  // spans, links, fields: their text
            }
        }
    }
    std::string take() { return std::move(text_); }

  private:
    // One <text:s/> writes at most this many spaces.
    static constexpr long long kMaxSpaces = 32767;

    void addCollapsed(std::string_view s) {
        if (!budget_.take(s.size())) return;
        for (const char c : s) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                // Leading white space of a paragraph is dropped.
                if (!lastWasSpace_ && !text_.empty()) text_ += ' ';
                lastWasSpace_ = true;
            } else {
                text_ += c;
                lastWasSpace_ = false;
            }
        }
    }

    TextBudget& budget_;
    std::string text_;
    bool lastWasSpace_ = false;
};

// The cell's paragraphs, joined by line feeds.
std::string cellParagraphs(pugi::xml_node cell, TextBudget& budget) {
    std::string text;
    bool first = true;
    for (pugi::xml_node child = cell.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = localName(child.name());
        if (name != "p" && name != "h") continue;
        ParagraphText paragraph(budget);
        paragraph.add(child, 0);
        if (!first) text += '\n';
        text += paragraph.take();
        first = false;
    }
    return text;
}

// The cell's value as the .xlsx reader gives it: numbers (and dates, shown
// as ISO text) as number cells, everything else as text. False for an
// empty cell.
bool readCellValue(pugi::xml_node node, Cell& cell, TextBudget& budget) {
    const std::string_view type = standardAttribute(node, "value-type").value();
    auto asNumber = [&](double number) {
        cell.kind = Cell::Kind::Number;
        cell.number = number;
        cell.text = shortestNumberText(number);
    };
    auto asDate = [&](const std::optional<SerialDate>& date) {
        if (!date) return false;
        std::optional<std::string> shown = serialDateText(date->serial, date->kind, false);
        if (!shown) return false;
        asNumber(date->serial);
        cell.text = std::move(*shown);
        return true;
    };
    double number = 0;
    if (type == "float" || type == "percentage" || type == "currency") {
        if (parseNumber(standardAttribute(node, "value").value(), number)) {
            asNumber(number);
            return true;
        }
    } else if (type == "date") {
        if (asDate(serialOfIsoDate(standardAttribute(node, "date-value").value()))) return true;
    } else if (type == "time") {
        if (asDate(serialOfIsoDuration(standardAttribute(node, "time-value").value()))) return true;
    } else if (type == "boolean") {
        const std::string_view value = standardAttribute(node, "boolean-value").value();
        cell.text = value == "true" || value == "1" ? "TRUE" : "FALSE";
        return true;
    } else if (type == "string") {
        if (const pugi::xml_attribute given = standardAttribute(node, "string-value")) {
            const std::string_view value = given.value();
            if (!budget.take(value.size())) return false;
            cell.text = value;
            return !cell.text.empty();
        }
    }
    // A text cell, or a value the reader cannot take as it is written: what
    // the cell shows.
    cell.text = cellParagraphs(node, budget);
    return !cell.text.empty();
}

// Spreadsheets and their templates (.ots) hold sheets alike.
bool isSpreadsheetType(std::string_view mediaType) {
    return mediaType == detail::kOpenDocumentSpreadsheetType ||
           mediaType == "application/vnd.oasis.opendocument.spreadsheet-template";
}

class OdsReader {
  public:
    OdsReader(const std::filesystem::path& path, const WorkbookReadLimits& limits)
        : path_(path), limits_(limits), text_(limits.maxTotalBytes) {}

    WorkbookReadResult read() {
        if (isFlatDocument(path_)) return readFlat();
        return readPackage();
    }

    // A flat document is XML: its first characters (after a byte-order mark
    // and white space) are "<".
    static bool isFlatDocument(const std::filesystem::path& path) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return false;
        char head[64] = {};
        const std::size_t got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
        std::string_view s(head, got);
        if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
        while (!s.empty() &&
               (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
            s.remove_prefix(1);
        return !s.empty() && s.front() == '<';
    }

  private:
    WorkbookReadResult fail(const std::string& why, int number = err::kInvalidFileFormat) {
        result_.book.sheets.clear();
        result_.error = number;
        result_.message = path_.string() + ": " + why;
        return std::move(result_);
    }

    WorkbookReadResult readPackage() {
        ZipPackage zip(path_, limits_);
        if (zip.hadTooManyEntries())
            return fail("the package holds more files than the reader accepts");
        if (!zip.isOpen()) return fail("not a readable zip package");
        const std::string type = detail::openDocumentMediaType(zip);
        if (type.empty() && zip.has("xl/workbook.xml"))
            return fail("this is an .xlsx workbook, not an OpenDocument spreadsheet");
        if (!type.empty() && !isSpreadsheetType(type))
            return fail(detail::openDocumentMismatch(type, "a spreadsheet"));
        if (type.empty() && !zip.has("content.xml"))
            return fail("a zip archive that holds no workbook (neither .xlsx nor .ods)");

        std::string why;
        std::string manifest;
        const ZipPackage::Status manifestRead =
            zip.readXml("META-INF/manifest.xml", limits_, false, manifest, why);
        if (!why.empty()) return fail(why);
        if (manifestRead == ZipPackage::Status::Ok && isEncrypted(manifest))
            return fail(kPasswordProtectedReason);

        std::string content;
        if (zip.readXml("content.xml", limits_, true, content, why) != ZipPackage::Status::Ok)
            return fail(why);
        pugi::xml_document contentDoc;
        if (!detail::parseXml(content, contentDoc, true))
            return fail("part content.xml is not XML");
        markup_ = detail::markupCount(content);

        // Unreadable or missing settings leave the first sheet active.
        std::string settings;
        pugi::xml_document settingsDoc;
        if (zip.readXml("settings.xml", limits_, false, settings, why) == ZipPackage::Status::Ok &&
            !detail::parseXml(settings, settingsDoc))
            settingsDoc.reset();
        if (!why.empty()) return fail(why);
        return readDocument(contentDoc.document_element(), settingsDoc.document_element());
    }

    WorkbookReadResult readFlat() {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path_, ec);
        if (ec) return fail("cannot read the file: " + ec.message());
        if (size > limits_.maxPartBytes) return fail("the file is larger than the reader accepts");
        std::string bytes(static_cast<std::size_t>(size), '\0');
        std::FILE* file = std::fopen(path_.c_str(), "rb");
        if (!file) return fail("cannot open the file");
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        bytes.resize(got);
        markup_ = detail::markupCount(bytes);
        if (markup_ > limits_.maxXmlElements)
            return fail("the file holds more elements than the reader accepts");
        pugi::xml_document doc;
        if (!detail::parseXml(bytes, doc, true)) return fail("the file is not readable XML");
        const pugi::xml_node root = doc.document_element();
        if (localName(root.name()) != "document")
            return fail("an XML file, but not an OpenDocument spreadsheet");
        const std::string_view type = standardAttribute(root, "mimetype").value();
        if (!isSpreadsheetType(type))
            return fail(detail::openDocumentMismatch(type, "a spreadsheet"));
        return readDocument(root, childNamed(root, "settings"));
    }

    // Encryption leaves the manifest readable: each encrypted part has its
    // encryption data there.
    static bool isEncrypted(std::string& manifest) {
        pugi::xml_document doc;
        if (!detail::parseXml(manifest, doc)) return false;
        return static_cast<bool>(doc.find_node([](pugi::xml_node n) {
            return n.type() == pugi::node_element && localName(n.name()) == "encryption-data";
        }));
    }

    // The document (content.xml's root, or the flat document) and its
    // settings (settings.xml's root, or the flat document's settings).
    WorkbookReadResult readDocument(pugi::xml_node document, pugi::xml_node settings) {
        const pugi::xml_node spreadsheet = childNamed(childNamed(document, "body"), "spreadsheet");
        if (!spreadsheet) return fail("the document holds no spreadsheet");
        std::size_t sheetCount = 0;
        forEachChild(spreadsheet, "table", [&](pugi::xml_node) { ++sheetCount; });
        if (sheetCount > limits_.maxSheets)
            return fail("the workbook has more sheets than the reader accepts");
        if (sheetCount == 0) return fail("the workbook has no sheets");

        const std::string active = activeTableName(settings);
        forEachChild(spreadsheet, "table", [&](pugi::xml_node table) {
            if (overrun()) return;
            Worksheet& sheet = result_.book.addSheet(standardAttribute(table, "name").as_string());
            if (!active.empty() && sheet.name == active)
                result_.book.activeSheet = result_.book.sheets.size() - 1;
            row_ = 1;
            readRows(table, sheet, 0);
        });
        if (repeatOverrun_) return fail("the sheets repeat more cells than the reader accepts");
        if (text_.exceeded()) return fail("the sheets hold more text than the reader accepts");
        return std::move(result_);
    }

    // The name of the sheet shown when the file was saved; empty when the
    // settings name none.
    static std::string activeTableName(pugi::xml_node settings) {
        const pugi::xml_node item = settings.find_node([](pugi::xml_node n) {
            return n.type() == pugi::node_element && localName(n.name()) == "config-item" &&
                   std::string_view(standardAttribute(n, "name").value()) == "ActiveTable";
        });
        return item ? std::string(item.text().get()) : std::string();
    }

    // Rows stand in the table itself or in header-row, row and row-group
    // containers, which may nest.
    void readRows(pugi::xml_node parent, Worksheet& sheet, int depth) {
        for (pugi::xml_node child = parent.first_child(); child && !overrun();
             child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = localName(child.name());
            if (name == "table-row") {
                readRow(child, sheet);
            } else if ((name == "table-header-rows" || name == "table-rows" ||
                        name == "table-row-group") &&
                       depth < kMaxNesting) {
                readRows(child, sheet, depth + 1);
            }
        }
    }

    struct Run {
        int column;  // the first column
        int count;   // how many columns repeat the cell
        Cell cell;
    };

    void readRow(pugi::xml_node row, Worksheet& sheet) {
        const long long repeat = repeatCount(row, "number-rows-repeated", kMaxSheetRows);
        const long long first = row_;
        row_ = std::min<long long>(row_ + repeat, kMaxSheetRows + 1);
        if (first > kMaxSheetRows) return;

        // The row's cells once, as runs of repeated columns; only runs that
        // hold something and start inside the sheet are kept.
        std::vector<Run> runs;
        long long column = 1;
        for (pugi::xml_node c = row.first_child(); c && column <= kMaxSheetColumns && !overrun();
             c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const std::string_view name = localName(c.name());
            if (name != "table-cell" && name != "covered-table-cell") continue;
            const long long count = repeatCount(c, "number-columns-repeated", kMaxSheetColumns);
            Cell cell;
            if (readCellValue(c, cell, text_)) {
                const long long last = std::min<long long>(column + count - 1, kMaxSheetColumns);
                runs.push_back({static_cast<int>(column), static_cast<int>(last - column + 1),
                                std::move(cell)});
            }
            column += count;
        }
        if (runs.empty() || overrun()) return;

        const long long rows = std::min<long long>(repeat, kMaxSheetRows - first + 1);
        for (long long r = 0; r < rows; ++r) {
            for (const Run& run : runs) {
                // Each copy a repetition makes counts as the elements of a
                // written-out cell, so a few bytes cannot stand for more
                // cells than a file of the largest accepted size.
                const std::uint64_t copies =
                    static_cast<std::uint64_t>(run.count) - (r == 0 ? 1 : 0);
                repeatedElements_ += copies * kElementsPerCell;
                if (markup_ + repeatedElements_ > limits_.maxXmlElements) {
                    repeatOverrun_ = true;
                    return;
                }
                for (int k = 0; k < run.count; ++k) {
                    // Further cells are ignored, as in an .xlsx.
                    if (cellCount_ >= limits_.maxCells) return;
                    if ((r > 0 || k > 0) && !text_.take(run.cell.text.size())) return;
                    const auto [it, inserted] = sheet.cells.insert_or_assign(
                        {static_cast<int>(first + r), run.column + k}, run.cell);
                    if (inserted) ++cellCount_;
                }
            }
        }
    }

    bool overrun() const { return repeatOverrun_ || text_.exceeded(); }

    // <table:table-cell><text:p>..</text:p></table:table-cell>
    static constexpr std::uint64_t kElementsPerCell = 4;

    std::filesystem::path path_;
    WorkbookReadLimits limits_;
    WorkbookReadResult result_;
    long long row_ = 1;
    std::size_t cellCount_ = 0;
    std::uint64_t markup_ = 0;
    std::uint64_t repeatedElements_ = 0;
    bool repeatOverrun_ = false;
    TextBudget text_;
};

}  // namespace

WorkbookReadResult readOdsFile(const std::filesystem::path& path,
                               const WorkbookReadLimits& limits) {
    WorkbookReadResult checked;
    checked.error = detail::checkReadableFile(path, checked.message);
    if (!checked.ok()) return checked;
    return OdsReader(path, limits).read();
}

}  // namespace qarv
