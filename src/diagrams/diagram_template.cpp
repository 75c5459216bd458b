/*
 * Reads and writes the line-based text format of diagram templates and of the fields files that
 * add field sets to one, and builds templates from the built-in catalogue. A Parser cuts the text
 * into lines, each line into tokens, and sends each line to a handler by its first word. The
 * handlers fill either a DiagramTemplate or a list of PanelFieldSet, and the first error stops
 * reading and keeps its line number. After the last line, finish checks the whole: the end line,
 * the required lines, the panel count, column ranges, and each set's source and fields.
 * parseTemplate then writes the result back with writeTemplate and refuses it if a written line
 * would pass the line limit; a fields file is read against a template whose panels give its shape,
 * and addFieldSets merges its sets in.
 */
#include "diagrams/diagram_template.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/enum_table.h"
#include "diagrams/bounded_file.h"
#include "diagrams/diagram_data_files.h"

namespace qarv {
namespace {

// Scans the run's data files in order and returns the first whose file name matches, or nullptr
// when none does.
const DiagramDataFile* findDataFile(std::string_view name) {
    for (const DiagramDataFile& f : diagramDataFiles())
        if (f.fileName == name) return &f;
    return nullptr;
}

// True when any catalogue entry names this data file as the one it plots.
bool plottedByCatalogue(std::string_view dataFile) {
    for (const DiagramEntry& e : diagramCatalogue())
        if (e.dataFile == dataFile) return true;
    return false;
}

// Data files with the same columns as this one that no template plots: the
// catalogue chose this one of the pair.
std::vector<std::string_view> unplottedTwins(const DiagramDataFile& file) {
    std::vector<std::string_view> twins;
    for (const DiagramDataFile& other : diagramDataFiles()) {
        // Skips the file itself and every file whose titles differ; only files that no catalogue
        // entry plots are kept.
        if (other.fileName == file.fileName || other.titles != file.titles) continue;
        if (!plottedByCatalogue(other.fileName)) twins.push_back(other.fileName);
    }
    return twins;
}

// The braces fill TemplateAxis in member order: column, title, scale, min, max.
TemplateAxis makeAxis(const AxisFacts& f) {
    return {f.column, std::string(f.title), f.scale, f.min, f.max};
}

// apexes[i] takes apex i of the facts, so the index order is that of kApexNames: top, left, right.
TemplatePanel makeTernaryPanel(std::string_view title, const std::array<ApexFacts, 3>& apexes) {
    TemplatePanel panel;
    panel.title = std::string(title);
    panel.ternary = true;
    for (std::size_t i = 0; i < 3; ++i)
        panel.apexes[i] = {apexes[i].column, std::string(apexes[i].label)};
    return panel;
}

// Drops blanks at the start, cuts each run of blanks to one, and trims the end; only ' ' counts,
// not tabs. Example: "  Zr   vs Ti " becomes "Zr vs Ti".
std::string collapseBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Whether the text holds "(dddd" : a year in parentheses.
bool holdsYear(std::string_view text) {
    // i + 5 <= size keeps the '(' and four characters inside the text. "Smith (1994)" holds a
    // year; "(199)" does not, and "(12345" does, since only four digits are checked.
    for (std::size_t i = 0; i + 5 <= text.size(); ++i) {
        if (text[i] != '(') continue;
        bool digits = true;
        for (std::size_t k = 1; k <= 4; ++k)
            digits = digits && text[i + k] >= '0' && text[i + k] <= '9';
        if (digits) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Writing

std::string quotedText(std::string_view text) {
    // Writes the same five escapes that tokenize reads back, so quotedText followed by tokenize
    // gives the text again; every other byte, UTF-8 included, is copied as it is.
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

// std::to_chars without a format writes the shortest form that reads back to the same double, so
// parseNumber gets the written value exactly; 64 bytes hold any double.
std::string number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Binary points take two numbers and ternary points three, each after a space, matching the dims
// that field() reads.
void writePoint(std::string& out, const FieldPoint& p, bool ternary) {
    out += ' ' + number(p.a) + ' ' + number(p.b);
    if (ternary) out += ' ' + number(p.c);
}

// The index of each name is the index into TemplatePanel::apexes and apexSeen_, for both reading
// and writing.
constexpr std::string_view kApexNames[3] = {"top", "left", "right"};

// ---------------------------------------------------------------------------
// Parsing

struct Token {
    // The text after unescaping; quoted keeps a quoted "at" or "points" from being taken as a
    // keyword, and keeps a quoted text from being read as a number.
    std::string text;
    bool quoted = false;
};

// Splits a line into bare words and quoted texts; false with a reason when a
// quote is not closed or an escape is unknown.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
    // A bare word ends at a blank, a tab or a quote, so a"b" gives two tokens. Example: field "A
    // \"x\"" at 1 2 gives field, A "x" (quoted), at, 1 and 2. An empty pair of quotes gives an
    // empty quoted token.
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    t.text.push_back(d);
                    continue;
                }
                // A backslash as the last character leaves closed false, so the text is reported
                // as not closed.
                if (i >= line.size()) break;
                const char e = line[i++];
                switch (e) {
                    case '"':
                    case '\\':
                        t.text.push_back(e);
                        break;
                    case 'n':
                        t.text.push_back('\n');
                        break;
                    case 't':
                        t.text.push_back('\t');
                        break;
                    case 'r':
                        t.text.push_back('\r');
                        break;
                    default:
                        error = std::string("unknown escape \\") + e + " in a text";
                        return false;
                }
            }
            if (!closed) {
                error = "a text in double quotes is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"')
                t.text.push_back(line[i++]);
        }
        tokens.push_back(std::move(t));
    }
    return true;
}

// The whole token must be a finite number. from_chars takes no leading '+' or blank, "1e400" fails
// as out of range, and "inf" and "nan" parse but fail the isfinite test.
bool parseNumber(const Token& t, double& v) {
    if (t.quoted || t.text.empty()) return false;
    const char* begin = t.text.data();
    const char* end = begin + t.text.size();
    const auto r = std::from_chars(begin, end, v);
    return r.ec == std::errc{} && r.ptr == end && std::isfinite(v);
}

// r.ptr == end turns down "2.0" or "3x", where from_chars stops early; a value too large for int
// fails through ec.
bool parseInt(const Token& t, int& v) {
    if (t.quoted || t.text.empty()) return false;
    const char* begin = t.text.data();
    const char* end = begin + t.text.size();
    const auto r = std::from_chars(begin, end, v);
    return r.ec == std::errc{} && r.ptr == end;
}

// Reads a template, or (with the template it belongs to) a fields file.
class Parser {
  public:
    // Template mode: lines build t_.
    Parser() = default;
    // Fields mode: shape_ keeps the address of the template, which must stay alive while runFields
    // runs; its panels decide the panel numbers and whether points take two or three numbers.
    explicit Parser(const DiagramTemplate& shape) : shape_(&shape), fieldsMode_(true) {}

