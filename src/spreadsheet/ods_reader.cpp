// OpenDocument spreadsheets: the .ods zip package (its content.xml and
// settings.xml) and the flat .fods, one XML file holding both. Repeated rows
// and columns are expanded only where they hold something: the million empty
// rows a sheet may end with cost nothing.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_errors.h"
#include "spreadsheet/date_format.h"
#include "spreadsheet/file_checks.h"
#include "spreadsheet/workbook_file.h"
#include "spreadsheet/xml_stream.h"
#include "spreadsheet/zip_package.h"

namespace qarv {
namespace {

using detail::childNamed;
using detail::forEachChild;
using detail::localName;
using detail::ZipPackage;

// Nested row groups and text spans deeper than this are not followed.
constexpr int kMaxNesting = 64;

// Attributes in the office, table and text namespaces are read by their
// local name. LibreOffice also writes calcext: and loext: twins of some
// attributes (its own value types, "error" among them), which are not the
// standard's.
bool isStandardAttribute(const char* fullName, std::string_view name) {
    const std::string_view full(fullName);
    if (localName(fullName) != name) return false;
    return full.substr(0, 8) != "calcext:" && full.substr(0, 6) != "loext:";
}

pugi::xml_attribute standardAttribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (isStandardAttribute(a.name(), name)) return a;
    return {};
}

// The same among the attributes an element's start hands on; null when absent.
const char* standardAttribute(const char** attributes, std::string_view name) {
    for (const char** a = attributes; a && *a; a += 2)
        if (isStandardAttribute(a[0], name)) return a[1];
    return nullptr;
}

// A repeat count: 1 when absent or unreadable, at most `most`.
long long repeatCount(const char* given, long long most) {
    if (!given) return 1;
    const std::string_view s(given);
    long long n = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), n);
    if (result.ec == std::errc::result_out_of_range) return most;
    if (result.ec != std::errc() || n < 1) return 1;
    return std::min(n, most);
}

long long repeatCount(pugi::xml_node node, std::string_view name, long long most) {
    const pugi::xml_attribute a = standardAttribute(node, name);
    return repeatCount(a ? a.value() : nullptr, most);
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

// What an element inside a paragraph stands for.
enum class InParagraph { Spaces, Tab, LineBreak, Left, Text };

// Spaces, tabs and line breaks the text holds are written as
// <text:s text:c="n"/>, <text:tab/>, <text:line-break/>; notes and
// annotations inside are not part of the text; spans, links and fields are.
InParagraph inParagraph(std::string_view name) {
    if (name == "s") return InParagraph::Spaces;
    if (name == "tab") return InParagraph::Tab;
    if (name == "line-break") return InParagraph::LineBreak;
    if (name == "note" || name == "annotation" || name == "ruby-text" || name == "bookmark" ||
        name == "bookmark-start" || name == "bookmark-end")
        return InParagraph::Left;
    return InParagraph::Text;
}

// The text a paragraph shows, appended to a cell's text as the paragraph's
// parts come. White space in the XML is collapsed to one space as the
// format prescribes.
class ParagraphText {
  public:
    ParagraphText(TextBudget& budget, std::string& out)
        : budget_(budget), out_(out), start_(out.size()) {}

    void text(std::string_view s) {
        if (!budget_.take(s.size())) return;
        for (const char c : s) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                // Leading white space of a paragraph is dropped.
                if (!lastWasSpace_ && out_.size() > start_) out_ += ' ';
                lastWasSpace_ = true;
            } else {
                out_ += c;
                lastWasSpace_ = false;
            }
        }
    }
    // The element's own part of the text; false for one whose content is
    // text too (a span).
    bool element(InParagraph kind, const char* spaceCount) {
        switch (kind) {
            case InParagraph::Spaces: {
                const long long n = repeatCount(spaceCount, kMaxSpaces);
                if (budget_.take(static_cast<std::uint64_t>(n)))
                    out_.append(static_cast<std::size_t>(n), ' ');
                break;
            }
            case InParagraph::Tab:
                out_ += '\t';
                break;
            case InParagraph::LineBreak:
                out_ += '\n';
                break;
            case InParagraph::Left:
                return true;
            case InParagraph::Text:
                return false;
        }
        lastWasSpace_ = false;
        return true;
    }

  private:
    // One <text:s/> writes at most this many spaces.
    static constexpr long long kMaxSpaces = 32767;

    TextBudget& budget_;
    std::string& out_;
    std::size_t start_;
    bool lastWasSpace_ = false;
};

