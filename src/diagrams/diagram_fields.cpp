/*
 * Places a diagram panel's values in its classification fields. toPlane maps a value onto a unit
 * plane: XY values become axis fractions, and ternary values become triangle coordinates.
 * fieldOutline turns a boundary into a polygon, smoothing it with a closed cardinal spline where
 * asked. placeInOutline tests a plane point against a polygon, treating points within a tolerance
 * as on the boundary. FieldLocator maps the outlines of the panel's shown, closed fields once, so
 * each locate maps one value and tests it against each outline. fieldTable runs a locator over
 * every data point of every panel and writes one TSV row for each hit, or for a point that is
 * outside every field or cannot be placed.
 */
#include "diagrams/diagram_fields.h"

#include <algorithm>
#include <cmath>

#include "common/text_cells.h"

namespace qarv {
namespace {

// This is sqrt(3)/2, the height of an equilateral triangle with side 1.
constexpr double kHalfSqrt3 = 0.8660254037844386;

// The tension of the closed curves drawn through smooth fields' points, as
// the digitised contours were drawn; segments per span when flattened.
constexpr double kCurveTension = 0.7;
constexpr int kCurveSteps = 12;

// Gives the fraction of the axis range, 0 at min and 1 at max, without clamping. On a linear axis
// 0..10, 2.5 gives 0.25; on a log axis 1..100, 10 gives 0.5. A log value that is not positive, or
// an axis with min equal to max, gives no fraction.
std::optional<double> axisFraction(const TemplateAxis& axis, double v) {
    if (!std::isfinite(v)) return std::nullopt;
    double f = 0;
    if (axis.scale == AxisScale::Log) {
        if (!(v > 0)) return std::nullopt;
        f = (std::log10(v) - std::log10(axis.min)) / (std::log10(axis.max) - std::log10(axis.min));
    } else {
        f = (v - axis.min) / (axis.max - axis.min);
    }
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

// The z part of the cross product, positive when o→a→b turns anticlockwise with y pointing up;
// placeInOutline relies on its sign.
double cross(PlanePoint o, PlanePoint a, PlanePoint b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Projects p onto the line through a and b and clamps the projection to the segment. A segment of
// zero length measures the distance to a.
double distanceToSegment(PlanePoint p, PlanePoint a, PlanePoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// A smooth boundary counts as closed without repeating its first point; any other boundary must
// end where it starts.
bool isClosed(const FieldBoundary& f) {
    return f.points.size() >= 3 && (f.smooth || f.points.front() == f.points.back());
}

// Ternary points are scaled to sum to 1, so (20,30,50) becomes (0.2,0.3,0.5). A sum of zero is
// left as is, and toPlane later rejects it.
FieldPoint normalised(const FieldPoint& p, bool ternary) {
    if (!ternary) return p;
    const double sum = p.a + p.b + p.c;
    return sum > 0 ? FieldPoint{p.a / sum, p.b / sum, p.c / sum} : p;
}

std::string cellText(std::string_view text) {
    std::string out;
    std::string clean(text);
    // Tabs and line breaks become spaces so that a label cannot split the TSV's cells or rows.
    for (char& c : clean)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    appendTextCell(out, clean);
    return out;
}

}  // namespace

std::optional<PlanePoint> toPlane(const TemplatePanel& panel, const FieldPoint& point) {
    if (!panel.ternary) {
        // a gives x and b gives y; c is not used for XY panels.
        const auto x = axisFraction(panel.x, point.a);
        const auto y = axisFraction(panel.y, point.b);
        if (!x || !y) return std::nullopt;
        return PlanePoint{*x, *y};
    }
    const double a = point.a, b = point.b, c = point.c;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return std::nullopt;
    // Zero parts are allowed, so points on an edge or an apex can be placed.
    if (a < 0 || b < 0 || c < 0) return std::nullopt;
    // For (0.2,0.3,0.5): x = (0.1 + 0.5)/1 = 0.6 and y = 0.866 × 0.2 ≈ 0.173.
    const double sum = a + b + c;
    if (!(sum > 0) || !std::isfinite(sum)) return std::nullopt;
    // Top apex at (0.5, sqrt3/2), lower left at (0, 0), lower right at (1, 0).
    return PlanePoint{(0.5 * a + c) / sum, kHalfSqrt3 * a / sum};
}

std::vector<FieldPoint> fieldOutline(const FieldBoundary& field, bool ternary) {
    std::vector<FieldPoint> points;
    // Points are normalised even when the boundary is not smooth, so polygons and curves share one
    // scale.
    for (const FieldPoint& p : field.points) points.push_back(normalised(p, ternary));
    // Boundaries that are not smooth are returned as drawn; smooth ones with fewer than three
    // points cannot be curved.
    if (!field.smooth || points.size() < 3) return points;
    // A repeated closing point is dropped so that the spline has no span of zero length.
    if (points.front() == points.back()) points.pop_back();
    const std::size_t n = points.size();
    if (n < 3) return points;
    // A closed cardinal spline: each span p1 -> p2 is the cubic Bezier curve
    // with control points p1 + k(p2 - p0) and p2 - k(p3 - p1).
    const double k = (1 - kCurveTension) / 6;
    // With tension 0.7, k = 0.05: each control point sits 5% of the neighbours' chord away from
    // its end point. There are n × 12 samples plus the closing one.
    std::vector<FieldPoint> curve;
    curve.reserve(n * kCurveSteps + 1);
    // Indices wrap around, so the first span takes the last point as p0 and the last spans take
    // the first points as p2 and p3.
    auto at = [&](std::size_t i) -> const FieldPoint& { return points[i % n]; };
    for (std::size_t i = 0; i < n; ++i) {
        const FieldPoint& p0 = at(i + n - 1);
        const FieldPoint& p1 = at(i);
        const FieldPoint& p2 = at(i + 1);
        const FieldPoint& p3 = at(i + 2);
        const FieldPoint b1{p1.a + k * (p2.a - p0.a), p1.b + k * (p2.b - p0.b),
                            p1.c + k * (p2.c - p0.c)};
        const FieldPoint b2{p2.a - k * (p3.a - p1.a), p2.b - k * (p3.b - p1.b),
                            p2.c - k * (p3.c - p1.c)};
        // t runs from 0 to 11/12; t = 1 is the next span's start, and the curve is closed after
        // the loop.
        for (int s = 0; s < kCurveSteps; ++s) {
            const double t = static_cast<double>(s) / kCurveSteps, u = 1 - t;
            // These are the cubic Bernstein weights, which sum to 1 for every t.
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            FieldPoint q{w0 * p1.a + w1 * b1.a + w2 * b2.a + w3 * p2.a,
                         w0 * p1.b + w1 * b1.b + w2 * b2.b + w3 * p2.b,
                         w0 * p1.c + w1 * b1.c + w2 * b2.c + w3 * p2.c};
            // Negative parts are cut to zero and the point is rescaled to sum 1, which keeps it on
            // or inside the triangle.
            if (ternary) {
                // A curve through points on an edge bulges past it; it is
                // kept to the triangle.
                q = normalised({std::max(q.a, 0.0), std::max(q.b, 0.0), std::max(q.c, 0.0)}, true);
            }
            curve.push_back(q);
        }
    }
    curve.push_back(curve.front());
    return curve;
}

Placement placeInOutline(const std::vector<PlanePoint>& outline, PlanePoint p) {
    // Fewer than two points cannot enclose anything.
    if (outline.size() < 2) return Placement::Outside;
    bool inside = false;
    // j trails i and starts at the last point, so the edge from the last point back to the first
    // is tested too.
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const PlanePoint a = outline[j], b = outline[i];
        // The boundary test comes first and returns at once, so a point near any edge is
        // OnBoundary even when it lies inside.
        if (distanceToSegment(p, a, b) <= kBoundaryTolerance) return Placement::OnBoundary;
        // The half-open comparison counts a vertex lying exactly on p's horizontal once, not
        // twice.
        if ((a.y > p.y) != (b.y > p.y)) {
            // The edge crosses the horizontal through p; count it when the
            // crossing lies to the right of p.
            const double side = cross(a, b, p);
            // For an edge pointing up, a crossing to the right means p lies to the left of the
            // edge (side > 0); for an edge pointing down, the sign flips.
            if ((b.y > a.y) ? side > 0 : side < 0) inside = !inside;
        }
    }
    return inside ? Placement::Inside : Placement::Outside;
}

// Hidden sets and open boundaries are skipped. An outline with any point that cannot be placed,
// such as a log axis value that is not positive, is dropped whole. Only a pointer to the panel is
// kept, so the panel must outlive the locator.
FieldLocator::FieldLocator(const TemplatePanel& panel) : panel_(&panel) {
    for (std::size_t s = 0; s < panel.fieldSets.size(); ++s) {
        const FieldSet& set = panel.fieldSets[s];
        if (!set.shown) continue;
        for (std::size_t f = 0; f < set.fields.size(); ++f) {
            const FieldBoundary& field = set.fields[f];
            if (!isClosed(field)) continue;
            Outline outline{s, f, {}};
            bool placeable = true;
            for (const FieldPoint& p : fieldOutline(field, panel.ternary)) {
                const std::optional<PlanePoint> q = toPlane(panel, p);
                if (!q) {
                    placeable = false;
                    break;
                }
                outline.points.push_back(*q);
            }
            if (placeable) outlines_.push_back(std::move(outline));
        }
    }
}

// Hits come in set order and then field order, and one value can hit several fields. A value that
// cannot be placed gets placeable false and no hits.
PointInFields FieldLocator::locate(const FieldPoint& value) const {
    PointInFields result;
    const std::optional<PlanePoint> at = toPlane(*panel_, value);
    if (!at) {
        result.placeable = false;
        return result;
    }
    for (const Outline& outline : outlines_) {
        const Placement where = placeInOutline(outline.points, *at);
        if (where != Placement::Outside)
            result.hits.push_back({outline.set, outline.field, where == Placement::OnBoundary});
    }
    return result;
}

// This builds every outline again on each call; for many values one FieldLocator should be reused,
// as fieldTable does.
PointInFields locateInFields(const TemplatePanel& panel, const FieldPoint& value) {
    return FieldLocator(panel).locate(value);
}

std::string hitText(const TemplatePanel& panel, const FieldHit& hit) {
    // The hit's indices refer to this panel's sets, so the hit must come from a locator built on
    // the same panel.
    const std::string& label = panel.fieldSets[hit.set].fields[hit.field].label;
    return hit.onBoundary ? "on the boundary of " + label : label;
}

std::string fieldsNote(const DiagramTemplate& diagram) {
    // The cited work without "after" and "see references therein ...".
    std::string cited = diagram.source;
    // "after " is removed only at the start.
    if (cited.rfind("after ", 0) == 0) cited.erase(0, 6);
    // Everything from "; see " up to, but not including, the next ')' is removed, or to the end
    // when there is none: "X (1990; see references therein)" becomes "X (1990)".
    const std::size_t see = cited.find("; see ");
    if (see != std::string::npos) {
        const std::size_t close = cited.find(')', see);
        cited.erase(see, close == std::string::npos ? std::string::npos : close - see);
    }
    bool published = false, species = false;
    for (const TemplatePanel& p : diagram.panels) {
        for (const FieldSet& set : p.fieldSets) {
            published = published || set.origin == FieldOrigin::Published;
            species = species || set.origin == FieldOrigin::Species;
        }
    }
    // Published fields need no note; species fields are noted only when a cited work exists.
    if (published) return {};
    if (species) {
        return cited.empty()
                   ? std::string()
                   : "IMA 2019 species fields; the fields of " + cited + " are not included";
    }
    return cited.empty() ? "No classification fields for this diagram"
                         : "Fields of " + cited + " not included";
}

std::string fieldTable(const DiagramTemplate& diagram, const DiagramData& data) {
    // The table has one row for each hit, or one row for a point outside all fields or one that
    // cannot be placed, for every panel.
    std::string out = "template\tline\tsample\tfield\tfield set\n";
    auto row = [&](const DataPoint& point, std::string_view field, std::string_view set) {
        out += cellText(diagram.templateFile) + '\t' + std::to_string(point.line) + '\t' +
               cellText(point.name) + '\t' + cellText(field) + '\t' + cellText(set) + '\n';
    };
    for (const TemplatePanel& panel : diagram.panels) {
        const FieldLocator locator(panel);
        for (const DataPoint& point : data.points) {
            auto value = [&](int column) {
                // Columns are numbered from 1; a column past the point's values reads as 0.
                const auto i = static_cast<std::size_t>(column - 1);
                return i < point.values.size() ? point.values[i] : 0.0;
            };
            // A ternary panel takes its first three apexes as a, b and c.
            const FieldPoint v =
                panel.ternary
                    ? FieldPoint{value(panel.apexes[0].column), value(panel.apexes[1].column),
                                 value(panel.apexes[2].column)}
                    : FieldPoint{value(panel.x.column), value(panel.y.column), 0};
            const PointInFields where = locator.locate(v);
            if (!where.placeable) {
                row(point, kCannotBePlaced, "");
            } else if (where.hits.empty()) {
                row(point, kOutsideAllFields, "");
            } else {
                // A point in several fields gets one row per field, each with that field's set
                // name.
                for (const FieldHit& hit : where.hits)
                    row(point, hitText(panel, hit), panel.fieldSets[hit.set].name);
            }
        }
    }
    return out;
}

}  // namespace qarv
