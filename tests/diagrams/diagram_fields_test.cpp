// The classification fields of the diagrams: the shipped fields files, where
// points fall among the fields, the fields files a user writes, and the
// fields as drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "calc/calculation_run.h"
#include "calc/row_calculation.h"
#include "diagrams/diagram_catalogue.h"
#include "diagrams/diagram_data_files.h"
#include "diagrams/diagram_data_reader.h"
#include "diagrams/diagram_document.h"
#include "diagrams/diagram_fields.h"
#include "diagrams/diagram_plot.h"
#include "diagrams/diagram_template.h"
#include "results/results_layout.h"
#include "results/sample_row.h"
#include "sheet/analysis_file.h"
#include "sheet/analysis_sheet.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

// Searches the catalogue linearly and returns the first entry whose template file matches. If no
// entry matches it throws, so a misspelt name stops the test with that name in the message.
const DiagramEntry& entryFor(std::string_view templateFile) {
    for (const DiagramEntry& e : diagramCatalogue())
        if (e.templateFile == templateFile) return e;
    throw std::runtime_error("no catalogue entry " + std::string(templateFile));
}

// A template with the fields of its shipped fields file.
DiagramTemplate withShippedFields(std::string_view templateFile) {
    // The fields file is read against the template it belongs to, so the reader can check the
    // file's points against that template's panels and axes. The check is EXPECT, not ASSERT, so
    // the template is still returned after a failed read, with whatever sets the read holds.
    DiagramTemplate t = templateForEntry(entryFor(templateFile));
    FieldsParseResult read =
        readFieldsFile(fs::path(QARVELION_FIELDS_DIR) / fieldsFileName(templateFile), t);
    EXPECT_TRUE(read.ok()) << read.error;
    addFieldSets(t, std::move(read.sets));
    return t;
}

// The templates that have a shipped fields file.
std::vector<std::string> templatesWithFields() {
    // Goes through the catalogue in order and keeps each template whose fields file exists in
    // QARVELION_FIELDS_DIR. The tests built on it therefore cover whatever is shipped.
    std::vector<std::string> names;
    for (const DiagramEntry& e : diagramCatalogue())
        if (fs::exists(fs::path(QARVELION_FIELDS_DIR) / fieldsFileName(e.templateFile)))
            names.emplace_back(e.templateFile);
    return names;
}

// The expected templates with shipped fields, in three groups. The first test compares the union
// of the three with what is actually shipped.
const std::vector<std::string> kStevens = {"Fe3CrAl_3.grf"};
const std::vector<std::string> kBarnesRoeder = {"Fe3CrAl_4.grf", "FeFeMgCrCrAl_1.grf",
                                                "Fe2MgFe3CrAl.grf"};
const std::vector<std::string> kSpeciesDiagrams = {
    "Fe2CuMg.grf",   "CuZnMn.grf",     "MnMgCu.grf",     "MgMnV2.grf",   "Fe2CoMg.grf",
    "CoZnMn.grf",    "MnMgCo.grf",     "MgMnNi.grf",     "Fe2CuMg1.grf", "CuZnMn1.grf",
    "MnMgCu1.grf",   "MgMnNi1.grf",    "ZnFeMn.grf",     "ZnMgFe1.grf",  "MgCuZn.grf",
    "Fe2CoMn.grf",   "VCrFe3.grf",     "FeVCr.grf",      "CrFeAl.grf",   "MnFeAl.grf",
    "MgFe2CrAl.grf", "Fe2MgFe3Al.grf", "Fe3AlFe2Mg.grf", "ZnMnFe3Al.grf"};

// The labels of the fields that hold a point, boundaries marked.
std::vector<std::string> labelsAt(const TemplatePanel& panel, FieldPoint value) {
    // One text for each hit that locateInFields reports, in the order the hits come. The result is
    // empty when the point is outside every field. Callers sort the labels before comparing them.
    std::vector<std::string> labels;
    for (const FieldHit& hit : locateInFields(panel, value).hits)
        labels.push_back(hitText(panel, hit));
    return labels;
}

TEST(ShippedFields, TheFieldsOfEveryDiagramThatHasThemAreShipped) {
    // Both lists are sorted because templatesWithFields follows catalogue order. They are compared
    // as vectors, so a template listed twice also shows up as a mismatch.
    std::vector<std::string> expected = kStevens;
    expected.insert(expected.end(), kBarnesRoeder.begin(), kBarnesRoeder.end());
    expected.insert(expected.end(), kSpeciesDiagrams.begin(), kSpeciesDiagrams.end());
    std::vector<std::string> shipped = templatesWithFields();
    std::sort(expected.begin(), expected.end());
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(shipped, expected);
}