    // On failure the result holds only the error. t_ is moved out, so each Parser reads one text.
    TemplateParseResult run(std::string_view text) {
        TemplateParseResult result;
        if (!readLines(text)) {
            result.error = error_;
            return result;
        }
        result.diagram = std::move(t_);
        return result;
    }

    // Returns the sets of a fields file, each tagged with its 0-based panel.
    FieldsParseResult runFields(std::string_view text) {
        FieldsParseResult result;
        if (!readLines(text)) {
            result.error = error_;
            return result;
        }
        result.sets = std::move(fileSets_);
        return result;
    }

  private:
    // Size and NUL checks come before any line is read. A UTF-8 byte order mark is skipped, lines
    // end at '\n' with a trailing '\r' dropped, and a text ending in '\n' makes no extra empty
    // line because pos then equals the size.
    bool readLines(std::string_view text) {
        if (text.size() > kMaxTemplateBytes) {
            error_ = "larger than " + std::to_string(kMaxTemplateBytes) + " bytes";
            return false;
        }
        if (text.find('\0') != std::string_view::npos) {
            error_ = "not a text file (holds NUL bytes)";
            return false;
        }
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        std::size_t pos = 0;
        // The loop stops at the first line that sets error_; finish runs only when every line was
        // accepted.
        while (pos < text.size() && error_.empty()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNumber_;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.size() > kMaxTemplateLineBytes) {
                fail("longer than " + std::to_string(kMaxTemplateLineBytes) + " characters");
                break;
            }
            handleLine(line);
        }
        if (error_.empty()) finish();
        return error_.empty();
    }

    // Only the first message is kept, so a handler may call fail and return without the caller
    // checking.
    void fail(const std::string& message) {
        if (error_.empty()) error_ = "line " + std::to_string(lineNumber_) + ": " + message;
    }
    // For checks of the whole file in finish, which have no line to name.
    void failAtEnd(const std::string& message) {
        if (error_.empty()) error_ = message;
    }

    std::string_view magic() const { return fieldsMode_ ? kFieldsMagic : kTemplateMagic; }
    int newestVersion() const {
        return fieldsMode_ ? kFieldsFormatVersion : kTemplateFormatVersion;
    }
    std::string what() const {
        return fieldsMode_ ? "Qarvelion fields file" : "Qarvelion diagram template";
    }

    // Blank lines and '#' lines are skipped before any other test, even after "end". A line with a
    // non-blank character always gives at least one token, so tokens[0] exists.
    void handleLine(std::string_view line) {
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') return;
        std::vector<Token> tokens;
        std::string why;
        if (!tokenize(line, tokens, why)) return fail(why);
        if (ended_) return fail("text after the \"end\" line");
        const Token& key = tokens[0];
        if (key.quoted) return fail("a line must begin with a keyword");
        const std::string& k = key.text;
        // The first meaningful line must be the magic word with a format version from 1 to the
        // newest this code reads.
        if (!sawMagic_) {
            if (k != magic()) {
                return fail("not a " + what() + " (it must begin with \"" + std::string(magic()) +
                            " " + std::to_string(newestVersion()) + "\")");
            }
            if (tokens.size() != 2 || !parseInt(tokens[1], version_) || version_ < 1)
                return fail("the format version must be a whole number");
            if (version_ > newestVersion()) {
                return fail("made for a newer grapher (format " + std::to_string(version_) +
                            "; this one reads format " + std::to_string(newestVersion()) + ")");
            }
            sawMagic_ = true;
            return;
        }
        if (k == "end") {
            if (tokens.size() != 1) return fail("\"end\" takes nothing after it");
            ended_ = true;
            return;
        }
        if (k == "fieldset") return fieldset(tokens);
        if (k == "field") return field(tokens);
        // In a template, "source" belongs to a field set only while one is open; otherwise it
        // falls through to the template's own source below, so this test must come first.
        if (k == "source" && (fieldsMode_ || openSet_)) return setText(tokens, true);
        // "credit" exists only for field sets.
        if (k == "credit") return setText(tokens, false);
        if (fieldsMode_) {
            if (k == "panel") return fieldsPanel(tokens);
            return fail("unknown keyword \"" + k + "\" in a fields file");
        }
        // Each of these lines may appear once; its seen flag catches a second.
        if (k == "template") return text(tokens, t_.templateFile, sawTemplate_);
        if (k == "caption") return text(tokens, t_.caption, sawCaption_);
        if (k == "title") return text(tokens, t_.title, sawTitle_);
        if (k == "source") return text(tokens, t_.source, sawSource_);
        if (k == "data") return text(tokens, t_.dataFile, sawData_);
        if (k == "field-source") return text(tokens, legacyFieldSource_, sawFieldSource_);
        // Notes repeat, so the throwaway flag keeps text from reporting "given twice"; at most 100
        // are kept.
        if (k == "note") {
            bool unused = false;
            std::string note;
            text(tokens, note, unused);
            if (t_.notes.size() >= 100) return fail("too many notes");
            t_.notes.push_back(std::move(note));
            return;
        }
        if (k == "kind") return kind(tokens);
        if (k == "columns") return columns(tokens);
        if (k == "panel") return panel(tokens);
        if (k == "x" || k == "y") return axis(tokens, k == "x");
        if (k == "apex") return apex(tokens);
        fail("unknown keyword \"" + k + "\"");
    }

