// What a drawn diagram carries for a reader and a printer: the legend below
// it (data, field layers, points that cannot be placed), field labels kept
// apart, the field sets chosen by name, printed sizes with readable text,
// the membership table as .tsv or .csv, and never "nan" or "inf".

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "diagrams/diagram_catalogue.h"
#include "diagrams/diagram_export.h"
#include "diagrams/diagram_plot.h"
#include "diagrams/diagram_template.h"
#include "plot_fixtures.h"

namespace qarv {
namespace {

DiagramTemplate templateOf(std::string_view templateFile) {
    return templateForEntry(entryFor(templateFile));
}

// A set of one field: a triangle's corner (or a binary square), optionally
// a 50 % and a 90 % contour of it.
FieldSet setOf(std::string name, FieldOrigin origin, bool shown, bool ternary,
               bool contours = false) {
    FieldSet set{name, "a test source", "", origin, shown, {}};
    const std::vector<FieldPoint> outline =
        ternary ? std::vector<FieldPoint>{{1, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {1, 0, 0}}
                : std::vector<FieldPoint>{{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}};
    const FieldPoint at = ternary ? FieldPoint{0.8, 0.1, 0.1} : FieldPoint{25, 25};
    if (contours) {
        set.fields.push_back({name + " (50%)", at, outline, 50, false});
        set.fields.push_back({name + " (90%)", at, outline, 90, false});
    } else {
        set.fields.push_back({name, at, outline, 0, false});
    }
    return set;
}

// "nan" or "inf" as a word of its own (not inside "dominant-baseline").
bool hasNonFinite(const std::string& text) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (const char* bad : {"nan", "inf", "NaN", "Inf", "NAN", "INF"}) {
        for (std::size_t at = text.find(bad); at != std::string::npos;
             at = text.find(bad, at + 1)) {
            const bool before = at > 0 && letter(text[at - 1]);
            const bool after = at + 3 < text.size() && letter(text[at + 3]);
            if (!before && !after) return true;
        }
    }
    return false;
}

const LegendEntry* entryWith(const PlotScene& s, const std::string& part) {
    for (const LegendEntry& e : s.legend)
        if (e.text.find(part) != std::string::npos) return &e;
    return nullptr;
}

// The lowest point the diagram itself reaches (its panels and their labels).
double diagramBottom(const PlotScene& s) {
    double bottom = 0;
    for (const PanelGeometry& g : s.panels) bottom = std::max(bottom, g.top + g.height);
    for (const SceneText& t : s.texts)
        if (t.role == TextRole::AxisTitle || t.role == TextRole::ApexLabel ||
            t.role == TextRole::TickLabel)
            bottom = std::max(bottom, t.at.y + t.size / 2);
    return bottom;
}

TEST(Legend, NamesTheDataTheShownLayersAndTheUsersOwn) {
    DiagramTemplate t = templateOf("Fe3CrAl_3.grf");
    t.panels[0].fieldSets = {setOf("Ophiolites", FieldOrigin::Published, true, true, true),
                             setOf("Komatiites", FieldOrigin::Published, false, true, true),
                             setOf("Stevens", FieldOrigin::Published, true, true),
                             setOf("My pods", FieldOrigin::User, true, true)};
    const PlotScene s = buildPlotScene(t, dataOf({{1, 1, 1}}, 3), {});
    ASSERT_FALSE(s.legend.empty());
    EXPECT_EQ(s.legend[0].symbol, LegendSymbol::Marker);
    EXPECT_EQ(s.legend[0].text, "1 sample");

    const LegendEntry* contoured = entryWith(s, "Ophiolites");
    ASSERT_NE(contoured, nullptr);
    EXPECT_EQ(contoured->symbol, LegendSymbol::Layer);
    EXPECT_TRUE(contoured->contours);
    EXPECT_EQ(contoured->text, "Ophiolites (50 %, 90 %)");
    const LegendEntry* plain = entryWith(s, "Stevens");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->contours);
    const LegendEntry* mine = entryWith(s, "My pods");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->text, "My pods (yours)");
    // The swatch has the colour its layer is drawn in.
    ASSERT_GE(mine->layer, 0);
    EXPECT_EQ(s.layers[static_cast<std::size_t>(mine->layer)].name, "My pods");
    EXPECT_EQ(entryWith(s, "Komatiites"), nullptr);  // hidden: not in the legend
    EXPECT_EQ(entryWith(s, "cannot be placed"), nullptr);