// Every set names its source and credit; every field is a closed outline
// whose label lies inside it; the template with its fields reads back as
// written.
TEST(ShippedFields, EverySetHasASourceAndEveryFieldHoldsItsLabel) {
    for (const std::string& name : templatesWithFields()) {
        SCOPED_TRACE(name);
        const DiagramTemplate t = withShippedFields(name);
        // Writing the template and parsing it back must give an equal template, so every field set
        // survives the text format.
        const TemplateParseResult back = parseTemplate(writeTemplate(t));
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_EQ(back.diagram, t);
        for (const TemplatePanel& p : t.panels) {
            for (std::size_t s = 0; s < p.fieldSets.size(); ++s) {
                const FieldSet& set = p.fieldSets[s];
                EXPECT_FALSE(set.source.empty());
                EXPECT_FALSE(set.credit.empty());
                for (std::size_t f = 0; f < set.fields.size(); ++f) {
                    const FieldBoundary& field = set.fields[f];
                    SCOPED_TRACE(field.label);
                    // A closed outline repeats its first point at the end, so four points make the
                    // smallest triangle.
                    ASSERT_GE(field.points.size(), 4u);
                    EXPECT_EQ(field.points.front(), field.points.back());
                    // Only set s is left shown, so any hit with field index f can only be this
                    // field. A field of another set with the same index cannot make the check
                    // pass.
                    TemplatePanel only = p;
                    for (FieldSet& other : only.fieldSets) other.shown = false;
                    only.fieldSets[s].shown = true;
                    bool holdsLabel = false;
                    for (const FieldHit& hit : locateInFields(only, field.labelAt).hits)
                        holdsLabel = holdsLabel || (hit.field == f && !hit.onBoundary);
                    EXPECT_TRUE(holdsLabel);
                }
            }
        }
    }
}

// Stevens (1944): Fe3+ above 75 % is magnetite; 50-75 % and 25-50 % split at
// Cr = Al; below 25 % Al under 25 % is chromite, Cr under 25 % hercynite,
// and the rest split at Cr = Al.
std::string stevensField(double fe3, double cr, double al) {
    // Fe3+ is tested first, then Al under 25 before Cr under 25, and the comparisons are strict.
    // For example, (10.3, 70.17, 19.53) gives Chromite, and (10.3, 40.17, 49.53) reaches the last
    // line and gives Picotite.
    if (fe3 > 75) return "Magnetite";
    if (fe3 > 50) return cr > al ? "Cr-magnetite" : "Al-magnetite";
    if (fe3 > 25) return cr > al ? "Ferrian chromite" : "Ferrian picotite";
    if (al < 25) return "Chromite";
    if (cr < 25) return "Hercynite";
    return cr > al ? "Al-chromite" : "Picotite";
}

TEST(ShippedFields, EveryStevensPointFallsInTheOneFieldItsThresholdsGive) {
    const DiagramTemplate t = withShippedFields("Fe3CrAl_3.grf");
    const TemplatePanel& p = t.panels[0];
    // Counts the grid points that were checked.
    int points = 0;
    // A grid whose points never lie on a threshold (Fe3+ and Cr end in .3
    // and .17, so neither Fe3+, Cr = Al nor Al or Cr = 25 is ever met).
    for (int i = 0; i < 100; ++i) {
        // i + j is at most 98, so Al = 100 − (i + j) − 0.47 is at least 1.53 and always positive.
        // The grid holds 99 + 98 + … + 1 = 4950 points, which clears the bound of 4000 below. Cr −
        // Al = i + 2j − 99.36 always ends in .64, so the point is never on Cr = Al.
        for (int j = 0; i + j < 99; ++j) {
            const double fe3 = i + 0.3, cr = j + 0.17, al = 100 - fe3 - cr;
            const std::vector<std::string> labels = labelsAt(p, {fe3, cr, al});
            // Points off every threshold must give exactly one hit and no boundary hit.
            ASSERT_EQ(labels.size(), 1u) << fe3 << " " << cr << " " << al;
            EXPECT_EQ(labels[0], stevensField(fe3, cr, al)) << fe3 << " " << cr << " " << al;
            ++points;
        }
    }
    EXPECT_GT(points, 4000);
    // On a line, the point is on the boundary of the fields the line parts.
    struct Case {
        FieldPoint at;
        std::vector<std::string> labels;
    };
    // (80, 10, 10) lies inside Magnetite. (75, 20, 5) sits on Fe3+ = 75 with Cr > Al. (40, 30, 30)
    // sits on Cr = Al in the 25–50 band. (10, 65, 25) sits on Al = 25 with Cr > Al, between
    // Chromite and Al-chromite.
    const std::vector<Case> onLines = {
        {{80, 10, 10}, {"Magnetite"}},
        {{75, 20, 5}, {"on the boundary of Magnetite", "on the boundary of Cr-magnetite"}},
        {{40, 30, 30},
         {"on the boundary of Ferrian chromite", "on the boundary of Ferrian picotite"}},
        {{10, 65, 25}, {"on the boundary of Chromite", "on the boundary of Al-chromite"}},
    };
    for (const Case& c : onLines) {
        std::vector<std::string> got = labelsAt(p, c.at);
        std::vector<std::string> want = c.labels;
        // Both lists are sorted because the order of the hits is not part of what is checked.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.at.a << " " << c.at.b << " " << c.at.c;
    }
}

