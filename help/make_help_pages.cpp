// Makes the help pages and the help-file project from the pages in help/.
//
//   qarvelion-make-help-pages SOURCE_FOLDER OUTPUT_FOLDER
//
// Every topic of SOURCE_FOLDER/topics.tsv ("file<TAB>title" lines, contents
// order) is copied to OUTPUT_FOLDER, with its markers replaced by tables
// made from the program's own tables, so that the help cannot drift from the
// program:
//   <!-- page-head -->   the page's head, the link to the contents and its
//                        heading, titled as topics.tsv titles it
//   <!-- contents -->    the list of topics
//   <!-- columns -->     the 171 columns of the results table
//   <!-- diagrams -->    the Graph menu: 76 diagrams, templates, sources
//   <!-- references -->  the literature sources of the diagrams
//   <!-- field-sources --> the source of every set of fields drawn
//   <!-- data-files -->  the 57 diagram data files: titles, species, ranges
//   <!-- oxides -->      the oxides with their molar masses
//   <!-- elements -->    the thiospinel and selenospinel elements
//   <!-- input-columns --> the columns of the analysis sheet
//   <!-- first-column --> whose sample names the results table's first
//                         column shows, by the leftmost column in view
//   <!-- handoffs -->    what the program says when a file cannot be handed
//                        to another program, and the status text of a send
//   <!-- checks -->      the flags of the analysis checks and their thresholds
//   <!-- uncertainty-columns --> every column of uncertainty.tsv
//   <!-- sigma-bands --> the default relative errors by concentration
//   <!-- oxide-error-titles --> how the columns of an analysis's own errors are titled
//   <!-- tidy-columns --> every column of the tidy table: name, content, unit,
//                         when it is filled
//   <!-- end-members --> the end-members of the proportions: name, formula,
//                        ideal composition, tidy column
//   <!-- fe3-sources --> where a row's ferric iron came from, word by word
//   <!-- ferric-ratio-titles --> the titles of a measured Fe3+/ΣFe column
//   <!-- species-23 -->, <!-- species-vacancy -->, <!-- species-42 -->,
//   <!-- species-carrollite -->, <!-- species-linnaeite -->,
//   <!-- species-seleno --> the species of each set of classification rules
//                         with what they require and show, in rule order
// It also writes the help-file project: qarvelion.hhp, contents.hhc and
// index.hhk. Characters beyond ASCII are written as numeric references, so
// that every help viewer shows them alike.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_input.h"
#include "calc/end_members.h"
#include "calc/ferric_ratio.h"
#include "calc/mineral_names.h"
#include "calc/oxyspinel.h"
#include "common/constituents.h"
#include "diagrams/diagram_catalogue.h"
#include "diagrams/diagram_data_files.h"
#include "diagrams/diagram_fields.h"
#include "diagrams/diagram_template.h"
#include "results/results_layout.h"
#include "results/row_checks.h"
#include "results/tidy_table.h"
#include "results/uncertainty_file.h"
#include "sheet/sheet_layout.h"
#include "ui/handoff_texts.h"

namespace fs = std::filesystem;
using namespace qarv;

namespace {

// One line of topics.tsv: the page's file name, read from the source folder and written under the
// same name to the output folder, and the title that its page head, the contents list and the
// project's contents and index show.
struct Topic {
    std::string file;
    std::string title;
};

// HTML text: markup characters escaped, UTF-8 sequences as numeric references.
std::string html(std::string_view text) {
    // Bytes below 0x80, apart from the four markup characters, pass through unchanged; every other
    // byte starts a UTF-8 sequence that is decoded into one code point and written as a decimal
    // reference.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast to unsigned char makes bytes from 0x80 up compare as large values rather than
        // as negative chars.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The lead byte gives the count of continuation bytes, and the mask keeps its payload
            // bits. For "é" (bytes C3 A9), C3 is below E0, so extra is 1 and the mask 0x3F >> 1 =
            // 0x1F keeps 0x03. Shifted by 6 and joined with A9 & 0x3F = 0x29, that gives 0xE9,
            // written "&#233;". A lead from E0 keeps 4 bits and takes two more bytes; one from F0
            // keeps 3 bits and takes three.
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            unsigned code = c & (0x3F >> extra);
            // The bound on i stops the decoding at the end of the text, so a sequence cut short
            // gives a reference made from the bytes there are.
            for (int k = 0; k < extra && i + 1 < text.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
            out += "&#" + std::to_string(code) + ";";
        }
    }
    return out;
}

