// Thiospinel (S = 4) and selenospinel (Se = 4) formulae and their names.
//
// Expected apfu values were worked out apart from the code: by hand for
// one-mole compositions, and with tests/data/realdata/reference_formulae.py
// (a separate implementation of the four-anion recalculation) for the
// analyses; the carrollite and tyrrellite-type analyses are also the
// published check values (Cu 0.9999, Co 1.9998; Cu 1.0003, Co 1.0002,
// Ni 1.0000). Classification cases set apfu values directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/chalcospinel.h"

namespace {

using namespace qarv;

// Relative tolerance of 1e-12 with a floor of 1e-12 absolute for expected values below 1. A want
// of 4 allows 4e-12, and a want of 0 allows 1e-12.
void expectClose(double got, double want, std::string_view what) {
    EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::abs(want))) << what;
}

// Rounds to four decimals for comparison with the published check values: 0.99993157 becomes
// 0.9999.
double rounded4(double x) {
    return std::round(x * 1e4) / 1e4;
}

using ThioValues = std::vector<std::pair<ThioElement, double>>;
using SelenoValues = std::vector<std::pair<SelenoElement, double>>;

// Sets only the listed weights. The other elements keep their default, which the zero-apfu checks
// need to be 0.
ThiospinelAnalysis thioAnalysis(const ThioValues& wt) {
    ThiospinelAnalysis a;
    a.sampleName = "test";
    for (const auto& [element, value] : wt) a.wt[element] = value;
    return a;
}

// Builds a selenospinel analysis the same way thioAnalysis builds a thiospinel one.
SelenospinelAnalysis selenoAnalysis(const SelenoValues& wt) {
    SelenospinelAnalysis a;
    a.sampleName = "test";
    for (const auto& [element, value] : wt) a.wt[element] = value;
    return a;
}

// ---------------------------------------------------------------------------
// Thiospinel recalculation

// Carrollite CuCo2S4 as Cu 20.52, Co 38.06, S 41.42 wt%: by hand
// Cu = 4 (20.52/63.546) / (41.42/32.065) = 0.99993, Co 1.99982.
TEST(ThiospinelRecalculation, CarrolliteAnalysis) {
    // The weights sum to 20.52 + 38.06 + 41.42 = 100, and S is held at 4 by the four-anion basis.
    const auto f = recalculateThiospinel(thioAnalysis({{tCu, 20.52}, {tCo, 38.06}, {tS, 41.42}}));
    ASSERT_TRUE(f.has_value());
    expectClose(f->apfu[tCu], 0.9999315673078836, "Cu");
    expectClose(f->apfu[tCo], 1.9998155381345204, "Co");
    expectClose(f->apfu[tS], 4, "S");
    EXPECT_EQ(rounded4(f->apfu[tCu]), 0.9999);
    EXPECT_EQ(rounded4(f->apfu[tCo]), 1.9998);
    // Every element that is absent from the analysis must come out at exactly 0.
    for (int i = 0; i < kThioElementCount; ++i) {
        if (i != tCu && i != tCo && i != tS) {
            EXPECT_EQ(f->apfu[i], 0) << kThioElements[i].symbol;
        }
    }
    expectClose(f->wtTotal, 100, "wt total");
    // 0.99993 + 1.99982 + 4 = 6.99975 apfu in all.
    expectClose(f->apfuTotal, 6.999747105442404, "apfu total");
    EXPECT_EQ(f->znOverZnFe, 0);  // Zn = Fe = 0
    EXPECT_EQ(f->agOverAgCu, 0);
}