    // Takes exactly one quoted text after the keyword; an empty text is accepted.
    void text(const std::vector<Token>& tokens, std::string& into, bool& seen) {
        if (seen) return fail("\"" + tokens[0].text + "\" given twice");
        if (tokens.size() != 2 || !tokens[1].quoted)
            return fail("\"" + tokens[0].text + "\" takes one text in double quotes");
        into = tokens[1].text;
        seen = true;
    }

    // Compares against plotKindName, so the accepted words are the table's names.
    void kind(const std::vector<Token>& tokens) {
        if (sawKind_) return fail("\"kind\" given twice");
        if (tokens.size() != 2) return fail("\"kind\" takes binary, ternary or ternary-pair");
        const std::string& v = tokens[1].text;
        if (v == plotKindName(PlotKind::Binary)) {
            t_.kind = PlotKind::Binary;
        } else if (v == plotKindName(PlotKind::Ternary)) {
            t_.kind = PlotKind::Ternary;
        } else if (v == plotKindName(PlotKind::TernaryPair)) {
            t_.kind = PlotKind::TernaryPair;
        } else {
            return fail("unknown kind \"" + v + "\" (binary, ternary or ternary-pair)");
        }
        sawKind_ = true;
    }

    void columns(const std::vector<Token>& tokens) {
        if (sawColumns_) return fail("\"columns\" given twice");
        // The token count counts the keyword, so 2 to 17 tokens means 1 to 16 titles.
        if (tokens.size() < 2 || tokens.size() > 17)
            return fail("\"columns\" takes 1 to 16 texts: the data file's column titles");
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            if (!tokens[i].quoted) return fail("column titles must be in double quotes");
            t_.dataColumns.push_back(tokens[i].text);
        }
        sawColumns_ = true;
    }

    // A new panel resets the seen flags of axes and apexes and closes the open field set, so
    // fields after it need a fieldset line of their own. Axis columns start at 0, which finish
    // turns down (columns count from 1) when a binary panel lacks an x or y line.
    void panel(const std::vector<Token>& tokens) {
        if (t_.panels.size() >= 2) return fail("more than two panels");
        if (tokens.size() != 3 || tokens[2].quoted == false ||
            (tokens[1].text != "binary" && tokens[1].text != "ternary")) {
            return fail("\"panel\" takes binary or ternary and a title in double quotes");
        }
        TemplatePanel& p = t_.panels.emplace_back();
        p.ternary = tokens[1].text == "ternary";
        p.title = tokens[2].text;
        p.x.column = p.y.column = 0;
        apexSeen_ = {false, false, false};
        xSeen_ = ySeen_ = false;
        openSet_ = false;
    }

    // "panel N" of a fields file: the sets that follow lie on panel N.
    void fieldsPanel(const std::vector<Token>& tokens) {
        // Panels are numbered from 1 in the file and kept from 0. The message reads "(1)" for one
        // panel and "(1 or 2)" for two.
        int n = 0;
        const int panels = static_cast<int>(shape_->panels.size());
        if (tokens.size() != 2 || !parseInt(tokens[1], n) || n < 1 || n > panels) {
            return fail("\"panel\" takes the number of a panel of this diagram (1" +
                        (panels > 1 ? std::string(" or ") + std::to_string(panels) : "") + ")");
        }
        fieldsPanel_ = n - 1;
        openSet_ = false;
    }

    // Axis, apex, fieldset and field lines belong to the panel opened last.
    TemplatePanel* currentPanel(const std::string& keyword) {
        if (t_.panels.empty()) {
            fail("\"" + keyword + "\" before the first \"panel\" line");
            return nullptr;
        }
        return &t_.panels.back();
    }

    // Takes six tokens, as in x 3 log 0.1 100 "Zr". The range must rise strictly, and a log axis
    // must start above 0.
    void axis(const std::vector<Token>& tokens, bool isX) {
        TemplatePanel* p = currentPanel(tokens[0].text);
        if (p == nullptr) return;
        if (p->ternary) return fail("a ternary panel has apexes, not axes");
        bool& seen = isX ? xSeen_ : ySeen_;
        if (seen) return fail("the " + tokens[0].text + " axis is given twice");
        TemplateAxis a;
        if (tokens.size() != 6 || !parseInt(tokens[1], a.column) ||
            !parseNumber(tokens[3], a.min) || !parseNumber(tokens[4], a.max) || !tokens[5].quoted) {
            return fail("\"" + tokens[0].text +
                        "\" takes a column number, linear or log, the range and a title");
        }
        if (tokens[2].text == "linear") {
            a.scale = AxisScale::Linear;
        } else if (tokens[2].text == "log") {
            a.scale = AxisScale::Log;
        } else {
            return fail("unknown scale \"" + tokens[2].text + "\" (linear or log)");
        }
        if (!(a.min < a.max))
            return fail("the axis range must run from a smaller to a larger number");
        if (a.scale == AxisScale::Log && !(a.min > 0)) return fail("a log axis must start above 0");
        a.title = tokens[5].text;
        (isX ? p->x : p->y) = a;
        seen = true;
    }

    // Takes four tokens, as in apex top 2 "SiO2"; the column is range-checked only in finish, once
    // the column count is known.
    void apex(const std::vector<Token>& tokens) {
        TemplatePanel* p = currentPanel("apex");
        if (p == nullptr) return;
        if (!p->ternary) return fail("a binary panel has axes, not apexes");
        int column = 0;
        if (tokens.size() != 4 || !parseInt(tokens[2], column) || !tokens[3].quoted)
            return fail("\"apex\" takes top, left or right, a column number and a label");
        int index = -1;
        for (int i = 0; i < 3; ++i)
            if (tokens[1].text == kApexNames[i]) index = i;
        if (index < 0) return fail("unknown apex \"" + tokens[1].text + "\" (top, left or right)");
        if (apexSeen_[index]) return fail("the " + tokens[1].text + " apex is given twice");
        p->apexes[index] = {column, tokens[3].text};
        apexSeen_[index] = true;
    }

    // The field sets of the panel that a field line adds to, and whether
    // that panel is a triangle.
    std::vector<FieldSet>* panelSets(const std::string& keyword, bool& ternary) {
        // In a fields file the sets live in fileSets_, so no vector is returned; field() tests the
        // null only in template mode.
        if (fieldsMode_) {
            ternary = shape_->panels[static_cast<std::size_t>(fieldsPanel_)].ternary;
            return nullptr;
        }
        TemplatePanel* p = currentPanel(keyword);
        if (p == nullptr) return nullptr;
        ternary = p->ternary;
        return &p->fieldSets;
    }

    // Counts toward kMaxFieldSetsPerPanel. In a fields file it counts every set tagged with the
    // current panel, across all its "panel N" blocks, since a panel may be chosen again.
    std::size_t setsOnPanel() const {
        if (!fieldsMode_) return t_.panels.empty() ? 0 : t_.panels.back().fieldSets.size();
        std::size_t n = 0;
        for (const PanelFieldSet& s : fileSets_) n += s.panel == fieldsPanel_ ? 1 : 0;
        return n;
    }
    // The same count for fields, toward kMaxFieldsPerPanel.
    std::size_t fieldsOnPanel() const {
        std::size_t n = 0;
        if (!fieldsMode_) {
            if (!t_.panels.empty())
                for (const FieldSet& s : t_.panels.back().fieldSets) n += s.fields.size();
            return n;
        }
        for (const PanelFieldSet& s : fileSets_)
            if (s.panel == fieldsPanel_) n += s.set.fields.size();
        return n;
    }

    // A fields file's set starts as User; a word on the fieldset line may still change it. A
    // template's set keeps FieldSet's defaults.
    FieldSet& newSet() {
        if (fieldsMode_) {
            fileSets_.push_back({fieldsPanel_, {}});
            fileSets_.back().set.origin = FieldOrigin::User;
            return fileSets_.back().set;
        }
        return t_.panels.back().fieldSets.emplace_back();
    }
    // Callers reach this only while a set is open or just after one was added, so back() has an
    // element.
    FieldSet& lastSet() {
        return fieldsMode_ ? fileSets_.back().set : t_.panels.back().fieldSets.back();
    }

    // Takes a quoted name and up to two words, as in fieldset "Granites" published shown. The
    // words may come in any order and a repeated one overrides the earlier. The limit is checked
    // before the set is made, so a refused line adds nothing.
    void fieldset(const std::vector<Token>& tokens) {
        if (!fieldsMode_ && currentPanel("fieldset") == nullptr) return;
        if (tokens.size() < 2 || tokens.size() > 4 || !tokens[1].quoted)
            return fail(
                "\"fieldset\" takes a name in double quotes, then optionally published, "
                "species or user, and shown or hidden");
        if (setsOnPanel() >= kMaxFieldSetsPerPanel)
            return fail("more than " + std::to_string(kMaxFieldSetsPerPanel) +
                        " field sets in a panel");
        FieldSet& set = newSet();
        set.name = tokens[1].text;
        for (std::size_t i = 2; i < tokens.size(); ++i) {
            const std::string& w = tokens[i].text;
            if (tokens[i].quoted) return fail("unexpected text after the field set's name");
            if (w == "shown" || w == "hidden") {
                set.shown = w == "shown";
                continue;
            }
            bool known = false;
            for (FieldOrigin o :
                 {FieldOrigin::Published, FieldOrigin::Species, FieldOrigin::User}) {
                if (w == fieldOriginName(o)) {
                    set.origin = o;
                    known = true;
                }
            }
            if (!known)
                return fail("unknown word \"" + w +
                            "\" in \"fieldset\" (published, species, user, shown or hidden)");
        }
        openSet_ = true;
        // Each set may take its own source and credit once.
        setSource_ = setCredit_ = false;
    }

    // "source" and "credit" of the field set just opened; in a fields file
    // a "source" before the first set is the source of every set.
    void setText(const std::vector<Token>& tokens, bool source) {
        // Only in a fields file, and only before its first set, does "source" set fileSource_,
        // which finish gives to every set without a source of its own.
        if (!openSet_) {
            if (fieldsMode_ && source && setsOnPanel() == 0 && fileSets_.empty())
                return text(tokens, fileSource_, sawFileSource_);
            return fail("\"" + tokens[0].text + "\" must follow a \"fieldset\" line");
        }
        bool& seen = source ? setSource_ : setCredit_;
        FieldSet& set = lastSet();
        text(tokens, source ? set.source : set.credit, seen);
    }

    // Binary example: field "A" contour 50 smooth at 1 2 points 0 0 1 0 1 1. The options end at
    // token 5 ("at"), pointsAt is 5 + 1 + 2 = 8, and the 6 numbers after it make 3 points.
    void field(const std::vector<Token>& tokens) {
        bool ternary = false;
        std::vector<FieldSet>* sets = panelSets("field", ternary);
        if (!fieldsMode_ && sets == nullptr) return;
        if (fieldsOnPanel() >= kMaxFieldsPerPanel)
            return fail("more than " + std::to_string(kMaxFieldsPerPanel) + " fields in a panel");
        const std::size_t dims = ternary ? 3 : 2;
        const std::string usage =
            "\"field\" takes a label, optionally \"contour\" and its percentile and "
            "\"smooth\", then \"at\" and the label's position, \"points\" and at least two "
            "points";
        if (tokens.size() < 3 || !tokens[1].quoted) return fail(usage);
        FieldBoundary f;
        f.label = tokens[1].text;
        std::size_t at = 2;
        // "smooth" and "contour N" may each appear once, in either order; a contour takes a whole
        // percentile from 1 to 99.
        while (at < tokens.size() && !tokens[at].quoted && tokens[at].text != "at") {
            if (tokens[at].text == "smooth" && !f.smooth) {
                f.smooth = true;
                ++at;
            } else if (tokens[at].text == "contour" && f.contour == 0 && at + 1 < tokens.size() &&
                       parseInt(tokens[at + 1], f.contour) && f.contour > 0 && f.contour < 100) {
                at += 2;
            } else {
                return fail(usage);
            }
        }
        if (at >= tokens.size() || tokens[at].text != "at") return fail(usage);
        const std::size_t pointsAt = at + 1 + dims;
        if (tokens.size() < pointsAt + 1 || tokens[pointsAt].text != "points") return fail(usage);
        // The count after "points" must be a multiple of dims, with at least two points and at
        // most kMaxPointsPerField.
        const std::size_t numbers = tokens.size() - pointsAt - 1;
        if (numbers % dims != 0 || numbers / dims < 2) return fail(usage);
        if (numbers / dims > kMaxPointsPerField)
            return fail("more than " + std::to_string(kMaxPointsPerField) + " points in a field");
        // For a binary point the third coordinate stays 0.
        auto readPoint = [&](std::size_t from, FieldPoint& point) {
            double v[3] = {0, 0, 0};
            for (std::size_t d = 0; d < dims; ++d)
                if (!parseNumber(tokens[from + d], v[d])) return false;
            point = {v[0], v[1], v[2]};
            return true;
        };
        if (!readPoint(at + 1, f.labelAt)) return fail("the label's position must be numbers");
        for (std::size_t from = pointsAt + 1; from < tokens.size(); from += dims) {
            FieldPoint point;
            if (!readPoint(from, point)) return fail("a field's points must be numbers");
            // Shares must be 0 or more and sum above 0, so dividing by their sum never divides by
            // zero.
            if (ternary &&
                (point.a < 0 || point.b < 0 || point.c < 0 || !(point.a + point.b + point.c > 0)))
                return fail("a point of a triangle takes shares of 0 or more, not all 0");
            f.points.push_back(point);
        }
        // Only a format-1 template may hold fields with no set open.
        if (!openSet_) {
            // Format 1: fields without a set; their source is the
            // "field-source" line.
            if (fieldsMode_ || version_ >= 2)
                return fail("a \"field\" line must follow a \"fieldset\" line");
            // Starts an unnamed set unless the last one is already unnamed, so format-1 fields in
            // a row share one set.
            if (sets->empty() || !sets->back().name.empty()) sets->emplace_back();
        }
        lastSet().fields.push_back(std::move(f));
    }

    // Every set needs fields and a source; points on a log axis lie above 0.
    bool checkSets(std::vector<FieldSet>& sets, const TemplatePanel& panel) {
        // Order: a format-1 unnamed set takes the field-source line as both source and name, then
        // a fields-file set falls back to the file's source, then the source and at least one
        // field are required.
        for (FieldSet& set : sets) {
            const std::string name = set.name.empty() ? "of the fields" : "\"" + set.name + "\"";
            if (set.source.empty() && !legacyFieldSource_.empty() && set.name.empty()) {
                set.source = legacyFieldSource_;
                set.name = legacyFieldSource_;
            }
            if (set.source.empty() && fieldsMode_) set.source = fileSource_;
            if (set.source.empty()) {
                failAtEnd("the field set " + name +
                          " has no \"source\" line: every set of fields needs the literature "
                          "or other source it comes from");
                return false;
            }
            if (set.fields.empty()) {
                failAtEnd("the field set " + name + " has no fields");
                return false;
            }
            // Ternary points were checked when read; only binary panels have log axes.
            if (panel.ternary) continue;
            for (const FieldBoundary& f : set.fields) {
                for (const FieldPoint& p : f.points) {
                    // a is the x value and b the y value.
                    if ((panel.x.scale == AxisScale::Log && !(p.a > 0)) ||
                        (panel.y.scale == AxisScale::Log && !(p.b > 0))) {
                        failAtEnd("the field \"" + f.label +
                                  "\" has a point at or below 0 on a log axis");
                        return false;
                    }
                }
            }
        }
        return true;
    }

    // The checks run in order, and the first that fails is the one reported.
    void finish() {
        if (!sawMagic_) return failAtEnd("empty: not a " + what());
        if (!ended_) return failAtEnd("truncated: the \"end\" line is missing");
        if (fieldsMode_) {
            if (fileSets_.empty()) return failAtEnd("no \"fieldset\" in the file");
            for (PanelFieldSet& s : fileSets_) {
                // Each set is checked alone against its own panel; it is moved into a one-element
                // vector because checkSets takes a vector, then moved back.
                std::vector<FieldSet> one{std::move(s.set)};
                const bool ok = checkSets(one, shape_->panels[static_cast<std::size_t>(s.panel)]);
                s.set = std::move(one.front());
                if (!ok) return;
            }
            return;
        }
        if (!sawTemplate_) return failAtEnd("the \"template\" line is missing");
        if (!sawCaption_) return failAtEnd("the \"caption\" line is missing");
        if (!sawKind_) return failAtEnd("the \"kind\" line is missing");
        if (!sawData_ || t_.dataFile.empty()) return failAtEnd("the \"data\" line is missing");
        // The data file is named bare, with no '/' or '\\'.
        if (t_.dataFile.find_first_of("/\\") != std::string::npos)
            return failAtEnd("the data file must be a bare file name");
        if (!sawColumns_) return failAtEnd("the \"columns\" line is missing");
        // Example: a ternary-pair template with one panel fails here with "a ternary-pair diagram
        // has 2 panels".
        const std::size_t wanted = t_.kind == PlotKind::TernaryPair ? 2 : 1;
        if (t_.panels.size() != wanted) {
            return failAtEnd("a " + std::string(plotKindName(t_.kind)) + " diagram has " +
                             std::to_string(wanted) + (wanted == 1 ? " panel" : " panels"));
        }
        const int columnCount = static_cast<int>(t_.dataColumns.size());
        auto columnOk = [&](int c) { return c >= 1 && c <= columnCount; };
        for (TemplatePanel& p : t_.panels) {
            // Each panel must be a triangle exactly when the kind is not binary.
            if (p.ternary != (t_.kind != PlotKind::Binary))
                return failAtEnd("the panels do not match the kind of diagram");
            if (p.ternary) {
                for (const TemplateApex& a : p.apexes) {
                    if (!columnOk(a.column))
                        return failAtEnd(
                            "a triangle needs top, left and right apexes on data "
                            "columns 1 to " +
                            std::to_string(columnCount));
                }
            } else if (!columnOk(p.x.column) || !columnOk(p.y.column)) {
                return failAtEnd("a binary diagram needs x and y axes on data columns 1 to " +
                                 std::to_string(columnCount));
            }
            if (!checkSets(p.fieldSets, p)) return;
        }
    }

    // Null in template mode.
    const DiagramTemplate* shape_ = nullptr;  // the diagram a fields file belongs to
    bool fieldsMode_ = false;
    DiagramTemplate t_;
    // A fields file's sets, each tagged with its 0-based panel.
    std::vector<PanelFieldSet> fileSets_;
    // The panel of the last "panel N" line, 0-based; 0 before any.
    int fieldsPanel_ = 0;
    // A fields file's "source" before its first set.
    std::string fileSource_;
    std::string legacyFieldSource_;
    // Format 1 allows fields without a fieldset line.
    int version_ = 0;
    int lineNumber_ = 0;
    std::string error_;
    bool sawMagic_ = false, sawTemplate_ = false, sawCaption_ = false, sawTitle_ = false,
         sawSource_ = false, sawData_ = false, sawFieldSource_ = false, sawKind_ = false,
         sawColumns_ = false, ended_ = false, sawFileSource_ = false;
    // openSet_ is true from a fieldset line until the next panel line; the other two are the open
    // set's seen flags.
    bool openSet_ = false, setSource_ = false, setCredit_ = false;
    std::array<bool, 3> apexSeen_{};
    bool xSeen_ = false, ySeen_ = false;
};

}  // namespace