// Runs of blanks as one blank, none at the ends: captions carry runs of
// blanks that mean nothing in running text.
std::string collapse(std::string_view text) {
    std::string out;
    for (char c : text) {
        // A blank is dropped while out is empty or already ends in a blank, so "  a   b  " becomes
        // "a b " here and "a b" once the trailing blank is removed below. Only the space character
        // counts: tabs and line breaks are kept.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A title without the brackets that mark the ends of a run of like columns.
std::string bare(std::string_view title) {
    // "Fe2+ (apfu)]" loses its bracket and then its unit, giving "Fe2+". Brackets are erased
    // wherever they stand, but each unit only at its first place.
    std::string out(title);
    std::erase(out, '[');
    std::erase(out, ']');
    for (std::string_view unit : {" (%)", " (apfu)"})
        if (const auto at = out.find(unit); at != std::string::npos) out.erase(at, unit.size());
    return out;
}

// Reads the whole file as bytes, without line-ending translation. A file that cannot be opened
// throws, and main reports that before returning 1.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& path, const std::string& text) {
    // Opening truncates any earlier file. The stream's state is tested after the write, so a file
    // that could not be opened and a write that failed both throw.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Empty lines and lines starting with '#' are skipped. Every other line splits at its first tab,
// so a title may hold further tabs. The file's order is kept, which is the order contentsList and
// writeProject use. A line with no tab throws, and main then writes no pages.
std::vector<Topic> readTopics(const fs::path& path) {
    std::vector<Topic> topics;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) throw std::runtime_error("topics: no tab in: " + line);
        topics.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return topics;
}

// ---------------------------------------------------------------------------
// The results table

std::string formText(const ResultColumn& column, int c) {
    // Text columns read "text" whatever their number form. F3g says "unlike its neighbours" only
    // for the column two places after rc::kCations; any other F3g column reads "3 decimals". A
    // form outside the switch leaves the cell empty.
    if (column.kind == ResultKind::Text) return "text";
    switch (column.form) {
        case NumberForm::F2:
            return "2 decimals";
        case NumberForm::F3:
            return "3 decimals";
        case NumberForm::F3g:
            return c == rc::kCations + 2 ? "3 decimals (unlike its neighbours)" : "3 decimals";
        case NumberForm::F4:
            return "4 decimals";
        case NumberForm::Plain:
            return "as entered, no trailing zeros";
    }
    return {};
}

// The name comes from bare, so "Fe3+" and "Mn" match without brackets or units. The extra
// sentences go only to the iron, manganese and cobalt names tested below.
std::string cationDescription(std::string_view name) {
    std::string text = "<b>" + html(name) +
                       "</b> in atoms per formula unit (apfu), on the basis of 3 cations and "
                       "4 oxygens.";
    if (name == "Fe3+" || name == "Fe2+")
        text +=
            " Where FeO is given and Fe2O3 is not, the iron is split into Fe2+ and Fe3+ by "
            "charge balance; otherwise each oxide gives its own ion.";
    if (name == "Mn3+" || name == "Mn")
        text +=
            " In an analysis with more than 75 wt% MnO and no Mn2O3, Mn3+ is estimated by "
            "charge balance (and the iron is then left out).";
    if (name == "Co3+" || name == "Co2+")
        text +=
            " In an analysis with more than 75 wt% CoO and no Co2O3, Co3+ is estimated by "
            "charge balance (and the iron is then left out).";
    return text;
}

// The tests run from the top, and the first range that holds c gives the text; a column in none of
// them gets an empty Content cell. The ranges rest on the rc constants and on the counts of oxides
// and elements, so the text follows the layout when those change.
std::string describe(int c, const ResultColumn& column) {
    const std::string name = bare(column.title);
    if (c == rc::kOxySample || c == rc::kThioSample || c == rc::kSelenoSample)
        return "The sample name typed in the sheet for this block, shown even when the block "
               "is empty.";
    if (c >= rc::kOxides && c < rc::kOxides + kOxideCount)
        return "<b>" + html(name) + "</b> in wt%, as entered.";
    if (c == rc::kOxideTotal)
        return "Sum of the oxides (wt%). Where a FeO/Fe2O3, MnO/Mn2O3 or CoO/Co2O3 pair was "
               "recalculated, the recalculated pair replaces the entered oxide. When the total "
               "shows 0 or less than 80.000, the whole oxyspinel block of the row stays empty.";
    // Six derived oxide columns, in the order of the texts below: the ferrous and ferric parts of
    // FeO, then the same for MnO and CoO. The array is indexed by c - rc::kCalcOxides, so the
    // count 6 here and the array's length must agree.
    if (c >= rc::kCalcOxides && c < rc::kCalcOxides + 6) {
        static const char* const texts[] = {
            "The part of the entered FeO that is ferrous after the charge balance (wt% FeO).",
            "The part of the entered FeO that is ferric after the charge balance, as Fe2O3 "
            "(wt%; FeO &times; 1.1113).",
            "The part of the entered MnO that is Mn2+ after the charge balance (wt% MnO).",
            "The part of the entered MnO that is Mn3+, as Mn2O3 (wt%; MnO &times; 1.112771).",
            "The part of the entered CoO that is Co2+ after the charge balance (wt% CoO).",
            "The part of the entered CoO that is Co3+, as Co2O3 (wt%; CoO &times; 1.106766).",
        };
        return std::string(texts[c - rc::kCalcOxides]) +
               " 0 when the estimate finds no trivalent ion or the oxide was not entered "
               "alone.";
    }
    if (c >= rc::kCations && c < rc::kCations + kOxideCount) return cationDescription(name);
    if (c == rc::kCationTotal)
        return "Sum of the cations (apfu): 3 for every calculated analysis; empty when 0.";
    if (c >= rc::kRatios && c < rc::kRatios + 8)
        return "The ratio <b>" + html(name) +
               "</b> of the cation values (apfu); 0 when its denominator is not above 0.";
    // The four charge sums follow one another from rc::kChargeTotals, in the order of the texts:
    // divalent, trivalent, tetravalent, then Sb5+.
    if (c >= rc::kChargeTotals && c < rc::kChargeTotals + 4) {
        static const char* const texts[] = {
            "Fe2+ + Mg + Mn2+ + Cu + Zn + Co2+ + Ni + V2+ + Ca (apfu).",
            "Al + Cr + V3+ + Mn3+ + Fe3+ + Ti3+ + Co3+ (apfu).",
            "Si + Ge + Ti (apfu).",
            "Sb5+ (apfu). Na, K and Li belong to none of the four sums.",
        };
        return "Cations by charge: " + std::string(texts[c - rc::kChargeTotals]);
    }
    if (c == rc::kOxyDominantA || c == rc::kThioDominantA || c == rc::kSelenoDominantA)
        return "The dominant cation of the A site, or the end-member's site content for "
               "species with a mixed or vacant site (see <a "
               "href=\"classification.html\">Classification</a>).";
    // Each block's B-site column is taken to sit just after its A-site column, as the subgroup
    // column sits just after the group column below.
    if (c == rc::kOxyDominantA + 1 || c == rc::kThioDominantA + 1 || c == rc::kSelenoDominantA + 1)
        return "The dominant cation of the B site, or the end-member's site content.";
    if (c == rc::kOxyGroup || c == rc::kThioGroup || c == rc::kSelenoGroup)
        return "The group of the spinel supergroup.";
    if (c == rc::kOxyGroup + 1 || c == rc::kThioGroup + 1 || c == rc::kSelenoGroup + 1)
        return "The subgroup, with the charges of its A and B cations.";
    if (c == rc::kOxySpecies || c == rc::kThioSpecies || c == rc::kSelenoSpecies)
        return "The species name (IMA 2019); empty when no rule names the analysis.";
    if (c >= rc::kThioWt && c < rc::kThioWt + kThioElementCount)
        return "<b>" + html(name) + "</b> in wt%, as entered.";
    if (c == rc::kThioWtTotal || c == rc::kSelenoWtTotal)
        return "Sum of the entered element weights (wt%).";
    if (c >= rc::kThioApfu && c < rc::kThioApfu + kThioElementCount)
        return "<b>" + html(name) + "</b> in atoms per formula unit on the basis S = 4.";
    if (c == rc::kThioApfuTotal || c == rc::kSelenoApfuTotal)
        return "Sum of all atoms per formula unit of the block, the anions included.";
    if (c >= rc::kSelenoWt && c < rc::kSelenoWt + kSelenoElementCount)
        return "<b>" + html(name) + "</b> in wt%, as entered.";
    if (c >= rc::kSelenoApfu && c < rc::kSelenoApfu + kSelenoElementCount)
        return "<b>" + html(name) + "</b> in atoms per formula unit on the basis Se = 4.";
    return "";
}

// Walks the result columns in index order, skipping unused ones. Each time the block changes, it
// closes the open table and starts a heading and table for the new block, with the block's name as
// the heading's id. The Column cell shows c itself, so the numbers keep the gaps left by unused
// columns.
std::string columnsTable() {
    std::string out;
    SheetBlock current = SheetBlock::None;
    const auto& columns = resultColumns();
    for (int c = 0; c < kResultColumnCount; ++c) {
        const ResultColumn& column = columns[c];
        if (column.kind == ResultKind::Unused) continue;
        if (column.block != current) {
            if (current != SheetBlock::None) out += "</table>\n";
            current = column.block;
            out += "<h2 id=\"" + std::string(blockName(current)) + "\">" +
                   std::string(blockName(current)) +
                   " block</h2>\n<table class=\"grid\">\n<tr><th>Column</th><th>Title</th>"
                   "<th>Content</th><th>Shown with</th></tr>\n";
        }
        out += "<tr><td class=\"n\">" + std::to_string(c) + "</td><td class=\"t\">" +
               html(column.title) + "</td><td>" + describe(c, column) + "</td><td>" +
               formText(column, c) + "</td></tr>\n";
    }
    // Closes the last table only if a column was written.
    if (current != SheetBlock::None) out += "</table>\n";
    return out;
}

// ---------------------------------------------------------------------------
// The diagrams

// The literature sources that a caption cites: the bracketed parts that hold
// a year, such as "[Stevens (1944)]" or "[after Al-Juboury et al. (2009)]".
std::vector<std::string> captionSources(std::string_view caption) {
    // Each bracketed part is collapsed and kept when it holds "(" followed by 1 or 2 and three
    // digits: "[Stevens (1944)]" gives "Stevens (1944)", while "[9]" holds no year and is skipped.
    // A '[' with no ']' after it ends the search, and each search starts after the last ']', so
    // brackets are not nested.
    std::vector<std::string> sources;
    size_t from = 0;
    while ((from = caption.find('[', from)) != std::string_view::npos) {
        const size_t to = caption.find(']', from);
        if (to == std::string_view::npos) break;
        const std::string inside = collapse(caption.substr(from + 1, to - from - 1));
        bool year = false;
        // The bound i + 4 < size keeps the four characters after '(' inside the string.
        for (size_t i = 0; i + 4 < inside.size(); ++i)
            if (inside[i] == '(' && (inside[i + 1] == '1' || inside[i + 1] == '2') &&
                std::isdigit(static_cast<unsigned char>(inside[i + 2])) &&
                std::isdigit(static_cast<unsigned char>(inside[i + 3])) &&
                std::isdigit(static_cast<unsigned char>(inside[i + 4])))
                year = true;
        if (year) sources.push_back(inside);
        from = to + 1;
    }
    return sources;
}

// "[9]  100Mg/(Mg+Fe2+) - ..." without its leading number.
std::string captionNumber(std::string_view caption) {
    // For "[9]  100Mg/(Mg+Fe2+) - ..." the text between the first '[' and ']' is "9". A caption
    // that does not start with '[', or has no ']', gives an empty number, and diagramsTable then
    // keeps its whole caption.
    if (caption.empty() || caption[0] != '[') return "";
    const size_t to = caption.find(']');
    return to == std::string_view::npos ? "" : std::string(caption.substr(1, to - 1));
}

// The fields folder the templates are built with (set by main).
fs::path fieldsFolder;

// A catalogue entry's template with the fields it is built with, read once
// for the pages that list them.
const DiagramTemplate& templateWithFields(const DiagramEntry& e) {
    // The cache is keyed by template file, so entries that share a template read its fields once.
    // A std::map keeps its elements in place, so the references returned stay valid as more are
    // added. A missing fields file leaves the template without field sets; one that does not parse
    // throws its error and ends the run.
    static std::map<std::string_view, DiagramTemplate> read;
    if (const auto known = read.find(e.templateFile); known != read.end()) return known->second;
    DiagramTemplate t = templateForEntry(e);
    const fs::path file = fieldsFolder / fieldsFileName(e.templateFile);
    if (fs::exists(file)) {
        FieldsParseResult fields = readFieldsFile(file, t);
        if (!fields.ok()) throw std::runtime_error(fields.error);
        addFieldSets(t, std::move(fields.sets));
    }
    return read.emplace(e.templateFile, std::move(t)).first->second;
}

// Which fields a diagram draws and where they come from, or which it leaves
// out.
std::string fieldsCell(const DiagramEntry& e) {
    // Each set is credited by its credit, or by its source when the credit is empty, without a
    // leading "Fields: " (eight characters). A credit already listed is not repeated, so the
    // credits keep their first-seen order.
    const DiagramTemplate& t = templateWithFields(e);
    std::vector<std::string> credits;
    std::size_t sets = 0, shown = 0, fields = 0;
    for (const TemplatePanel& p : t.panels) {
        for (const FieldSet& set : p.fieldSets) {
            ++sets;
            shown += set.shown ? 1 : 0;
            fields += set.fields.size();
            std::string credit = set.credit.empty() ? set.source : set.credit;
            if (credit.rfind("Fields: ", 0) == 0) credit.erase(0, 8);
            if (std::find(credits.begin(), credits.end(), credit) == credits.end())
                credits.push_back(credit);
        }
    }
    std::string out;
    for (const std::string& c : credits) out += (out.empty() ? "" : "; ") + html(c);
    // Three sets with one shown give " (3 rock settings, 1 shown when the diagram opens)". A
    // single set with five fields gives " (5 fields)", and no sets give no count.
    if (sets > 1)
        out += " (" + std::to_string(sets) + " rock settings, " + std::to_string(shown) +
               " shown when the diagram opens)";
    else if (fields > 0)
        out += " (" + std::to_string(fields) + " fields)";
    // The template's note follows the credits after ". ", or stands alone when there are none.
    const std::string note = fieldsNote(t);
    if (!note.empty()) out += (out.empty() ? "" : ". ") + html(note);
    return out;
}

// The source of every set of fields, each once, with the templates it is
// drawn on.
std::string fieldSourcesList() {
    // A vector rather than a map keeps the sources in the order the catalogue first draws them.
    // Each template is listed once under a source, even when several entries or panels draw it.
    std::vector<std::pair<std::string, std::vector<std::string>>> sources;
    for (const DiagramEntry& e : diagramCatalogue()) {
        for (const TemplatePanel& p : templateWithFields(e).panels) {
            for (const FieldSet& set : p.fieldSets) {
                auto it = std::find_if(sources.begin(), sources.end(),
                                       [&](const auto& s) { return s.first == set.source; });
                if (it == sources.end()) it = sources.insert(sources.end(), {set.source, {}});
                if (std::find(it->second.begin(), it->second.end(), e.templateFile) ==
                    it->second.end())
                    it->second.emplace_back(e.templateFile);
            }
        }
    }
    std::string out = "<ul>\n";
    for (const auto& [source, templates] : sources) {
        std::string names;
        for (const std::string& t : templates) names += (names.empty() ? "" : ", ") + html(t);
        out += "<li>" + html(source) + " <i>Drawn on:</i> <code>" + names + "</code></li>\n";
    }
    return out + "</ul>\n";
}

std::string diagramsTable() {
    std::string out;
    const auto& submenus = diagramSubmenus();
    for (int s = 0; s < kDiagramSubmenuCount; ++s) {
        // One heading and table per submenu, with ids counted from 1 ("submenu1"); the index
        // entries of writeProject link to these.
        out += "<h2 id=\"submenu" + std::to_string(s + 1) + "\">Graph &rarr; " +
               html(collapse(submenus[s].caption)) + "</h2>\n";
        out +=
            "<table class=\"grid\">\n<tr><th>Item</th><th>Diagram</th><th>Template</th>"
            "<th>Data file</th><th>Source</th><th>Fields drawn</th></tr>\n";
        // group starts at 0, so a submenu's first entry is marked as a new group whenever its
        // group number is not 0. Later rows are marked each time the group number differs from the
        // row before.
        int group = 0;
        for (const DiagramEntry& e : diagramCatalogue()) {
            if (e.submenu != s) continue;
            const bool newGroup = e.group != group;
            group = e.group;
            std::string caption = collapse(e.caption);
            const std::string number = captionNumber(e.caption);
            // The number is cut from the collapsed caption. For "[9] 100Mg/..." this removes three
            // characters (the number's length plus two brackets), and the second collapse drops
            // the leading blank.
            if (!number.empty()) caption = collapse(caption.substr(number.size() + 2));
            std::string sources;
            for (const std::string& source : captionSources(e.caption))
                sources += (sources.empty() ? "" : "; ") + html(source);
            // The data-file cell links to the row of data-files.html whose id dataFilesTable sets
            // to the same file name. A caption that cites no year shows a dash.
            out += std::string("<tr") + (newGroup ? " class=\"group\"" : "") + "><td class=\"n\">" +
                   html(number) + "</td><td>" + html(caption) + "</td><td class=\"t\">" +
                   html(e.templateFile) + "</td><td class=\"t\"><a href=\"data-files.html#" +
                   html(e.dataFile) + "\">" + html(e.dataFile) + "</a></td><td>" +
                   (sources.empty() ? "&ndash;" : sources) + "</td><td>" + fieldsCell(e) +
                   "</td></tr>\n";
        }
        out += "</table>\n";
    }
    return out;
}

// The cited works, each once, with the diagrams that cite them.
std::string referencesList() {
    // Mapping each work to a set of templates lists the works sorted by their text and lists each
    // template once per work.
    std::map<std::string, std::set<std::string>> works;
    for (const DiagramEntry& e : diagramCatalogue())
        for (std::string source : captionSources(e.caption)) {
            // "after " is dropped, and a "; see ..." remark is cut with its closing bracket put
            // back, so "X (1990; see Y)" becomes "X (1990)".
            if (source.rfind("after ", 0) == 0) source.erase(0, 6);
            const auto see = source.find("; see ");
            if (see != std::string::npos) source = source.substr(0, see) + ")";
            // "Leblanc and Nicolas (1992); Irvine (1967)" cites two works.
            size_t from = 0;
            while (from < source.size()) {
                // For "Leblanc and Nicolas (1992); Irvine (1967)", the first "); " is found after
                // 1992. The work runs up to and including the ')', and from moves three characters
                // past it, to "Irvine (1967)", which runs to the end.
                size_t to = source.find("); ", from);
                std::string work = collapse(source.substr(
                    from, to == std::string::npos ? std::string::npos : to + 1 - from));
                works[work].insert(std::string(e.templateFile));
                if (to == std::string::npos) break;
                from = to + 3;
            }
        }
    std::string out = "<table class=\"grid\">\n<tr><th>Work</th><th>Templates</th></tr>\n";
    for (const auto& [work, templates] : works) {
        std::string list;
        for (const std::string& t : templates) list += (list.empty() ? "" : ", ") + html(t);
        out += "<tr><td>" + html(work) + "</td><td class=\"t\">" + list + "</td></tr>\n";
    }
    return out + "</table>\n";
}

std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Each row's id is the file name, the target of the diagrams table's links and of the index.
std::string dataFilesTable() {
    std::string out =
        "<table class=\"grid\">\n<tr><th>File</th><th>Block</th>"
        "<th>Columns after SampleNo</th><th>Species written</th>"
        "<th>Further conditions</th><th>Plotted by</th></tr>\n";
    for (const DiagramDataFile& file : diagramDataFiles()) {
        std::string titles;
        for (std::string_view t : file.titles) titles += (titles.empty() ? "" : ", ") + html(t);
        std::string species;
        for (Species s : file.species)
            species += (species.empty() ? "" : ", ") + html(speciesName(s));
        std::string ranges;
        for (const DiagramRange& r : file.ranges) {
            // A range's value is named by the title at valueIndex, or "value" when the index falls
            // outside the titles. Either bound may be missing: min 0 and max 1 on a title "X" read
            // "0 ≤ X ≤ 1", a max alone reads "X ≤ 1".
            const std::string what = r.valueIndex >= 0 && r.valueIndex < int(file.titles.size())
                                         ? html(file.titles[r.valueIndex])
                                         : "value";
            std::string range;
            if (r.min) range += number(*r.min) + " &le; ";
            range += what;
            if (r.max) range += " &le; " + number(*r.max);
            ranges += (ranges.empty() ? "" : "; ") + range;
        }
        std::string templates;
        // The templates that plot a file are found by scanning the whole catalogue for entries
        // naming it; a file that no entry plots shows a dash.
        for (const DiagramEntry& e : diagramCatalogue())
            if (e.dataFile == file.fileName)
                templates += (templates.empty() ? "" : ", ") + html(e.templateFile);
        out += "<tr id=\"" + html(file.fileName) + "\"><td class=\"t\">" + html(file.fileName) +
               "</td><td>" + std::string(blockName(file.block)) + "</td><td>" + titles +
               "</td><td>" + species + "</td><td>" + (ranges.empty() ? "&ndash;" : ranges) +
               "</td><td class=\"t\">" + (templates.empty() ? "&ndash;" : templates) +
               "</td></tr>\n";
    }
    return out + "</table>\n";
}

// ---------------------------------------------------------------------------
// The species

// A table of the "grid" class with these headings and rows.
std::string gridTable(std::initializer_list<std::string_view> headings, const std::string& rows) {
    // Headings are escaped here; rows are inserted as given, so they must already be HTML.
    std::string out = "<table class=\"grid\">\n<tr>";
    for (std::string_view h : headings) out += "<th>" + html(h) + "</th>";
    return out + "</tr>\n" + rows + "</table>\n";
}

// Texts go in unescaped: callers escape names with html and build the rest from html already made.
std::string cells(std::initializer_list<std::string> texts) {
    std::string out = "<tr>";
    for (const std::string& t : texts) out += "<td>" + t + "</td>";
    return out + "</tr>\n";
}

// A cation as a site of the oxyspinel classification labels it.
std::string siteLabel(const OxyspinelSite& site, int cation) {
    // A cation that is no candidate of the site throws, so a species row that names a cation
    // outside its site stops the run instead of leaving a cell empty.
    for (const SiteCandidate& c : site.candidates) {
        if (c.cation == cation) return html(c.label);
    }
    throw std::runtime_error("species table: a cation that is no candidate of the " +
                             std::string(site.name));
}

// element indexes kThioElements and is cast to size_t for the subscript.
std::string thioSymbol(int element) {
    return html(kThioElements[static_cast<std::size_t>(element)].symbol);
}

// {"Mg", "Fe2+"} joined with " / " gives "Mg / Fe2+"; the separator goes in only once out holds
// text.
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : std::string(between)) + p;
    return out;
}

