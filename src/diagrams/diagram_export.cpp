/*
 * Turns the grapher's export choices into values. Field set names typed in any case are matched
 * into a list in the template's spelling. A print-size text is parsed into centimetres. A print
 * size is converted into PlotOptions in picture units. The field table is written as TSV or
 * converted to CSV. Small helpers lower-case ASCII, trim spaces and parse numbers that must fill
 * their whole text.
 */
#include "diagrams/diagram_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "diagrams/diagram_fields.h"

namespace qarv {
namespace {

// Only ASCII A to Z are changed; every other byte, including UTF-8, passes through unchanged.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Only spaces are trimmed; tabs stay.
std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::optional<double> number(std::string_view text) {
    const std::string t = trimmed(text);
    double v = 0;
    // from_chars must use up the whole trimmed text, so "12cm", "12 9" and "" all fail, and so
    // does a leading '+'.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

// The diagram's proportions on screen, in picture units.
void screenSize(const DiagramTemplate* diagram, double& width, double& height) {
    // These defaults hold for XY plots and when there is no diagram.
    width = 800;
    height = 640;
    if (diagram != nullptr && diagram->kind == PlotKind::TernaryPair) {
        width = 1240;
        height = 640;
    } else if (diagram != nullptr && diagram->kind == PlotKind::Ternary) {
        width = 760;
        height = 680;
    }
}

}  // namespace

std::vector<std::string> fieldSetNames(const DiagramTemplate& diagram) {
    std::vector<std::string> names;
    for (const TemplatePanel& p : diagram.panels)
        for (const FieldSet& set : p.fieldSets)
            if (std::find(names.begin(), names.end(), set.name) == names.end())
                names.push_back(set.name);
    return names;
}

FieldSetChoice chooseFieldSets(const DiagramTemplate& diagram,
                               const std::vector<std::string>& wanted) {
    FieldSetChoice choice;
    const std::vector<std::string> names = fieldSetNames(diagram);
    auto add = [&](const std::string& name) {
        // Adding a name that is already chosen does not move it.
        if (std::find(choice.names.begin(), choice.names.end(), name) == choice.names.end())
            choice.names.push_back(name);
    };
    for (const std::string& w : wanted) {
        const std::string key = lowered(w);
        // "all" adds every name not yet chosen, in template order.
        if (key == "all") {
            for (const std::string& n : names) add(n);
            continue;
        }
        if (key == "none") {
            // "none" clears only the choices made before it: {"all","none","A"} gives just A.
            choice.names.clear();
            continue;
        }
        // The match ignores case but adds the template's own spelling.
        auto found = std::find_if(names.begin(), names.end(),
                                  [&](const std::string& n) { return lowered(n) == key; });
        if (found != names.end()) {
            add(*found);
            continue;
        }
        // The first unknown name ends the choice with an error; the names chosen before it stay in
        // choice.names.
        std::string known;
        for (const std::string& n : names) known += "\n  " + n;
        choice.error = "no field set \"" + w + "\" in " + diagram.templateFile +
                       (names.empty() ? " (it has no field sets)"
                                      : "; its field sets are (or \"all\", \"none\"):" + known);
        return choice;
    }
    return choice;
}

PrintSizeParse parsePrintSize(std::string_view text) {
    PrintSizeParse r;
    const std::string key = trimmed(lowered(text));
    if (key == "single") {
        r.size.widthCm = kSingleColumnCm;
        return r;
    }
    if (key == "double") {
        r.size.widthCm = kDoubleColumnCm;
        return r;
    }
    std::string_view rest = key;
    // "cm" is stripped only as a suffix of the trimmed text. For "12 x 9 cm", rest is "12 x 9 ",
    // 'x' is at position 3, and the trimmed parts read as 12 and 9.
    if (rest.size() >= 2 && rest.substr(rest.size() - 2) == "cm") rest.remove_suffix(2);
    const std::size_t x = rest.find('x');
    const std::optional<double> w = number(rest.substr(0, x));
    // Without an 'x' only a width is given; a height of 0 means it follows the diagram's
    // proportions.
    const std::optional<double> h =
        x == std::string_view::npos ? std::optional<double>(0) : number(rest.substr(x + 1));
    auto inRange = [](double v) { return v >= kMinPrintCm && v <= kMaxPrintCm; };
    // Rejected sizes include an unreadable part, a width outside 4 to 60 (such as "3"), a given
    // height out of range, and an explicit zero height such as "12x0"; "12x" fails because its
    // empty height does not read.
    if (!w || !h || !inRange(*w) || (*h != 0 && !inRange(*h)) ||
        (x != std::string_view::npos && *h == 0)) {
        char range[64];
        // %g prints the limits without trailing zeros, giving "4 to 60 cm".
        std::snprintf(range, sizeof range, "%g to %g cm", kMinPrintCm, kMaxPrintCm);
        r.error = "the size \"" + std::string(text) +
                  "\" is not \"single\" (8.4 cm), \"double\" (17.4 cm), a width W or WxH in cm "
                  "(each " +
                  range + ")";
        return r;
    }
    r.size.widthCm = *w;
    r.size.heightCm = *h;
    return r;
}

PlotOptions exportPlotOptions(const DiagramTemplate* diagram, const PrintSize& size,
                              bool sampleNames) {
    PlotOptions options;
    screenSize(diagram, options.width, options.height);
    // A printed width is converted to picture units: single column 8.4 cm × 72/2.54 ≈ 238.1 pt ×
    // 10/7 ≈ 340.2 units.
    if (size.widthCm > 0) {
        // The texts keep their size; the diagram takes the width left.
        options.width = size.widthCm * kPointsPerCm * kUnitsPerPoint;
        // A height of 0 leaves the height for the plot to work out.
        options.height = size.heightCm > 0 ? size.heightCm * kPointsPerCm * kUnitsPerPoint : 0;
    }
    options.sampleNames = sampleNames;
    // A screen-size export also has heightCm 0, so its footer grows too.
    options.footerGrows = size.heightCm == 0;
    options.widthCm = size.widthCm;
    return options;
}

std::string fieldTableFile(const DiagramTemplate& diagram, const DiagramData& data,
                           const PlotOptions& options, bool csv) {
    const std::string tsv = fieldTable(withChosenFieldSets(diagram, options), data);
    if (!csv) return tsv;
    std::string out;
    std::size_t start = 0;
    // The input is split on '\n'. The trailing newline ends the loop with start equal to the size,
    // so no empty record is added.
    while (start < tsv.size()) {
        std::size_t end = tsv.find('\n', start);
        if (end == std::string::npos) end = tsv.size();
        const std::string_view line(tsv.data() + start, end - start);
        std::size_t cell = 0;
        bool first = true;
        // The `<=` test gives a line that ends in a tab an empty last cell. After the last cell,
        // cell is past the end and the loop stops; an empty line gives one empty cell.
        while (cell <= line.size()) {
            std::size_t tab = line.find('\t', cell);
            if (tab == std::string_view::npos) tab = line.size();
            const std::string_view text = line.substr(cell, tab - cell);
            if (!first) out += ',';
            first = false;
            // Quotes inside a quoted cell are doubled: a"b becomes "a""b".
            if (text.find_first_of(",\"\r\n") != std::string_view::npos) {
                out += '"';
                for (char c : text) {
                    if (c == '"') out += '"';
                    out += c;
                }
                out += '"';
            } else {
                out += text;
            }
            cell = tab + 1;
        }
        // Records end in CR LF, as CSV expects.
        out += "\r\n";
        start = end + 1;
    }
    return out;
}

}  // namespace qarv