// Se and Te in a sulfide analysis are counted like the metals: S stays 4,
// Se and Te get apfu values of their own and count in the apfu total.
// Values from the reference script.
TEST(ThiospinelRecalculation, SeleniumAndTelluriumDoNotShareTheAnionBasis) {
    // Nine elements, with Se and Te added to the metals; S remains the only anion basis.
    const auto f = recalculateThiospinel(thioAnalysis({{tCu, 13.1},
                                                       {tAg, 0.9},
                                                       {tFe, 1.2},
                                                       {tZn, 0.4},
                                                       {tCo, 28.9},
                                                       {tNi, 12.0},
                                                       {tSe, 1.5},
                                                       {tTe, 0.6},
                                                       {tS, 40.8}}));
    ASSERT_TRUE(f.has_value());
    // The expected values follow the block's element order from Cu first to S last, with Se and Te
    // just before S; slots 7 and 8 are Co and Ni.
    const std::array<double, kThioElementCount> want = {0.6480584082057587,
                                                        0.02622890440261683,
                                                        0.0,
                                                        0.06755041527758028,
                                                        0.0,
                                                        0.01923296085029301,
                                                        0.0,
                                                        1.5415901570130948,
                                                        0.642721829230624,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.0,
                                                        0.059719366469992256,
                                                        0.014781947261663288,
                                                        4.0};
    for (int i = 0; i < kThioElementCount; ++i) {
        expectClose(f->apfu[i], want[i], kThioElements[i].symbol);
    }
    // 13.1 + 0.9 + 1.2 + 0.4 + 28.9 + 12.0 + 1.5 + 0.6 + 40.8 = 99.4.
    expectClose(f->wtTotal, 99.4, "wt total");
    // S at 4, plus the metals, plus Se at 0.0597 and Te at 0.0148.
    expectClose(f->apfuTotal, 7.019883988711624, "apfu total, Se and Te included");
    // Zn/(Zn+Fe) = 0.01923 / (0.01923 + 0.06755) = 0.2216. Ag/(Ag+Cu) = 0.02623 / (0.02623 +
    // 0.64806) = 0.0389.
    expectClose(f->znOverZnFe, 0.22162033454372285, "Zn/(Zn+Fe)");
    expectClose(f->agOverAgCu, 0.03889870669693368, "Ag/(Ag+Cu)");
}

// Without S there is nothing to scale the four anions by, and the result is empty rather than a
// formula.
TEST(ThiospinelRecalculation, NoFormulaWithoutSulfur) {
    EXPECT_FALSE(recalculateThiospinel(thioAnalysis({{tCu, 20.52}, {tCo, 38.06}})).has_value());
    // An analysis with no values at all is the same case.
    EXPECT_FALSE(recalculateThiospinel(thioAnalysis({})).has_value());
    // Selenium is no substitute for sulfur in this block.
    EXPECT_FALSE(recalculateThiospinel(thioAnalysis({{tCu, 20.0}, {tSe, 60.0}})).has_value());
}

// One mole of each element with four moles of S (weights = the published
// atomic masses): the element must come out at exactly 1 apfu, which pins
// its atomic mass and its place in the block.
struct ThioMoleCase {
    // The element under test.
    ThioElement element;
    // Used as the element's weight, so the analysis holds exactly one mole of it.
    double atomicMass;
};

// Makes gtest name a failing case by its element symbol.
void PrintTo(const ThioMoleCase& c, std::ostream* os) {
    *os << kThioElements[c.element].symbol;
}

class ThiospinelOneMoleTest : public ::testing::TestWithParam<ThioMoleCase> {};

TEST_P(ThiospinelOneMoleTest, OneMoleGivesOneAtom) {
    const ThioMoleCase& c = GetParam();
    // One mole of the element against four moles of S gives apfu = 4 × 1 / 4 = 1.
    const auto f =
        recalculateThiospinel(thioAnalysis({{c.element, c.atomicMass}, {tS, 4 * 32.065}}));
    ASSERT_TRUE(f.has_value());
    for (int i = 0; i < kThioElementCount; ++i) {
        const double want = i == c.element ? 1.0 : i == tS ? 4.0 : 0.0;
        expectClose(f->apfu[i], want, kThioElements[i].symbol);
    }
    // 1 for the element plus 4 for S.
    expectClose(f->apfuTotal, 5, "apfu total");
}

// All 23 elements of the block other than S. A wrong atomic mass or a wrong slot for any of them
// shows up as a value other than 1.
INSTANTIATE_TEST_SUITE_P(EveryElement, ThiospinelOneMoleTest,
                         ::testing::Values(ThioMoleCase{tCu, 63.546}, ThioMoleCase{tAg, 107.8682},
                                           ThioMoleCase{tCd, 112.411}, ThioMoleCase{tFe, 55.845},
                                           ThioMoleCase{tMn, 54.938045}, ThioMoleCase{tZn, 65.38},
                                           ThioMoleCase{tGe, 72.64}, ThioMoleCase{tCo, 58.933195},
                                           ThioMoleCase{tNi, 58.6934}, ThioMoleCase{tPb, 207.2},
                                           ThioMoleCase{tBi, 208.9804}, ThioMoleCase{tCr, 51.9961},
                                           ThioMoleCase{tV, 50.9415}, ThioMoleCase{tIn, 114.818},
                                           ThioMoleCase{tSb, 121.76}, ThioMoleCase{tAs, 74.9216},
                                           ThioMoleCase{tSn, 118.71}, ThioMoleCase{tIr, 192.217},
                                           ThioMoleCase{tPd, 106.42}, ThioMoleCase{tPt, 195.084},
                                           ThioMoleCase{tRh, 102.9055}, ThioMoleCase{tSe, 78.96},
                                           ThioMoleCase{tTe, 127.6}),
                         [](const auto& testCase) {
                             // Test names are element symbols, one per case.
                             return std::string(kThioElements[testCase.param.element].symbol);
                         });