// The written names of the kinds, read and written by plotKindName and the parser.
constexpr EnumEntry<PlotKind, std::string_view> kPlotKindNames[] = {
    {PlotKind::Binary, "binary"},
    {PlotKind::Ternary, "ternary"},
    {PlotKind::TernaryPair, "ternary-pair"}};
static_assert(coversInOrder(kPlotKindNames, PlotKind::TernaryPair));

constexpr EnumEntry<FieldOrigin, std::string_view> kFieldOriginNames[] = {
    {FieldOrigin::Published, "published"},
    {FieldOrigin::Species, "species"},
    {FieldOrigin::User, "user"}};
static_assert(coversInOrder(kFieldOriginNames, FieldOrigin::User));

std::string_view plotKindName(PlotKind kind) {
    // Looks the kind up in the table, with "binary" passed as the fallback.
    return lookup(kPlotKindNames, kind, std::string_view("binary"));
}

std::string_view fieldOriginName(FieldOrigin origin) {
    return lookup(kFieldOriginNames, origin, std::string_view("published"));
}

std::string_view axisScaleName(AxisScale scale) {
    // Any scale other than Log is written as "linear".
    return scale == AxisScale::Log ? "log" : "linear";
}

// Example: "[12] Zr vs Ti [After Smith (1994)]" gives number "[12]" with its brackets, source
// "After Smith (1994)" and title "Zr vs Ti". A leading bracket always becomes the number, year or
// not; later brackets without a year stay in the title.
CaptionParts splitCaption(std::string_view caption) {
    CaptionParts parts;
    std::string_view rest = caption;
    const std::size_t lead = rest.find_first_not_of(' ');
    if (lead != std::string_view::npos && rest[lead] == '[') {
        const std::size_t close = rest.find(']', lead);
        if (close != std::string_view::npos) {
            parts.number = std::string(rest.substr(lead, close - lead + 1));
            rest.remove_prefix(close + 1);
        }
    }
    std::string title;
    std::size_t i = 0;
    while (i < rest.size()) {
        if (rest[i] == '[' && parts.source.empty()) {
            // The bracket closes at its own level: "[... (1994; see ...)]".
            int depth = 0;
            std::size_t j = i;
            for (; j < rest.size(); ++j) {
                if (rest[j] == '[') ++depth;
                if (rest[j] == ']' && --depth == 0) break;
            }
            if (j < rest.size()) {
                const std::string_view inside = rest.substr(i + 1, j - i - 1);
                if (holdsYear(inside)) {
                    parts.source = std::string(inside);
                    i = j + 1;
                    continue;
                }
            }
        }
        title.push_back(rest[i]);
        ++i;
    }
    parts.title = collapseBlanks(title);
    const std::size_t start = parts.title.find_first_not_of(' ');
    parts.title = start == std::string::npos ? std::string() : parts.title.substr(start);
    return parts;
}