// Each end-member of a species diagram lies in a field of its own: the
// apexes of a triangle, the corners of a two-ratio diagram.
TEST(ShippedFields, EachEndMemberOfASpeciesDiagramHasItsOwnField) {
    // For each species diagram, the end-members are either the three 100 % apexes or the four
    // corners of the axis ranges with c at 0. Each must fall inside exactly one field, and all of
    // them in different fields.
    for (const std::string& name : kSpeciesDiagrams) {
        SCOPED_TRACE(name);
        const DiagramTemplate t = withShippedFields(name);
        const TemplatePanel& p = t.panels[0];
        std::vector<FieldPoint> ends;
        if (p.ternary) {
            ends = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
        } else {
            ends = {{p.x.min, p.y.min, 0},
                    {p.x.max, p.y.min, 0},
                    {p.x.min, p.y.max, 0},
                    {p.x.max, p.y.max, 0}};
        }
        std::set<std::size_t> fields;
        for (const FieldPoint& end : ends) {
            const PointInFields where = locateInFields(p, end);
            ASSERT_EQ(where.hits.size(), 1u) << end.a << " " << end.b << " " << end.c;
            // Only the field index is collected. A set of three or four distinct indices shows
            // that no two end-members share a field.
            fields.insert(where.hits[0].field);
        }
        EXPECT_EQ(fields.size(), ends.size());
    }
}

// Whether a species field's label names the species: the species itself, or
// a site-dominance label that names it in parentheses.
bool labelNames(const std::string& label, const std::string& species) {
    // Matches the label exactly, or finds the lowercased species in parentheses. For example,
    // species "Chromite" matches any label that contains "(chromite)". The cast to unsigned char
    // keeps tolower defined for bytes above 127.
    if (label == species) return true;
    std::string lower = species;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return label.find("(" + lower + ")") != std::string::npos;
}

