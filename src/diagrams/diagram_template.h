#pragma once
// The plot templates (".grf") that the Graph menu opens: one plain-text file
// per catalogue entry, read by the grapher. A template names the diagram, its
// source, the data file it plots and which data column goes to which axis or
// apex; it may carry field boundaries, each with the source of its
// coordinates.
//
// The file is a list of lines "keyword argument ...": texts in double quotes
// (\" and \\ inside), numbers with the period as decimal character, "#"
// starts a comment line. The last line is "end", so a truncated file is
// recognised.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "diagrams/diagram_catalogue.h"

namespace qarv {

// Format 2 added field sets; format 1 files (fields with one
// "field-source" line) still read.
inline constexpr int kTemplateFormatVersion = 2;
inline constexpr std::string_view kTemplateMagic = "qarvelion-diagram";
inline constexpr int kFieldsFormatVersion = 1;
inline constexpr std::string_view kFieldsMagic = "qarvelion-fields";

// A template larger than this is refused unread.
inline constexpr std::size_t kMaxTemplateBytes = 1 << 20;
inline constexpr std::size_t kMaxTemplateLineBytes = 8192;
inline constexpr std::size_t kMaxFieldsPerPanel = 1000;
inline constexpr std::size_t kMaxFieldSetsPerPanel = 200;
inline constexpr std::size_t kMaxPointsPerField = 1000;

std::string_view plotKindName(PlotKind kind);
std::string_view axisScaleName(AxisScale scale);

// An axis of a binary diagram. The range is the diagram's own; the plot
// widens it where a point lies outside.
struct TemplateAxis {
    int column = 0;  // 1-based data column, counted after "SampleNo"
    std::string title;
    AxisScale scale = AxisScale::Linear;
    double min = 0;
    double max = 1;
    bool operator==(const TemplateAxis&) const = default;
};

// An apex of a triangle: the data column whose share puts a point there.
struct TemplateApex {
    int column = 0;
    std::string label;
    bool operator==(const TemplateApex&) const = default;
};

// A point of a field boundary: x and y on a binary diagram; the shares of
// the top, left and right apexes on a triangle (any scale; they are
// normalised).
struct FieldPoint {
    double a = 0;
    double b = 0;
    double c = 0;
    bool operator==(const FieldPoint&) const = default;
};

// One field: a polygon (closed when its last point repeats the first) or an
// open line, with its label. A data-density contour names its percentile;
// a smooth field is drawn as a closed smooth curve through its points.
struct FieldBoundary {
    std::string label;
    FieldPoint labelAt;
    std::vector<FieldPoint> points;  // at least two points
    int contour = 0;                 // 50, 90 ...; 0 for a plain field
    bool smooth = false;
    bool operator==(const FieldBoundary&) const = default;
};

// Where a set of fields comes from: a published figure, the IMA 2019
// dominant-constituent rule, or the user's own fields file.
enum class FieldOrigin { Published, Species, User };
std::string_view fieldOriginName(FieldOrigin origin);

// A layer of fields that is shown or hidden as one (one entry of the
// legend), with the literature it comes from. Every set has a source.
struct FieldSet {
    std::string name;    // e.g. "Stevens (1944)", "Ophiolites: chromitites"
    std::string source;  // the full reference, and where digitised coordinates come from
    std::string credit;  // the short credit line of a drawn diagram; the source when empty
    FieldOrigin origin = FieldOrigin::Published;
    bool shown = true;  // drawn when the diagram opens
    std::vector<FieldBoundary> fields;
    bool operator==(const FieldSet&) const = default;
};

enum class ApexPosition { Top = 0, Left = 1, Right = 2 };

struct TemplatePanel {
    std::string title;
    bool ternary = false;
    TemplateAxis x;                      // binary only
    TemplateAxis y;                      // binary only
    std::array<TemplateApex, 3> apexes;  // ternary only: top, left, right
    std::vector<FieldSet> fieldSets;
    bool operator==(const TemplatePanel&) const = default;
};

struct DiagramTemplate {
    std::string templateFile;  // e.g. "MgFeCrAl100_1.grf"
    std::string caption;       // the menu caption, blanks included
    std::string title;         // the caption without number and source
    std::string source;        // the literature the caption cites, or empty
    PlotKind kind = PlotKind::Binary;
    std::string dataFile;                  // bare name, e.g. "MgFeCrAl100.dat"
    std::vector<std::string> dataColumns;  // the data file's titles after "SampleNo"
    std::vector<std::string> notes;        // remarks on the data file, shown in the window
    std::vector<TemplatePanel> panels;     // Binary and Ternary: one, TernaryPair: two
    bool operator==(const DiagramTemplate&) const = default;
};

// A caption split into its parts: "[9]  100Mg/(Mg+Fe2+) - 100Cr/(Cr+Al)
// [Irvine and Findlay (1972)]" gives number "[9]", title
// "100Mg/(Mg+Fe2+) - 100Cr/(Cr+Al)" and source "Irvine and Findlay (1972)".
// The source is the bracketed part that holds a year in parentheses; runs of
// blanks in the title become one.
struct CaptionParts {
    std::string number;
    std::string title;
    std::string source;
};
CaptionParts splitCaption(std::string_view caption);

// The template of a catalogue entry, made from its catalogue row and the
// data files' table; without fields (see addFieldSets).
DiagramTemplate templateForEntry(const DiagramEntry& entry);

std::string writeTemplate(const DiagramTemplate& t);

struct TemplateParseResult {
    DiagramTemplate diagram;
    std::string error;  // empty on success; "line N: ..." otherwise
    bool ok() const { return error.empty(); }
};
TemplateParseResult parseTemplate(std::string_view text);
// Reads and parses a file; a missing, unreadable or oversized file is an
// error naming the file.
TemplateParseResult readTemplateFile(const std::filesystem::path& path);

// ---------------------------------------------------------------------------
// Fields files: the field sets of one diagram, in a file of their own named
// after the template ("Fe3CrAl_4.grf" -> "Fe3CrAl_4.fields"). The program's
// published and species fields are kept this way and built into the
// templates; a user's own file beside a template in the working folder is
// drawn on that diagram too.
//
//   qarvelion-fields 1
//   panel 1                                  (optional: which triangle of a pair)
//   fieldset "NAME" [published|species|user] [shown|hidden]
//   source "REFERENCE"                       (required for every set)
//   credit "SHORT CREDIT LINE"               (optional)
//   field "LABEL" [contour N] [smooth] at A B [C] points A B [C] A B [C] ...
//   end
//
// A set without an origin word in a fields file is the user's.

std::string fieldsFileName(std::string_view templateFile);

struct PanelFieldSet {
    int panel = 0;  // 0-based
    FieldSet set;
};

struct FieldsParseResult {
    std::vector<PanelFieldSet> sets;
    std::string error;  // empty on success; "line N: ..." otherwise
    bool ok() const { return error.empty(); }
};
// Reads the fields of a diagram; the template says how many coordinates a
// point has on each panel.
FieldsParseResult parseFieldsFile(std::string_view text, const DiagramTemplate& diagram);
FieldsParseResult readFieldsFile(const std::filesystem::path& path, const DiagramTemplate& diagram);
void addFieldSets(DiagramTemplate& diagram, std::vector<PanelFieldSet> sets);

}  // namespace qarv