// ---------------------------------------------------------------------------
// Selenospinel recalculation

// The tyrrellite-type analysis Cu 12.79, Co 11.86, Ni 11.81, Se 63.55 wt%.
TEST(SelenospinelRecalculation, TyrrelliteAnalysis) {
    // The weights sum to 12.79 + 11.86 + 11.81 + 63.55 = 100.01.
    const auto f = recalculateSelenospinel(
        selenoAnalysis({{sCu, 12.79}, {sCo, 11.86}, {sNi, 11.81}, {sSe, 63.55}}));
    ASSERT_TRUE(f.has_value());
    // In element order Cu, Fe, Co, Ni, Pb, S, Se: Fe, Pb and S are absent, and Se is the basis of
    // 4.
    const std::array<double, kSelenoElementCount> want = {
        1.0003083686466567, 0.0, 1.0001756533568669, 1.000028104817064, 0.0, 0.0, 4.0};
    for (int i = 0; i < kSelenoElementCount; ++i) {
        expectClose(f->apfu[i], want[i], kSelenoElements[i].symbol);
    }
    EXPECT_EQ(rounded4(f->apfu[sCu]), 1.0003);
    EXPECT_EQ(rounded4(f->apfu[sCo]), 1.0002);
    EXPECT_EQ(rounded4(f->apfu[sNi]), 1.0);
    expectClose(f->wtTotal, 100.01, "wt total");
    // 4 + 1.00031 + 1.00018 + 1.00003 = 7.00051.
    expectClose(f->apfuTotal, 7.000512126820587, "apfu total");
}

// S in a selenide analysis is counted like the metals; Se alone is 4.
TEST(SelenospinelRecalculation, SulfurIsCountedLikeTheMetals) {
    // The weights sum to 1.1 + 0.8 + 30.5 + 2.6 + 0.3 + 1.2 + 63.2 = 99.7.
    const auto f = recalculateSelenospinel(selenoAnalysis(
        {{sCu, 1.1}, {sFe, 0.8}, {sCo, 30.5}, {sNi, 2.6}, {sPb, 0.3}, {sS, 1.2}, {sSe, 63.2}}));
    ASSERT_TRUE(f.has_value());
    // S in slot 5 gets 0.187 apfu of its own, while Se alone stays at 4.
    const std::array<double, kSelenoElementCount> want = {0.0865076509909895,
                                                          0.0715905574992265,
                                                          2.586365541697283,
                                                          0.22137783330866823,
                                                          0.007235716729387615,
                                                          0.18702516841779063,
                                                          4.0};
    for (int i = 0; i < kSelenoElementCount; ++i) {
        expectClose(f->apfu[i], want[i], kSelenoElements[i].symbol);
    }
    expectClose(f->wtTotal, 99.7, "wt total");
    expectClose(f->apfuTotal, 7.160102468643345, "apfu total, S included");
}

TEST(SelenospinelRecalculation, NoFormulaWithoutSelenium) {
    // S is present but cannot replace Se as the basis.
    EXPECT_FALSE(recalculateSelenospinel(selenoAnalysis({{sCu, 12.79}, {sCo, 11.86}, {sS, 30.0}}))
                     .has_value());
    EXPECT_FALSE(recalculateSelenospinel(selenoAnalysis({})).has_value());
}

struct SelenoMoleCase {
    SelenoElement element;
    double atomicMass;
};

void PrintTo(const SelenoMoleCase& c, std::ostream* os) {
    *os << kSelenoElements[c.element].symbol;
}

class SelenospinelOneMoleTest : public ::testing::TestWithParam<SelenoMoleCase> {};

// One mole of each element with four moles of Se: exactly 1 apfu.
TEST_P(SelenospinelOneMoleTest, OneMoleGivesOneAtom) {
    const SelenoMoleCase& c = GetParam();
    // 4 × 78.96 of Se is four moles, so one mole of the element comes out at 1 apfu.
    const auto f =
        recalculateSelenospinel(selenoAnalysis({{c.element, c.atomicMass}, {sSe, 4 * 78.96}}));
    ASSERT_TRUE(f.has_value());
    for (int i = 0; i < kSelenoElementCount; ++i) {
        const double want = i == c.element ? 1.0 : i == sSe ? 4.0 : 0.0;
        expectClose(f->apfu[i], want, kSelenoElements[i].symbol);
    }
    expectClose(f->apfuTotal, 5, "apfu total");
}