// Columns come from the matching data file's titles, or stay empty when no data file has that
// name. One note is added for each twin file that no template plots. A binary panel and a single
// triangle get an empty title.
DiagramTemplate templateForEntry(const DiagramEntry& entry) {
    DiagramTemplate t;
    t.templateFile = std::string(entry.templateFile);
    t.caption = std::string(entry.caption);
    const CaptionParts parts = splitCaption(entry.caption);
    t.title = parts.title;
    t.source = parts.source;
    t.dataFile = std::string(entry.dataFile);
    if (const DiagramDataFile* data = findDataFile(entry.dataFile)) {
        for (std::string_view title : data->titles) t.dataColumns.emplace_back(title);
        for (std::string_view twin : unplottedTwins(*data)) {
            t.notes.push_back("Two data files of the run have these columns, " +
                              std::string(entry.dataFile) + " and " + std::string(twin) +
                              " (other species or ranges); this diagram plots " +
                              std::string(entry.dataFile) + ".");
        }
    }
    const PlotShape& shape = entry.shape;
    t.kind = shape.kind;
    switch (shape.kind) {
        case PlotKind::Binary: {
            TemplatePanel panel;
            panel.x = makeAxis(shape.x);
            panel.y = makeAxis(shape.y);
            t.panels.push_back(std::move(panel));
            break;
        }
        case PlotKind::Ternary:
            t.panels.push_back(makeTernaryPanel("", shape.first));
            break;
        case PlotKind::TernaryPair:
            t.panels.push_back(makeTernaryPanel(shape.firstTitle, shape.first));
            t.panels.push_back(makeTernaryPanel(shape.secondTitle, shape.second));
            break;
    }
    return t;
}