    // The legend lies below the diagram, inside the picture, and the SVG
    // has it as a group of its own.
    for (const LegendEntry& e : s.legend) {
        EXPECT_GT(e.at.y, diagramBottom(s)) << e.text;
        EXPECT_LT(e.at.y, s.height) << e.text;
        EXPECT_GT(e.textAt.x, e.at.x) << e.text;
    }
    const std::string svg = writeSvg(s);
    EXPECT_NE(svg.find("<g id=\"legend\">"), std::string::npos);
    EXPECT_NE(svg.find(">My pods (yours)</text>"), std::string::npos);
    EXPECT_NE(svg.find("stroke-dasharray=\"5 3\"/>\n<text"), std::string::npos);  // 90 % swatch
}

TEST(Legend, AWindowNamesTheLayersItHasRoomForAndCountsTheRest) {
    DiagramTemplate t = templateOf("Fe3CrAl_3.grf");
    for (int i = 0; i < 32; ++i)
        t.panels[0].fieldSets.push_back(setOf("Rock setting number " + std::to_string(i + 1),
                                              FieldOrigin::Published, true, true, true));
    const DiagramData data = dataOf({{1, 1, 1}, {-1, 0, 0}}, 3);
    PlotOptions window;  // 800 x 640, as a window draws it
    const PlotScene s = buildPlotScene(t, data, window);
    int named = 0;
    double top = s.height;
    for (const LegendEntry& e : s.legend) {
        named += e.symbol == LegendSymbol::Layer;
        top = std::min(top, e.at.y - kLegendTextSize);
    }
    EXPECT_GT(named, 0);
    EXPECT_LT(named, 32);
    EXPECT_GE(top, s.height * 0.7);  // the diagram keeps most of the picture
    const LegendEntry* more = entryWith(s, "more field sets");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text, "and " + std::to_string(32 - named) + " more field sets");
    EXPECT_EQ(more->symbol, LegendSymbol::More);
    // What cannot be placed is never left out; every layer is still drawn.
    EXPECT_NE(entryWith(s, "1 sample cannot be placed"), nullptr);
    EXPECT_EQ(s.layers.size(), 32u);

    // An export grows instead and names them all.
    PlotOptions exported;
    exported.footerGrows = true;
    const PlotScene grown = buildPlotScene(t, data, exported);
    named = 0;
    for (const LegendEntry& e : grown.legend) named += e.symbol == LegendSymbol::Layer;
    EXPECT_EQ(named, 32);
    EXPECT_EQ(entryWith(grown, "more field set"), nullptr);
}

// Points that cannot be placed are counted in the legend by sample, with
// the reason that fits the diagram; nothing of them reaches a picture as
// "nan" or "inf".
struct UnplaceableCase {
    const char* templateFile;
    std::vector<std::vector<double>> rows;
    std::size_t columns;
    const char* legend;
};

class Unplaceable : public ::testing::TestWithParam<UnplaceableCase> {};