// "X dominant", "X and Y dominant", each followed by the further condition:
// "X dominant and Sb > 0.4", "X dominant, Ag > 0.5 and Fe > 0.4".
std::string dominantCondition(const std::vector<std::string>& dominant,
                              std::string_view condition) {
    // Only the condition is escaped here; the dominant labels come already escaped from siteLabel
    // or thioSymbol.
    std::string out = joined(dominant, " and ") + " dominant";
    if (!condition.empty()) {
        // A condition that already holds " and " is a list, so it is joined by a comma. {"Zn"}
        // with "Sb > 0.4" gives "Zn dominant and Sb > 0.4", but with "Ag > 0.5 and Fe > 0.4" it
        // gives "Zn dominant, Ag > 0.5 and Fe > 0.4".
        const bool list = condition.find(" and ") != std::string_view::npos;
        out += (list ? ", " : " and ") + html(condition);
    }
    return out;
}

// Pointers into kSpeciesTable, kept in the table's order, which the species tables print in.
std::vector<const SpeciesRow*> speciesOf(SpeciesRule rule) {
    std::vector<const SpeciesRow*> rows;
    for (const SpeciesRow& row : kSpeciesTable) {
        if (row.rule == rule) rows.push_back(&row);
    }
    return rows;
}

// Subgroup (2-3), named by a pair: a line for each dominant B cation, in the
// order of the site's candidates, with its pairs in rule order; a pair with
// a further condition has a line of its own.
std::string pairs23Table() {
    // For each B candidate, the species without a condition gather into one line, with their A
    // labels and their names each joined by " / ". Each conditioned species gets a line of its own
    // after that. A candidate with no species adds no line.
    std::string rows;
    for (const SiteCandidate& b : kSiteB23.candidates) {
        std::vector<std::string> as, names;
        std::string conditioned;
        for (const SpeciesRow* row : speciesOf(SpeciesRule::Pair23)) {
            if (row->b != b.cation) continue;
            const std::string a = siteLabel(kSiteA23, row->a);
            if (row->condition.empty()) {
                as.push_back(a);
                names.push_back(html(row->name));
            } else {
                conditioned +=
                    cells({html(b.label), a + ", with " + html(row->condition), html(row->name)});
            }
        }
        if (!names.empty()) rows += cells({html(b.label), joined(as, " / "), joined(names, " / ")});
        rows += conditioned;
    }
    return gridTable({"Dominant B", "Dominant A", "Species"}, rows);
}