// All six elements of the block other than Se.
INSTANTIATE_TEST_SUITE_P(EveryElement, SelenospinelOneMoleTest,
                         ::testing::Values(SelenoMoleCase{sCu, 63.546}, SelenoMoleCase{sFe, 55.845},
                                           SelenoMoleCase{sCo, 58.933195},
                                           SelenoMoleCase{sNi, 58.6934}, SelenoMoleCase{sPb, 207.2},
                                           SelenoMoleCase{sS, 32.065}),
                         [](const auto& testCase) {
                             return std::string(kSelenoElements[testCase.param.element].symbol);
                         });

// ---------------------------------------------------------------------------
// Thiospinel classification, from apfu values (S = 4).

constexpr std::string_view kThio = "Thiospinel group";
// The carrollite subgroup takes Cu + Ag > 0.55 and the linnaeite subgroup takes Cu + Ag < 0.55. At
// exactly 0.55 (case CuAgAt055) neither applies, and only the B site is filled.
constexpr std::string_view kCarrollite = "Carrollite subgroup (1-3.5)";
constexpr std::string_view kLinnaeite = "Linnaeite subgroup (2-3)";

struct ThioCase {
    // The case name, also used as the test name.
    std::string_view name;
    // apfu values are set directly; thioFormula adds S at 4.
    ThioValues apfu;
    SpinelClassification want;  // group, subgroup, dominantA, dominantB, species
};

void PrintTo(const ThioCase& c, std::ostream* os) {
    *os << c.name;
}

ThiospinelFormula thioFormula(const ThioValues& apfu) {
    ThiospinelFormula f;
    f.apfu[tS] = 4;
    for (const auto& [element, value] : apfu) f.apfu[element] = value;
    return f;
}

// The expected result in field order group, subgroup, dominant A, dominant B, species; an empty
// text means nothing was assigned.
SpinelClassification named(std::string_view group, std::string_view subgroup, std::string_view a,
                           std::string_view b, std::string_view species) {
    return {group, subgroup, a, b, species};
}

// Shared by the carrollite, linnaeite and correction lists below, each instantiated under its own
// prefix.
class ThiospinelClassificationTest : public ::testing::TestWithParam<ThioCase> {};

TEST_P(ThiospinelClassificationTest, NamesTheSample) {
    const ThioCase& c = GetParam();
    // Example: Co 2.0 with Ni 0.8 first gets Linnaeite from the pair rule, and a correction then
    // renames it Grimmite with A = Ni; at Ni 0.67 it stays Linnaeite. In the same way, Cr 1.6 with
    // Sb 0.4 gives Florensovite, while Sb 0.39 stays Cuprokalininite.
    const SpinelClassification got = classifyThiospinel(thioFormula(c.apfu));
    // Fields are compared one at a time, so a failure names the field that differs.
    EXPECT_EQ(got.group, c.want.group);
    EXPECT_EQ(got.subgroup, c.want.subgroup);
    // A tie leaves its site empty: Fe 1 and Zn 1 with Cr 2 give no A, no pair and no group, but B
    // still reads Cr.
    EXPECT_EQ(got.dominantA, c.want.dominantA);
    EXPECT_EQ(got.dominantB, c.want.dominantB);
    EXPECT_EQ(got.species, c.want.species);
}

// Uses the case name as the test name, so names must be unique within each list and form valid
// test names.
std::string thioName(const ::testing::TestParamInfo<ThioCase>& testCase) {
    return std::string(testCase.param.name);
}

