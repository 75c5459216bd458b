#pragma once
// Where the points of a diagram lie among its fields: the outline a field is
// drawn with (a smooth field as a closed curve through its points), and
// which fields hold a point, or that it lies on a boundary or outside them
// all. Points and fields are compared in the panel's plane: a binary panel's
// axes as fractions of their ranges (log axes in decades), a triangle's
// shares on a triangle of side 1.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagrams/diagram_data_reader.h"
#include "diagrams/diagram_template.h"

namespace qarv {

struct PlanePoint {
    double x = 0;
    double y = 0;
};

// A point of a panel in its plane; nothing for a point that cannot be
// placed (a value that is not a finite number, at or below 0 on a log axis,
// a negative share, shares that sum to 0 or overflow).
std::optional<PlanePoint> toPlane(const TemplatePanel& panel, const FieldPoint& point);

// The outline of a field as drawn, in the field's own coordinates: its
// points, or for a smooth field a closed cardinal spline (tension 0.7)
// through them, flattened into short segments.
std::vector<FieldPoint> fieldOutline(const FieldBoundary& field, bool ternary);

// A boundary closer than this (in the plane, where a panel is about 1 wide)
// holds the point.
inline constexpr double kBoundaryTolerance = 1e-9;

enum class Placement { Inside, OnBoundary, Outside };
// Where a point lies relative to a closed outline (even-odd rule).
Placement placeInOutline(const std::vector<PlanePoint>& outline, PlanePoint point);

// A field that holds a point.
struct FieldHit {
    std::size_t set = 0;    // index into the panel's fieldSets
    std::size_t field = 0;  // index into that set's fields
    bool onBoundary = false;
};

struct PointInFields {
    bool placeable = true;
    std::vector<FieldHit> hits;  // empty: outside all fields
};

// The closed fields of a panel's shown sets as outlines in its plane, worked
// out once for the many points located among them. The panel must outlive
// the locator.
class FieldLocator {
  public:
    explicit FieldLocator(const TemplatePanel& panel);
    // The fields that hold a value point (x, y, or the top, left and right
    // components).
    PointInFields locate(const FieldPoint& value) const;

  private:
    struct Outline {
        std::size_t set = 0;
        std::size_t field = 0;
        std::vector<PlanePoint> points;
    };
    const TemplatePanel* panel_;
    std::vector<Outline> outlines_;
};

// One point located among the fields of the panel's shown sets.
PointInFields locateInFields(const TemplatePanel& panel, const FieldPoint& value);

// What a located point reads as in a table or a tooltip: "Chromite", "on the
// boundary of Chromite", "outside all fields", "cannot be placed".
std::string hitText(const TemplatePanel& panel, const FieldHit& hit);
inline constexpr std::string_view kOutsideAllFields = "outside all fields";
inline constexpr std::string_view kCannotBePlaced = "cannot be placed";

// What a diagram says about the fields it does not draw: "Fields of
// Kamenetsky et al. (2001) not included", or that its fields are the IMA
// 2019 species fields and not the cited paper's; empty when the diagram
// draws the fields its caption cites.
std::string fieldsNote(const DiagramTemplate& diagram);

// The membership table of a diagram's points: one line per field that holds
// a point (or one "outside all fields" / "cannot be placed" line), with the
// columns template, line, sample, field and field set, tab-separated, after
// a header line.
std::string fieldTable(const DiagramTemplate& diagram, const DiagramData& data);

}  // namespace qarv