// The condition cell is "B = " and the B label, then the row's own condition.
std::string vacancy23Table() {
    std::string rows;
    for (const SpeciesRow* row : speciesOf(SpeciesRule::Vacancy23)) {
        rows += cells({html(row->name),
                       "B = " + siteLabel(kSiteB23, row->b) + ", " + html(row->condition),
                       html(row->shownA)});
    }
    return gridTable({"Species", "Condition", "A site shown"}, rows);
}

// kAnyCation in b means the rule names the A site alone, so only the A label is dominant.
std::string rules42Table() {
    std::string rows;
    for (const SpeciesRow* row : speciesOf(SpeciesRule::Rule42)) {
        std::vector<std::string> dominant = {siteLabel(kSiteA42, row->a)};
        if (row->b != kAnyCation) dominant.push_back(siteLabel(kSiteT42, row->b));
        rows += cells({html(row->name), dominantCondition(dominant, row->condition),
                       html(row->shownB) + " / " + html(row->shownA)});
    }
    return gridTable({"Species", "Condition", "B / A shown"}, rows);
}

// Here b is an element index of the thiospinel block, not a cation, and is shown by its symbol.
std::string carrolliteTable() {
    std::string rows;
    for (const SpeciesRow* row : speciesOf(SpeciesRule::ThioCopper)) {
        rows += cells({html(row->name), dominantCondition({thioSymbol(row->b)}, row->condition),
                       html(row->shownA) + " / " + html(row->shownB)});
    }
    return gridTable({"Species", "Condition", "A / B shown"}, rows);
}