TEST_P(Unplaceable, AreReportedInTheLegendAndNeverWrittenAsNaN) {
    const UnplaceableCase& c = GetParam();
    const DiagramTemplate t = templateOf(c.templateFile);
    for (bool grows : {false, true}) {
        PlotOptions options;
        options.footerGrows = grows;
        const PlotScene s = buildPlotScene(t, dataOf(c.rows, c.columns), options);
        const LegendEntry* e = entryWith(s, "cannot be placed");
        ASSERT_NE(e, nullptr) << c.templateFile;
        EXPECT_EQ(e->symbol, LegendSymbol::HollowMarker);
        EXPECT_EQ(e->text, c.legend);
        EXPECT_GT(e->at.y, diagramBottom(s));
        EXPECT_LT(e->at.y, s.height);
        if (grows) {
            EXPECT_GT(s.height, options.height);
        }
        EXPECT_FALSE(hasNonFinite(writeSvg(s))) << c.templateFile;
        for (const SceneMarker& m : s.markers) {
            EXPECT_TRUE(std::isfinite(m.at.x) && std::isfinite(m.at.y));
            EXPECT_FALSE(hasNonFinite(m.tip)) << m.tip;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Diagrams, Unplaceable,
    ::testing::Values(
        UnplaceableCase{"Fe3CrAl_3.grf",
                        {{1e308, 1e308, 1e308}, {1, 1, 1}},
                        3,
                        "1 sample cannot be placed: no positive share of the three components, or "
                        "values too large"},
        UnplaceableCase{"Al2O3TiO2_1.grf",
                        {{20, 0}, {30, -1}, {10, 0.5}},
                        2,
                        "2 samples cannot be placed: values ≤ 0 on a log axis or too large"},
        UnplaceableCase{"MgFeCrAl100_1.grf",
                        {{HUGE_VAL, 5}, {10, 20}},
                        2,
                        "1 sample cannot be placed: values too large"},
        // Pure Fe has no place in Cu - Ni - Co: one sample, though it is a
        // point of both triangles.
        UnplaceableCase{"CuNiCoFets.grf",
                        {{0, 0, 0, 3}, {1, 1, 1, 1}},
                        4,
                        "1 sample cannot be placed: no positive share of the three components, or "
                        "values too large"}));

TEST(FieldLabels, MoveOffEachOtherAndOffSampleNames) {
    // Two sets whose labels sit at one place, and a sample whose name is
    // written where a third label would be.
    DiagramTemplate t = templateOf("MgFeCrAl100_1.grf");
    t.panels[0].fieldSets = {setOf("First field", FieldOrigin::Published, true, false),
                             setOf("Second field", FieldOrigin::Published, true, false)};
    PlotOptions options;
    options.sampleNames = true;
    const PlotScene plain = buildPlotScene(t, dataOf({}, 2), options);
    std::vector<const SceneText*> labels;
    for (const SceneText& x : plain.texts)
        if (x.role == TextRole::FieldLabel) labels.push_back(&x);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_GE(std::fabs(labels[0]->at.y - labels[1]->at.y), labels[0]->size);

    // A sample right at the labels' place: its name stays, the labels move.
    const PlotScene named = buildPlotScene(t, dataOf({{24, 25}}, 2), options);
    const SceneText* name = nullptr;
    std::vector<const SceneText*> moved;
    for (const SceneText& x : named.texts) {
        if (x.role == TextRole::SampleName) name = &x;
        if (x.role == TextRole::FieldLabel) moved.push_back(&x);
    }
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->at.y, named.markers[0].at.y, 1e-9);
    for (const SceneText* l : moved)
        EXPECT_GE(std::fabs(l->at.y - name->at.y), (l->size + name->size) / 2) << l->text;
}

TEST(FieldLabels, MoveOffPointsWherePlaceIsLeft) {
    // A band of points across the whole diagram through the label's place
    // (without names): the label moves above or below the band.
    DiagramTemplate t = templateOf("MgFeCrAl100_1.grf");
    t.panels[0].fieldSets = {setOf("Banded field", FieldOrigin::Published, true, false)};
    std::vector<std::vector<double>> band;
    for (double x = 0; x <= 100; x += 1)
        for (double y : {24.0, 25.0, 26.0}) band.push_back({x, y});
    const PlotScene s = buildPlotScene(t, dataOf(band, 2), {});
    const SceneText* label = textWithRole(s, TextRole::FieldLabel, "Banded field");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(s.markers.size(), band.size());
    for (const SceneMarker& m : s.markers)
        ASSERT_GE(std::fabs(label->at.y - m.at.y), label->size * 0.6 + kMarkerRadius);
}

TEST(Tooltips, NameTheQuantityAsPlottedAndAPointOnABoundary) {
    DiagramTemplate t = templateOf("MgFeCrAl100_1.grf");
    t.panels[0].fieldSets = {setOf("Square", FieldOrigin::Published, true, false)};
    const PlotScene s = buildPlotScene(t, dataOf({{45.3, 20}, {40, 20}, {70, 70}}, 2), {});
    ASSERT_EQ(s.markers.size(), 3u);
    EXPECT_NE(s.markers[0].tip.find("\n100Mg/(Mg+Fe²⁺) = 45.3\n100Cr/(Cr+Al) = 20"),
              std::string::npos)
        << s.markers[0].tip;
    EXPECT_NE(s.markers[1].tip.find("on the boundary of Square"), std::string::npos)
        << s.markers[1].tip;
    EXPECT_NE(s.markers[2].tip.find("outside all fields"), std::string::npos) << s.markers[2].tip;
}

struct ChoiceCase {
    std::vector<std::string> wanted;
    std::vector<std::string> chosen;
    const char* error;  // a part of the error, or nullptr
};

class FieldSetChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FieldSetChoiceTest, ChoosesByExactNameInAnyCase) {
    DiagramTemplate t = templateOf("Fe3CrAl_3.grf");
    t.panels[0].fieldSets = {setOf("Ophiolites", FieldOrigin::Published, true, true),
                             setOf("Ophiolites: chromitites", FieldOrigin::Published, false, true),
                             setOf("Mine", FieldOrigin::User, true, true)};
    const ChoiceCase& c = GetParam();
    const FieldSetChoice choice = chooseFieldSets(t, c.wanted);
    if (c.error == nullptr) {
        EXPECT_TRUE(choice.ok()) << choice.error;
        EXPECT_EQ(choice.names, c.chosen);
    } else {
        EXPECT_NE(choice.error.find(c.error), std::string::npos) << choice.error;
        // Every name there is, so the user can pick one.
        for (const char* n : {"Ophiolites", "Ophiolites: chromitites", "Mine"})
            EXPECT_NE(choice.error.find("\n  " + std::string(n)), std::string::npos) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FieldSetChoiceTest,
    ::testing::Values(
        ChoiceCase{{"all"}, {"Ophiolites", "Ophiolites: chromitites", "Mine"}, nullptr},
        ChoiceCase{{"NONE"}, {}, nullptr},
        ChoiceCase{
            {"ophiolites: CHROMITITES", "mine"}, {"Ophiolites: chromitites", "Mine"}, nullptr},
        ChoiceCase{{"all", "none", "Mine", "mine"}, {"Mine"}, nullptr},
        // Exact names only: a prefix is not a name.
        ChoiceCase{{"Ophio"}, {}, "no field set \"Ophio\" in Fe3CrAl_3.grf"}));

TEST(FieldSetChoiceTest, ADiagramWithoutSetsSaysSo) {
    const FieldSetChoice choice = chooseFieldSets(templateOf("MgFeCrAl100_1.grf"), {"Ophiolites"});
    EXPECT_NE(choice.error.find("has no field sets"), std::string::npos) << choice.error;
    EXPECT_TRUE(chooseFieldSets(templateOf("MgFeCrAl100_1.grf"), {"none"}).ok());
}

struct SizeCase {
    const char* text;
    double width, height;  // width 0: an error
};

class PrintSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PrintSizes, ArePresetsOrCentimetres) {
    const SizeCase& c = GetParam();
    const PrintSizeParse r = parsePrintSize(c.text);
    if (c.width == 0) {
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find("\"single\" (8.4 cm)"), std::string::npos) << r.error;
        return;
    }
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_DOUBLE_EQ(r.size.widthCm, c.width);
    EXPECT_DOUBLE_EQ(r.size.heightCm, c.height);
}