void addParagraph(pugi::xml_node node, ParagraphText& paragraph, TextBudget& budget, int depth) {
    for (pugi::xml_node child = node.first_child(); child && !budget.exceeded();
         child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            paragraph.text(child.value());
            continue;
        }
        if (child.type() != pugi::node_element) continue;
        const InParagraph kind = inParagraph(localName(child.name()));
        const pugi::xml_attribute count = standardAttribute(child, "c");
        if (!paragraph.element(kind, count ? count.value() : nullptr) && depth < kMaxNesting)
            addParagraph(child, paragraph, budget, depth + 1);
    }
}

// The cell's paragraphs (text:p, text:h), joined by line feeds.
bool isParagraph(std::string_view name) {
    return name == "p" || name == "h";
}

std::string cellParagraphs(pugi::xml_node cell, TextBudget& budget) {
    std::string text;
    bool first = true;
    for (pugi::xml_node child = cell.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !isParagraph(localName(child.name()))) continue;
        if (!first) text += '\n';
        ParagraphText paragraph(budget, text);
        addParagraph(child, paragraph, budget, 0);
        first = false;
    }
    return text;
}

// The attributes a cell's value is read from; null when absent.
struct CellAttributes {
    const char* type = nullptr;
    const char* value = nullptr;
    const char* dateValue = nullptr;
    const char* timeValue = nullptr;
    const char* booleanValue = nullptr;
    const char* stringValue = nullptr;

    template <typename Find>
    static CellAttributes of(Find&& find) {
        return {find("value-type"), find("value"),         find("date-value"),
                find("time-value"), find("boolean-value"), find("string-value")};
    }
};

std::string_view orEmpty(const char* s) {
    return s ? std::string_view(s) : std::string_view();
}

// What a cell's attributes make of it.
enum class CellFrom {
    Value,       // the cell holds the value its attributes give
    Nothing,     // the cell holds nothing
    Paragraphs,  // the cell holds the text it shows, its paragraphs
};

// The cell's value as the .xlsx reader gives it: numbers (and dates, shown
// as ISO text) as number cells, everything else as text. A text cell, or a
// value the reader cannot take as it is written, is what the cell shows.
CellFrom readCellAttributes(const CellAttributes& a, Cell& cell, TextBudget& budget) {
    const std::string_view type = orEmpty(a.type);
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
        if (parseNumber(orEmpty(a.value), number)) {
            asNumber(number);
            return CellFrom::Value;
        }
    } else if (type == "date") {
        if (asDate(serialOfIsoDate(orEmpty(a.dateValue)))) return CellFrom::Value;
    } else if (type == "time") {
        if (asDate(serialOfIsoDuration(orEmpty(a.timeValue)))) return CellFrom::Value;
    } else if (type == "boolean") {
        const std::string_view value = orEmpty(a.booleanValue);
        cell.text = value == "true" || value == "1" ? "TRUE" : "FALSE";
        return CellFrom::Value;
    } else if (type == "string") {
        if (a.stringValue) {
            const std::string_view value = a.stringValue;
            if (!budget.take(value.size())) return CellFrom::Nothing;
            cell.text = value;
            return cell.text.empty() ? CellFrom::Nothing : CellFrom::Value;
        }
    }
    return CellFrom::Paragraphs;
}

// The cell's value; false for an empty cell.
bool readCellValue(pugi::xml_node node, Cell& cell, TextBudget& budget) {
    const CellAttributes attributes = CellAttributes::of([&](std::string_view name) {
        const pugi::xml_attribute a = standardAttribute(node, name);
        return a ? a.value() : nullptr;
    });
    switch (readCellAttributes(attributes, cell, budget)) {
        case CellFrom::Value:
            return true;
        case CellFrom::Nothing:
            return false;
        case CellFrom::Paragraphs:
            break;
    }
    cell.text = cellParagraphs(node, budget);
    return !cell.text.empty();
}