// The linnaeite subgroup's pairs: a line for each A text, in the order they
// first appear, with its pairs in table order.
std::string linnaeiteTable() {
    std::vector<std::string_view> order;
    for (const SpeciesRow* row : speciesOf(SpeciesRule::ThioPair)) {
        if (std::find(order.begin(), order.end(), row->shownA) == order.end())
            order.push_back(row->shownA);
    }
    std::string rows;
    // A second pass over the same rows for each A text gathers its B texts and names, so each
    // species lands on one line only.
    for (std::string_view a : order) {
        std::vector<std::string> bs, names;
        for (const SpeciesRow* row : speciesOf(SpeciesRule::ThioPair)) {
            if (row->shownA != a) continue;
            bs.push_back(html(row->shownB));
            names.push_back(html(row->name));
        }
        rows += cells({html(a), joined(bs, " / "), joined(names, " / ")});
    }
    return gridTable({"A", "B", "Species"}, rows);
}

std::string selenospinelTable() {
    std::string rows;
    for (const SpeciesRow* row : speciesOf(SpeciesRule::Seleno)) {
        rows += cells({html(row->name), html(row->condition),
                       html(row->shownA) + " / " + html(row->shownB), html(row->subgroup)});
    }
    return gridTable({"Species", "Condition", "A / B shown", "Subgroup"}, rows);
}