// Lines come in the order the parser needs: magic and version, the template's own lines, then each
// panel with its axes or apexes and its sets, then "end". The template's "source" comes before any
// fieldset, so it is read back as the template's source.
std::string writeTemplate(const DiagramTemplate& t) {
    std::string out;
    out += "# Qarvelion diagram template, plotted by qarvelion-grapher.\n";
    out += "# Texts are in double quotes; numbers use the period as decimal character.\n";
    out +=
        "# Axes: x|y COLUMN linear|log FROM TO \"TITLE\"; apexes: apex top|left|right COLUMN "
        "\"LABEL\".\n";
    out += "# Columns are counted after \"SampleNo\" in the data file's header line.\n";
    out += std::string(kTemplateMagic) + " " + std::to_string(kTemplateFormatVersion) + "\n";
    out += "template " + quotedText(t.templateFile) + "\n";
    out += "caption " + quotedText(t.caption) + "\n";
    out += "title " + quotedText(t.title) + "\n";
    out += "source " + quotedText(t.source) + "\n";
    out += "kind " + std::string(plotKindName(t.kind)) + "\n";
    out += "data " + quotedText(t.dataFile) + "\n";
    out += "columns";
    for (const std::string& c : t.dataColumns) out += " " + quotedText(c);
    out += "\n";
    for (const std::string& note : t.notes) out += "note " + quotedText(note) + "\n";
    for (const TemplatePanel& p : t.panels) {
        out += "panel " + std::string(p.ternary ? "ternary" : "binary") + " " +
               quotedText(p.title) + "\n";
        if (p.ternary) {
            for (std::size_t i = 0; i < 3; ++i) {
                out += "apex " + std::string(kApexNames[i]) + " " +
                       std::to_string(p.apexes[i].column) + " " + quotedText(p.apexes[i].label) +
                       "\n";
            }
        } else {
            // The pointer comparison tells whether the x or the y line is being written.
            for (const TemplateAxis* a : {&p.x, &p.y}) {
                out += std::string(a == &p.x ? "x " : "y ") + std::to_string(a->column) + " " +
                       std::string(axisScaleName(a->scale)) + " " + number(a->min) + " " +
                       number(a->max) + " " + quotedText(a->title) + "\n";
            }
        }
        // Each set is written with its origin and shown or hidden, and always with a source line,
        // which finish requires.
        for (const FieldSet& set : p.fieldSets) {
            out += "fieldset " + quotedText(set.name) + " " +
                   std::string(fieldOriginName(set.origin)) +
                   (set.shown ? " shown\n" : " hidden\n");
            out += "source " + quotedText(set.source) + "\n";
            if (!set.credit.empty()) out += "credit " + quotedText(set.credit) + "\n";
            for (const FieldBoundary& f : set.fields) {
                out += "field " + quotedText(f.label);
                // Contour comes before smooth; the parser takes them in either order.
                if (f.contour > 0) out += " contour " + std::to_string(f.contour);
                if (f.smooth) out += " smooth";
                out += " at";
                writePoint(out, f.labelAt, p.ternary);
                out += " points";
                for (const FieldPoint& point : f.points) writePoint(out, point, p.ternary);
                out += "\n";
            }
        }
    }
    out += "end\n";
    return out;
}