// The 330 GEOROC analyses as the species diagrams plot them (the values as
// their data files hold them) fall in the field of the species the program
// names them. Labels that name a site's dominant cation only ("Mg-dominant
// A") cannot be compared with a name; there each point must lie in one
// field. Points within rounding of a boundary are counted, not failed.
TEST(ShippedFields, RealAnalysesFallInTheFieldOfTheirSpecies) {
    // These settings format the rows both for the filter and for the text columns that are parsed
    // back below, so both see the same numbers.
    const NumberFormatSettings settings{",", "."};
    std::vector<std::pair<SampleRow, RowResults>> rows;
    for (const char* file : {"georoc_1.dor", "georoc_2.dor"}) {
        AnalysisSheet sheet;
        ASSERT_TRUE(
            openAnalysisFile(sheet, fs::path(QARVELION_TEST_DATA_DIR) / "realdata" / file).ok);
        // Rows whose species text is empty are skipped. Both the texts and the numeric results are
        // kept, because a diagram value comes from either one.
        for (int r = 1; r <= kLastDataRow; ++r) {
            RowResults results = calculateRow(readRowInput(sheet, r));
            SampleRow texts = formatSampleRow(results, settings);
            if (!texts[rc::kOxySpecies].empty()) rows.emplace_back(texts, results);
        }
    }
    // Guards against the files losing their rows, which would make the counts below meaningless.
    ASSERT_GT(rows.size(), 300u);

    int compared = 0, nearBoundary = 0, siteOnly = 0;
    for (const std::string& name : kSpeciesDiagrams) {
        SCOPED_TRACE(name);
        const DiagramTemplate t = withShippedFields(name);
        const TemplatePanel& p = t.panels[0];
        // Finds the data file that the template plots. If more than one file has that name, the
        // last one wins.
        const DiagramDataFile* file = nullptr;
        for (const DiagramDataFile& f : diagramDataFiles())
            if (f.fileName == t.dataFile) file = &f;
        ASSERT_NE(file, nullptr);
        for (const auto& [texts, results] : rows) {
            // Skips rows that the diagram's data file would not list.
            if (!passesFilter(*file, texts, results, settings)) continue;
            std::vector<double> values;
            // A value comes either from a function of the results or from the formatted text of a
            // column parsed back. In the second case the point is rounded as the data file holds
            // it, which is why boundary tolerance is needed below.
            for (const DiagramValue& v : file->values) {
                double x = 0;
                if (v.plain != nullptr) {
                    x = v.plain(results);
                } else {
                    ASSERT_TRUE(
                        parseDataNumber(texts[static_cast<std::size_t>(v.resultColumn)], x));
                }
                values.push_back(x);
            }
            // Template columns are numbered from 1, so column(1) reads values[0].
            auto column = [&](int c) { return values[static_cast<std::size_t>(c - 1)]; };
            // A ternary panel takes its three apex columns; a binary panel takes x and y, with c
            // left at 0.
            const FieldPoint value =
                p.ternary ? FieldPoint{column(p.apexes[0].column), column(p.apexes[1].column),
                                       column(p.apexes[2].column)}
                          : FieldPoint{column(p.x.column), column(p.y.column), 0};
            const std::string& species = texts[rc::kOxySpecies];
            const PointInFields where = locateInFields(p, value);
            ASSERT_TRUE(where.placeable) << species;
            ASSERT_FALSE(where.hits.empty()) << species << " lies outside every field";
            // A hit can be compared with a species name unless its label says "dominant" without a
            // parenthesis. "Mg-dominant A" cannot be compared; a "dominant" label that names a
            // species in parentheses can.
            bool named = false, boundary = false, anyNames = false;
            for (const FieldHit& hit : where.hits) {
                const std::string& label = p.fieldSets[hit.set].fields[hit.field].label;
                anyNames = anyNames || label.find("dominant") == std::string::npos ||
                           label.find('(') != std::string::npos;
                named = named || labelNames(label, species);
                boundary = boundary || hit.onBoundary;
            }
            // When no hit can be compared, the point is counted as site-only and must lie in
            // exactly one field.
            if (!anyNames) {
                ++siteOnly;
                EXPECT_EQ(where.hits.size(), 1u);
                continue;
            }
            ++compared;
            if (named) continue;
            // Not the species' field: only a point the data file's rounding
            // puts on or across a boundary may do that.
            const std::optional<PlanePoint> at = toPlane(p, value);
            ASSERT_TRUE(at.has_value());
            double nearest = 1;
            for (const FieldBoundary& f : p.fieldSets[0].fields) {
                std::vector<PlanePoint> outline;
                for (const FieldPoint& q : fieldOutline(f, p.ternary))
                    outline.push_back(*toPlane(p, q));
                for (std::size_t i = 1; i < outline.size(); ++i) {
                    const double dx = outline[i].x - outline[i - 1].x,
                                 dy = outline[i].y - outline[i - 1].y;
                    const double len2 = dx * dx + dy * dy;
                    // u is where the point projects onto the segment. Clamping it to [0, 1] gives
                    // the nearest point of the segment. Take segment (0,0)–(2,0): point (1, 0.5)
                    // gives u = 0.5 and distance 0.5, while point (3, 1) gives u = 1.5, clamped to
                    // 1, and distance √2. A zero-length segment uses its start point.
                    double u =
                        len2 > 0
                            ? ((at->x - outline[i - 1].x) * dx + (at->y - outline[i - 1].y) * dy) /
                                  len2
                            : 0;
                    u = std::clamp(u, 0.0, 1.0);
                    nearest = std::min(nearest, std::hypot(outline[i - 1].x + u * dx - at->x,
                                                           outline[i - 1].y + u * dy - at->y));
                }
            }
            // The point passes if one of its hits was on a boundary, or if it lies within 1e-3
            // plane units of an outline. nearBoundary counts every point that gets this far.
            EXPECT_TRUE(boundary || nearest < 1e-3)
                << species << " at " << value.a << " " << value.b << " " << value.c
                << " lies in another species' field";
            ++nearBoundary;
        }
    }
    // Prints the three counts so a run shows how many points were truly compared.
    std::cout << "[ fields ] " << compared << " points compared with their species, "
              << nearBoundary << " on or within rounding of a boundary, " << siteOnly
              << " on site-dominance fields\n";
    EXPECT_GT(compared, 300);
}