// Carrollite subgroup (Cu + Ag > 0.55): the B-site member dominant among
// Co, Ir, Cr, Ni, Sn, with the Sb, Pt, Fe and Ag thresholds (>= where the
// rule says so, > for Ag); a later rule replaces an earlier one, and the
// species table supplies the A and B texts.
INSTANTIATE_TEST_SUITE_P(
    CarrolliteSubgroup, ThiospinelClassificationTest,
    ::testing::Values(
        ThioCase{"Carrollite",
                 {{tCu, 1}, {tCo, 2}},
                 named(kThio, kCarrollite, "Cu", "Co", "Carrollite")},
        ThioCase{"CuAgJustAbove055",
                 {{tCu, 0.56}, {tCo, 2.2}},
                 named(kThio, kCarrollite, "Cu", "Co", "Carrollite")},
        ThioCase{"Cuproiridsite",
                 {{tCu, 1}, {tIr, 2}},
                 named(kThio, kCarrollite, "Cu", "(Ir3+Ir4+)", "Cuproiridsite")},
        ThioCase{"Cuprokalininite",
                 {{tCu, 1}, {tCr, 2}},
                 named(kThio, kCarrollite, "Cu", "(Cr3+Cr4+)", "Cuprokalininite")},
        ThioCase{"Fletcherite",
                 {{tCu, 1}, {tNi, 2}},
                 named(kThio, kCarrollite, "Cu", "Ni", "Fletcherite")},
        ThioCase{"Florensovite",
                 {{tCu, 1}, {tCr, 1.5}, {tSb, 0.5}},
                 named(kThio, kCarrollite, "Cu", "(Cr3+)1.5(Sb5+)0.5", "Florensovite")},
        ThioCase{"FlorensoviteAtSb04",
                 {{tCu, 1}, {tCr, 1.6}, {tSb, 0.4}},
                 named(kThio, kCarrollite, "Cu", "(Cr3+)1.5(Sb5+)0.5", "Florensovite")},
        ThioCase{"SbBelow04StaysCuprokalininite",
                 {{tCu, 1}, {tCr, 1.6}, {tSb, 0.39}},
                 named(kThio, kCarrollite, "Cu", "(Cr3+Cr4+)", "Cuprokalininite")},
        ThioCase{"Malanite",
                 {{tCu, 1}, {tIr, 1}, {tPt, 1}},
                 named(kThio, kCarrollite, "Cu", "(Ir3+Pt4+)", "Malanite")},
        ThioCase{"MalaniteAtPt04",
                 {{tCu, 1}, {tIr, 1.6}, {tPt, 0.4}},
                 named(kThio, kCarrollite, "Cu", "(Ir3+Pt4+)", "Malanite")},
        ThioCase{"Rhodostannite",
                 {{tCu, 1}, {tSn, 1.5}, {tFe, 0.5}},
                 named(kThio, kCarrollite, "Cu", "(Fe2+)0.5(Sn4+)1.5", "Rhodostannite")},
        ThioCase{"RhodostanniteAtFe04",
                 {{tCu, 1}, {tSn, 1.6}, {tFe, 0.4}},
                 named(kThio, kCarrollite, "Cu", "(Fe2+)0.5(Sn4+)1.5", "Rhodostannite")},
        ThioCase{"Toyohaite",
                 {{tAg, 0.6}, {tCu, 0.4}, {tSn, 1.5}, {tFe, 0.5}},
                 named(kThio, kCarrollite, "Ag", "(Fe2+)0.5(Sn4+)1.5", "Toyohaite")},
        ThioCase{"AgAt05StaysRhodostannite",
                 {{tAg, 0.5}, {tCu, 0.5}, {tSn, 1.5}, {tFe, 0.5}},
                 named(kThio, kCarrollite, "Cu", "(Fe2+)0.5(Sn4+)1.5", "Rhodostannite")},
        // Sn dominant without enough Fe: no rule of the subgroup matches, so
        // no group either; the B site still shows its dominant member.
        ThioCase{
            "TinWithoutIron", {{tCu, 1}, {tSn, 1.5}, {tFe, 0.39}}, named("", "", "", "Fe", "")},
        ThioCase{"CopperWithRhodiumOnly", {{tCu, 1}, {tRh, 2}}, named("", "", "", "Rh", "")},
        ThioCase{"TieAmongCoIrCrNiSn",
                 {{tCu, 1}, {tCo, 1}, {tSn, 1}, {tFe, 0.2}},
                 named("", "", "", "Co", "")}),
    thioName);