// Spreadsheets and their templates (.ots) hold sheets alike.
bool isSpreadsheetType(std::string_view mediaType) {
    return mediaType == detail::kOpenDocumentSpreadsheetType ||
           mediaType == "application/vnd.oasis.opendocument.spreadsheet-template";
}

// A flat document is XML: its first characters (after a byte-order mark and
// white space) are "<".
bool isFlatDocument(const std::filesystem::path& path) {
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

// Why an OpenDocument package cannot be read as a spreadsheet (another
// kind of document, an encrypted one), as far as its content; empty when
// it can.
std::string packageRefusal(ZipPackage& zip, const WorkbookReadLimits& limits) {
    if (zip.hadTooManyEntries()) return "the package holds more files than the reader accepts";
    if (!zip.isOpen()) return "not a readable zip package";
    const std::string type = detail::openDocumentMediaType(zip);
    if (type.empty() && zip.has("xl/workbook.xml"))
        return "this is an .xlsx workbook, not an OpenDocument spreadsheet";
    if (!type.empty() && !isSpreadsheetType(type))
        return detail::openDocumentMismatch(type, "a spreadsheet");
    if (type.empty() && !zip.has("content.xml"))
        return "a zip archive that holds no workbook (neither .xlsx nor .ods)";

    // Encryption leaves the manifest readable: each encrypted part has its
    // encryption data there.
    std::string why;
    std::string manifest;
    if (zip.readXml("META-INF/manifest.xml", limits, false, manifest, why) ==
        ZipPackage::Status::Ok) {
        pugi::xml_document doc;
        if (detail::parseXml(manifest, doc) && doc.find_node([](pugi::xml_node n) {
                return n.type() == pugi::node_element && localName(n.name()) == "encryption-data";
            }))
            return kPasswordProtectedReason;
    }
    return why;
}

// The name of the sheet shown when the file was saved; empty when the
// settings name none.
std::string activeTableName(pugi::xml_node settings) {
    const pugi::xml_node item = settings.find_node([](pugi::xml_node n) {
        return n.type() == pugi::node_element && localName(n.name()) == "config-item" &&
               std::string_view(standardAttribute(n, "name").value()) == "ActiveTable";
    });
    return item ? std::string(item.text().get()) : std::string();
}

// The same from a package's settings.xml. Unreadable or missing settings
// name none; why is set only when they are too large or damaged.
std::string packageActiveTable(ZipPackage& zip, const WorkbookReadLimits& limits,
                               std::string& why) {
    std::string settings;
    pugi::xml_document doc;
    if (zip.readXml("settings.xml", limits, false, settings, why) != ZipPackage::Status::Ok ||
        !detail::parseXml(settings, doc))
        return {};
    return activeTableName(doc.document_element());
}

// Rows stand in the table itself or in header-row, row and row-group
// containers, which may nest.
bool isRowGroup(std::string_view name) {
    return name == "table-header-rows" || name == "table-rows" || name == "table-row-group";
}

bool isCellElement(std::string_view name) {
    return name == "table-cell" || name == "covered-table-cell";
}

// A row's cells once, as runs of repeated columns: only runs that hold
// something and start inside the sheet are kept.
struct Run {
    int column;  // the first column
    int count;   // how many columns repeat the cell
    Cell cell;
};

struct RowRuns {
    long long column = 1;  // where the next cell goes
    std::vector<Run> runs;

    bool wantsCell() const { return column <= kMaxSheetColumns; }
    void add(long long count, Cell&& cell, bool holds) {
        if (holds) {
            const long long last = std::min<long long>(column + count - 1, kMaxSheetColumns);
            runs.push_back(
                {static_cast<int>(column), static_cast<int>(last - column + 1), std::move(cell)});
        }
        column += count;
    }
};

// The rows of a sheet numbered from 1 as they come, repeats included.
class RowNumbers {
  public:
    struct Place {
        long long first;  // the row's number
        long long rows;   // how many rows it stands for; 0 beyond the sheet
    };
    Place place(long long repeat) {
        const long long first = next_;
        next_ = std::min<long long>(next_ + repeat, kMaxSheetRows + 1);
        if (first > kMaxSheetRows) return {first, 0};
        return {first, std::min<long long>(repeat, kMaxSheetRows - first + 1)};
    }

  private:
    long long next_ = 1;
};

// What repeated rows and columns and the cells' texts may make of a few
// bytes, bounded alike in both readers.
class CopyLimits {
  public:
    // markup: the elements the content holds as written; cellsKept: the
    // most cells handed on in all.
    CopyLimits(const WorkbookReadLimits& limits, std::uint64_t markup, std::size_t cellsKept)
        : maxElements_(limits.maxXmlElements),
          markup_(markup),
          cellsLeft_(cellsKept),
          text_(limits.maxTotalBytes) {}

    TextBudget& text() { return text_; }
    void setMarkup(std::uint64_t markup) { markup_ = markup; }
    bool overrun() const { return repeatOverrun_ || text_.exceeded(); }
    // Why the sheets are refused, once overrun.
    std::string reason() const {
        return repeatOverrun_ ? "the sheets repeat more cells than the reader accepts"
                              : "the sheets hold more text than the reader accepts";
    }

    // Copy r of a row (0: the row as written): each of its cells counted,
    // then handed to keep(run, k) for column run.column + k. False once the
    // limits are overrun or no more cells are kept.
    template <typename Keep>
    bool copyRow(std::vector<Run>& runs, long long r, Keep&& keep) {
        for (Run& run : runs) {
            // Each copy a repetition makes counts as the elements of a
            // written-out cell, so a few bytes cannot stand for more
            // cells than a file of the largest accepted size.
            const std::uint64_t copies = static_cast<std::uint64_t>(run.count) - (r == 0 ? 1 : 0);
            repeatedElements_ += copies * kElementsPerCell;
            if (markup_ + repeatedElements_ > maxElements_) {
                repeatOverrun_ = true;
                return false;
            }
            for (int k = 0; k < run.count; ++k) {
                // Further cells are ignored, as in an .xlsx.
                if (cellsLeft_ == 0) return false;
                if ((r > 0 || k > 0) && !text_.take(run.cell.text.size())) return false;
                keep(run, k);
                --cellsLeft_;
            }
        }
        return true;
    }

  private:
    // <table:table-cell><text:p>..</text:p></table:table-cell>
    static constexpr std::uint64_t kElementsPerCell = 4;

    std::uint64_t maxElements_;
    std::uint64_t markup_;
    std::uint64_t repeatedElements_ = 0;
    std::size_t cellsLeft_;
    bool repeatOverrun_ = false;
    TextBudget text_;
};

// The whole workbook from a parsed document.
class OdsReader {
  public:
    OdsReader(const std::filesystem::path& path, const WorkbookReadLimits& limits)
        : path_(path), limits_(limits), copies_(limits, 0, limits.maxCells) {}

    WorkbookReadResult read() {
        if (isFlatDocument(path_)) return readFlat();
        return readPackage();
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
        if (const std::string why = packageRefusal(zip, limits_); !why.empty()) return fail(why);

        std::string why;
        std::string content;
        if (zip.readXml("content.xml", limits_, true, content, why) != ZipPackage::Status::Ok)
            return fail(why);
        pugi::xml_document contentDoc;
        if (!detail::parseXml(content, contentDoc, true))
            return fail("part content.xml is not XML");
        copies_.setMarkup(detail::markupCount(content));

        const std::string active = packageActiveTable(zip, limits_, why);
        if (!why.empty()) return fail(why);
        return readDocument(contentDoc.document_element(), active);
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
        const std::uint64_t markup = detail::markupCount(bytes);
        if (markup > limits_.maxXmlElements)
            return fail("the file holds more elements than the reader accepts");
        copies_.setMarkup(markup);
        pugi::xml_document doc;
        if (!detail::parseXml(bytes, doc, true)) return fail("the file is not readable XML");
        const pugi::xml_node root = doc.document_element();
        if (localName(root.name()) != "document")
            return fail("an XML file, but not an OpenDocument spreadsheet");
        const std::string_view type = standardAttribute(root, "mimetype").value();
        if (!isSpreadsheetType(type))
            return fail(detail::openDocumentMismatch(type, "a spreadsheet"));
        return readDocument(root, activeTableName(childNamed(root, "settings")));
    }

    // The document (content.xml's root, or the flat document) and the name
    // of its active sheet.
    WorkbookReadResult readDocument(pugi::xml_node document, const std::string& active) {
        const pugi::xml_node spreadsheet = childNamed(childNamed(document, "body"), "spreadsheet");
        if (!spreadsheet) return fail("the document holds no spreadsheet");
        std::size_t sheetCount = 0;
        forEachChild(spreadsheet, "table", [&](pugi::xml_node) { ++sheetCount; });
        if (sheetCount > limits_.maxSheets)
            return fail("the workbook has more sheets than the reader accepts");
        if (sheetCount == 0) return fail("the workbook has no sheets");

        bool activeFound = false;
        forEachChild(spreadsheet, "table", [&](pugi::xml_node table) {
            if (copies_.overrun()) return;
            Worksheet& sheet = result_.book.addSheet(standardAttribute(table, "name").as_string());
            // Of sheets named alike, the first.
            if (!active.empty() && !activeFound && sheet.name == active) {
                result_.book.activeSheet = result_.book.sheets.size() - 1;
                activeFound = true;
            }
            RowNumbers rows;
            readRows(table, sheet, rows, 0);
        });
        if (copies_.overrun()) return fail(copies_.reason());
        return std::move(result_);
    }

    void readRows(pugi::xml_node parent, Worksheet& sheet, RowNumbers& rows, int depth) {
        for (pugi::xml_node child = parent.first_child(); child && !copies_.overrun();
             child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = localName(child.name());
            if (name == "table-row") {
                readRow(child, sheet, rows);
            } else if (isRowGroup(name) && depth < kMaxNesting) {
                readRows(child, sheet, rows, depth + 1);
            }
        }
    }

    void readRow(pugi::xml_node row, Worksheet& sheet, RowNumbers& rows) {
        const RowNumbers::Place at =
            rows.place(repeatCount(row, "number-rows-repeated", kMaxSheetRows));
        if (at.rows == 0) return;
        RowRuns runs;
        for (pugi::xml_node c = row.first_child(); c && runs.wantsCell() && !copies_.overrun();
             c = c.next_sibling()) {
            if (c.type() != pugi::node_element || !isCellElement(localName(c.name()))) continue;
            const long long count = repeatCount(c, "number-columns-repeated", kMaxSheetColumns);
            Cell cell;
            const bool holds = readCellValue(c, cell, copies_.text());
            runs.add(count, std::move(cell), holds);
        }
        if (runs.runs.empty() || copies_.overrun()) return;
        for (long long r = 0; r < at.rows; ++r) {
            const int number = static_cast<int>(at.first + r);
            if (!copies_.copyRow(runs.runs, r, [&](const Run& run, int k) {
                    sheet.cells.insert_or_assign({number, run.column + k}, run.cell);
                }))
                return;
        }
    }

    std::filesystem::path path_;
    WorkbookReadLimits limits_;
    WorkbookReadResult result_;
    CopyLimits copies_;
};

// A package's content.xml as it is parsed: every sheet's rows worked out
// as the whole reader works them out, and queued with their repeats not yet
// made; the rows of the wanted sheet are marked to be handed on.
class ContentRows : public detail::XmlHandler {
  public:
    struct Pending {
        long long first;  // the row's number
        long long rows;   // how many rows it stands for
        long long made;   // copies made so far
        bool wanted;      // a row of the wanted sheet
        std::vector<Run> runs;
    };

    // wanted: the sheet's name; empty for the first sheet.
    ContentRows(CopyLimits& copies, const WorkbookReadLimits& limits, std::string wanted)
        : copies_(copies), maxSheets_(limits.maxSheets), wanted_(std::move(wanted)) {}

    void setStream(detail::XmlPartStream* stream) { stream_ = stream; }
    std::deque<Pending>& pending() { return pending_; }
    bool found() const { return found_; }
    const std::string& sheetName() const { return sheetName_; }
    // After the whole content: why it holds no sheet to read, or empty.
    std::string missing() const {
        if (!spreadsheetSeen_) return "the document holds no spreadsheet";
        if (tables_ == 0) return "the workbook has no sheets";
        return {};
    }

    void start(std::string_view name, const char** attributes) override {
        if (stopped_) return;
        const Mode parent = modes_.empty() ? Mode::None : modes_.back();
        Mode mode = Mode::Skip;
        switch (parent) {
            case Mode::None:
                mode = Mode::Root;
                break;
            case Mode::Root:
                if (name == "body" && !bodySeen_) {
                    bodySeen_ = true;
                    mode = Mode::Body;
                }
                break;
            case Mode::Body:
                if (name == "spreadsheet" && !spreadsheetSeen_) {
                    spreadsheetSeen_ = true;
                    mode = Mode::Spreadsheet;
                }
                break;
            case Mode::Spreadsheet:
                if (name == "table") {
                    startTable(attributes);
                    mode = Mode::Table;
                }
                break;
            case Mode::Table:
            case Mode::Group:
                if (name == "table-row") {
                    at_ = rows_.place(repeatCount(
                        standardAttribute(attributes, "number-rows-repeated"), kMaxSheetRows));
                    row_ = RowRuns{};
                    if (at_.rows > 0) mode = Mode::Row;
                } else if (isRowGroup(name) && groups_ < kMaxNesting) {
                    ++groups_;
                    mode = Mode::Group;
                }
                break;
            case Mode::Row:
                if (isCellElement(name) && row_.wantsCell()) {
                    startCell(attributes);
                    mode = Mode::Cell;
                }
                break;
            case Mode::Cell:
                if (cellShows_ && isParagraph(name)) {
                    if (paragraphs_++ > 0) cell_.text += '\n';
                    paragraph_.emplace(copies_.text(), cell_.text);
                    level_ = 0;
                    mode = Mode::Paragraph;
                }
                break;
            case Mode::Paragraph:
            case Mode::Inline:
                if (copies_.text().exceeded()) break;
                if (!paragraph_->element(inParagraph(name), standardAttribute(attributes, "c")) &&
                    level_ < kMaxNesting) {
                    ++level_;
                    mode = Mode::Inline;
                }
                checkLimits();
                break;
            case Mode::Skip:
                break;
        }
        modes_.push_back(mode);
    }

    void text(std::string_view chars) override {
        if (stopped_ || modes_.empty()) return;
        if (modes_.back() == Mode::Paragraph || modes_.back() == Mode::Inline) {
            if (copies_.text().exceeded()) return;
            paragraph_->text(chars);
            checkLimits();
        }
    }

    void end(std::string_view) override {
        if (modes_.empty()) return;
        const Mode mode = modes_.back();
        modes_.pop_back();
        if (stopped_) return;
        switch (mode) {
            case Mode::Group:
                --groups_;
                break;
            case Mode::Row:
                if (!row_.runs.empty())
                    pending_.push_back(
                        {at_.first, at_.rows, 0, tableWanted_, std::move(row_.runs)});
                break;
            case Mode::Cell: {
                const bool holds = cellShows_ ? !cell_.text.empty() : cellHolds_;
                row_.add(cellCount_, std::move(cell_), holds);
                checkLimits();
                break;
            }
            case Mode::Paragraph:
                paragraph_.reset();
                break;
            case Mode::Inline:
                --level_;
                break;
            case Mode::Table:
                tableWanted_ = false;
                break;
            default:
                break;
        }
    }

  private:
    enum class Mode {
        None,
        Root,
        Body,
        Spreadsheet,
        Table,
        Group,
        Row,
        Cell,
        Paragraph,
        Inline,
        Skip
    };

    void startTable(const char** attributes) {
        if (++tables_ > maxSheets_) {
            stop("the workbook has more sheets than the reader accepts");
            return;
        }
        const char* given = standardAttribute(attributes, "name");
        const std::string name = given ? given : "";
        tableWanted_ = !found_ && (wanted_.empty() ? tables_ == 1 : name == wanted_);
        if (tableWanted_) {
            found_ = true;
            sheetName_ = name;
        }
        rows_ = RowNumbers{};
        groups_ = 0;
    }

    void startCell(const char** attributes) {
        cellCount_ =
            repeatCount(standardAttribute(attributes, "number-columns-repeated"), kMaxSheetColumns);
        cell_ = Cell{};
        paragraphs_ = 0;
        const CellAttributes given = CellAttributes::of(
            [&](std::string_view name) { return standardAttribute(attributes, name); });
        const CellFrom from = readCellAttributes(given, cell_, copies_.text());
        cellHolds_ = from == CellFrom::Value;
        cellShows_ = from == CellFrom::Paragraphs;
        checkLimits();
    }

    void checkLimits() {
        if (copies_.overrun()) stop(copies_.reason());
    }

    void stop(const std::string& why) {
        stopped_ = true;
        if (stream_) stream_->stop(why);
    }

    CopyLimits& copies_;
    std::size_t maxSheets_;
    std::string wanted_;
    detail::XmlPartStream* stream_ = nullptr;
    std::vector<Mode> modes_;
    bool stopped_ = false;
    bool bodySeen_ = false;
    bool spreadsheetSeen_ = false;
    std::size_t tables_ = 0;
    bool found_ = false;
    bool tableWanted_ = false;
    std::string sheetName_;
    RowNumbers rows_;
    int groups_ = 0;
    RowNumbers::Place at_{0, 0};
    RowRuns row_;
    Cell cell_;
    long long cellCount_ = 1;
    bool cellHolds_ = false;
    bool cellShows_ = false;
    int paragraphs_ = 0;
    std::optional<ParagraphText> paragraph_;
    int level_ = 0;
    std::deque<Pending> pending_;
};

}  // namespace

