#pragma once
// What the grapher's command line and Export dialog choose before a picture
// or a table is written: the field sets to draw (by name), the printed size
// of the picture and its resolution, and the field-membership table as a
// .tsv or .csv file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagrams/diagram_data_reader.h"
#include "diagrams/diagram_plot.h"
#include "diagrams/diagram_template.h"

namespace qarv {

// ---------------------------------------------------------------------------
// Field sets chosen by name: "all", "none", or a set's exact name in any
// case; several names add up, "none" clears what came before.

struct FieldSetChoice {
    std::vector<std::string> names;  // the template's own spelling
    std::string error;               // an unknown name, with the names there are
    bool ok() const { return error.empty(); }
};
FieldSetChoice chooseFieldSets(const DiagramTemplate& diagram,
                               const std::vector<std::string>& wanted);

// Every field set name of a diagram once, in the template's order.
std::vector<std::string> fieldSetNames(const DiagramTemplate& diagram);

// ---------------------------------------------------------------------------
// Printed sizes. A journal's single column is 8.4 cm wide, its double column
// 17.4 cm; a custom size is "W" or "WxH" in centimetres. The height follows
// the diagram's proportions unless given, and grows by the legend.

inline constexpr double kSingleColumnCm = 8.4;
inline constexpr double kDoubleColumnCm = 17.4;
inline constexpr double kMinPrintCm = 4;
inline constexpr double kMaxPrintCm = 60;
// Picture units per printed point: the smallest text of a diagram (10
// units: tick labels of a triangle, sample names, credits) prints at 7 pt.
inline constexpr double kUnitsPerPoint = 10.0 / 7.0;
inline constexpr double kPointsPerCm = 72 / 2.54;

struct PrintSize {
    double widthCm = 0;   // 0: the screen size (picture units as pixels)
    double heightCm = 0;  // 0: from the diagram's proportions
};

// "single", "double", "W" or "WxH" with an optional "cm" ("12x9", "12 x 9
// cm"); an error says what is accepted.
struct PrintSizeParse {
    PrintSize size;
    std::string error;
    bool ok() const { return error.empty(); }
};
PrintSizeParse parsePrintSize(std::string_view text);

// The resolutions offered for PNG; any whole number from kMinDpi to kMaxDpi
// is accepted.
inline constexpr int kPrintDpi[] = {300, 600};
inline constexpr int kMinDpi = 72;
inline constexpr int kMaxDpi = 1200;
// A PNG without a printed size: two pixels per picture unit, recorded as
// this resolution (a unit is a point in PDF).
inline constexpr int kScreenPngDpi = 144;

// The picture options of an export: on screen the window's proportions
// (wider for a pair of triangles); at a printed size its width, and the
// height given or the one the diagram needs. The legend makes the picture
// taller unless a height is given.
PlotOptions exportPlotOptions(const DiagramTemplate* diagram, const PrintSize& size,
                              bool sampleNames);

// ---------------------------------------------------------------------------
// The field-membership table (fieldTable) with the chosen sets, as a .tsv
// file or as a .csv file (RFC 4180: cells with a comma, quote or line
// break quoted).
std::string fieldTableFile(const DiagramTemplate& diagram, const DiagramData& data,
                           const PlotOptions& options, bool csv);

}  // namespace qarv