TEST(LocatingPoints, PointsThatCannotBePlacedAreToldApart) {
    // The binary template gets a user box spanning x 0–20 and y 0.1–10 on its log y axis, with its
    // label at (10, 1).
    DiagramTemplate tri = withShippedFields("Fe2CuMg.grf");
    DiagramTemplate bin = templateForEntry(entryFor("Al2O3Fe2Fe3_1.grf"));  // log y axis
    bin.panels[0].fieldSets.push_back(
        {"S",
         "test",
         "",
         FieldOrigin::User,
         true,
         {{"Box", {10, 1, 0}, {{0, 0.1, 0}, {20, 0.1, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0.1, 0}}}}});
    // Three shares of 1e308 add up to infinity, while 1e300 + 2 × 1e299 is still finite, so the
    // first case cannot be placed and the large-shares case can.
    const double huge = 1e308, inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        const TemplatePanel& panel;
        FieldPoint value;
        bool placeable;
        std::vector<std::string> labels;
    };
    // Unplaceable cases expect no labels. The centre (1, 1, 1) touches all three fields. On the
    // log axis, y = 0 or below cannot be placed. (20, 1) lies on the box's right edge, and (30, 1)
    // is placeable but outside the box.
    const std::vector<Case> cases = {
        {"shares that overflow", tri.panels[0], {huge, huge, huge}, false, {}},
        {"infinite share", tri.panels[0], {inf, 0, 0}, false, {}},
        {"not a number", tri.panels[0], {nan, 1, 1}, false, {}},
        {"negative share", tri.panels[0], {-1, 1, 1}, false, {}},
        {"all shares 0", tri.panels[0], {0, 0, 0}, false, {}},
        {"the centre is on every boundary",
         tri.panels[0],
         {1, 1, 1},
         true,
         {"on the boundary of Hercynite", "on the boundary of Spinel",
          "on the boundary of Thermaerogenite"}},
        {"large but finite shares", tri.panels[0], {1e300, 1e299, 1e299}, true, {"Hercynite"}},
        {"0 on a log axis", bin.panels[0], {5, 0, 0}, false, {}},
        {"negative on a log axis", bin.panels[0], {5, -1, 0}, false, {}},
        {"inside", bin.panels[0], {5, 1, 0}, true, {"Box"}},
        {"outside", bin.panels[0], {30, 1, 0}, true, {}},
        {"on an edge", bin.panels[0], {20, 1, 0}, true, {"on the boundary of Box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Placeability and labels are checked separately, so an unplaceable point must also give
        // no labels.
        const PointInFields where = locateInFields(c.panel, c.value);
        EXPECT_EQ(where.placeable, c.placeable);
        std::vector<std::string> got = labelsAt(c.panel, c.value);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.labels);
    }
}

TEST(LocatingPoints, TheTableListsEveryPointWithItsFields) {
    DiagramTemplate t = withShippedFields("MgFe2CrAl.grf");
    DiagramData data;
    data.titles = {"Mg/(Mg+Fe2)", "Cr/(Cr+Al)"};
    // The third member of each point is the line number written to the table. "far" has finite
    // coordinates, so it is expected as outside all fields, not as unplaceable.
    data.points = {{"sp 1", {0.8, 0.2}, 2},
                   {"=cmd", {0.3, 0.5}, 3},
                   {"far", {1e308, -1}, 4},
                   {"beyond", {1.5, 0.2}, 5}};
    // The table has one row per hit, so the point on two boundaries gets two rows. A name starting
    // with "=" gets a leading apostrophe, so a spreadsheet does not read it as a formula. Rows
    // outside every field leave the field set column empty.
    const std::string table = fieldTable(t, data);
    // The set name is taken from the shipped file, so a renamed set does not break the expected
    // text.
    const std::string set = t.panels[0].fieldSets[0].name;
    EXPECT_EQ(table,
              "template\tline\tsample\tfield\tfield set\n"
              "MgFe2CrAl.grf\t2\tsp 1\tSpinel\t" +
                  set + "\n" + "MgFe2CrAl.grf\t3\t'=cmd\ton the boundary of Hercynite\t" + set +
                  "\n" + "MgFe2CrAl.grf\t3\t'=cmd\ton the boundary of Chromite\t" + set + "\n" +
                  "MgFe2CrAl.grf\t4\tfar\toutside all fields\t\n"
                  "MgFe2CrAl.grf\t5\tbeyond\toutside all fields\t\n");

    // Shares too large to add up cannot be placed, and say so.
    DiagramData overflow;
    // Three shares of 1e308 overflow when added, so the row reads "cannot be placed" and has no
    // set.
    overflow.titles = {"Fe2+", "Cu", "Mg"};
    overflow.points = {{"huge", {1e308, 1e308, 1e308}, 2}};
    EXPECT_EQ(fieldTable(withShippedFields("Fe2CuMg.grf"), overflow),
              "template\tline\tsample\tfield\tfield set\n"
              "Fe2CuMg.grf\t2\thuge\tcannot be placed\t\n");
}

// ---------------------------------------------------------------------------
// Fields files as a user writes them.

