/*
 * Turns a diagram template and its data into a PlotScene of lines, outlines, texts, markers and
 * legend entries in picture units, and writes such a scene as SVG. buildPlotScene chooses the
 * shown field sets and calls buildScene, which lays out the footer first because its height
 * decides how much room the panels get, then adds titles and each binary or ternary panel, moves
 * field labels off other texts and markers, and only then places the footer and any message. Layer
 * numbers tie the parts together: layersOf numbers the shown sets across panels, and addFieldSets,
 * the legend entries and writeSvg all index s.layers by that number, so s.layers must be filled
 * before any panel is built.
 */
#include "diagrams/diagram_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "common/enum_table.h"
#include "diagrams/diagram_fields.h"

namespace qarv {
namespace {

// The height of an equilateral triangle of side s is s·√3/2; the triangles are sized with it.
constexpr double kSqrt3 = 1.7320508075688772;

// Picture layout, in picture units.
constexpr double kTitleY = 26;
constexpr double kSourceY = 48;
// The plot area starts below the title (kTitleY) and the source line (kSourceY).
constexpr double kPlotTop = 82;
// Left margin of a binary plot: the y tick labels end 10 units left of the frame and the turned y
// title sits 66 units left of it.
constexpr double kBinaryLeft = 92;
constexpr double kBinaryRight = 36;
// Below a binary plot the x tick labels lie 16 units under the frame and the x title 46.
constexpr double kBinaryBottom = 78;
constexpr double kFooterInset = 10;
// A triangle leaves this much of its region's width for the tick labels
// beside its edges and the labels under its lower apexes.
constexpr double kTernarySides = 72;
// Above the triangle the top apex label is drawn 16 units over the apex; below it the base tick
// labels lie 12 and the lower apex labels 32 units under the base. kTernaryBottom enters only
// naturalHeight.
constexpr double kTernaryLabelAbove = 30, kTernaryLabelBelow = 44, kTernaryBottom = 26;
// Extra height in a pair of triangles, for the panel titles drawn at kPlotTop.
constexpr double kPairTitle = 22;

// Text sizes in picture units; textWidth also uses them to estimate how wide a text is.
constexpr double kTitleSize = 17;
constexpr double kSourceSize = 13;
constexpr double kAxisTitleSize = 15;
constexpr double kTickLabelSize = 12;
constexpr double kApexLabelSize = 16;
constexpr double kSampleNameSize = 10;
constexpr double kMessageSize = 14;
// Major ticks are this long, minor ticks on log axes half of it.
constexpr double kTickLength = 6;

// Rounds to a fixed number of decimals and drops the minus sign of a result that rounds to zero:
// -0.004 with 2 decimals prints "-0.00" and becomes "0.00", while "-0.50" keeps its sign because
// it holds a digit 1 to 9. Negative decimals count as 0.
std::string formatValue(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, decimals), v);
    std::string s = buf;
    if (s == "-0" || s.rfind("-0.", 0) == 0) {
        bool zero = true;
        for (char c : s)
            if (c >= '1' && c <= '9') zero = false;
        if (zero) s.erase(0, 1);
    }
    return s;
}

std::string shortValue(double v) {
    // Never "nan" or "inf" in a tooltip.
    if (std::isnan(v)) return "not a number";
    if (std::isinf(v)) return v > 0 ? "too large" : "too large (negative)";
    char buf[64];
    // Four significant digits: 0.123456 gives "0.1235", 123456 gives "1.235e+05".
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// Decimals needed to show multiples of the step exactly.
int decimalsFor(double step) {
    // Multiplies by 10 until the step is a whole number, to a relative tolerance of 1e-9 and at
    // most 10 times: 0.25 becomes 2.5, then 25, so 2 decimals; 5 needs none.
    int d = 0;
    double scaled = step;
    while (d < 10 && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, scaled)) {
        scaled *= 10;
        ++d;
    }
    return d;
}

void addText(PlotScene& s, double x, double y, std::string text, TextRole role, TextAnchor anchor,
             double size, double angle = 0) {
    // The angle is in degrees; only axis titles pass one (-90), and spreadFieldLabels leaves texts
    // with a non-zero angle out of its boxes.
    s.texts.push_back({{x, y}, std::move(text), role, anchor, size, angle});
}

void addLine(PlotScene& s, ScenePoint a, ScenePoint b, StrokeRole role) {
    s.lines.push_back({a, b, role});
}

// The final range of a binary axis: the diagram's own, widened to hold every
// point that can be shown on it.
struct AxisRange {
    AxisScale scale;
    double min;
    double max;
};