// ---------------------------------------------------------------------------
// Inputs and constants

std::string oxidesTable() {
    std::string out =
        "<table class=\"grid\">\n<tr><th>Oxide</th><th>Molar mass (g/mol)</th>"
        "<th>Cations</th><th>Oxygens</th></tr>\n";
    // The molar mass goes through number, so it shows at most six significant digits.
    for (const OxideData& o : kOxides)
        out += "<tr><td class=\"t\">" + html(o.name) + "</td><td class=\"n\">" +
               number(o.molarMass) + "</td><td class=\"n\">" + std::to_string(o.cations) +
               "</td><td class=\"n\">" + std::to_string(o.oxygens) + "</td></tr>\n";
    return out + "</table>\n";
}

std::string elementsTable() {
    std::string out =
        "<table class=\"grid\">\n<tr><th>Element</th><th>Atomic mass (g/mol)</th>"
        "<th>Thiospinel block</th><th>Selenospinel block</th></tr>\n";
    // Every thiospinel element is marked yes in the thiospinel column. The selenospinel column is
    // set by matching symbols in kSelenoElements, so elements only in the selenospinel list get no
    // row. S and Se carry the anion basis of their block.
    for (const ElementData& e : kThioElements) {
        const bool seleno = std::any_of(kSelenoElements.begin(), kSelenoElements.end(),
                                        [&](const ElementData& s) { return s.symbol == e.symbol; });
        out += "<tr><td class=\"t\">" + html(e.symbol) + "</td><td class=\"n\">" +
               number(e.atomicMass) + "</td><td>yes" + (e.symbol == "S" ? " (anion: S = 4)" : "") +
               "</td><td>" + (seleno ? (e.symbol == "Se" ? "yes (anion: Se = 4)" : "yes") : "") +
               "</td></tr>\n";
    }
    return out + "</table>\n";
}

std::string inputColumnsTable() {
    std::string out;
    const auto& columns = sheetColumns();
    for (SheetBlock block :
         {SheetBlock::Oxyspinel, SheetBlock::Thiospinel, SheetBlock::Selenospinel}) {
        int first = -1, last = -1;
        std::string names;
        // Column 0 is not searched. first and last give the span of the block's columns, printed
        // as "first–last", and the headers follow in column order.
        for (int c = 1; c < kSheetColumnCount; ++c) {
            if (columns[c].block != block) continue;
            if (first < 0) first = c;
            last = c;
            names += (names.empty() ? "" : ", ") + html(columns[c].header);
        }
        out += "<tr><td>" + std::string(blockName(block)) + "</td><td class=\"n\">" +
               std::to_string(first) + "&ndash;" + std::to_string(last) + "</td><td>" + names +
               "</td></tr>\n";
    }
    return "<table class=\"grid\">\n<tr><th>Block</th><th>Sheet columns</th>"
           "<th>Column titles, in order</th></tr>\n" +
           out + "</table>\n";
}

// The checks' flags with their thresholds, from the checks' own constants.
std::string checksTable() {
    // %g gives at most six significant digits and no trailing zeros: 80 reads "80" and 102.5 reads
    // "102.5".
    const auto fixed = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    // The texts are indexed by flag number, so they must stand in CheckFlag's order and number at
    // least kCheckFlagCount.
    const std::string when[] = {
        "the analytical total lies outside " + fixed(kPlausibleTotalLow) + "&ndash;" +
            fixed(kPlausibleTotalHigh) + " wt% (the block is still shown; below 80 wt% it is not)",
        "the charge-balance estimate could not be placed whole: more than " +
            fixed(kUnplacedChargeApfu) +
            " apfu of trivalent ions beyond the element's amount, or a negative estimate (S "
            "below 3) of that size",
        "Na + K + Li above " + fixed(kMonovalentApfu) +
            " apfu: they count among the 3 cations but in no sum by charge",
        "a decision the name rests on would turn with less than " + fixed(kNearThresholdApfu) +
            " apfu of change in one quantity",
        "the block holds an analysis but no species: the reason is given in words",
        "the block is left empty in the results table: an oxide total below 80 wt%, or a "
        "sulfide (selenide) block without S (Se)"};
    std::string out;
    for (int i = 0; i < kCheckFlagCount; ++i) {
        // checkFlagName gives the flag's own name, escaped here; the text beside it is already
        // HTML.
        out += "<tr><td>" + html(checkFlagName(static_cast<CheckFlag>(i))) + "</td><td>" + when[i] +
               "</td></tr>\n";
    }
    return "<table class=\"grid\">\n<tr><th>Flag</th><th>Raised when</th></tr>\n" + out +
           "</table>\n";
}

// uncertainty.tsv's columns and the default errors, from the tables the
// writer and the draws read.
std::string uncertaintyColumnsTable() {
    std::string out;
    for (const UncertaintyColumn& c : uncertaintyColumns()) {
        out += "<tr><td class=\"t\"><code>" + html(c.name) + "</code></td><td>" + html(c.meaning) +
               "</td></tr>\n";
    }
    return "<table class=\"grid\">\n<tr><th>Name</th><th>Holds</th></tr>\n" + out + "</table>\n";
}

std::string sigmaBandsTable() {
    // Bands are read in order: each runs from its fromWt to below the next band's, and the last
    // has no upper end. With bands from 0, 1 and 10 wt%, the rows read "from 0 to below 1 wt%",
    // "from 1 to below 10 wt%" and "from 10 wt%". relative is a fraction, so 0.05 shows "5 %".
    const auto& bands = defaultSigmaTable().bands;
    std::string out;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const std::string from = formatNumber(bands[i].fromWt, NumberForm::Plain, {});
        const std::string range =
            i + 1 < bands.size()
                ? "from " + from + " to below " +
                      formatNumber(bands[i + 1].fromWt, NumberForm::Plain, {}) + " wt%"
                : "from " + from + " wt%";
        out += "<tr><td>" + range + "</td><td>" +
               formatNumber(bands[i].relative * 100, NumberForm::Plain, {}) + " %</td></tr>\n";
    }
    return "<table class=\"grid\">\n<tr><th>Oxide</th><th>Relative 1&sigma;</th></tr>\n" + out +
           "</table>\n";
}