// A text written back may be longer than it was read: each quote or backslash doubles. Example: a
// line of 600 quote characters written back takes 1,200 characters plus its keyword. Such a
// template is refused so that writing and reading again always works.
TemplateParseResult parseTemplate(std::string_view text) {
    TemplateParseResult result = Parser().run(text);
    if (!result.ok()) return result;
    // A text written back takes escapes where the file had raw characters,
    // so a template is accepted only when its written form reads again:
    // no line of it may pass the reader's limit.
    const std::string written = writeTemplate(result.diagram);
    std::size_t lineNumber = 0;
    for (std::size_t from = 0; from < written.size();) {
        // find returns npos past the last newline, so min turns it into the text's end.
        const std::size_t end = std::min(written.find('\n', from), written.size());
        ++lineNumber;
        if (end - from > kMaxTemplateLineBytes) {
            result = TemplateParseResult{};
            result.error = "a text is too long: written again, line " + std::to_string(lineNumber) +
                           " would pass " + std::to_string(kMaxTemplateLineBytes) + " characters";
            return result;
        }
        from = end + 1;
    }
    return result;
}

// Read errors come as readBoundedFile gives them; parse errors are prefixed with the file's name.
TemplateParseResult readTemplateFile(const std::filesystem::path& path) {
    std::string bytes;
    std::string error;
    if (!readBoundedFile(path, kMaxTemplateBytes, bytes, error)) {
        TemplateParseResult result;
        result.error = error;
        return result;
    }
    TemplateParseResult result = parseTemplate(bytes);
    if (!result.ok()) result.error = "'" + path.filename().string() + "': " + result.error;
    return result;
}