INSTANTIATE_TEST_SUITE_P(Texts, PrintSizes,
                         ::testing::Values(SizeCase{"single", 8.4, 0}, SizeCase{"DOUBLE", 17.4, 0},
                                           SizeCase{"12x9", 12, 9}, SizeCase{"12 x 9 cm", 12, 9},
                                           SizeCase{"10.5cm", 10.5, 0}, SizeCase{"3", 0, 0},
                                           SizeCase{"61", 0, 0}, SizeCase{"12x", 0, 0},
                                           SizeCase{"x9", 0, 0}, SizeCase{"12x0", 0, 0},
                                           SizeCase{"wide", 0, 0}, SizeCase{"", 0, 0}));

// At a journal's column width every text prints at 7 pt or more, and the
// diagram takes the width it has.
struct PrintCase {
    const char* templateFile;
    double widthCm;
    double minShare;  // of the picture's width, for a plot or each triangle
};

class PrintedDiagrams : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintedDiagrams, HaveReadableTextAndUseTheirWidth) {
    const PrintCase& c = GetParam();
    DiagramTemplate t = templateOf(c.templateFile);
    for (TemplatePanel& p : t.panels)
        p.fieldSets = {setOf("Ophiolites", FieldOrigin::Published, true, p.ternary, true)};
    const std::size_t columns = t.kind == PlotKind::TernaryPair ? 4
                                : t.kind == PlotKind::Ternary   ? 3
                                                                : 2;
    const PlotOptions options = exportPlotOptions(&t, {c.widthCm, 0}, true);
    const PlotScene s = buildPlotScene(
        t, dataOf({std::vector<double>(columns, 1), std::vector<double>(columns, 1e308)}, columns),
        options);
    EXPECT_EQ(s.widthCm, c.widthCm);
    const double pointsPerUnit = s.widthCm * kPointsPerCm / s.width;
    for (const SceneText& x : s.texts) EXPECT_GE(x.size * pointsPerUnit, 6.99) << x.text;
    EXPECT_GE(kLegendTextSize * pointsPerUnit, 6.99);
    for (const PanelGeometry& g : s.panels) EXPECT_GE(g.width, c.minShare * s.width);
    // Everything lies inside the picture.
    for (const LegendEntry& e : s.legend) EXPECT_LT(e.at.y, s.height) << e.text;
    for (const SceneText& x : s.texts) EXPECT_LT(x.at.y, s.height) << x.text;
}