// The tidy table's columns, from the table the writer reads.
std::string tidyColumnsTable() {
    // The block in the text comes from checkBlockName; a TidyWhen outside the switch leaves the
    // cell empty.
    const auto filled = [](const TidyColumn& c) -> std::string {
        const std::string block(checkBlockName(c.block));
        switch (c.when) {
            case TidyWhen::Always:
                return "always";
            case TidyWhen::Analysed:
                return "the " + block + " block holds an analysis";
            case TidyWhen::Shown:
                return "the " + block + " block is shown in the results table";
        }
        return "";
    };
    // Text and Integer have words of their own; every other kind reads "number".
    const auto kind = [](TidyKind k) {
        return k == TidyKind::Text ? "text" : k == TidyKind::Integer ? "whole number" : "number";
    };
    std::string out;
    for (const TidyColumn& c : tidyColumns()) {
        out += "<tr><td class=\"t\"><code>" + html(c.name) + "</code></td><td>" + html(c.meaning) +
               "</td><td>" + kind(c.kind) + "</td><td>" + html(c.unit) + "</td><td>" + filled(c) +
               "</td></tr>\n";
    }
    return "<table class=\"grid\">\n<tr><th>Name</th><th>Holds</th><th>Kind</th><th>Unit</th>"
           "<th>Filled when</th></tr>\n" +
           out + "</table>\n";
}

// The end-members of the proportions, from the table the calculation reads.
std::string endMembersTable() {
    // A cation as the classification labels it on its site ("Mn2+", "Ti4+").
    const auto site = [](Cation c, int apfu) {
        // The candidates are searched site by site: B of (2-3), A of (2-3), T of (4-2). The first
        // label found is used. A cation on none of them falls back to the title of its column in
        // the results table, at rc::kCations plus the cation's number.
        for (const OxyspinelSite* list : {&kSiteB23, &kSiteA23, &kSiteT42}) {
            for (const SiteCandidate& candidate : list->candidates) {
                if (candidate.cation == c)
                    return html(candidate.label) + " " + std::to_string(apfu);
            }
        }
        return html(resultColumns()[rc::kCations + c].title) + " " + std::to_string(apfu);
    };
    std::string out;
    for (const EndMember& e : kEndMembers) {
        out += "<tr><td>" + html(speciesName(e.species)) + "</td><td>" + html(e.formula) +
               "</td><td>" + site(e.a, e.aApfu) + ", " + site(e.b, e.bApfu) + "</td><td><code>em_" +
               html(e.key) + "</code></td></tr>\n";
    }
    // One more row, for the pairs that no end-member names, with its own tidy column.
    out += "<tr><td>the pairs not named</td><td></td><td></td><td><code>em_" +
           html(kOtherEndMembersKey) + "</code></td></tr>\n";
    return "<table class=\"grid\">\n<tr><th>End-member</th><th>Formula</th>"
           "<th>Ideal composition (apfu)</th><th>Tidy column</th></tr>\n" +
           out + "</table>\n";
}

// Where a row's ferric iron came from, as checks.tsv and the tidy table say.
std::string ferricSourcesTable() {
    std::string out;
    for (const FerricSourceText& f : kFerricSources) {
        out +=
            "<tr><td><code>" + html(f.word) + "</code></td><td>" + html(f.meaning) + "</td></tr>\n";
    }
    return "<table class=\"grid\">\n<tr><th>Word</th><th>Meaning</th></tr>\n" + out + "</table>\n";
}

// For each block: the first and last result columns that blockFrom assigns to it, and the column
// that sampleColumnOf gives for its sample names. Column 0 is not searched.
std::string firstColumnTable() {
    std::string out;
    for (SheetBlock block :
         {SheetBlock::Oxyspinel, SheetBlock::Thiospinel, SheetBlock::Selenospinel}) {
        int first = -1, last = -1;
        for (int c = 1; c < kResultColumnCount; ++c) {
            if (blockFrom(c) != block) continue;
            if (first < 0) first = c;
            last = c;
        }
        out += "<tr><td>" + std::string(blockName(block)) + "</td><td class=\"n\">" +
               std::to_string(first) + "&ndash;" + std::to_string(last) + "</td><td class=\"n\">" +
               std::to_string(sampleColumnOf(block)) + "</td></tr>\n";
    }
    return "<table class=\"grid\">\n<tr><th>Sample names of</th><th>Leftmost column in view</th>"
           "<th>Names taken from column</th></tr>\n" +
           out + "</table>\n";
}

// ---------------------------------------------------------------------------
// Hand-offs to other programs