// Example: "dir/plot.tpl" gives "dir/plot.fields". A dot followed by a '/' is not an extension:
// "dir.v2/plot" gives "dir.v2/plot.fields".
std::string fieldsFileName(std::string_view templateFile) {
    std::string name(templateFile);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.erase(dot);
    return name + ".fields";
}

FieldsParseResult parseFieldsFile(std::string_view text, const DiagramTemplate& diagram) {
    // The parser's panel starts at 0 and indexes the template's panels, so a template with none is
    // turned down first.
    if (diagram.panels.empty()) {
        FieldsParseResult result;
        result.error = "the diagram has no panel to draw fields on";
        return result;
    }
    return Parser(diagram).runFields(text);
}

// Reads within the same byte limit as a template; parse errors are prefixed with the file's name.
FieldsParseResult readFieldsFile(const std::filesystem::path& path,
                                 const DiagramTemplate& diagram) {
    std::string bytes;
    std::string error;
    FieldsParseResult result;
    if (!readBoundedFile(path, kMaxTemplateBytes, bytes, error)) {
        result.error = error;
        return result;
    }
    result = parseFieldsFile(bytes, diagram);
    if (!result.ok()) result.error = "'" + path.filename().string() + "': " + result.error;
    return result;
}

// Appends each set after the panel's existing sets, in the list's order; a set whose panel the
// template lacks is dropped without an error.
void addFieldSets(DiagramTemplate& diagram, std::vector<PanelFieldSet> sets) {
    for (PanelFieldSet& s : sets) {
        const auto panel = static_cast<std::size_t>(s.panel);
        if (panel < diagram.panels.size())
            diagram.panels[panel].fieldSets.push_back(std::move(s.set));
    }
}

}  // namespace qarv