INSTANTIATE_TEST_SUITE_P(Columns, PrintedDiagrams,
                         ::testing::Values(PrintCase{"MgFeCrAl100_1.grf", kSingleColumnCm, 0.55},
                                           PrintCase{"Fe3CrAl_3.grf", kSingleColumnCm, 0.75},
                                           PrintCase{"CuNiCoFets.grf", kSingleColumnCm, 0.28},
                                           PrintCase{"CuNiCoFets.grf", kDoubleColumnCm, 0.38},
                                           PrintCase{"MgFeCrAl100_1.grf", 12, 0.7}));

TEST(FieldTableFile, HoldsTheChosenSetsAsTsvOrCsv) {
    DiagramTemplate t = templateOf("Fe3CrAl_3.grf");
    t.panels[0].fieldSets = {setOf("Corner", FieldOrigin::Published, true, true),
                             setOf("Hidden corner", FieldOrigin::Published, false, true)};
    DiagramData data = dataOf({{0.9, 0.05, 0.05}, {1e308, 1e308, 1e308}, {0, 1, 0}}, 3);
    data.points[0].name = "core, \"A\"";

    const std::string tsv = fieldTableFile(t, data, {}, false);
    EXPECT_EQ(tsv,
              "template\tline\tsample\tfield\tfield set\n"
              "Fe3CrAl_3.grf\t2\tcore, \"A\"\tCorner\tCorner\n"
              "Fe3CrAl_3.grf\t3\tS2\tcannot be placed\t\n"
              "Fe3CrAl_3.grf\t4\tS3\toutside all fields\t\n");
    PlotOptions both;
    both.fieldSetsChosen = true;
    both.shownFieldSets = {"Corner", "Hidden corner"};
    const std::string csv = fieldTableFile(t, data, both, true);
    EXPECT_EQ(csv,
              "template,line,sample,field,field set\r\n"
              "Fe3CrAl_3.grf,2,\"core, \"\"A\"\"\",Corner,Corner\r\n"
              "Fe3CrAl_3.grf,2,\"core, \"\"A\"\"\",Hidden corner,Hidden corner\r\n"
              "Fe3CrAl_3.grf,3,S2,cannot be placed,\r\n"
              "Fe3CrAl_3.grf,4,S3,outside all fields,\r\n");
}

}  // namespace
}  // namespace qarv