// A text of the hand-off table as the user reads it, with each %1, %2 ...
// named in italics and paragraph breaks as blanks.
std::string handoffWording(const ui::HandoffText& text) {
    std::vector<std::string> fills;
    // fills holds the names of %1, %2 and so on, split at '|': "file|program" gives {"file",
    // "program"}. A text without '|' is one name, and an empty fills string gives none.
    for (std::string_view rest = text.fills; !rest.empty();) {
        const auto bar = rest.find('|');
        fills.emplace_back(rest.substr(0, bar));
        rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
    std::string out, plain;
    const std::string_view t = text.text;
    for (size_t i = 0; i < t.size(); ++i) {
        // Only a '%' followed by a digit from 1 to 9 is a fill; any other '%' stays plain text.
        const bool fill = t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '1' && t[i + 1] <= '9';
        if (!fill && t[i] != '\n') {
            plain += t[i];
            continue;
        }
        // The plain text gathered so far is escaped and written before each fill or line break.
        out += html(plain);
        plain.clear();
        if (fill) {
            // With fills {"file", "program"}, "Cannot open %1 in %2.\nTry again" reads "Cannot
            // open <i>file</i> in <i>program</i>. Try again". A %n beyond the fills shows "?".
            const auto n = static_cast<size_t>(t[++i] - '1');
            out += "<i>" + html(n < fills.size() ? fills[n] : "?") + "</i>";
        } else if (!out.empty() && out.back() != ' ') {
            // A line break becomes one blank, and none at the start or after a blank already
            // written.
            out += ' ';
        }
    }
    // Whatever plain text follows the last fill or break is escaped and added here.
    return out + html(plain);
}

std::string handoffsTable() {
    std::string out =
        "<table class=\"grid\">\n<tr><th>What you see</th><th>Where</th>"
        "<th>Why, and what to do</th></tr>\n";
    // Each hand-off text gives a row: its wording in quotes, "status bar" or "message" as
    // statusBar says, and its remedy.
    for (const ui::HandoffText* text : ui::handoff::kAll)
        out += "<tr><td>&quot;" + handoffWording(*text) + "&quot;</td><td>" +
               (text->statusBar ? "status bar" : "message") + "</td><td>" + html(text->remedy) +
               "</td></tr>\n";
    return out + "</table>\n";
}

// ---------------------------------------------------------------------------
// The help-file project

std::string contentsList(const std::vector<Topic>& topics) {
    // index.html is left out of the list; file names go into the links unescaped.
    std::string out = "<ul class=\"contents\">\n";
    for (const Topic& t : topics)
        if (t.file != "index.html")
            out += "<li><a href=\"" + t.file + "\">" + html(t.title) + "</a></li>\n";
    return out + "</ul>\n";
}

// One entry of an HTML Help sitemap, the format of the .hhc contents and .hhk index files. The
// name is escaped; the target is used as given.
std::string sitemapEntry(const std::string& name, const std::string& local) {
    return "<LI><OBJECT type=\"text/sitemap\">\n<param name=\"Name\" value=\"" + html(name) +
           "\">\n<param name=\"Local\" value=\"" + local + "\">\n</OBJECT>\n";
}

std::string sitemap(const std::string& body) {
    return "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML>\n<HEAD>\n</HEAD>\n<BODY>\n"
           "<UL>\n" +
           body + "</UL>\n</BODY>\n</HTML>\n";
}

void writeProject(const fs::path& out, const std::vector<Topic>& topics) {
    // files lists the topics for the project's [FILES] section, and contents gets one entry per
    // topic, in topics order.
    std::string files, contents, index;
    for (const Topic& t : topics) {
        files += t.file + "\n";
        contents += sitemapEntry(t.title, t.file);
    }
    // The index: every topic, every data file and every template by name.
    std::map<std::string, std::string> keywords;
    // A std::map sorts the index by name and keeps one target per name. A template used by several
    // entries points to the submenu of the last such entry, and a name shared by a topic, a data
    // file or a template keeps the target of the later loop.
    for (const Topic& t : topics) keywords[t.title] = t.file;
    for (const DiagramDataFile& f : diagramDataFiles())
        keywords[std::string(f.fileName)] = "data-files.html#" + std::string(f.fileName);
    for (const DiagramEntry& e : diagramCatalogue())
        keywords[std::string(e.templateFile)] =
            "diagrams.html#submenu" + std::to_string(e.submenu + 1);
    for (const auto& [name, local] : keywords) index += sitemapEntry(name, local);
    // style.css is listed after the topics; the project names index.html as its default topic and
    // qarvelion.chm as the compiled file.
    files += "style.css\n";
    writeText(out / "qarvelion.hhp",
              "[OPTIONS]\n"
              "Compatibility=1.1 or later\n"
              "Compiled file=qarvelion.chm\n"
              "Contents file=contents.hhc\n"
              "Index file=index.hhk\n"
              "Default topic=index.html\n"
              "Display compile progress=No\n"
              "Full-text search=Yes\n"
              "Language=0x409 English (United States)\n"
              "Title=Qarvelion Help\n"
              "\n[FILES]\n" +
                  files);
    writeText(out / "contents.hhc", sitemap(contents));
    writeText(out / "index.hhk", sitemap(index));
}

// What every page starts with: its title (as the contents list it), the
// style sheet, the way back to the contents and the heading.
std::string pageHead(const Topic& topic) {
    // The title from topics.tsv goes into both <title> and <h1>, and the nav link leads back to
    // index.html. The result replaces the page-head marker.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
           "<title>" +
           topic.title +
           "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n"
           "<p class=\"nav\"><a href=\"index.html\">Contents</a></p>\n<h1>" +
           topic.title + "</h1>";
}

// Each pass searches from the start of the page and replaces the first copy of the tag "<!--
// marker -->", until none is left. A page without the tag comes back unchanged.
std::string fill(std::string page, const std::string& marker, const std::string& content) {
    const std::string tag = "<!-- " + marker + " -->";
    for (size_t at; (at = page.find(tag)) != std::string::npos;)
        page.replace(at, tag.size(), content);
    return page;
}

}  // namespace

// Takes three folders: source, output and fields. A wrong count prints the usage and returns 2;
// any exception inside the try prints its message and returns 1; success returns 0.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: qarvelion-make-help-pages SOURCE_FOLDER OUTPUT_FOLDER "
                     "FIELDS_FOLDER\n");
        return 2;
    }
    try {
        const fs::path source = argv[1];
        const fs::path out = argv[2];
        // fieldsFolder must be set before the markers are built, since diagramsTable and
        // fieldSourcesList read the fields files through templateWithFields.
        fieldsFolder = argv[3];
        // create_directories makes the output folder with any missing parents and does nothing
        // when it already exists.
        fs::create_directories(out);
        const std::vector<Topic> topics = readTopics(source / "topics.tsv");
        // Every marker's content is built once, before any page is read, and the same text goes
        // into each page that holds the marker. An error in any table stops the run before a page
        // is written.
        const std::pair<const char*, std::string> markers[] = {
            {"contents", contentsList(topics)},
            {"columns", columnsTable()},
            {"diagrams", diagramsTable()},
            {"references", referencesList()},
            {"field-sources", fieldSourcesList()},
            {"data-files", dataFilesTable()},
            {"oxides", oxidesTable()},
            {"elements", elementsTable()},
            {"input-columns", inputColumnsTable()},
            {"first-column", firstColumnTable()},
            {"handoffs", handoffsTable()},
            {"checks", checksTable()},
            {"tidy-columns", tidyColumnsTable()},
            {"uncertainty-columns", uncertaintyColumnsTable()},
            {"sigma-bands", sigmaBandsTable()},
            {"oxide-error-titles", html(kOxideErrorTitlesShown)},
            {"end-members", endMembersTable()},
            {"fe3-sources", ferricSourcesTable()},
            {"ferric-ratio-titles", html(kFerricRatioTitlesShown)},
            {"species-23", pairs23Table()},
            {"species-vacancy", vacancy23Table()},
            {"species-42", rules42Table()},
            {"species-carrollite", carrolliteTable()},
            {"species-linnaeite", linnaeiteTable()},
            {"species-seleno", selenospinelTable()},
        };
        for (const Topic& t : topics) {
            // page-head is filled first, with the head built from this page's own topic; the other
            // markers follow in the order of the array.
            std::string page = fill(readText(source / t.file), "page-head", pageHead(t));
            for (const auto& [marker, content] : markers) page = fill(page, marker, content);
            writeText(out / t.file, page);
        }
        // overwrite_existing lets a later run into the same output folder replace the style sheet;
        // a missing source style sheet throws.
        fs::copy_file(source / "style.css", out / "style.css",
                      fs::copy_options::overwrite_existing);
        // The project files are written last, after every page.
        writeProject(out, topics);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qarvelion-make-help-pages: %s\n", e.what());
        return 1;
    }
    return 0;
}