// Linnaeite subgroup (Cu + Ag < 0.55): the A member dominant among Cd, Cu,
// Fe, Mn, Zn, Co, Ni, Pb, the B member among In, Rh, Cr, Fe, Co, Ni, Ir, and
// the species named by the pair. Cu + Ag = 0.55 exactly is in neither
// subgroup; a tie leaves the site empty.
INSTANTIATE_TEST_SUITE_P(
    LinnaeiteSubgroup, ThiospinelClassificationTest,
    ::testing::Values(
        ThioCase{"Cadmoindite",
                 {{tCd, 1}, {tIn, 2}},
                 named(kThio, kLinnaeite, "Cd", "In", "Cadmoindite")},
        ThioCase{"Cuprorhodsite",
                 {{tCu, 0.5}, {tFe, 0.4}, {tRh, 2}},
                 named(kThio, kLinnaeite, "(Cu+)0.5(Fe3+)0.5", "Rh", "Cuprorhodsite")},
        ThioCase{"Daubreelite",
                 {{tFe, 1}, {tCr, 2}},
                 named(kThio, kLinnaeite, "Fe", "Cr", "Daubreelite")},
        ThioCase{"Greigite", {{tFe, 3}}, named(kThio, kLinnaeite, "Fe", "Fe", "Greigite")},
        ThioCase{"Indite", {{tFe, 1}, {tIn, 2}}, named(kThio, kLinnaeite, "Fe", "In", "Indite")},
        ThioCase{"Joegoldsteinite",
                 {{tMn, 1}, {tCr, 2}},
                 named(kThio, kLinnaeite, "Mn", "Cr", "Joegoldsteinite")},
        ThioCase{
            "Kalininite", {{tZn, 1}, {tCr, 2}}, named(kThio, kLinnaeite, "Zn", "Cr", "Kalininite")},
        ThioCase{"Linnaeite", {{tCo, 3}}, named(kThio, kLinnaeite, "Co", "Co", "Linnaeite")},
        ThioCase{"Polydymite", {{tNi, 3}}, named(kThio, kLinnaeite, "Ni", "Ni", "Polydymite")},
        ThioCase{"Xingzhongite",
                 {{tPb, 1}, {tIr, 2}},
                 named(kThio, kLinnaeite, "Pb", "Ir", "Xingzhongite")},
        ThioCase{
            "PairWithoutSpecies", {{tPb, 1}, {tCr, 2}}, named(kThio, kLinnaeite, "Pb", "Cr", "")},
        ThioCase{"DominantCopperNeedsIronNotNegative",
                 {{tCu, 0.5}, {tFe, -0.1}, {tRh, 2}},
                 named("", "", "", "Rh", "")},
        ThioCase{"TieOnA", {{tFe, 1}, {tZn, 1}, {tCr, 2}}, named("", "", "", "Cr", "")},
        ThioCase{"CuAgAt055", {{tCu, 0.55}, {tCo, 2.45}}, named("", "", "", "Co", "")}),
    thioName);

// The corrections after the pair rule, each testing the species as the one
// before left it, then the late corrections; the species table resets A, B
// and the subgroup, while the group stays as set.
INSTANTIATE_TEST_SUITE_P(
    Corrections, ThiospinelClassificationTest,
    ::testing::Values(
        ThioCase{"LinnaeiteToGrimmite",
                 {{tCo, 2.0}, {tNi, 0.8}},
                 named(kThio, kLinnaeite, "Ni", "Co", "Grimmite")},
        ThioCase{"NiAt067StaysLinnaeite",
                 {{tCo, 2.0}, {tNi, 0.67}},
                 named(kThio, kLinnaeite, "Co", "Co", "Linnaeite")},
        ThioCase{"PolydymiteToSiegenite",
                 {{tNi, 2.5}, {tCo, 0.5}},
                 named(kThio, kLinnaeite, "Co", "Ni", "Siegenite")},
        ThioCase{"SiegeniteToViolarite",
                 {{tNi, 2.3}, {tCo, 0.45}, {tFe, 0.5}},
                 named(kThio, kLinnaeite, "Fe", "Ni", "Violarite")},
        // Fe > 0.5 would turn a polydymite into violarite, but the species
        // is siegenite by then, and Fe < Co keeps it so.
        ThioCase{"SiegeniteKeptWhenFeBelowCo",
                 {{tNi, 2.0}, {tCo, 0.7}, {tFe, 0.6}},
                 named(kThio, kLinnaeite, "Co", "Ni", "Siegenite")},
        ThioCase{"PolydymiteToViolarite",
                 {{tNi, 2.3}, {tFe, 0.6}, {tCo, 0.1}},
                 named(kThio, kLinnaeite, "Fe", "Ni", "Violarite")},
        ThioCase{"CoAt04StaysPolydymite",
                 {{tNi, 2.5}, {tCo, 0.4}, {tFe, 0.3}},
                 named(kThio, kLinnaeite, "Ni", "Ni", "Polydymite")},
        ThioCase{"GreigiteToViolarite",
                 {{tFe, 2.4}, {tNi, 0.6}},
                 named(kThio, kLinnaeite, "Fe", "Ni", "Violarite")},
        ThioCase{"NiAt05StaysGreigite",
                 {{tFe, 2.5}, {tNi, 0.5}},
                 named(kThio, kLinnaeite, "Fe", "Fe", "Greigite")},
        ThioCase{"MalaniteToCuprorhodsite",
                 {{tCu, 1}, {tIr, 0.8}, {tPt, 0.5}, {tRh, 0.9}},
                 named(kThio, kLinnaeite, "(Cu+)0.5(Fe3+)0.5", "Rh", "Cuprorhodsite")},
        ThioCase{"RhBelowPtStaysMalanite",
                 {{tCu, 1}, {tIr, 0.8}, {tPt, 1.0}, {tRh, 0.9}},
                 named(kThio, kCarrollite, "Cu", "(Ir3+Pt4+)", "Malanite")},
        // In the linnaeite subgroup first (Cu + Ag < 0.55), then carrollite.
        ThioCase{"LinnaeiteToCarrollite",
                 {{tCo, 2.2}, {tCu, 0.5}, {tFe, 0.3}},
                 named(kThio, kCarrollite, "Cu", "Co", "Carrollite")},
        ThioCase{"CuPlusFeBelow07StaysLinnaeite",
                 {{tCo, 2.4}, {tCu, 0.4}, {tFe, 0.2}},
                 named(kThio, kLinnaeite, "Co", "Co", "Linnaeite")},
        ThioCase{"CuBelowFeStaysLinnaeite",
                 {{tCo, 2.2}, {tCu, 0.3}, {tFe, 0.45}},
                 named(kThio, kLinnaeite, "Co", "Co", "Linnaeite")},
        ThioCase{"CuproiridsiteNotClassified",
                 {{tCu, 0.3}, {tAg, 0.3}, {tFe, 0.4}, {tIr, 1.0}, {tRh, 1.2}},
                 named(kThio, kLinnaeite, "Fe", "Rh", "not classified")},
        ThioCase{"CuproiridsiteToCuprorhodsite",
                 {{tCu, 1}, {tIr, 1}, {tRh, 1.2}, {tFe, 0.2}},
                 named(kThio, kLinnaeite, "(Cu+)0.5(Fe3+)0.5", "Rh", "Cuprorhodsite")},
        ThioCase{"CuEqualFeStaysCuproiridsite",
                 {{tCu, 0.5}, {tAg, 0.3}, {tFe, 0.5}, {tIr, 1}, {tRh, 1.2}},
                 named(kThio, kCarrollite, "Cu", "(Ir3+Ir4+)", "Cuproiridsite")}),
    thioName);