TEST(FieldsFiles, AUsersFileReadsWithItsSourceOnEverySet) {
    // A template with two panels. The leading "#" line comes before the header. "panel 2" sends
    // the following sets to panel index 1. The first source line comes before its fieldset and
    // still reaches it. "hidden" sets shown to false, and "contour 90 smooth" set the field's
    // contour and smoothing.
    const DiagramTemplate pair = templateForEntry(entryFor("CuNiCoFets.grf"));
    const FieldsParseResult read = parseFieldsFile(
        "# my fields\n"
        "qarvelion-fields 1\n"
        "source \"Me (2026), Fig. 2, digitised by hand\"\n"
        "fieldset \"Ores\"\n"
        "field \"Ore A\" at 50 25 25 points 100 0 0 0 100 0 0 0 100 100 0 0\n"
        "panel 2\n"
        "fieldset \"Veins\" hidden\n"
        "source \"You (2025)\"\n"
        "field \"Vein\" contour 90 smooth at 1 1 1 points 1 0 0 0 1 0 0 0 1 1 0 0\n"
        "end\n",
        pair);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.sets.size(), 2u);
    EXPECT_EQ(read.sets[0].panel, 0);
    EXPECT_EQ(read.sets[0].set.source, "Me (2026), Fig. 2, digitised by hand");
    EXPECT_EQ(read.sets[0].set.origin, FieldOrigin::User);
    EXPECT_TRUE(read.sets[0].set.shown);
    EXPECT_EQ(read.sets[1].panel, 1);
    EXPECT_EQ(read.sets[1].set.source, "You (2025)");
    EXPECT_FALSE(read.sets[1].set.shown);
    EXPECT_EQ(read.sets[1].set.fields[0].contour, 90);
    EXPECT_TRUE(read.sets[1].set.fields[0].smooth);
}