WorkbookReadResult readOdsFile(const std::filesystem::path& path,
                               const WorkbookReadLimits& limits) {
    WorkbookReadResult checked;
    checked.error = detail::checkReadableFile(path, checked.message);
    if (!checked.ok()) return checked;
    return OdsReader(path, limits).read();
}

struct OdsSheetRows::State {
    // A package: its content parsed as it is unpacked.
    std::unique_ptr<ZipPackage> zip;
    std::unique_ptr<CopyLimits> copies;
    std::unique_ptr<ContentRows> content;
    std::unique_ptr<detail::XmlPartStream> stream;
    bool finished = false;
    // A flat document: read whole.
    Worksheet flat;
    std::map<std::pair<int, int>, Cell>::const_iterator at;

    int row = 0;
    std::vector<std::string> cells;
};

OdsSheetRows::OdsSheetRows(const std::filesystem::path& path, const WorkbookReadLimits& limits)
    : SheetRowReader(path, limits) {}

OdsSheetRows::~OdsSheetRows() = default;

bool OdsSheetRows::fail(const std::string& why) {
    error_ = err::kInvalidFileFormat;
    message_ = path_.string() + ": " + why;
    return false;
}

bool OdsSheetRows::startContent(const std::string& wanted) {
    State& st = *state_;
    // Cells are handed on a row at a time: none is dropped for the number
    // held, and only the copies repetition makes count as elements.
    st.copies = std::make_unique<CopyLimits>(limits_, 0, SIZE_MAX);
    st.content = std::make_unique<ContentRows>(*st.copies, limits_, wanted);
    st.stream = std::make_unique<detail::XmlPartStream>(*st.zip, *st.content, UINT64_MAX, false);
    st.content->setStream(st.stream.get());
    st.finished = false;
    const ZipPackage::Status opened = st.stream->open("content.xml");
    if (opened == ZipPackage::Status::Missing) return fail("part content.xml is missing");
    if (opened != ZipPackage::Status::Ok) return fail("part content.xml is damaged");
    // Up to the wanted sheet: the rows before it are counted, not kept.
    while (!st.content->found() && !st.finished) {
        if (makeRows(false) < 0) return false;
        st.finished = !st.stream->step();
        if (st.finished && !st.stream->why().empty()) return fail(st.stream->why());
    }
    return makeRows(false) >= 0;
}