// On a linear axis only a side the data pass is widened, rounded outward to a multiple of the nice
// step of the widened span: for an axis 0..100 and values from 0 up to 137, niceTickStep(137) is
// 20 and the maximum becomes 140 while the minimum stays 0. NaN values drop out because std::min
// and std::max keep their first argument when a comparison with NaN is false.
AxisRange fitAxis(const TemplateAxis& axis, const std::vector<double>& values) {
    AxisRange r{axis.scale, axis.min, axis.max};
    if (axis.scale == AxisScale::Linear) {
        double lo = r.min, hi = r.max;
        for (double v : values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (lo < r.min || hi > r.max) {
            const double step = niceTickStep(hi - lo);
            if (lo < r.min) lo = std::floor(lo / step) * step;
            if (hi > r.max) hi = std::ceil(hi / step) * step;
        }
        r.min = lo;
        r.max = hi;
    } else {
        // On a log axis values at or below 0 (and NaN) are skipped, and a widened end goes to a
        // whole decade: a value of 0.03 below a minimum of 1 gives a minimum of 0.01.
        double lo = r.min, hi = r.max;
        for (double v : values) {
            if (!(v > 0)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (lo < r.min) lo = std::pow(10.0, std::floor(std::log10(lo)));
        if (hi > r.max) hi = std::pow(10.0, std::ceil(std::log10(hi)));
        r.min = lo;
        r.max = hi;
    }
    // A range that is empty, reversed or NaN becomes min..min+1, giving fraction a non-zero span.
    if (!(r.max > r.min)) r.max = r.min + 1;
    return r;
}

// Returns 0 at min and 1 at max, unclamped, so values outside the range land outside the plot
// area. On a log axis the fraction counts decades: on 1..1000 the value 10 gives 1/3, and a value
// at or below 0 gives 0, the axis minimum.
double fraction(AxisScale scale, double min, double max, double v) {
    if (scale == AxisScale::Log) {
        if (!(v > 0)) return 0;
        return (std::log10(v) - std::log10(min)) / (std::log10(max) - std::log10(min));
    }
    return (v - min) / (max - min);
}

void addTitles(PlotScene& s, const DiagramTemplate& t) {
    addText(s, s.width / 2, kTitleY, t.title, TextRole::Title, TextAnchor::Middle, kTitleSize);
    // The source line is left out when empty, so no empty text enters the scene.
    if (!t.source.empty())
        addText(s, s.width / 2, kSourceY, t.source, TextRole::Source, TextAnchor::Middle,
                kSourceSize);
}

// The width a line of text takes, estimated from its characters (the
// picture's fonts are not known here): enough to keep texts apart.
double textWidth(std::string_view text, double size) {
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "Fe²⁺" counts 4
    // characters though it takes 7 bytes; at size 12 it is estimated 4 × 12 × 0.58 ≈ 27.8 units
    // wide.
    std::size_t chars = 0;
    for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return static_cast<double>(chars) * size * 0.58;
}

// A text broken at blanks into lines no wider than `width`.
std::vector<std::string> wrapped(std::string_view text, double size, double width) {
    // Words are split at single blanks; runs of blanks give empty words, which are dropped. A word
    // moves to a new line only if the current line already holds something, so a word wider than
    // `width` stands alone on a line and is not cut. Stepping `at` past the blank ends the loop at
    // size+1 after the last word.
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        if (!line.empty() && textWidth(line + " " + std::string(word), size) > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!word.empty()) line += (line.empty() ? "" : " ") + std::string(word);
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// The credit lines of the fields drawn: each shown set's credit once.
std::vector<std::string> creditsOf(const DiagramTemplate& t) {
    std::vector<std::string> credits;
    for (const TemplatePanel& p : t.panels) {
        for (const FieldSet& set : p.fieldSets) {
            if (!set.shown) continue;
            // Sets the user made are credited with their name and source; others with their
            // credit, or their source when the credit is empty.
            std::string credit = set.origin == FieldOrigin::User
                                     ? "Your fields: " + set.name + " (" + set.source + ")"
                                 : set.credit.empty() ? set.source
                                                      : set.credit;
            // A credit already listed, as for one set shown on both triangles of a pair, is kept
            // once at its first place.
            if (std::find(credits.begin(), credits.end(), credit) == credits.end())
                credits.push_back(std::move(credit));
        }
    }
    return credits;
}

// Eight colours; fieldColour cycles through them and fieldDashes gives each further round of the
// palette another dash pattern, so layer 8 has the first colour but dashed.
constexpr std::string_view kFieldPalette[] = {"#1f4e9c", "#2e7d32", "#b45309", "#6a1b9a",
                                              "#00838f", "#ad1457", "#5d4037", "#455a64"};

// The layers of the shown field sets, panel by panel, in the order they
// are drawn.
std::vector<SceneLayer> layersOf(const DiagramTemplate& t) {
    std::vector<SceneLayer> layers;
    for (std::size_t i = 0; i < t.panels.size(); ++i) {
        for (const FieldSet& set : t.panels[i].fieldSets) {
            if (!set.shown) continue;
            // The set's place among the shown ones: its colour, and beyond
            // the palette its dashes.
            const int n = static_cast<int>(layers.size());
            // The colour number counts every shown set before this one across all panels: two
            // panels of two shown sets each give 0, 1, 2 and 3, also when a set of the same name
            // is on both panels.
            layers.push_back({set.name, set.origin, static_cast<int>(i), n});
        }
    }
    return layers;
}

bool hasContours(const DiagramTemplate& t, const SceneLayer& layer) {
    // Looks the layer's set up by name among the shown sets of its panel; true as soon as one of
    // its fields has a contour level above 0.
    for (const FieldSet& set : t.panels[static_cast<std::size_t>(layer.panel)].fieldSets)
        if (set.shown && set.name == layer.name)
            for (const FieldBoundary& f : set.fields)
                if (f.contour > 0) return true;
    return false;
}

// Why points cannot be placed on this diagram.
std::string unplaceableReason(const DiagramTemplate& t) {
    // A log axis on any binary panel decides the reason before a triangle does, so a diagram
    // mixing both names the log cause.
    bool log = false, ternary = false;
    for (const TemplatePanel& p : t.panels) {
        ternary = ternary || p.ternary;
        log = log || (!p.ternary && (p.x.scale == AxisScale::Log || p.y.scale == AxisScale::Log));
    }
    if (log) return "values ≤ 0 on a log axis or too large";
    if (ternary) return "no positive share of the three components, or values too large";
    return "values too large";
}

// Legend rows are 1.6 and credit rows 1.4 text heights apart.
constexpr double kLegendRow = kLegendTextSize * 1.6;
constexpr double kCreditRow = kSampleNameSize * 1.4;
constexpr double kLegendGap = 18;  // between two entries of a row

// What lies below the diagram: the legend, in rows, then the credit lines,
// the data file's name at the right of the last.
struct Footer {
    std::vector<LegendEntry> legend;  // placed relative to the footer's top
    std::vector<std::string> credits;
    double height = 0;
};

// Places the entries in rows across the picture; the number of rows.
int flowLegend(std::vector<LegendEntry>& legend, double left, double right) {
    // Greedy flow: an entry starts a new row only if it would pass `right` and is not first in its
    // row, so one over-wide entry stays on a row alone. An entry takes its symbol, a 6-unit gap
    // and its text, and kLegendGap follows it. An entry's y is the middle of its row; the count
    // returned is at least 1, also with no entries.
    double x = left;
    int row = 0;
    for (LegendEntry& e : legend) {
        const double symbol = legendSymbolWidth(e);
        const double w = symbol + 6 + textWidth(e.text, kLegendTextSize);
        if (x > left && x + w > right) {
            x = left;
            ++row;
        }
        const double y = kLegendRow * (row + 0.5);
        e.at = {x, y};
        e.textAt = {x + symbol + 6, y};
        x += w + kLegendGap;
    }
    return row + 1;
}

// A legend of at most `maxRows` rows names the layers that fit and how
// many more are drawn.
Footer layoutFooter(const DiagramTemplate& t, const DiagramData& data, double width,
                    std::size_t unplaceableSamples, int maxRows) {
    Footer f;
    // The first entry counts the data points, with a filled marker; it is never removed below, so
    // the legend is never empty.
    f.legend.push_back({LegendSymbol::Marker, {}, {}, sampleCount(data.points.size())});
    const std::vector<SceneLayer> layers = layersOf(t);
    std::vector<std::string> named;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const SceneLayer& layer = layers[i];
        // A set drawn on both triangles of a pair is one entry.
        if (std::find(named.begin(), named.end(), layer.name) != named.end()) continue;
        named.push_back(layer.name);
        // The entry's layer is its index in layersOf, which buildScene also stores as s.layers, so
        // writeSvg finds the entry's colour and dashes there.
        LegendEntry e{LegendSymbol::Layer,  {}, {}, layer.name, static_cast<int>(i),
                      hasContours(t, layer)};
        // The contour levels drawn for a set are named in its entry; writeSvg draws a second,
        // dashed swatch for them.
        if (e.contours) e.text += " (50 %, 90 %)";
        if (layer.origin == FieldOrigin::User) e.text += " (yours)";
        f.legend.push_back(std::move(e));
    }
    if (unplaceableSamples > 0)
        f.legend.push_back(
            {LegendSymbol::HollowMarker,
             {},
             {},
             sampleCount(unplaceableSamples) + " cannot be placed: " + unplaceableReason(t)});
    // Entries flow into rows across the picture.
    const double left = kFooterInset + 6, right = width - kFooterInset;
    // Each pass of the loop drops the last Layer entry from f.legend and tries the rest with an
    // "and N more" entry; that entry is only committed once the whole legend fits in maxRows. If
    // no Layer entry is left, the loop stops with the legend as it stands.
    int rows = flowLegend(f.legend, left, right);
    std::size_t more = 0;
    while (rows > maxRows) {
        // The last layer's entry gives way to a count of those left out.
        auto last = std::find_if(f.legend.rbegin(), f.legend.rend(), [](const LegendEntry& e) {
            return e.symbol == LegendSymbol::Layer;
        });
        if (last == f.legend.rend()) break;
        // std::next(last).base() is the forward iterator to the element `last` points at; base()
        // alone would name the one after it.
        f.legend.erase(std::next(last).base());
        ++more;
        std::vector<LegendEntry> shown = f.legend;
        shown.push_back(
            {LegendSymbol::More,
             {},
             {},
             "and " + std::to_string(more) + (more == 1 ? " more field set" : " more field sets")});
        rows = flowLegend(shown, left, right);
        if (rows <= maxRows) f.legend = std::move(shown);
    }
    const int row = rows - 1;
    // The credit lines leave room at their right for the data file's name, which addFooter puts on
    // the last credit line, plus a 16-unit gap; they are never wrapped narrower than 80 units.
    const double fileWidth = textWidth(t.dataFile, kSampleNameSize) + 16;
    for (const std::string& credit : creditsOf(t))
        for (std::string& line :
             wrapped(credit, kSampleNameSize, std::max(80.0, right - left - fileWidth)))
            f.credits.push_back(std::move(line));
    // The height is the legend rows, the credit lines (at least one, which holds the file name
    // when there are no credits) and 8 units: two legend rows and three credit lines give
    // 2·kLegendRow + 3·14 + 8.
    f.height = kLegendRow * (row + 1) +
               kCreditRow * static_cast<double>(std::max<std::size_t>(1, f.credits.size())) + 8;
    return f;
}

// A text's box, from its estimated width (texts that are turned are left
// out: only axis titles are).
struct Box {
    // y grows downward, so top lies above bottom. Boxes whose edges only touch do not meet, since
    // the comparisons are strict.
    double left, top, right, bottom;
    bool meets(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

Box boxOf(const SceneText& t) {
    const double w = textWidth(t.text, t.size);
    const double left = t.anchor == TextAnchor::Start ? t.at.x
                        : t.anchor == TextAnchor::End ? t.at.x - w
                                                      : t.at.x - w / 2;
    // The box is 1.2 text heights high and centred on the text's y, matching the
    // dominant-baseline="central" that writeSvg gives every text.
    return {left, t.at.y - t.size * 0.6, left + w, t.at.y + t.size * 0.6};
}

// How much two boxes cover of each other (0 where they do not meet).
double overlapArea(const Box& a, const Box& b) {
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Field labels moved where they would cover another field label, a sample's
// name or point, or a label of the axes: to the nearest free place up to five
// lines up or down and a label's width or so aside, inside the picture. Where
// every such place is covered (a crowded corner), to the one covered least,
// or the label stays where its field puts it if no place is better.
void spreadFieldLabels(PlotScene& s) {
    // Sample names and points, tick and apex labels stay; field labels keep
    // off them.
    std::vector<Box> taken;
    // Taken: every unrotated text except field labels and messages (titles, tick, apex and sample
    // labels, sources) and a square around each marker. The footer and message enter the scene
    // only after this runs, so they are not among them.
    for (const SceneText& t : s.texts)
        if (t.role != TextRole::FieldLabel && t.role != TextRole::Message && t.angle == 0)
            taken.push_back(boxOf(t));
    for (const SceneMarker& m : s.markers)
        taken.push_back({m.at.x - kMarkerRadius, m.at.y - kMarkerRadius, m.at.x + kMarkerRadius,
                         m.at.y + kMarkerRadius});
    std::vector<Box> near;  // the taken boxes within a label's reach
    const auto covered = [&near](const Box& b) {
        double area = 0;
        for (const Box& o : near) area += overlapArea(o, b);
        return area;
    };
    // Labels are placed in the order of s.texts; each placed label joins `taken`, so later labels
    // keep off earlier ones but not the other way round.
    for (SceneText& t : s.texts) {
        if (t.role != TextRole::FieldLabel) continue;
        // Inside the picture first.
        const Box start = boxOf(t);
        // Pushed inside a 2-unit margin; a label wider than the picture ends with its left edge at
        // 2.
        if (start.right > s.width - 2) t.at.x -= start.right - (s.width - 2);
        if (start.left < 2) t.at.x += 2 - start.left;
        const Box home = boxOf(t);
        // The step is one line of the label's size. The reach box holds every candidate place
        // below, so `near` holds each taken box that any candidate could cover.
        const double step = t.size * 1.25, width = home.right - home.left;
        const Box reach{home.left - 1.2 * width, home.top - 5 * step, home.right + 1.2 * width,
                        home.bottom + 5 * step};
        near.clear();
        for (const Box& o : taken)
            if (o.meets(reach)) near.push_back(o);
        // 55 candidates, 11 heights by 5 sideways offsets, sorted nearest first; stable_sort keeps
        // the listed order among equal distances, so a move up is tried before the same move down
        // and (0.6 width, 0) before (-0.6 width, 0).
        std::vector<ScenePoint> moves;
        for (int k = -5; k <= 5; ++k)
            for (double dx : {0.0, 0.6, -0.6, 1.2, -1.2}) moves.push_back({dx * width, k * step});
        std::stable_sort(moves.begin(), moves.end(), [](const ScenePoint& a, const ScenePoint& b) {
            return std::hypot(a.x, a.y) < std::hypot(b.x, b.y);
        });
        // `best` starts as staying put; a candidate wins only if it covers strictly less, and the
        // search stops at the first candidate covering nothing, which is the nearest free place.
        // Candidates leaving the picture are skipped.
        ScenePoint best{0, 0};
        double least = covered(home);
        for (const ScenePoint& m : moves) {
            if (least == 0) break;
            const Box b{home.left + m.x, home.top + m.y, home.right + m.x, home.bottom + m.y};
            if (b.left < 0 || b.right > s.width) continue;
            const double area = covered(b);
            if (area < least) {
                least = area;
                best = m;
            }
        }
        t.at.x += best.x;
        t.at.y += best.y;
        taken.push_back(boxOf(t));
    }
}

void addFooter(PlotScene& s, const DiagramTemplate& t, Footer f) {
    // The footer fills the bottom f.height of the picture; the legend positions, computed from the
    // footer's top, are moved down by it.
    const double top = s.height - f.height;
    for (LegendEntry& e : f.legend) {
        e.at.y += top;
        e.textAt.y += top;
    }
    s.legend = std::move(f.legend);
    double y = top + kLegendRow * (s.legend.empty() ? 0 : 1) + kCreditRow / 2;
    // The first credit line lies half a credit row below the bottom of the last legend row, whose
    // y is the middle of that row.
    if (!s.legend.empty()) y = s.legend.back().at.y + kLegendRow / 2 + kCreditRow / 2;
    for (const std::string& line : f.credits) {
        addText(s, kFooterInset, y, line, TextRole::Source, TextAnchor::Start, kSampleNameSize);
        y += kCreditRow;
    }
    // The data file's name goes right-aligned on the last credit line; with no credits it takes
    // the first credit line's place.
    if (!f.credits.empty()) y -= kCreditRow;
    addText(s, s.width - kFooterInset, y, t.dataFile, TextRole::Source, TextAnchor::End,
            kSampleNameSize);
}

// A plotted quantity: its data column and what the diagram calls it (the
// axis title or the apex label, e.g. "100Mg/(Mg+Fe²⁺)" for the column
// "Mg/(Mg+Fe2)" that holds it).
struct Plotted {
    // A 1-based column number, as valueOf and tipFor read it.
    int column;
    std::string title;
};

std::string tipFor(const DiagramTemplate& t, const DiagramData& data, const DataPoint& p,
                   const std::vector<Plotted>& plotted) {
    // The tooltip is the sample name, then one "title = value" line per plotted quantity. The
    // title falls back from the plotted title to the template's column name, then the data file's
    // header, then "column N"; a value line is left out when the row lacks the column.
    std::string tip = p.name.empty() ? "(no sample name)" : p.name;
    for (const Plotted& q : plotted) {
        const std::size_t i = static_cast<std::size_t>(q.column - 1);
        std::string title = !q.title.empty()           ? q.title
                            : i < t.dataColumns.size() ? t.dataColumns[i]
                            : i < data.titles.size()   ? data.titles[i]
                                                       : "column " + std::to_string(q.column);
        if (i < p.values.size()) tip += "\n" + title + " = " + shortValue(p.values[i]);
    }
    return tip;
}

// Columns count from 1; a column the row lacks reads as 0. A column of 0 or below wraps to a huge
// index through the unsigned cast and also reads as 0.
double valueOf(const DataPoint& p, int column) {
    const std::size_t i = static_cast<std::size_t>(column - 1);
    return i < p.values.size() ? p.values[i] : 0.0;
}

void addMarker(PlotScene& s, const DiagramTemplate& t, const DiagramData& data, const DataPoint& p,
               int panel, ScenePoint at, bool offScale, const std::vector<Plotted>& plotted,
               const PlotOptions& options) {
    SceneMarker m;
    m.at = at;
    m.name = p.name;
    m.tip = tipFor(t, data, p, plotted);
    if (offScale) m.tip += "\n(cannot be shown where its values lie)";
    m.panel = panel;
    m.line = p.line;
    m.offScale = offScale;
    // Counts markers, not samples, so a sample off scale on both triangles of a pair counts twice
    // here; buildPlotScene counts distinct data lines instead.
    if (offScale) ++s.unplaceable;
    s.markers.push_back(std::move(m));
    // The name sits 7 units right of the point, start-anchored.
    if (options.sampleNames && !p.name.empty())
        addText(s, at.x + 7, at.y, p.name, TextRole::SampleName, TextAnchor::Start,
                kSampleNameSize);
}

// The shown field sets of a panel, each a layer (see layersOf): outlines
// and labels.
template <typename Place>
void addFieldSets(PlotScene& s, const TemplatePanel& p, int panelIndex, Place place) {
    // `place` maps a field's point to the scene. This panel's first layer number is the count of
    // layers of earlier panels; counting up over its shown sets in order then matches layersOf, so
    // s.layers must be filled first.
    int layer = 0;
    for (const SceneLayer& l : s.layers) layer += l.panel < panelIndex;
    for (const FieldSet& set : p.fieldSets) {
        if (!set.shown) continue;
        for (const FieldBoundary& f : set.fields) {
            ScenePolyline line;
            line.layer = layer;
            line.contour = f.contour;
            // Outline points that place to a non-finite spot are dropped; a polyline left with
            // fewer than two points is still added, and writeSvg skips it.
            for (const FieldPoint& fp : fieldOutline(f, p.ternary)) {
                const ScenePoint at = place(fp);
                if (std::isfinite(at.x) && std::isfinite(at.y)) line.points.push_back(at);
            }
            s.polylines.push_back(std::move(line));
            const ScenePoint at = place(f.labelAt);
            if (!f.label.empty() && std::isfinite(at.x) && std::isfinite(at.y)) {
                addText(s, at.x, at.y, f.label, TextRole::FieldLabel, TextAnchor::Middle,
                        kSampleNameSize);
                // The label keeps its layer so that writeSvg colours it like its outline.
                s.texts.back().layer = layer;
            }
        }
        // Sets that are not shown take no layer number, as in layersOf.
        ++layer;
    }
}

// The fields a marker's point lies in, for its tooltip.
void addFieldsToTip(std::string& tip, const TemplatePanel& p, const FieldLocator& locator,
                    const FieldPoint& value) {
    // Panels without field sets and points the locator cannot place add nothing; a point outside
    // every field says so; each field holding it adds one "Field:" line naming its set.
    if (p.fieldSets.empty()) return;
    const PointInFields where = locator.locate(value);
    if (!where.placeable) return;
    if (where.hits.empty()) {
        tip += "\n" + std::string(kOutsideAllFields);
        return;
    }
    for (const FieldHit& hit : where.hits) {
        tip += "\nField: " + hitText(p, hit) + " (" + p.fieldSets[hit.set].name + ")";
    }
}

void buildBinary(PlotScene& s, const DiagramTemplate& t, const TemplatePanel& p,
                 const DiagramData& data, const PlotOptions& options, int panelIndex,
                 double footer) {
    // Both axes are fitted to this panel's values of every data point.
    std::vector<double> xs, ys;
    for (const DataPoint& point : data.points) {
        xs.push_back(valueOf(point, p.x.column));
        ys.push_back(valueOf(point, p.y.column));
    }
    const AxisRange xr = fitAxis(p.x, xs);
    const AxisRange yr = fitAxis(p.y, ys);
    PanelGeometry g;
    g.left = kBinaryLeft;
    g.top = kPlotTop;
    // The plot area takes the width between the margins and the height left after the top and
    // bottom margins and `footer`, which buildScene passes as the footer height beyond its first
    // line only; each is at least 10.
    g.width = std::max(10.0, s.width - kBinaryLeft - kBinaryRight);
    g.height = std::max(10.0, s.height - kPlotTop - kBinaryBottom - footer);
    g.xScale = xr.scale;
    g.yScale = yr.scale;
    g.xMin = xr.min;
    g.xMax = xr.max;
    g.yMin = yr.min;
    g.yMax = yr.max;
    s.panels.push_back(g);

    const double right = g.left + g.width;
    const double bottom = g.top + g.height;

    // Ticks, labels and light grid lines at the labelled values.
    auto ticks = [](const AxisRange& r, std::vector<double>& major, std::vector<double>& minor) {
        if (r.scale == AxisScale::Linear) {
            const double step = niceTickStep(r.max - r.min);
            // The small tolerance keeps a minimum that is an exact multiple of the step from being
            // lost to rounding: 0..140 with step 20 gives majors 0, 20, …, 140. At most 50 majors.
            const double first = std::ceil(r.min / step - 1e-9);
            for (double k = first; k * step <= r.max + step * 1e-9 && major.size() < 50; ++k)
                major.push_back(k * step);
            return step;
        }
        // Each whole decade within the range is a major tick, and 2 to 9 times a decade strictly
        // inside it a minor one: 1..1000 gives majors 1, 10, 100 and 1000. At most 40 decades; the
        // step returned, 0, is not used by label for log axes.
        const int e0 = static_cast<int>(std::floor(std::log10(r.min) + 1e-9));
        const int e1 = static_cast<int>(std::ceil(std::log10(r.max) - 1e-9));
        for (int e = e0; e <= e1 && e - e0 < 40; ++e) {
            const double decade = std::pow(10.0, e);
            if (decade >= r.min * (1 - 1e-9) && decade <= r.max * (1 + 1e-9))
                major.push_back(decade);
            for (int m = 2; m <= 9; ++m) {
                const double v = m * decade;
                if (v > r.min && v < r.max) minor.push_back(v);
            }
        }
        return 0.0;
    };
    // Linear labels take as many decimals as the step needs (step 0.25: "0.25", "0.50"); log
    // labels take the negative exponent of their decade as decimals, so 0.01 prints "0.01" and 100
    // prints "100".
    auto label = [](const AxisRange& r, double step, double v) {
        if (r.scale == AxisScale::Linear) return formatValue(v, decimalsFor(step));
        const int e = static_cast<int>(std::lround(std::log10(v)));
        return formatValue(v, e < 0 ? -e : 0);
    };

    std::vector<double> xMajor, xMinor, yMajor, yMinor;
    const double xStep = ticks(xr, xMajor, xMinor);
    const double yStep = ticks(yr, yMajor, yMinor);
    for (double v : xMajor) {
        // Only the x of the place is used; yMin is just a valid y. Grid lines are drawn at major
        // ticks only.
        const double x = placeBinary(g, v, g.yMin).x;
        addLine(s, {x, g.top}, {x, bottom}, StrokeRole::Grid);
        addLine(s, {x, bottom}, {x, bottom + kTickLength}, StrokeRole::Tick);
        addText(s, x, bottom + kTickLength + 10, label(xr, xStep, v), TextRole::TickLabel,
                TextAnchor::Middle, kTickLabelSize);
    }
    for (double v : xMinor) {
        const double x = placeBinary(g, v, g.yMin).x;
        addLine(s, {x, bottom}, {x, bottom + kTickLength / 2}, StrokeRole::Tick);
    }
    for (double v : yMajor) {
        const double y = placeBinary(g, g.xMin, v).y;
        addLine(s, {g.left, y}, {right, y}, StrokeRole::Grid);
        addLine(s, {g.left - kTickLength, y}, {g.left, y}, StrokeRole::Tick);
        addText(s, g.left - kTickLength - 4, y, label(yr, yStep, v), TextRole::TickLabel,
                TextAnchor::End, kTickLabelSize);
    }
    for (double v : yMinor) {
        const double y = placeBinary(g, g.xMin, v).y;
        addLine(s, {g.left - kTickLength / 2, y}, {g.left, y}, StrokeRole::Tick);
    }
    // The frame.
    addLine(s, {g.left, g.top}, {right, g.top}, StrokeRole::Frame);
    addLine(s, {right, g.top}, {right, bottom}, StrokeRole::Frame);
    addLine(s, {right, bottom}, {g.left, bottom}, StrokeRole::Frame);
    addLine(s, {g.left, bottom}, {g.left, g.top}, StrokeRole::Frame);
    addText(s, g.left + g.width / 2, bottom + 46, p.x.title, TextRole::AxisTitle,
            TextAnchor::Middle, kAxisTitleSize);
    addText(s, g.left - 66, g.top + g.height / 2, p.y.title, TextRole::AxisTitle,
            TextAnchor::Middle, kAxisTitleSize, -90);

    // A binary field's points use a as x and b as y.
    addFieldSets(s, p, panelIndex,
                 [&](const FieldPoint& fp) { return placeBinary(g, fp.a, fp.b); });

    // Built once per panel and shared by all its points, as the locator works out its outlines up
    // front.
    const FieldLocator locator(p);
    for (const DataPoint& point : data.points) {
        const double vx = valueOf(point, p.x.column);
        const double vy = valueOf(point, p.y.column);
        // A coordinate that is not finite, or not positive on a log axis, is pinned to its axis
        // minimum and the point drawn hollow; the other coordinate keeps its value.
        double x = vx, y = vy;
        bool offScale = false;
        if (!std::isfinite(x) || (xr.scale == AxisScale::Log && !(x > 0))) {
            x = xr.min;
            offScale = true;
        }
        if (!std::isfinite(y) || (yr.scale == AxisScale::Log && !(y > 0))) {
            y = yr.min;
            offScale = true;
        }
        ScenePoint at = placeBinary(g, x, y);
        // If placing still gives a non-finite spot, the point goes to the lower left corner of the
        // plot.
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
            at = placeBinary(g, xr.min, yr.min);
            offScale = true;
        }
        addMarker(s, t, data, point, panelIndex, at, offScale,
                  {{p.x.column, p.x.title}, {p.y.column, p.y.title}}, options);
        // Only points drawn where their values lie get field lines, located from the values as
        // read.
        if (!offScale) addFieldsToTip(s.markers.back().tip, p, locator, {vx, vy, 0});
    }
}

void buildTernary(PlotScene& s, const DiagramTemplate& t, const TemplatePanel& p,
                  const DiagramData& data, const PlotOptions& options, int panelIndex,
                  double regionLeft, double regionWidth, double footer) {
    // A pair is any diagram of more than one panel; its triangles start lower to leave room for
    // their titles.
    const bool pair = t.panels.size() > 1;
    const double top = kPlotTop + (pair ? kPairTitle : 0);
    // The triangle ends 4 units above the footer, whose full height is passed in.
    const double bottom = s.height - footer - 4;
    const double labelAbove = kTernaryLabelAbove, labelBelow = kTernaryLabelBelow;
    // The side is the smaller of what the region's width leaves after kTernarySides and what the
    // height allows (side = height·2/√3), at least 10: a 600-wide region with 400 units of height
    // gives min(528, 461.9) = 461.9 and a triangle 400 high.
    const double heightAvail = std::max(10.0, bottom - top - labelAbove - labelBelow);
    const double side =
        std::max(10.0, std::min(regionWidth - kTernarySides, heightAvail * 2 / kSqrt3));
    const double triHeight = side * kSqrt3 / 2;
    const double cx = regionLeft + regionWidth / 2;
    // The triangle is centred vertically in the height left between the label margins.
    const double apexY = top + labelAbove + (heightAvail - triHeight) / 2;
    PanelGeometry g;
    g.ternary = true;
    // Apexes in the order top, left, right; placeTernary weights them in this order, and the apex
    // labels and columns below follow it.
    g.apex = {ScenePoint{cx, apexY}, ScenePoint{cx - side / 2, apexY + triHeight},
              ScenePoint{cx + side / 2, apexY + triHeight}};
    g.left = cx - side / 2;
    g.top = apexY;
    g.width = side;
    g.height = triHeight;
    s.panels.push_back(g);

    if (pair && !p.title.empty())
        addText(s, cx, kPlotTop, p.title, TextRole::PanelTitle, TextAnchor::Middle, kAxisTitleSize);

    // Grid lines every 10 %, each labelled where it meets one edge: the top
    // component's on the left edge, the left component's on the base, the
    // right component's on the right edge.
    for (int k = 1; k <= 9; ++k) {
        // For k = 3 the three lines join the points where the top share, the left share and the
        // right share are each 30 %.
        const double f = k / 10.0;
        const std::string pct = std::to_string(k * 10);
        const ScenePoint aLeft = placeTernary(g, f, 1 - f, 0),
                         aRight = placeTernary(g, f, 0, 1 - f);
        const ScenePoint bLeft = placeTernary(g, 1 - f, f, 0), bBase = placeTernary(g, 0, f, 1 - f);
        const ScenePoint cRight = placeTernary(g, 1 - f, 0, f),
                         cBase = placeTernary(g, 0, 1 - f, f);
        addLine(s, aLeft, aRight, StrokeRole::Grid);
        addLine(s, bLeft, bBase, StrokeRole::Grid);
        addLine(s, cRight, cBase, StrokeRole::Grid);
        addText(s, aLeft.x - 7, aLeft.y, pct, TextRole::TickLabel, TextAnchor::End,
                kSampleNameSize);
        addText(s, bBase.x, bBase.y + 12, pct, TextRole::TickLabel, TextAnchor::Middle,
                kSampleNameSize);
        addText(s, cRight.x + 7, cRight.y, pct, TextRole::TickLabel, TextAnchor::Start,
                kSampleNameSize);
    }
    addLine(s, g.apex[0], g.apex[1], StrokeRole::Frame);
    addLine(s, g.apex[1], g.apex[2], StrokeRole::Frame);
    addLine(s, g.apex[2], g.apex[0], StrokeRole::Frame);
    // The top label goes 16 units above its apex; the lower ones 32 units below theirs, under the
    // base tick labels at 12.
    addText(s, g.apex[0].x, g.apex[0].y - 16, p.apexes[0].label, TextRole::ApexLabel,
            TextAnchor::Middle, kApexLabelSize);
    addText(s, g.apex[1].x, g.apex[1].y + 32, p.apexes[1].label, TextRole::ApexLabel,
            TextAnchor::Middle, kApexLabelSize);
    addText(s, g.apex[2].x, g.apex[2].y + 32, p.apexes[2].label, TextRole::ApexLabel,
            TextAnchor::Middle, kApexLabelSize);

    // A ternary field's points give the shares a, b, c of the top, left and right apexes.
    addFieldSets(s, p, panelIndex,
                 [&](const FieldPoint& fp) { return placeTernary(g, fp.a, fp.b, fp.c); });

    const std::vector<int> columns = {p.apexes[0].column, p.apexes[1].column, p.apexes[2].column};
    const FieldLocator locator(p);
    for (const DataPoint& point : data.points) {
        double v[3];
        bool offScale = false;
        // A value that is not finite sends the point to the centre (1, 1, 1) at once and the
        // remaining columns are not read; a negative value counts as share 0 and marks the point
        // hollow but it is still plotted from the others: (2, -1, 3) is drawn at (2, 0, 3).
        for (int i = 0; i < 3; ++i) {
            v[i] = valueOf(point, columns[static_cast<std::size_t>(i)]);
            if (!std::isfinite(v[i])) {
                v[0] = v[1] = v[2] = 1;
                offScale = true;
                break;
            }
            if (v[i] < 0) {
                v[i] = 0;
                offScale = true;
            }
        }
        const double sum = v[0] + v[1] + v[2];
        if (!(sum > 0) || !std::isfinite(sum)) {
            // Nothing to share out, or shares too large to add up: the
            // centre, marked.
            v[0] = v[1] = v[2] = 1;
            offScale = true;
        }
        addMarker(s, t, data, point, panelIndex, placeTernary(g, v[0], v[1], v[2]), offScale,
                  {{columns[0], p.apexes[0].label},
                   {columns[1], p.apexes[1].label},
                   {columns[2], p.apexes[2].label}},
                  options);
        // Only points drawn where their values lie get field lines; the shares are passed as read,
        // not scaled to a sum.
        if (!offScale) addFieldsToTip(s.markers.back().tip, p, locator, {v[0], v[1], v[2]});
    }
}

void addMessage(PlotScene& s, std::string_view message) {
    if (message.empty()) return;
    // One text per line of the message, centred on the picture.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string_view::npos) end = message.size();
        lines.emplace_back(message.substr(start, end - start));
        start = end + 1;
    }
    const double lineHeight = kMessageSize * 1.5;
    double y = s.height / 2 - lineHeight * static_cast<double>(lines.size() - 1) / 2;
    for (std::string& line : lines) {
        addText(s, s.width / 2, y, std::move(line), TextRole::Message, TextAnchor::Middle,
                kMessageSize);
        y += lineHeight;
    }
}

// Escapes the five characters XML predefines as entities; bytes from 0x80 up, as in UTF-8 text,
// pass unchanged.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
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
            case '\'':
                out += "&apos;";
                break;
            // Carriage returns become blanks too, as only newline and tab are let through.
            default:
                // Control characters are not allowed in XML 1.0 text.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
                    out += ' ';
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

// Two decimals, in picture units or centimetres.
std::string coord(double v) {
    if (!std::isfinite(v)) v = 0;  // never "nan" or "inf" in a picture
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Styles per line role; strokeStyle passes a black stroke as lookup's default for a role the table
// lacks.
constexpr EnumEntry<StrokeRole, const char*> kStrokeStyles[] = {
    {StrokeRole::Frame, "stroke=\"#000000\" stroke-width=\"1.3\""},
    {StrokeRole::Grid, "stroke=\"#c8c8c8\" stroke-width=\"0.7\""},
    {StrokeRole::Tick, "stroke=\"#000000\" stroke-width=\"1\""},
    {StrokeRole::Field, "stroke=\"#1f4e9c\" stroke-width=\"1.4\""}};
static_assert(coversInOrder(kStrokeStyles, StrokeRole::Field));

const char* strokeStyle(StrokeRole role) {
    return lookup(kStrokeStyles, role, "stroke=\"#000000\"");
}

// A bold or italic role gets only its face and no fill attribute; regular roles may get a fill
// colour. For field labels writeSvg uses their layer's colour instead when the layer is known.
std::string textStyle(TextRole role) {
    switch (textFace(role)) {
        case TextFace::Bold:
            return " font-weight=\"bold\"";
        case TextFace::Italic:
            return " font-style=\"italic\"";
        case TextFace::Regular:
            break;
    }
    switch (role) {
        case TextRole::FieldLabel:
            return " fill=\"#1f4e9c\"";
        case TextRole::Message:
            return " fill=\"#8b0000\"";
        case TextRole::SampleName:
            return " fill=\"#333333\"";
        default:
            return "";
    }
}

// Filled markers for points drawn where their values lie, hollow ones for off-scale points; the
// legend uses the same two styles.
constexpr const char* kMarkerStyle = "fill=\"#c0392b\" stroke=\"#000000\" stroke-width=\"0.8\"";
constexpr const char* kHollowMarkerStyle = "fill=\"none\" stroke=\"#c0392b\" stroke-width=\"1.5\"";

// Values of SVG's text-anchor attribute; Middle and any other anchor give "middle".
const char* anchorName(TextAnchor a) {
    switch (a) {
        case TextAnchor::Start:
            return "start";
        case TextAnchor::End:
            return "end";
        default:
            return "middle";
    }
}

}  // namespace

double niceTickStep(double range) {
    if (!(range > 0) || !std::isfinite(range)) return 1;
    const double raw = range / 7;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * power >= raw * (1 - 1e-9)) return m * power;
    }
    return 10 * power;
}

// Scene y grows downward, so the y fraction is measured up from the bottom of the plot area.
ScenePoint placeBinary(const PanelGeometry& g, double x, double y) {
    return {g.left + fraction(g.xScale, g.xMin, g.xMax, x) * g.width,
            g.top + g.height - fraction(g.yScale, g.yMin, g.yMax, y) * g.height};
}

// Weights the apexes by their shares and divides by the sum, so the shares need not add up to 1 or
// 100: (1, 1, 1) gives the centroid and (50, 50, 0) the middle of the left edge. A sum that is not
// positive gives the centroid.
ScenePoint placeTernary(const PanelGeometry& g, double top, double left, double right) {
    const double sum = top + left + right;
    if (!(sum > 0))
        return {(g.apex[0].x + g.apex[1].x + g.apex[2].x) / 3,
                (g.apex[0].y + g.apex[1].y + g.apex[2].y) / 3};
    return {(top * g.apex[0].x + left * g.apex[1].x + right * g.apex[2].x) / sum,
            (top * g.apex[0].y + left * g.apex[1].y + right * g.apex[2].y) / sum};
}

// Works on a copy. Once options.fieldSetsChosen is set, a set is shown exactly when its name is
// listed, in every panel that has a set of that name; listed names matching no set change nothing.
// Otherwise the template's own shown flags stay.
DiagramTemplate withChosenFieldSets(const DiagramTemplate& diagram, const PlotOptions& options) {
    DiagramTemplate t = diagram;
    if (!options.fieldSetsChosen) return t;
    for (TemplatePanel& p : t.panels)
        for (FieldSet& set : p.fieldSets)
            set.shown = std::find(options.shownFieldSets.begin(), options.shownFieldSets.end(),
                                  set.name) != options.shownFieldSets.end();
    return t;
}

std::string_view fieldColour(int colour) {
    const auto n = static_cast<int>(std::size(kFieldPalette));
    // The double remainder keeps negative numbers in range: -1 gives the last colour, 7.
    return kFieldPalette[static_cast<std::size_t>(((colour % n) + n) % n)];
}

std::string_view fieldDashes(int colour) {
    constexpr std::string_view kPatterns[] = {"", "7 3.5", "1.4 2.8", "7 2.8 1.4 2.8"};
    const auto n = static_cast<int>(std::size(kFieldPalette));
    const auto cycles = static_cast<int>(std::size(kPatterns));
    // The pattern depends on how many whole palette rounds lie below the number: 0 to 7 solid, 8
    // to 15 "7 3.5", and after four patterns, at 32, solid again. A negative number uses its
    // absolute value.
    const int cycle = (((colour >= 0 ? colour : -colour) / n) % cycles);
    return kPatterns[static_cast<std::size_t>(cycle)];
}

namespace {

// The height at which a diagram takes the whole width: a binary plot area
// three quarters as high as wide, a triangle (or a pair) as wide as its
// region allows.
double naturalHeight(const DiagramTemplate& t, double width) {
    // Width 800 gives 82 + 78 + (800 - 92 - 36) × 0.75 = 664. For triangles each panel's region is
    // an equal share of the width, and the height holds one triangle of the side it allows plus
    // the label margins.
    if (t.kind == PlotKind::Binary)
        return kPlotTop + kBinaryBottom + (width - kBinaryLeft - kBinaryRight) * 0.75;
    const double region = width / static_cast<double>(std::max<std::size_t>(1, t.panels.size()));
    const double side = std::max(10.0, region - kTernarySides);
    return kPlotTop + (t.panels.size() > 1 ? kPairTitle : 0) + kTernaryLabelAbove +
           side * kSqrt3 / 2 + kTernaryLabelBelow + kTernaryBottom;
}

PlotScene buildScene(const DiagramTemplate& t, const DiagramData& data, const PlotOptions& options,
                     std::string_view message, std::size_t unplaceableSamples) {
    PlotScene s;
    s.widthCm = options.widthCm;
    // The width and a given height are at least 100; a height of 0 or below asks for the natural
    // height.
    s.width = std::max(100.0, options.width);
    s.height = options.height > 0 ? std::max(100.0, options.height) : naturalHeight(t, s.width);
    // A picture of fixed size keeps most of its height for the
    // diagram; an export grows by its legend.
    const int maxRows = options.footerGrows
                            ? std::numeric_limits<int>::max()
                            : std::max(2, static_cast<int>(s.height / 6 / kLegendRow));
    // A fixed picture lets the legend take about a sixth of its height, at least 2 rows; a growing
    // one takes all the rows it needs. The footer is laid out before any panel because its height
    // decides the room left for the panels.
    Footer footer = layoutFooter(t, data, s.width, unplaceableSamples, maxRows);
    // The room the diagram always had below it for one line of footer.
    constexpr double kOneLine = kCreditRow + 8;
    // An export grows by the footer beyond its first line.
    if (options.footerGrows) s.height += std::max(0.0, footer.height - kOneLine);
    // A binary diagram shrinks by the rest; a triangle fits above the footer.
    const double extra = std::max(0.0, footer.height - kOneLine);
    // Must come before the panels: addFieldSets counts the layers of earlier panels in s.layers.
    s.layers = layersOf(t);
    addTitles(s, t);
    // Each panel gets an equal share of the width, panel i starting at i × regionWidth; only
    // triangles use it, as a binary panel takes the whole width.
    const double regionWidth =
        s.width / static_cast<double>(std::max<std::size_t>(1, t.panels.size()));
    for (std::size_t i = 0; i < t.panels.size(); ++i) {
        const TemplatePanel& p = t.panels[i];
        const int index = static_cast<int>(i);
        if (p.ternary) {
            buildTernary(s, t, p, data, options, index, regionWidth * static_cast<double>(i),
                         regionWidth, footer.height);
        } else {
            // A binary panel shrinks only by `extra`; a triangle, above, gets the full footer
            // height.
            buildBinary(s, t, p, data, options, index, extra);
        }
    }
    // Runs after every panel, so all markers and texts are known, and before the footer and
    // message, so field labels do not avoid those.
    spreadFieldLabels(s);
    addFooter(s, t, std::move(footer));
    addMessage(s, message);
    return s;
}

}  // namespace

// "More" entries have no symbol; marker entries a circle of diameter 2·kMarkerRadius plus 2; layer
// entries one swatch, or two with a gap when contour levels are drawn.
double legendSymbolWidth(const LegendEntry& entry) {
    if (entry.symbol == LegendSymbol::More) return 0;
    if (entry.symbol != LegendSymbol::Layer) return 2 * kMarkerRadius + 2;
    return entry.contours ? 2 * kLegendSwatch + kLegendSwatchGap : kLegendSwatch;
}

std::string sampleCount(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " sample" : " samples");
}

PlotScene buildPlotScene(const DiagramTemplate& diagram, const DiagramData& data,
                         const PlotOptions& options, std::string_view message) {
    // The first pass assumes no unplaceable samples, to learn which markers are off scale. Their
    // distinct data lines are counted, so a sample off scale on both triangles counts once, and
    // the scene is built again from scratch because the extra legend entry may add a row and so
    // change the room for the panels.
    const DiagramTemplate t = withChosenFieldSets(diagram, options);
    PlotScene s = buildScene(t, data, options, message, 0);
    // The samples that cannot be placed get a legend entry of their own,
    // which may need a row more.
    std::set<int> unplaceable;
    for (const SceneMarker& m : s.markers)
        if (m.offScale) unplaceable.insert(m.line);
    if (!unplaceable.empty()) s = buildScene(t, data, options, message, unplaceable.size());
    return s;
}

PlotScene messageScene(std::string_view message, const PlotOptions& options) {
    PlotScene s;
    s.widthCm = options.widthCm;
    s.width = std::max(100.0, options.width);
    // The height here is at least 100 and never the natural one, which needs a diagram.
    s.height = std::max(100.0, options.height);
    addMessage(s, message);
    return s;
}

// The newline makes addMessage draw two centred lines.
std::string noPointsMessage(const DiagramTemplate& t) {
    return "No samples in " + t.dataFile +
           ":\nthe last run wrote no analysis that this diagram takes.";
}

// Titles, apex labels and panel titles are bold, sources italic, every other role regular.
TextFace textFace(TextRole role) {
    if (role == TextRole::Title || role == TextRole::ApexLabel || role == TextRole::PanelTitle)
        return TextFace::Bold;
    return role == TextRole::Source ? TextFace::Italic : TextFace::Regular;
}

std::string writeSvg(const PlotScene& s, std::string_view fontStyle) {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // A printed picture names its size in centimetres; its units stay the
    // scene's (viewBox).
    const bool printed = s.widthCm > 0 && std::isfinite(s.widthCm);
    // A printed picture is sized in centimetres keeping the scene's proportions: 16 cm for an 800
    // × 600 scene gives a height of 12 cm.
    const std::string width = printed ? coord(s.widthCm) + "cm" : coord(s.width);
    const std::string height =
        printed ? coord(s.widthCm * s.height / s.width) + "cm" : coord(s.height);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + coord(s.width) + " " + coord(s.height) +
           "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\">\n";
    // fontStyle is inserted verbatim after the opening tag.
    out += fontStyle;
    out += "<rect x=\"0\" y=\"0\" width=\"" + coord(s.width) + "\" height=\"" + coord(s.height) +
           "\" fill=\"#ffffff\"/>\n";
    // Grid first, so frames, ticks and fields lie over it.
    for (StrokeRole role : {StrokeRole::Grid, StrokeRole::Tick, StrokeRole::Frame}) {
        // Lines of the three roles, grid first, each role in one group carrying its stroke; a role
        // with no line writes no group.
        bool any = false;
        for (const SceneLine& l : s.lines) {
            if (l.role != role) continue;
            if (!any)
                out += std::string("<g ") + strokeStyle(role) + " stroke-linecap=\"square\">\n";
            any = true;
            out += "<line x1=\"" + coord(l.from.x) + "\" y1=\"" + coord(l.from.y) + "\" x2=\"" +
                   coord(l.to.x) + "\" y2=\"" + coord(l.to.y) + "\"/>\n";
        }
        if (any) out += "</g>\n";
    }
    // Fields, one group per layer; closed outlines are polygons.
    if (!s.polylines.empty()) out += "<g id=\"fields\" fill=\"none\">\n";
    // Runs at least once, so a scene without layers writes all its outlines in one group with the
    // first palette colour; otherwise each pass writes the outlines of one layer as group
    // fields-1, fields-2 and so on.
    for (std::size_t layer = 0; layer < std::max<std::size_t>(s.layers.size(), 1); ++layer) {
        bool open = false;
        for (const ScenePolyline& p : s.polylines) {
            if (p.points.size() < 2) continue;
            const bool inLayer = s.layers.empty() || p.layer == static_cast<int>(layer);
            if (!inLayer) continue;
            if (!open) {
                out += "<g id=\"fields-" + std::to_string(layer + 1) + "\"";
                if (!s.layers.empty()) {
                    out += " data-name=\"" + xmlEscaped(s.layers[layer].name) + "\" stroke=\"" +
                           std::string(fieldColour(s.layers[layer].colour)) + "\"";
                    const std::string_view dashes = fieldDashes(s.layers[layer].colour);
                    if (!dashes.empty()) out += " stroke-dasharray=\"" + std::string(dashes) + "\"";
                } else {
                    out += " stroke=\"" + std::string(fieldColour(0)) + "\"";
                }
                out += " stroke-width=\"1.4\">\n";
                open = true;
            }
            // An outline whose last point repeats its first exactly is a polygon, written without
            // the repeated point since a polygon closes itself.
            const bool closed = p.points.size() > 2 && p.points.front().x == p.points.back().x &&
                                p.points.front().y == p.points.back().y;
            const std::size_t count = closed ? p.points.size() - 1 : p.points.size();
            out += closed ? "<polygon class=\"field\"" : "<polyline class=\"field\"";
            // Contour lines at 90 % and above are thinner and dashed, like the second legend
            // swatch; any contour level is kept in data-contour.
            if (p.contour >= 90) out += " stroke-dasharray=\"5 3\" stroke-width=\"1\"";
            if (p.contour > 0) out += " data-contour=\"" + std::to_string(p.contour) + "\"";
            out += " points=\"";
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0) out += ' ';
                out += coord(p.points[i].x) + "," + coord(p.points[i].y);
            }
            out += "\"/>\n";
        }
        if (open) out += "</g>\n";
    }
    if (!s.polylines.empty()) out += "</g>\n";
    auto writeText = [&](const SceneText& t) {
        out += "<text x=\"" + coord(t.at.x) + "\" y=\"" + coord(t.at.y) + "\" font-size=\"" +
               coord(t.size) + "\" text-anchor=\"" + anchorName(t.anchor) +
               "\" dominant-baseline=\"central\"";
        // A field label with a known layer takes that layer's colour; other texts, and field
        // labels without a layer, take their role's style.
        if (t.role == TextRole::FieldLabel && t.layer >= 0 &&
            static_cast<std::size_t>(t.layer) < s.layers.size()) {
            out += " fill=\"" +
                   std::string(fieldColour(s.layers[static_cast<std::size_t>(t.layer)].colour)) +
                   "\"";
        } else {
            out += textStyle(t.role);
        }
        // Rotated about the text's own anchor point.
        if (t.angle != 0)
            out += " transform=\"rotate(" + coord(t.angle) + " " + coord(t.at.x) + " " +
                   coord(t.at.y) + ")\"";
        out += ">" + xmlEscaped(t.text) + "</text>\n";
    };
    // Field labels, other texts and points each in a group of their own, so
    // that a drawing program selects them as layers.
    bool anyFieldLabel = false;
    // Field labels get a group of their own only when there are any.
    for (const SceneText& t : s.texts)
        anyFieldLabel = anyFieldLabel || t.role == TextRole::FieldLabel;
    if (anyFieldLabel) {
        out += "<g id=\"field-labels\">\n";
        for (const SceneText& t : s.texts)
            if (t.role == TextRole::FieldLabel) writeText(t);
        out += "</g>\n";
    }
    out += "<g id=\"labels\">\n";
    for (const SceneText& t : s.texts)
        if (t.role != TextRole::FieldLabel) writeText(t);
    out += "</g>\n";
    if (!s.legend.empty()) {
        out += "<g id=\"legend\">\n";
        for (const LegendEntry& e : s.legend) {
            const double y = e.at.y;
            if (e.symbol == LegendSymbol::Layer) {
                // A layer index outside s.layers falls back to colour 0.
                const int layerColour =
                    e.layer >= 0 && static_cast<std::size_t>(e.layer) < s.layers.size()
                        ? s.layers[static_cast<std::size_t>(e.layer)].colour
                        : 0;
                const std::string_view dashes = fieldDashes(layerColour);
                out += "<line x1=\"" + coord(e.at.x) + "\" y1=\"" + coord(y) + "\" x2=\"" +
                       coord(e.at.x + kLegendSwatch) + "\" y2=\"" + coord(y) + "\" stroke=\"" +
                       std::string(fieldColour(layerColour)) + "\" stroke-width=\"1.4\"";
                if (!dashes.empty()) out += " stroke-dasharray=\"" + std::string(dashes) + "\"";
                out += "/>\n";
                // The second swatch, for contour levels, is drawn like the 90 % contour outlines.
                if (e.contours) {
                    const double x = e.at.x + kLegendSwatch + kLegendSwatchGap;
                    out += "<line x1=\"" + coord(x) + "\" y1=\"" + coord(y) + "\" x2=\"" +
                           coord(x + kLegendSwatch) + "\" y2=\"" + coord(y) + "\" stroke=\"" +
                           std::string(fieldColour(layerColour)) +
                           "\" stroke-width=\"1\" stroke-dasharray=\"5 3\"/>\n";
                }
            } else if (e.symbol != LegendSymbol::More) {
                // Marker and hollow-marker entries get a circle; a "more" entry only its text.
                out += "<circle cx=\"" + coord(e.at.x + kMarkerRadius + 1) + "\" cy=\"" + coord(y) +
                       "\" r=\"" + coord(kMarkerRadius) + "\" " +
                       std::string(e.symbol == LegendSymbol::HollowMarker ? kHollowMarkerStyle
                                                                          : kMarkerStyle) +
                       "/>\n";
            }
            out += "<text x=\"" + coord(e.textAt.x) + "\" y=\"" + coord(e.textAt.y) +
                   "\" font-size=\"" + coord(kLegendTextSize) +
                   "\" text-anchor=\"start\" dominant-baseline=\"central\">" + xmlEscaped(e.text) +
                   "</text>\n";
        }
        out += "</g>\n";
    }
    out += "<g id=\"points\">\n";
    for (const SceneMarker& m : s.markers) {
        // Each point is a group holding its tooltip as an SVG title and its circle, with its data
        // line in data-line and a data-off-scale flag when drawn hollow.
        out += "<g class=\"marker\" data-line=\"" + std::to_string(m.line) + "\"";
        if (m.offScale) out += " data-off-scale=\"true\"";
        out += "><title>" + xmlEscaped(m.tip) + "</title><circle cx=\"" + coord(m.at.x) +
               "\" cy=\"" + coord(m.at.y) + "\" r=\"" + coord(kMarkerRadius) + "\" ";
        out += m.offScale ? kHollowMarkerStyle : kMarkerStyle;
        out += "/></g>\n";
    }
    out += "</g>\n";
    out += "</svg>\n";
    return out;
}

}  // namespace qarv