TEST(FieldsFiles, DamagedFilesGiveAClearReason) {
    // A triangle, and a binary template with a log y axis. head supplies a header, a set and its
    // source, so most cases damage only their field line. Each case checks that the message
    // contains the reason, not the whole text.
    const DiagramTemplate tri = templateForEntry(entryFor("Fe3CrAl_2.grf"));
    const DiagramTemplate logY = templateForEntry(entryFor("Al2O3TiO2_1.grf"));
    const std::string head = "qarvelion-fields 1\nfieldset \"S\"\nsource \"Me (2026)\"\n";
    struct Case {
        const char* name;
        const DiagramTemplate& diagram;
        std::string text;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"empty", tri, "", "empty"},
        {"a template instead", tri, "qarvelion-diagram 2\n", "not a Qarvelion fields file"},
        {"newer format", tri, "qarvelion-fields 9\nend\n", "newer"},
        {"no source", tri,
         "qarvelion-fields 1\nfieldset \"Mine\"\nfield \"F\" at 1 1 1 points 1 0 0 0 1 0\nend\n",
         "\"Mine\" has no \"source\" line"},
        {"no set", tri, "qarvelion-fields 1\nend\n", "no \"fieldset\""},
        {"field before a set", tri,
         "qarvelion-fields 1\nsource \"x\"\nfield \"F\" at 1 1 1 points 1 0 0 0 1 0\nend\n",
         "must follow a \"fieldset\""},
        {"truncated", tri, head + "field \"F\" at 1 1 1 points 1 0 0 0 1 0\n", "truncated"},
        {"two numbers on a triangle", tri, head + "field \"F\" at 1 1 points 1 0 0 1\nend\n",
         "\"field\" takes a label"},
        {"negative share", tri, head + "field \"F\" at 1 1 1 points 1 0 0 -1 1 1\nend\n",
         "shares of 0 or more"},
        {"no panel 2", tri, "qarvelion-fields 1\npanel 2\nend\n", "the number of a panel"},
        {"template keyword", tri, "qarvelion-fields 1\ncaption \"x\"\nend\n",
         "unknown keyword \"caption\" in a fields file"},
        {"text in a number", tri, head + "field \"F\" at 1 1 1 points 1 0 0 x 1 0\nend\n",
         "must be numbers"},
        {"0 on a log axis", logY, head + "field \"F\" at 1 1 points 1 0 2 1\nend\n",
         "at or below 0 on a log axis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldsParseResult r = parseFieldsFile(c.text, c.diagram);
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

// A format 1 template keeps its fields, under the source its one
// "field-source" line names.
TEST(FieldsFiles, FormatOneTemplatesStillRead) {
    // A format 1 template gives its fields one set, with the source named by its field-source
    // line.
    const TemplateParseResult r = parseTemplate(
        "qarvelion-diagram 1\ntemplate \"T.grf\"\ncaption \"[1] T\"\nkind binary\n"
        "data \"T.dat\"\ncolumns \"X\" \"Y\"\nfield-source \"Old (1990)\"\n"
        "panel binary \"\"\nx 1 linear 0 1 \"X\"\ny 2 linear 0 1 \"Y\"\n"
        "field \"A\" at 0.2 0.2 points 0 0 0.5 0 0.5 0.5 0 0\nend\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.diagram.panels[0].fieldSets.size(), 1u);
    EXPECT_EQ(r.diagram.panels[0].fieldSets[0].source, "Old (1990)");
    EXPECT_EQ(r.diagram.panels[0].fieldSets[0].fields[0].label, "A");
}

// A user's fields file in the working folder is drawn as the user's; a
// damaged one is reported and the diagram draws without it.
TEST(FieldsFiles, AUsersFileBesideTheTemplateIsDrawnAndADamagedOneReported) {
    // The template, a data file with CRLF line ends and a fields file are written side by side in
    // a temporary folder. The document is then loaded from that folder.
    test::TempDir dir;
    const DiagramEntry& e = entryFor("MgMgFeCrCrAl_4.grf");
    test::writeFile(dir.path() / e.templateFile, writeTemplate(templateForEntry(e)));
    test::writeFile(
        dir.path() / e.dataFile,
        "SampleNo      Mg/(Mg+Fe2)   Cr/(Cr+Al)\r\nA             0.5           0.6\r\n");
    const fs::path fields = dir.path() / fieldsFileName(e.templateFile);

    test::writeFile(
        fields,
        "qarvelion-fields 1\nfieldset \"Lee (1999) Fig. 4\"\n"
        "source \"Lee, C.-T. (1999), digitised by me\"\n"
        "field \"Arc\" at 0.5 0.55 points 0.4 0.5 0.6 0.5 0.6 0.7 0.4 0.7 0.4 0.5\nend\n");
    const DiagramDocument doc = loadDiagramDocument(dir.path() / e.templateFile, dir.path());
    ASSERT_TRUE(doc.dataOk) << doc.message;
    EXPECT_EQ(doc.userFieldsPath, fields);
    ASSERT_EQ(doc.diagram.panels[0].fieldSets.size(), 1u);
    EXPECT_EQ(doc.diagram.panels[0].fieldSets[0].origin, FieldOrigin::User);
    // The single marker's tip names the field it lies in and that field's set. The SVG names the
    // set on its group and in a "Your fields" legend.
    const PlotScene scene = documentScene(doc, {});
    ASSERT_EQ(scene.layers.size(), 1u);
    EXPECT_EQ(scene.layers[0].origin, FieldOrigin::User);
    ASSERT_EQ(scene.markers.size(), 1u);
    EXPECT_NE(scene.markers[0].tip.find("Field: Arc (Lee (1999) Fig. 4)"), std::string::npos)
        << scene.markers[0].tip;
    const std::string svg = writeSvg(scene);
    EXPECT_NE(svg.find("data-name=\"Lee (1999) Fig. 4\""), std::string::npos);
    EXPECT_NE(svg.find("Your fields: Lee (1999) Fig. 4"), std::string::npos);

    // This file lacks a source line. The document must still load and draw its one data point,
    // with no sets and a remark that names the file and the reason.
    test::writeFile(
        fields, "qarvelion-fields 1\nfieldset \"Mine\"\nfield \"F\" at 0 0 points 0 0 1 1\nend\n");
    const DiagramDocument damaged = loadDiagramDocument(dir.path() / e.templateFile, dir.path());
    ASSERT_TRUE(damaged.dataOk);
    EXPECT_TRUE(damaged.userFieldsPath.empty());
    EXPECT_TRUE(damaged.diagram.panels[0].fieldSets.empty());
    ASSERT_FALSE(damaged.remarks.empty());
    EXPECT_NE(damaged.remarks.back().find("Your fields file is not drawn: 'MgMgFeCrCrAl_4.fields'"),
              std::string::npos)
        << damaged.remarks.back();
    EXPECT_NE(damaged.remarks.back().find("no \"source\" line"), std::string::npos);
    EXPECT_EQ(documentScene(damaged, {}).markers.size(), 1u);
}

// ---------------------------------------------------------------------------
// Fields as drawn and as announced.

std::vector<double> numbersIn(const std::string& points) {
    // Splits the text on spaces and commas; the appended space flushes the last item. For example,
    // "1,2 3,4" gives 1, 2, 3, 4. stod throws on an item that is not a number.
    std::vector<double> numbers;
    std::string item;
    for (char c : points + " ") {
        if (c == ' ' || c == ',') {
            if (!item.empty()) numbers.push_back(std::stod(item));
            item.clear();
        } else {
            item.push_back(c);
        }
    }
    return numbers;
}

TEST(DrawnFields, EveryDiagramWithFieldsDrawsThemClosedAndFinite) {
    DiagramData none;
    for (const std::string& name : templatesWithFields()) {
        SCOPED_TRACE(name);
        const DiagramTemplate t = withShippedFields(name);
        // Every set is shown by naming all of them. The regex finds nan or inf only as whole
        // tokens, so words that merely contain them do not match.
        PlotOptions all;
        all.fieldSetsChosen = true;
        for (const FieldSet& set : t.panels[0].fieldSets) all.shownFieldSets.push_back(set.name);
        const std::string svg = writeSvg(buildPlotScene(t, none, all));
        EXPECT_NE(svg.find("<g id=\"fields\""), std::string::npos);
        EXPECT_FALSE(std::regex_search(svg, std::regex("(^|[^A-Za-z])-?(nan|inf)([^A-Za-z]|$)")));
        EXPECT_EQ(svg.find("<polyline class=\"field\""), std::string::npos) << "a field drawn open";
        // Every polygon in the SVG is counted, and the count must equal the number of fields in
        // all sets. Each polygon needs at least three x, y pairs.
        std::size_t polygons = 0, expected = 0;
        for (const FieldSet& set : t.panels[0].fieldSets) expected += set.fields.size();
        for (std::size_t at = svg.find("<polygon"); at != std::string::npos;
             at = svg.find("<polygon", at + 1)) {
            ++polygons;
            const std::size_t from = svg.find("points=\"", at) + 8;
            const std::vector<double> numbers =
                numbersIn(svg.substr(from, svg.find('"', from) - from));
            ASSERT_GE(numbers.size(), 6u);
            for (double v : numbers) EXPECT_TRUE(std::isfinite(v));
        }
        EXPECT_EQ(polygons, expected);
    }
}

TEST(DrawnFields, TheCreditLineNamesTheLiteratureAndTheCoordinatesSource) {
    // rfind with position 0 tests whether a text starts with "Fields: ". The lambda returns the
    // first such text, or an empty string when there is none.
    const PlotScene stevens = buildPlotScene(withShippedFields("Fe3CrAl_3.grf"), {}, {});
    const PlotScene contours = buildPlotScene(withShippedFields("Fe3CrAl_4.grf"), {}, {});
    auto credit = [](const PlotScene& s) {
        for (const SceneText& t : s.texts)
            if (t.text.rfind("Fields: ", 0) == 0) return t.text;
        return std::string();
    };
    EXPECT_NE(credit(stevens).find("Stevens (1944)"), std::string::npos);
    EXPECT_NE(credit(stevens).find("pyrolite"), std::string::npos);
    EXPECT_NE(credit(contours).find("Barnes & Roeder (2001)"), std::string::npos);
    EXPECT_NE(credit(contours).find("SpinelVA"), std::string::npos);
    // Three rock settings open; the others are a choice away.
    std::vector<std::string> layers;
    for (const SceneLayer& l : contours.layers) layers.push_back(l.name);
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers,
              (std::vector<std::string>{"Layered intrusions", "Ophiolites", "Tholeiitic basalts"}));
}

TEST(DrawnFields, DiagramsSayWhichFieldsTheyLeaveOut) {
    struct Case {
        std::string templateFile;
        std::string note;
    };
    // The expected note for each template; an empty note means fieldsNote gives none.
    const std::vector<Case> cases = {
        {"Fe3CrAl_3.grf", ""},
        {"Fe3CrAl_4.grf", ""},
        {"Al2O3TiO2_1.grf", "Fields of Kamenetsky et al. (2001) not included"},
        {"MgMgFeCrCrAl_4.grf", "Fields of Lee (1999) not included"},
        {"MgFe2CrAl.grf",
         "IMA 2019 species fields; the fields of Al-Juboury et al. (2009) are not included"},
        {"VCrFe3.grf",
         "IMA 2019 species fields; the fields of Kompanchenko (2020) are not included"},
        {"CrFeAl.grf", ""},
        {"NiFe2Cots1.grf", "No classification fields for this diagram"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateFile);
        // Templates without a shipped fields file are built bare, because withShippedFields would
        // fail its read check for them.
        const bool shipped =
            fs::exists(fs::path(QARVELION_FIELDS_DIR) / fieldsFileName(c.templateFile));
        const DiagramTemplate t = shipped ? withShippedFields(c.templateFile)
                                          : templateForEntry(entryFor(c.templateFile));
        EXPECT_EQ(fieldsNote(t), c.note);
    }
}

}  // namespace
}  // namespace qarv
