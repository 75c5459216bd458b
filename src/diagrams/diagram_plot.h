#pragma once
// A diagram as a drawable scene: lines, texts and one marker per sample, in
// picture coordinates (units of the picture, x to the right, y downwards).
// The grapher's window paints a scene; writeSvg turns one into an SVG
// document.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "diagrams/diagram_data_reader.h"
#include "diagrams/diagram_template.h"

namespace qarv {

struct ScenePoint {
    double x = 0;
    double y = 0;
};

enum class StrokeRole { Frame, Grid, Tick, Field };

struct SceneLine {
    ScenePoint from;
    ScenePoint to;
    StrokeRole role = StrokeRole::Frame;
};

// A field's outline. Fields belong to a layer of the scene; a data-density
// contour names its percentile (the outer, 90 % contours are dashed).
struct ScenePolyline {
    std::vector<ScenePoint> points;
    StrokeRole role = StrokeRole::Field;
    int layer = -1;
    int contour = 0;
};

// A set of fields as drawn: one entry of the legend.
struct SceneLayer {
    std::string name;
    FieldOrigin origin = FieldOrigin::Published;
    int panel = 0;
    int colour = 0;  // the set's place among those shown: fieldColour, fieldDashes
};

enum class TextRole {
    Title,
    Source,
    PanelTitle,
    AxisTitle,
    TickLabel,
    ApexLabel,
    FieldLabel,
    SampleName,
    Message,
    Legend
};
enum class TextAnchor { Start, Middle, End };
// The face of the font a text is drawn in.
enum class TextFace { Regular, Bold, Italic };
inline constexpr int kTextFaceCount = 3;
TextFace textFace(TextRole role);

// A line of text whose vertical middle lies at `at`; `angle` turns it
// clockwise about that point, in degrees.
struct SceneText {
    ScenePoint at;
    std::string text;  // UTF-8
    TextRole role = TextRole::Title;
    TextAnchor anchor = TextAnchor::Middle;
    double size = 12;  // font size in picture units
    double angle = 0;
    int layer = -1;  // a field label's layer
};

struct SceneMarker {
    ScenePoint at;
    std::string name;  // the sample name
    std::string tip;   // name and values, for a tooltip
    int panel = 0;
    int line = 0;           // the data file's line
    bool offScale = false;  // the point could not be placed where its values say
};

// Where a panel lies in the picture, so points can be placed on it.
struct PanelGeometry {
    bool ternary = false;
    // Binary: the plot rectangle and the axes' final ranges.
    double left = 0, top = 0, width = 0, height = 0;
    AxisScale xScale = AxisScale::Linear, yScale = AxisScale::Linear;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    // Ternary: the apexes, top, lower left, lower right.
    std::array<ScenePoint, 3> apex{};
};

// An entry of the legend below the diagram: the data's marker, a field
// layer's swatch (a solid line, and a dashed one beside it where the layer
// has 50 % and 90 % contours), or the hollow marker of the points that
// cannot be placed; or no symbol, for the count of layers a picture of
// fixed size has no room to name.
enum class LegendSymbol { Marker, HollowMarker, Layer, More };

struct LegendEntry {
    LegendSymbol symbol = LegendSymbol::Marker;
    ScenePoint at;      // the symbol's left end, at the text's vertical middle
    ScenePoint textAt;  // the text's start
    std::string text;
    int layer = -1;         // a layer's index into PlotScene::layers
    bool contours = false;  // solid 50 % and dashed 90 % swatches
};

// The legend's symbols, in picture units.
inline constexpr double kLegendTextSize = 11;
inline constexpr double kLegendSwatch = 18;    // one line swatch
inline constexpr double kLegendSwatchGap = 4;  // between the 50 % and 90 % swatches
inline constexpr double kMarkerRadius = 4.5;
// The width a legend entry's symbol takes before its text.
double legendSymbolWidth(const LegendEntry& entry);

struct PlotScene {
    double width = 0;
    double height = 0;
    std::vector<SceneLine> lines;
    std::vector<ScenePolyline> polylines;
    std::vector<SceneText> texts;
    std::vector<SceneMarker> markers;
    std::vector<PanelGeometry> panels;
    std::vector<SceneLayer> layers;
    // Points that could not be placed where their values say (drawn hollow).
    std::size_t unplaceable = 0;
    std::vector<LegendEntry> legend;
    // The printed width of the picture; 0 when its units are screen pixels.
    double widthCm = 0;
};

struct PlotOptions {
    double width = 800;        // the picture's size; a pair of triangles takes this
    double height = 640;       // width for both; 0: as high as the diagram needs at that width
    bool sampleNames = false;  // write each sample's name beside its marker
    // The field sets to draw, by name; when not chosen, the sets the
    // template marks as shown.
    bool fieldSetsChosen = false;
    std::vector<std::string> shownFieldSets = {};
    // The legend and credit lines below the diagram make the picture taller
    // (an exported picture) instead of taking room from the diagram (a
    // window of fixed size).
    bool footerGrows = false;
    // The printed width (PlotScene::widthCm); 0 for a picture on screen.
    double widthCm = 0;
};

// How many samples there are, as "1 sample" or "N samples".
std::string sampleCount(std::size_t n);

// The template with its field sets shown or hidden as the options choose.
DiagramTemplate withChosenFieldSets(const DiagramTemplate& diagram, const PlotOptions& options);

// The colour of a field layer, as "#rrggbb". The palette has eight colours;
// the sets shown beyond them take the colours again with a dash pattern of
// their own (fieldDashes), so that up to 32 sets shown together stay apart.
std::string_view fieldColour(int colour);
// The dash pattern of a field layer's outlines as SVG writes it (lengths in
// drawing units at a stroke of 1.4, dash and gap alternating), or empty for
// a solid line: solid for the first eight sets, then dashed, dotted and
// dash-dotted, eight sets each; beyond 32 the patterns repeat.
std::string_view fieldDashes(int colour);

// The diagram with the data's points. A data file whose titles differ from
// the template's columns still plots (by column number); `message`, when not
// empty, is written across the diagram (a missing data file, no points).
PlotScene buildPlotScene(const DiagramTemplate& diagram, const DiagramData& data,
                         const PlotOptions& options, std::string_view message = {});
// A picture holding only a message (no template to draw).
PlotScene messageScene(std::string_view message, const PlotOptions& options);

// Points placed on a panel: binary by value (no clamping), ternary by the
// shares of the top, left and right components (normalised by their sum).
ScenePoint placeBinary(const PanelGeometry& panel, double x, double y);
ScenePoint placeTernary(const PanelGeometry& panel, double top, double left, double right);

// Tick values of a linear axis: multiples of 1, 2, 2.5 or 5 times a power
// of ten, five to eight of them over the range.
double niceTickStep(double range);

// The SVG document of a scene; every marker is a <g class="marker"> with
// the sample name as its <title>. `fontStyle`, where given, is a <style>
// element (the picture's font faces, svg_fonts.h) put at its start.
std::string writeSvg(const PlotScene& scene, std::string_view fontStyle = {});

// What the window shows when a diagram cannot be drawn with data: the
// reason the data file gave, or that it holds no samples.
std::string noPointsMessage(const DiagramTemplate& diagram);

}  // namespace qarv