bool OdsSheetRows::open() {
    error_ = detail::checkReadableFile(path_, message_);
    if (error_ != 0) return false;
    state_ = std::make_unique<State>();
    State& st = *state_;
    if (isFlatDocument(path_)) {
        WorkbookReadResult read = OdsReader(path_, limits_).read();
        if (!read.ok()) {
            error_ = read.error;
            message_ = read.message;
            return false;
        }
        Worksheet& sheet = read.book.sheets[read.book.activeSheet];
        sheetName_ = sheet.name;
        st.flat = std::move(sheet);
        st.at = st.flat.cells.begin();
        return true;
    }
    st.zip = std::make_unique<ZipPackage>(path_, limits_);
    if (const std::string why = packageRefusal(*st.zip, limits_); !why.empty()) return fail(why);
    std::string why;
    const std::string active = packageActiveTable(*st.zip, limits_, why);
    if (!why.empty()) return fail(why);
    if (!startContent(active)) return false;
    if (!st.content->found()) {
        if (const std::string none = st.content->missing(); !none.empty()) return fail(none);
        // No sheet has the name the settings give: the first is read.
        if (!startContent({})) return false;
    }
    sheetName_ = st.content->sheetName();
    return true;
}

// Makes the queued rows' copies, counting each against the limits: those
// of other sheets are dropped, one of the wanted sheet (when wantOne) is
// made the current row. 1 when a row was made, 0 when the queue is done
// (or, unless wantOne, reaches the wanted sheet), -1 when the limits are
// overrun.
int OdsSheetRows::makeRows(bool wantOne) {
    State& st = *state_;
    auto& pending = st.content->pending();
    while (!pending.empty()) {
        ContentRows::Pending& p = pending.front();
        if (p.made >= p.rows) {
            pending.pop_front();
            continue;
        }
        if (p.wanted && !wantOne) return 0;
        const long long r = p.made++;
        const bool last = p.made == p.rows;
        st.cells.clear();
        const bool keep = p.wanted;
        st.copies->copyRow(p.runs, r, [&](Run& run, int k) {
            if (!keep) return;
            const std::size_t column = static_cast<std::size_t>(run.column + k);
            if (column > st.cells.size()) st.cells.resize(column);
            // The last copy takes the texts themselves.
            st.cells[column - 1] =
                last && k + 1 == run.count ? std::move(run.cell.text) : run.cell.text;
        });
        if (st.copies->overrun()) {
            fail(st.copies->reason());
            return -1;
        }
        if (keep) {
            st.row = static_cast<int>(p.first + r);
            return 1;
        }
    }
    return 0;
}

bool OdsSheetRows::next() {
    if (!state_ || error_ != 0) return false;
    State& st = *state_;
    if (!st.zip) {
        if (st.at == st.flat.cells.end()) return false;
        st.row = st.at->first.first;
        st.cells.clear();
        for (; st.at != st.flat.cells.end() && st.at->first.first == st.row; ++st.at) {
            const std::size_t column = static_cast<std::size_t>(st.at->first.second);
            if (column > st.cells.size()) st.cells.resize(column);
            st.cells[column - 1] = st.at->second.text;
        }
        return true;
    }
    for (;;) {
        const int made = makeRows(true);
        if (made < 0) return false;
        if (made > 0) return true;
        if (st.finished) return false;
        st.finished = !st.stream->step();
        if (st.finished && !st.stream->why().empty()) return fail(st.stream->why());
    }
}

int OdsSheetRows::row() const {
    return state_ ? state_->row : 0;
}

const std::vector<std::string>& OdsSheetRows::cells() const {
    static const std::vector<std::string> none;
    return state_ ? state_->cells : none;
}

}  // namespace qarv