// ---------------------------------------------------------------------------
// Selenospinel classification, T = 2 Co + 2 Ni, all comparisons strict.

constexpr std::string_view kSeleno = "Selenospinel group";
constexpr std::string_view kTyrrellite = "Tyrrellite subgroup (1-3.5)";
constexpr std::string_view kBornhardtite = "Bornhardtite subgroup (2-3)";

struct SelenoCase {
    std::string_view name;
    SelenoValues apfu;
    SpinelClassification want;
};

void PrintTo(const SelenoCase& c, std::ostream* os) {
    *os << c.name;
}

// Se is fixed at 4 and the listed apfu values are set directly, as thioFormula does with S.
SelenospinelFormula selenoFormula(const SelenoValues& apfu) {
    SelenospinelFormula f;
    f.apfu[sSe] = 4;
    for (const auto& [element, value] : apfu) f.apfu[element] = value;
    return f;
}

class SelenospinelClassificationTest : public ::testing::TestWithParam<SelenoCase> {};

// Strict limits traced: in NiOver18EqualToCo, Ni / 1.8 = 0.9 / 1.8 = 0.5 equals Co at 0.5, so no
// name is given. T = 2 × 1.25 + 2 × 1.25 = 5 with Cu 1, and T = 2 × 1.5 + 2 × 1.0 = 5 with Cu 0.2,
// both sit on the limit and get no name.
TEST_P(SelenospinelClassificationTest, NamesTheSample) {
    const SelenoCase& c = GetParam();
    // An unnamed case expects a default-constructed classification, so every field, the dominant
    // sites included, must match that default.
    const SpinelClassification got = classifySelenospinel(selenoFormula(c.apfu));
    EXPECT_EQ(got.group, c.want.group);
    EXPECT_EQ(got.subgroup, c.want.subgroup);
    EXPECT_EQ(got.dominantA, c.want.dominantA);
    EXPECT_EQ(got.dominantB, c.want.dominantB);
    EXPECT_EQ(got.species, c.want.species);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SelenospinelClassificationTest,
    ::testing::Values(
        SelenoCase{"Tyrrellite",
                   {{sCu, 1}, {sCo, 1}, {sNi, 1}},
                   named(kSeleno, kTyrrellite, "Cu", "Co,Ni", "Tyrrellite")},
        SelenoCase{"NiRichButNotNickeltyrrellite",
                   {{sCu, 1}, {sCo, 0.9}, {sNi, 1.2}},
                   named(kSeleno, kTyrrellite, "Cu", "Co,Ni", "Tyrrellite")},
        // Tyrrellite first, then nickeltyrrellite replaces it.
        SelenoCase{"Nickeltyrrellite",
                   {{sCu, 1}, {sCo, 0.1}, {sNi, 1.9}},
                   named(kSeleno, kTyrrellite, "Cu", "Ni", "Nickeltyrrellite")},
        SelenoCase{"NickeltyrrelliteWithoutTyrrellite",
                   {{sCu, 1}, {sCo, 0.49}, {sNi, 0.9}},
                   named(kSeleno, kTyrrellite, "Cu", "Ni", "Nickeltyrrellite")},
        SelenoCase{"NiOver18EqualToCo", {{sCu, 1}, {sCo, 0.5}, {sNi, 0.9}}, SpinelClassification{}},
        SelenoCase{"HalfCoNiAt09", {{sCu, 1}, {sCo, 0.9}, {sNi, 0.9}}, SpinelClassification{}},
        SelenoCase{"CuAt08", {{sCu, 0.8}, {sCo, 1}, {sNi, 1}}, SpinelClassification{}},
        SelenoCase{"CuAt065", {{sCu, 0.65}, {sCo, 1}, {sNi, 1}}, SpinelClassification{}},
        SelenoCase{"TAt5WithCopper", {{sCu, 1}, {sCo, 1.25}, {sNi, 1.25}}, SpinelClassification{}},
        SelenoCase{
            "Bornhardtite", {{sCo, 3}}, named(kSeleno, kBornhardtite, "Co", "Co", "Bornhardtite")},
        SelenoCase{"BornhardtiteWithCuAndNi",
                   {{sCu, 0.3}, {sCo, 2}, {sNi, 0.6}},
                   named(kSeleno, kBornhardtite, "Co", "Co", "Bornhardtite")},
        SelenoCase{
            "Trustedtite", {{sNi, 3}}, named(kSeleno, kBornhardtite, "Ni", "Ni", "Trüstedtite")},
        SelenoCase{
            "TAt5WithoutCopper", {{sCu, 0.2}, {sCo, 1.5}, {sNi, 1.0}}, SpinelClassification{}},
        SelenoCase{"CuAt05", {{sCu, 0.5}, {sCo, 3}}, SpinelClassification{}},
        SelenoCase{"CoEqualNi", {{sCu, 0.2}, {sCo, 1.5}, {sNi, 1.5}}, SpinelClassification{}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// From weight percentages to the name, and consecutive rows.

TEST(ChalcospinelEndToEnd, PublishedAnalysesAreNamed) {
    // Recalculated values feed the classification directly: the carrollite's Cu 0.9999 and Co
    // 1.9998 apfu meet Cu + Ag > 0.55, with Co dominant on B.
    const auto carrollite =
        recalculateThiospinel(thioAnalysis({{tCu, 20.52}, {tCo, 38.06}, {tS, 41.42}}));
    ASSERT_TRUE(carrollite.has_value());
    EXPECT_EQ(classifyThiospinel(*carrollite), named(kThio, kCarrollite, "Cu", "Co", "Carrollite"));
    // Cu 1.0003, Co 1.0002 and Ni 1.0000 give the same result as the set-by-hand Tyrrellite case.
    const auto tyrrellite = recalculateSelenospinel(
        selenoAnalysis({{sCu, 12.79}, {sCo, 11.86}, {sNi, 11.81}, {sSe, 63.55}}));
    ASSERT_TRUE(tyrrellite.has_value());
    EXPECT_EQ(classifySelenospinel(*tyrrellite),
              named(kSeleno, kTyrrellite, "Cu", "Co,Ni", "Tyrrellite"));
}

// Named and unnamed inputs alternate to show that each call starts afresh: the Cu 0.55 formula
// after a carrollite returns a default classification, not a name left over from before.
TEST(ChalcospinelClassificationSequence, NothingCarriesIntoTheNextRow) {
    EXPECT_EQ(classifyThiospinel(thioFormula({{tCu, 1}, {tCo, 2}})).species, "Carrollite");
    EXPECT_EQ(classifyThiospinel(thioFormula({{tCu, 0.55}})), SpinelClassification{});
    EXPECT_EQ(classifyThiospinel(thioFormula({{tCo, 2.0}, {tNi, 0.8}})).species, "Grimmite");
    // A tie on A after a Grimmite still leaves only B filled.
    EXPECT_EQ(classifyThiospinel(thioFormula({{tFe, 1}, {tZn, 1}, {tCr, 2}})),
              named("", "", "", "Cr", ""));
    EXPECT_EQ(classifySelenospinel(selenoFormula({{sCu, 1}, {sCo, 1}, {sNi, 1}})).species,
              "Tyrrellite");
    // Cu 0.65 after a tyrrellite gets no name, just as it does on its own.
    EXPECT_EQ(classifySelenospinel(selenoFormula({{sCu, 0.65}, {sCo, 1}, {sNi, 1}})),
              SpinelClassification{});
}

}  // namespace
