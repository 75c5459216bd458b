// Oxyspinel formula on 3 cations and 4 oxygens with ferric iron (and Mn3+,
// Co3+) by charge balance, and the oxyspinel species names.
//
// Every expected number here was worked out apart from the code: by hand
// for ideal and one-mole compositions (the arithmetic is given beside the
// case), by tests/data/realdata/reference_formulae.py (a separate
// implementation of the recalculation written from the published rules)
// for natural-looking analyses, and by an independent peer program for the
// published GEOROC analyses. Values computed by hand or in another order are
// compared with a relative tolerance of 1e-12.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/oxyspinel.h"
#include "test_config.h"

namespace {

using namespace qarv;

// ---------------------------------------------------------------------------
// Helpers

using Composition = std::vector<std::pair<Oxide, double>>;  // wt%, the rest 0
using CationValues = std::vector<std::pair<Cation, double>>;

OxideValues analysisOf(const Composition& wt) {
    OxideValues w{};
    for (const auto& [oxide, value] : wt) w[oxide] = value;
    return w;
}

constexpr std::array<std::string_view, kOxideCount> kCationNames = {
    "Si", "Ti4+", "Ge",   "Al", "Ti3+", "Cr",   "V3+", "Fe3+", "Mn3+", "Co3+", "V2+", "Fe2+",
    "Mg", "Ca",   "Mn2+", "Cu", "Zn",   "Co2+", "Ni",  "Na",   "K",    "Li",   "Sb"};

void expectClose(double got, double want, std::string_view what) {
    EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::abs(want))) << what;
}

// Every apfu value: the listed ones as given, all others exactly 0.
void expectApfu(const OxyspinelFormula& f, const CationValues& want) {
    std::array<double, kOxideCount> expected{};
    for (const auto& [cation, value] : want) expected[cation] = value;
    for (int i = 0; i < kOxideCount; ++i) {
        expectClose(f.apfu[i], expected[i], kCationNames[i]);
    }
}

// The scalar fields of the formula, so that a fixture can be compared whole.
struct Field {
    std::string_view name;
    double OxyspinelFormula::*member;
};

constexpr std::array<Field, 30> kScalarFields = {{
    {"oxideTotal", &OxyspinelFormula::oxideTotal},
    {"cationTotal", &OxyspinelFormula::cationTotal},
    {"feOCalc", &OxyspinelFormula::feOCalc},
    {"fe2O3Calc", &OxyspinelFormula::fe2O3Calc},
    {"mnOCalc", &OxyspinelFormula::mnOCalc},
    {"mn2O3Calc", &OxyspinelFormula::mn2O3Calc},
    {"coOCalc", &OxyspinelFormula::coOCalc},
    {"co2O3Calc", &OxyspinelFormula::co2O3Calc},
    {"totalR2", &OxyspinelFormula::totalR2},
    {"totalR3", &OxyspinelFormula::totalR3},
    {"totalR4", &OxyspinelFormula::totalR4},
    {"totalR5", &OxyspinelFormula::totalR5},
    {"fe3OverFe2", &OxyspinelFormula::fe3OverFe2},
    {"fe3OverFe3Fe2", &OxyspinelFormula::fe3OverFe3Fe2},
    {"crOverCrAl", &OxyspinelFormula::crOverCrAl},
    {"fe2OverFe2Mg", &OxyspinelFormula::fe2OverFe2Mg},
    {"crOverCrAlFe3", &OxyspinelFormula::crOverCrAlFe3},
    {"fe3OverFe3AlCr", &OxyspinelFormula::fe3OverFe3AlCr},
    {"alOverAlFe3Cr", &OxyspinelFormula::alOverAlFe3Cr},
    {"tiOverTiCrAl", &OxyspinelFormula::tiOverTiCrAl},
    {"mgOverMgFe2", &OxyspinelFormula::mgOverMgFe2},
    {"mgOverMgFe2Times100", &OxyspinelFormula::mgOverMgFe2Times100},
    {"crOverCrAlTimes100", &OxyspinelFormula::crOverCrAlTimes100},
    {"fe2OverFe3", &OxyspinelFormula::fe2OverFe3},
    {"fe3OverFe3Al", &OxyspinelFormula::fe3OverFe3Al},
    {"znOverZnMn", &OxyspinelFormula::znOverZnMn},
    {"fe3PlusTwoTi", &OxyspinelFormula::fe3PlusTwoTi},
    {"cuPlusZn", &OxyspinelFormula::cuPlusZn},
    {"fe2PlusMn2", &OxyspinelFormula::fe2PlusMn2},
    {"feOTotal", &OxyspinelFormula::feOTotal},
}};

// ---------------------------------------------------------------------------
// Natural-looking analyses compared field by field with the reference
// script (`reference_formulae.py fixtures`): every apfu value and every
// scalar output, in the order of kScalarFields.

struct ReferenceCase {
    std::string_view name;
    Composition wt;
    std::array<double, kOxideCount> apfu;
    std::array<double, kScalarFields.size()> scalars;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << c.name;
}

const ReferenceCase kReferenceCases[] = {
    // A chromite with iron given as FeO only: S = 3.0271 > 3, so part of the
    // iron is ferric (Fe3+ 0.0717) and the rest stays ferrous; the oxide
    // total uses the recalculated FeO/Fe2O3 pair.
    {.name = "ChromiteIronAsFeO",
     .wt = {{SiO2, 0.05},
            {TiO2, 0.25},
            {Al2O3, 12.5},
            {Cr2O3, 55.3},
            {V2O3, 0.2},
            {FeO, 22.1},
            {MgO, 9.5},
            {MnO, 0.35},
            {ZnO, 0.1},
            {NiO, 0.08}},
     .apfu = {0.001631641996303417,
              0.0061375499399300695,
              0.0,
              0.48075145387785145,
              0.0,
              1.426772879359929,
              0.0052327345763708,
              0.07170454831338002,
              0.0,
              0.0,
              0.0,
              0.5314314191626388,
              0.4621543247812582,
              0.0,
              0.00967405181790397,
              0.0,
              0.002409358319144486,
              0.0,
              0.0021000378552897925,
              0.0,
              0.0,
              0.0,
              0.0},
     .scalars = {100.72242797334893,
                 3.000000000000001,
                 19.47261479470845,
                 2.919813178640502,
                 0.0,
                 0.0,
                 0.0,
                 0.0,
                 1.0077691919362353,
                 1.9844616161275312,
                 0.0077691919362334865,
                 0.0,
                 0.13492719046676394,
                 0.11888620838423312,
                 0.7479709980622701,
                 0.5348621620245854,
                 0.720873110057761,
                 0.0362285276764877,
                 0.24289836226575126,
                 0.0032072279820604607,
                 0.46513783797541464,
                 46.513783797541464,
                 74.79709980622701,
                 7.411404599329636,
                 0.12979232378501637,
                 0.19939390385808803,
                 0.08397964819324016,
                 0.002409358319144486,
                 0.5411054709805427,
                 22.1}},
    // Both iron oxides measured: no estimate, no recalculated pair, the
    // measured total stands, FeOtot = FeO + Fe2O3 / 1.1113.
    {.name = "ChromiteBothIronOxides",
     .wt = {{TiO2, 0.4},
            {Al2O3, 20.1},
            {Cr2O3, 42.0},
            {Fe2O3, 8.2},
            {FeO, 14.3},
            {MgO, 13.6},
            {MnO, 0.2}},
     .apfu = {0.0,
              0.009426484518693472,
              0.0,
              0.7420640422613706,
              0.0,
              1.0401925564203034,
              0.0,
              0.19329545212605453,
              0.0,
              0.0,
              0.0,
              0.37462238880152404,
              0.6350926133941788,
              0.0,
              0.005306462477875356,
              0.0,
              0.0,
              0.0,
              0.0,
              0.0,
              0.0,
              0.0,
              0.0},
     .scalars = {98.8,
                 3.0,
                 0.0,
                 0.0,
                 0.0,
                 0.0,
                 0.0,
                 0.0,
                 1.0150214646735782,
                 1.9755520508077284,
                 0.009426484518693472,
                 0.0,
                 0.5159741059375471,
                 0.3403581261161749,
                 0.583637932489479,
                 0.37101794861607373,
                 0.5265325993283791,
                 0.09784376577019235,
                 0.3756236349014285,
                 0.0052612454775515065,
                 0.6289820513839263,
                 62.898205138392626,
                 58.36379324894791,
                 1.9380817535076824,
                 0.20665364844844536,
                 0.0,
                 0.2121484211634415,
                 0.0,
                 0.3799288512793994,
                 21.67874561324575}},
};

class OxyspinelReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(OxyspinelReferenceTest, MatchesTheReferenceRecalculationInEveryField) {
    const ReferenceCase& c = GetParam();
    const OxideValues w = analysisOf(c.wt);
    const OxyspinelFormula f = recalculateOxyspinel(w);
    EXPECT_EQ(f.oxides, w);
    for (int i = 0; i < kOxideCount; ++i) expectClose(f.apfu[i], c.apfu[i], kCationNames[i]);
    for (std::size_t i = 0; i < kScalarFields.size(); ++i) {
        expectClose(f.*kScalarFields[i].member, c.scalars[i], kScalarFields[i].name);
    }
}

INSTANTIATE_TEST_SUITE_P(NaturalAnalyses, OxyspinelReferenceTest,
                         ::testing::ValuesIn(kReferenceCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The relations that tie the recalculated iron pair to the measured FeO:
// the pair holds the same iron, and the total grows by what the oxygen of
// the ferric part weighs.
TEST(OxyspinelIronPair, RecalculatedPairHoldsTheMeasuredIron) {
    const OxideValues w = analysisOf(kReferenceCases[0].wt);
    const OxyspinelFormula f = recalculateOxyspinel(w);
    ASSERT_GT(f.feOCalc, 0);
    ASSERT_GT(f.fe2O3Calc, 0);
    expectClose(f.feOCalc + f.fe2O3Calc / kFeOToFe2O3, w[FeO], "iron as FeO");
    double measured = 0;
    for (double x : w) measured += x;
    expectClose(f.oxideTotal, measured + f.fe2O3Calc + f.feOCalc - w[FeO], "total");
    expectClose(f.fe3OverFe3Fe2, f.fe2O3Calc / kFeOToFe2O3 / w[FeO], "ferric fraction");
}

// ---------------------------------------------------------------------------
// Ideal end-members, worked out by hand. The oxide weights are those of one
// formula unit (grams of each oxide per mole of mineral, from the molar
// masses 71.8444 FeO, 151.9904 Cr2O3, 40.3044 MgO, 101.96128 Al2O3, ...),
// so every molar amount is a small whole number; the recalculation only
// sees proportions. Where iron (or Mn, Co) is given as the divalent oxide
// alone, charge balance must put 2 of 3 cations into the trivalent state.

struct EndMemberCase {
    std::string_view name;
    Composition wt;
    CationValues apfu;  // all other cations 0
    std::string_view subgroup;
    std::string_view dominantA;
    std::string_view dominantB;
    std::string_view species;
};

void PrintTo(const EndMemberCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::string_view k23 = "Spinel subgroup (2-3)";
constexpr std::string_view k42 = "Spinel subgroup (4-2)";

const EndMemberCase kEndMembers[] = {
    // FeCr2O4: 1 FeO + 1 Cr2O3 = 3 cations, 4 oxygens, S = 3, no ferric iron.
    {"Chromite",
     {{FeO, 71.8444}, {Cr2O3, 151.9904}},
     {{Fe2, 1}, {Cr, 2}},
     k23,
     "Fe2+",
     "Cr3+",
     "Chromite"},
    // Fe3O4 given as 93.10 wt% FeO only: m moles of FeO give S = 4, so
    // Fe3+ = 8 (1 - 3/4) = 2 and Fe2+ = 3 - 2 = 1.
    {"MagnetiteAsFeO", {{FeO, 93.10}}, {{Fe3, 2}, {Fe2, 1}}, k23, "Fe2+", "Fe3+", "Magnetite"},
    {"Spinel",
     {{MgO, 40.3044}, {Al2O3, 101.96128}},
     {{Mg, 1}, {Al, 2}},
     k23,
     "Mg2+",
     "Al3+",
     "Spinel"},
    {"Gahnite",
     {{ZnO, 81.3794}, {Al2O3, 101.96128}},
     {{Zn, 1}, {Al, 2}},
     k23,
     "Zn2+",
     "Al3+",
     "Gahnite"},
    {"Magnesioferrite",
     {{MgO, 40.3044}, {Fe2O3, 159.6882}},
     {{Mg, 1}, {Fe3, 2}},
     k23,
     "Mg2+",
     "Fe3+",
     "Magnesioferrite"},
    {"Trevorite",
     {{NiO, 74.6928}, {Fe2O3, 159.6882}},
     {{Ni, 1}, {Fe3, 2}},
     k23,
     "Ni2+",
     "Fe3+",
     "Trevorite"},
    // Mn3O4 as 100 wt% MnO (above 75): S = 4, Mn3+ 2, Mn2+ 1.
    {"HausmanniteAsMnO", {{MnO, 100}}, {{Mn3, 2}, {Mn2, 1}}, k23, "Mn2+", "Mn3+", "Hausmannite"},
    // Co3O4 as 100 wt% CoO: Co3+ 2, Co2+ 1.
    {"GuiteAsCoO", {{CoO, 100}}, {{Co3, 2}, {Co2, 1}}, k23, "Co2+", "Co3+", "Guite"},
    // Fe2O3 alone: 2 cations per 3 oxygens, S = 8/3, all 3 cations Fe3+; no
    // divalent cation at all, so the vacancy rule names it.
    {"MaghemiteAsFe2O3",
     {{Fe2O3, 100}},
     {{Fe3, 3}},
     k23,
     "(Fe3+)0.67(Vacancy)0.33",
     "Fe3+",
     "Maghemite"},
    // Fe2TiO4: 2 FeO + 1 TiO2 = 3 cations, 4 oxygens, S = 3, no ferric iron;
    // Total R2+ = 2 puts it into the (4-2) subgroup.
    {"Ulvospinel",
     {{FeO, 143.6888}, {TiO2, 79.8658}},
     {{Fe2, 2}, {Ti4, 1}},
     k42,
     "Ti4+",
     "Fe2+",
     "Ulvöspinel"},
    {"Ringwoodite",
     {{MgO, 80.6088}, {SiO2, 60.0843}},
     {{Mg, 2}, {Si, 1}},
     k42,
     "Si4+",
     "Mg2+",
     "Ringwoodite"},
    {"Qandilite",
     {{MgO, 80.6088}, {TiO2, 79.8658}},
     {{Mg, 2}, {Ti4, 1}},
     k42,
     "Ti4+",
     "Mg2+",
     "Qandilite"},
};

class OxyspinelEndMemberTest : public ::testing::TestWithParam<EndMemberCase> {};

TEST_P(OxyspinelEndMemberTest, GivesTheIdealFormulaAndName) {
    const EndMemberCase& c = GetParam();
    const OxyspinelFormula f = recalculateOxyspinel(analysisOf(c.wt));
    expectApfu(f, c.apfu);
    expectClose(f.cationTotal, 3, "cation total");
    const SpinelClassification name = classifyOxyspinel(f);
    EXPECT_EQ(name.group, "Oxyspinel group");
    EXPECT_EQ(name.subgroup, c.subgroup);
    EXPECT_EQ(name.dominantA, c.dominantA);
    EXPECT_EQ(name.dominantB, c.dominantB);
    EXPECT_EQ(name.species, c.species);
}

INSTANTIATE_TEST_SUITE_P(IdealCompositions, OxyspinelEndMemberTest,
                         ::testing::ValuesIn(kEndMembers),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// One mole of each oxide with one mole of FeO, worked out by hand from the
// cation and oxygen numbers of the oxide (c, o): S = 4 (c + 1) / (o + 1),
// a(X) = 3c / (c + 1), a(Fe) = 3 / (c + 1), Fe3+ estimate 8 (1 - 3/S), held
// between 0 and a(Fe), the rest of the iron Fe2+.
// The weights are the molar masses of the published table, so a wrong mass,
// cation or oxygen number, or a mix-up of columns, moves these round values.
// The cation's charge sum is checked at the same time (Na, K, Li: none).

enum class Sum { R2, R3, R4, R5, None };

struct OneMoleCase {
    Oxide oxide;
    double molarMass;
    double apfu;  // of the oxide's own cation
    double fe3;
    double fe2;
    Sum sum;
};

void PrintTo(const OneMoleCase& c, std::ostream* os) {
    *os << kOxides[c.oxide].name;
}

const OneMoleCase kOneMole[] = {
    // c = 1, o = 2: S = 8/3, estimate -1: no ferric iron, Fe2+ the 1.5 of iron
    {SiO2, 60.0843, 1.5, 0, 1.5, Sum::R4},
    {TiO2, 79.8658, 1.5, 0, 1.5, Sum::R4},
    {GeO2, 104.6388, 1.5, 0, 1.5, Sum::R4},
    // c = 2, o = 3: S = 3, estimate 0
    {Al2O3, 101.96128, 2, 0, 1, Sum::R3},
    {Ti2O3, 143.7322, 2, 0, 1, Sum::R3},
    {Cr2O3, 151.9904, 2, 0, 1, Sum::R3},
    {V2O3, 149.8812, 2, 0, 1, Sum::R3},
    {Mn2O3, 157.87429, 2, 0, 1, Sum::R3},
    {Co2O3, 165.86459, 2, 0, 1, Sum::R3},
    // c = 1, o = 1: S = 4, estimate 2 > the 1.5 of iron: all of it ferric.
    // MnO and CoO stay below the 75 wt% that would start their own estimate.
    {VO, 66.9409, 1.5, 1.5, 0, Sum::R2},
    {MgO, 40.3044, 1.5, 1.5, 0, Sum::R2},
    {CaO, 56.0774, 1.5, 1.5, 0, Sum::R2},
    {MnO, 70.93744, 1.5, 1.5, 0, Sum::R2},
    {CuO, 79.5454, 1.5, 1.5, 0, Sum::R2},
    {ZnO, 81.3794, 1.5, 1.5, 0, Sum::R2},
    {CoO, 74.93259, 1.5, 1.5, 0, Sum::R2},
    {NiO, 74.6928, 1.5, 1.5, 0, Sum::R2},
    // c = 2, o = 1: S = 6, estimate 4 > the 1 of iron: all of it ferric.
    {Na2O, 61.97894, 2, 1, 0, Sum::None},
    {K2O, 94.196, 2, 1, 0, Sum::None},
    {Li2O, 29.8814, 2, 1, 0, Sum::None},
    // c = 2, o = 5: S = 2, estimate -4: no ferric iron, Fe2+ the 1 of iron.
    {Sb2O5, 323.517, 2, 0, 1, Sum::R5},
};

class OxyspinelOneMoleTest : public ::testing::TestWithParam<OneMoleCase> {};

TEST_P(OxyspinelOneMoleTest, UsesTheOxidesMassCationsAndOxygens) {
    const OneMoleCase& c = GetParam();
    const OxyspinelFormula f =
        recalculateOxyspinel(analysisOf({{c.oxide, c.molarMass}, {FeO, 71.8444}}));
    const auto cation = static_cast<Cation>(c.oxide);
    expectApfu(f, {{cation, c.apfu}, {Fe3, c.fe3}, {Fe2, c.fe2}});
    // Iron is neither made nor lost, so the total is 3 whatever the estimate.
    expectClose(f.cationTotal, 3, "cation total");
    const auto own = [&](Sum s) { return c.sum == s ? c.apfu : 0.0; };
    expectClose(f.totalR2, c.fe2 + own(Sum::R2), "Total R2+");
    expectClose(f.totalR3, c.fe3 + own(Sum::R3), "Total R3+");
    expectClose(f.totalR4, own(Sum::R4), "Total R4+");
    expectClose(f.totalR5, own(Sum::R5), "Total R5+");
}

INSTANTIATE_TEST_SUITE_P(EveryOxide, OxyspinelOneMoleTest, ::testing::ValuesIn(kOneMole),
                         [](const auto& testCase) {
                             return std::string(kOxides[testCase.param.oxide].name);
                         });

// ---------------------------------------------------------------------------
// The charge-balance branches for iron, manganese and cobalt, with the
// clean-up of negative estimates and the recalculated oxide pairs that
// follow from them. "hand" rows are worked out beside them; the others come
// from the reference script.

struct BranchCase {
    std::string_view name;
    Composition wt;
    double fe2 = 0, fe3 = 0, mn2 = 0, mn3 = 0, co2 = 0, co3 = 0;
    double cationTotal = 0;
    double feOCalc = 0, fe2O3Calc = 0, mnOCalc = 0, mn2O3Calc = 0, coOCalc = 0, co2O3Calc = 0;
    double oxideTotal = 0;
};

void PrintTo(const BranchCase& c, std::ostream* os) {
    *os << c.name;
}

const BranchCase kBranches[] = {
    // hand: FeCr2O4 in formula-unit grams, S = 3 exactly: no ferric iron, no
    // recalculated pair, measured total.
    {.name = "FeOWithChargeExactlyBalanced",
     .wt = {{FeO, 71.8444}, {Cr2O3, 151.9904}},
     .fe2 = 1,
     .cationTotal = 3,
     .oxideTotal = 71.8444 + 151.9904},
    // hand: Fe3O4 as FeO 93.10: Fe2+ 1, Fe3+ 2; FeO(calc) = 93.10 / 3,
    // Fe2O3(calc) = 1.1113 x 93.10 x 2/3, and these replace FeO in the total.
    {.name = "FeOPartlyFerric",
     .wt = {{FeO, 93.10}},
     .fe2 = 1,
     .fe3 = 2,
     .cationTotal = 3,
     .feOCalc = 93.10 / 3,
     .fe2O3Calc = 1.1113 * 93.10 * 2 / 3,
     .oxideTotal = 93.10 / 3 + 1.1113 * 93.10 * 2 / 3},
    // hand: 1 MgO + 1 FeO: S = 4, estimate 2 exceeds the 1.5 of iron, so
    // Fe3+ is the 1.5 of iron and Fe2+ 0. All iron ferric: FeO(calc) 0,
    // Fe2O3(calc) 1.1113 x FeO, measured total.
    {.name = "EstimateExceedsTheIron",
     .wt = {{MgO, 40.3044}, {FeO, 71.8444}},
     .fe3 = 1.5,
     .cationTotal = 3,
     .fe2O3Calc = 1.1113 * 71.8444,
     .oxideTotal = 40.3044 + 71.8444},
    // hand: 1 FeO + 2 TiO2: 3 cations on 5 oxygens, S = 2.4 < 3, estimate
    // 8 (1 - 3/2.4) = -2: no ferric iron, and Fe2+ is the 1 of iron analysed
    // (not 1 + 2 = 3, iron that was never there).
    {.name = "NegativeEstimate",
     .wt = {{FeO, 71.8444}, {TiO2, 2 * 79.8658}},
     .fe2 = 1,
     .cationTotal = 3,
     .oxideTotal = 71.8444 + 2 * 79.8658},
    // hand: 1 FeO + 1 Fe2O3 + 1 MgO: 4 cations, 5 oxygens, S = 3.2. Both
    // iron oxides given: no estimate (it would be 0.5), apfu straight from
    // the rescaling, 3/4 of each cation count.
    {.name = "BothIronOxidesGiven",
     .wt = {{FeO, 71.8444}, {Fe2O3, 159.6882}, {MgO, 40.3044}},
     .fe2 = 0.75,
     .fe3 = 1.5,
     .cationTotal = 3,
     .oxideTotal = 71.8444 + 159.6882 + 40.3044},
    // hand: MgFe2O4 from Fe2O3: all iron ferric, no estimate, no pair.
    {.name = "OnlyFe2O3Given",
     .wt = {{Fe2O3, 159.6882}, {MgO, 40.3044}},
     .fe3 = 2,
     .cationTotal = 3,
     .oxideTotal = 159.6882 + 40.3044},
    // MnO = 75 exactly does not start the manganese estimate: Mn stays
    // divalent and the iron estimate takes the deficit (more than the iron
    // there is, so all of the iron is ferric, and no more).
    {.name = "MnOAt75DoesNotTrigger",
     .wt = {{MnO, 75.0}, {FeO, 5.0}, {Al2O3, 20.0}},
     .fe3 = 0.13743327328454394,
     .mn2 = 2.0878560868204614,
     .cationTotal = 3,
     .fe2O3Calc = 5.5565,
     .oxideTotal = 100},
    // MnO = 80 with FeO 5: Mn3+ takes the deficit and the iron stays as
    // analysed (all ferrous, as FeO), so the cation total is 3.
    {.name = "MnOAbove75TakesTheDeficit",
     .wt = {{MnO, 80.0}, {FeO, 5.0}, {Al2O3, 15.0}},
     .fe2 = 0.13997556807028927,
     .mn2 = 0.8600244319297103,
     .mn3 = 1.4082188433097889,
     .cationTotal = 3,
     .mnOCalc = 30.3327051844173,
     .mn2O3Calc = 55.26832531923078,
     .oxideTotal = 105.60103050364808},
    // Mn2O3 measured: no manganese estimate even with MnO above 75.
    {.name = "Mn2O3Given",
     .wt = {{MnO, 80.0}, {Mn2O3, 5.0}, {Al2O3, 15.0}},
     .mn2 = 2.2777927198939243,
     .mn3 = 0.12793468809892355,
     .cationTotal = 3,
     .oxideTotal = 100},
    // hand-checkable: MnO 76 + MgO 24 has S = 4 and an estimate of 2 > the
    // 1.93 of Mn: all manganese is Mn3+, none is made; Mn2O3(calc) =
    // 1.112771 x 76, MnO(calc) 0, no pair.
    {.name = "EstimateBeyondTheManganese",
     .wt = {{MnO, 76.0}, {MgO, 24.0}},
     .mn3 = 1.928264991687484,
     .cationTotal = 3,
     .mn2O3Calc = 1.112771 * 76.0,
     .oxideTotal = 100},
    {.name = "CoOAt75DoesNotTrigger",
     .wt = {{CoO, 75.0}, {Al2O3, 25.0}},
     .co2 = 2.013501905061694,
     .cationTotal = 3,
     .oxideTotal = 100},
    // CoO 80 with both iron oxides measured: Co3+ takes the deficit and the
    // iron stays as analysed, Fe2+ from FeO and Fe3+ from Fe2O3.
    {.name = "CoOAbove75TakesTheDeficit",
     .wt = {{CoO, 80.0}, {FeO, 3.0}, {Fe2O3, 2.0}, {Al2O3, 15.0}},
     .fe2 = 0.08768398996464372,
     .fe3 = 0.05259919976233558,
     .co2 = 0.9123160100353567,
     .co3 = 1.3295580614435014,
     .cationTotal = 3,
     .coOCalc = 32.55547746028554,
     .co2O3Calc = 52.509984433189615,
     .oxideTotal = 105.06546189347515},
    {.name = "EstimateBeyondTheCobalt",
     .wt = {{CoO, 76.0}, {MgO, 24.0}},
     .co3 = 1.8902338573953144,
     .cationTotal = 3,
     .co2O3Calc = 1.106766 * 76.0,
     .oxideTotal = 100},
    // Both Mn and Co pairs exist (an unnormalised sum of 220 wt%): each
    // total line starts again from the measured values, so the cobalt line
    // wins and the measured MnO stays in (227.31827; with the manganese
    // pair instead it would be 227.31769, with both 234.6).
    {.name = "LaterOxidePairReplacesTheEarlier",
     .wt = {{MnO, 80.0}, {CoO, 80.0}, {SiO2, 10.0}, {Al2O3, 50.0}},
     .mn2 = 0.19116908417352474,
     .mn3 = 0.8210026520435081,
     .co2 = 0.13720354111745914,
     .co3 = 0.8210026520435081,
     .cationTotal = 2.9999999999999996,
     .mnOCalc = 15.109616467894234,
     .mn2O3Calc = 72.20813697340486,
     .coOCalc = 11.455032713979596,
     .co2O3Calc = 75.86323926327967,
     .oxideTotal = 227.31827197725926},
};

class OxyspinelBranchTest : public ::testing::TestWithParam<BranchCase> {};

TEST_P(OxyspinelBranchTest, SplitsTheValenceStatesByChargeBalance) {
    const BranchCase& c = GetParam();
    const OxyspinelFormula f = recalculateOxyspinel(analysisOf(c.wt));
    expectClose(f.apfu[Fe2], c.fe2, "Fe2+");
    expectClose(f.apfu[Fe3], c.fe3, "Fe3+");
    expectClose(f.apfu[Mn2], c.mn2, "Mn2+");
    expectClose(f.apfu[Mn3], c.mn3, "Mn3+");
    expectClose(f.apfu[Co2], c.co2, "Co2+");
    expectClose(f.apfu[Co3], c.co3, "Co3+");
    expectClose(f.cationTotal, c.cationTotal, "cation total");
    expectClose(f.feOCalc, c.feOCalc, "FeO(calc.)");
    expectClose(f.fe2O3Calc, c.fe2O3Calc, "Fe2O3(calc.)");
    expectClose(f.mnOCalc, c.mnOCalc, "MnO(calc.)");
    expectClose(f.mn2O3Calc, c.mn2O3Calc, "Mn2O3(calc.)");
    expectClose(f.coOCalc, c.coOCalc, "CoO(calc.)");
    expectClose(f.co2O3Calc, c.co2O3Calc, "Co2O3(calc.)");
    expectClose(f.oxideTotal, c.oxideTotal, "final oxide total");
}

INSTANTIATE_TEST_SUITE_P(IronManganeseCobalt, OxyspinelBranchTest, ::testing::ValuesIn(kBranches),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// FeOtot, total iron as FeO: each measured iron oxide counts when it is
// positive, Fe2O3 converted by 1.1113; the estimate plays no part.

struct TotalIronCase {
    std::string_view name;
    double feO;
    double fe2O3;
    double feOTotal;
};

void PrintTo(const TotalIronCase& c, std::ostream* os) {
    *os << c.name;
}

const TotalIronCase kTotalIron[] = {
    {"OnlyFeO", 22.1, 0, 22.1},
    {"BothOxides", 14.3, 8.2, 14.3 + 8.2 / 1.1113},
    {"OnlyFe2O3", 0, 8.2, 8.2 / 1.1113},
    {"NegativeFeOIgnored", -0.5, 8.2, 8.2 / 1.1113},
    {"NegativeFe2O3Ignored", 14.3, -0.2, 14.3},
    {"NoIron", 0, 0, 0},
};

class OxyspinelTotalIronTest : public ::testing::TestWithParam<TotalIronCase> {};

TEST_P(OxyspinelTotalIronTest, ExpressesAllIronAsFeO) {
    const TotalIronCase& c = GetParam();
    const OxyspinelFormula f = recalculateOxyspinel(
        analysisOf({{Al2O3, 40.0}, {Cr2O3, 25.0}, {MgO, 12.0}, {FeO, c.feO}, {Fe2O3, c.fe2O3}}));
    expectClose(f.feOTotal, c.feOTotal, "FeOtot");
}

INSTANTIATE_TEST_SUITE_P(MeasuredIron, OxyspinelTotalIronTest, ::testing::ValuesIn(kTotalIron),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// Na, K and Li count in the normalisation and in the cation total but in
// none of the four charge sums (values from the reference script).

TEST(OxyspinelChargeSums, AlkaliCationsBelongToNoChargeSum) {
    const OxyspinelFormula f = recalculateOxyspinel(
        analysisOf({{MgO, 27.0}, {Al2O3, 70.0}, {Na2O, 1.0}, {K2O, 0.5}, {Li2O, 0.8}}));
    expectApfu(f, {{Al, 1.925402420605992},
                   {Mg, 0.9393772983386259},
                   {Na, 0.04524958577406301},
                   {K, 0.014886626617454591},
                   {Li, 0.0750840686638646}});
    expectClose(f.cationTotal, 3, "cation total");
    expectClose(f.totalR2, 0.9393772983386259, "Total R2+");
    expectClose(f.totalR3, 1.925402420605992, "Total R3+");
    EXPECT_EQ(f.totalR4, 0);
    EXPECT_EQ(f.totalR5, 0);
    expectClose(f.totalR2 + f.totalR3 + f.apfu[Na] + f.apfu[K] + f.apfu[Li], f.cationTotal,
                "sums and alkalis make up the total");
}

// ---------------------------------------------------------------------------
// Ratios are 0 when their denominator is not greater than 0: both when it
// is 0 and when negative inputs (microprobe values below detection are
// sometimes reported negative) make it negative. Worked out by hand: 1 mole
// Fe2O3, 1 NiO and -0.1 mole each of MgO, Cr2O3 and ZnO give 2.6 cations,
// each apfu = 3/2.6 x its cation moles (Fe3+ 2.3077, Ni 1.1538, Mg -0.11538,
// Cr -0.23077, Zn -0.11538).

TEST(OxyspinelRatios, ZeroWhereTheDenominatorIsNotPositive) {
    const OxyspinelFormula f = recalculateOxyspinel(analysisOf(
        {{Fe2O3, 159.6882}, {NiO, 74.6928}, {MgO, -4.03044}, {Cr2O3, -15.19904}, {ZnO, -8.13794}}));
    const double unit = 3 / 2.6;
    expectApfu(
        f, {{Fe3, 2 * unit}, {Ni, unit}, {Mg, -0.1 * unit}, {Cr, -0.2 * unit}, {Zn, -0.1 * unit}});
    // Denominators 0: no Fe2+.
    EXPECT_EQ(f.fe3OverFe2, 0);
    EXPECT_EQ(f.fe2OverFe3, 0);
    // Denominators negative: Cr + Al = Cr, Mg + Fe2+ = Mg, Zn + Mn2+ = Zn.
    EXPECT_EQ(f.crOverCrAl, 0);
    EXPECT_EQ(f.crOverCrAlTimes100, 0);
    EXPECT_EQ(f.mgOverMgFe2, 0);
    EXPECT_EQ(f.mgOverMgFe2Times100, 0);
    EXPECT_EQ(f.fe2OverFe2Mg, 0);
    EXPECT_EQ(f.znOverZnMn, 0);
    // Positive denominators still give their (here unusual) quotients.
    expectClose(f.crOverCrAlFe3, -0.2 / (-0.2 + 2), "Cr/(Cr+Al+Fe3+)");
    expectClose(f.fe3OverFe3AlCr, 2 / (2 - 0.2), "Fe3+/(Fe3+ + Al + Cr)");
    expectClose(f.fe3OverFe3Fe2, 1, "Fe3+/(Fe3+ + Fe2+)");
    expectClose(f.fe3OverFe3Al, 1, "Fe3+/(Fe3+ + Al)");
    EXPECT_EQ(f.alOverAlFe3Cr, 0);
    expectClose(f.cuPlusZn, -0.1 * unit, "Cu + Zn");
}

// ---------------------------------------------------------------------------
// An empty oxide block: every quantity that would divide by zero is 0, and
// nothing of an earlier analysis shows through.

void expectAllZero(const OxyspinelFormula& f) {
    for (int i = 0; i < kOxideCount; ++i) {
        EXPECT_EQ(f.oxides[i], 0) << kOxides[i].name;
        EXPECT_EQ(f.apfu[i], 0) << kCationNames[i];
    }
    for (const Field& field : kScalarFields) EXPECT_EQ(f.*field.member, 0) << field.name;
}

TEST(OxyspinelEmptyAnalysis, EveryOutputIsZero) {
    expectAllZero(recalculateOxyspinel(OxideValues{}));
    // A cell read as -0 is no oxide either.
    OxideValues negativeZeros{};
    negativeZeros[FeO] = negativeZeros[MnO] = negativeZeros[Al2O3] = -0.0;
    expectAllZero(recalculateOxyspinel(negativeZeros));
}

TEST(OxyspinelEmptyAnalysis, NothingOfThePreviousRowCarriesOver) {
    const OxyspinelFormula first = recalculateOxyspinel(analysisOf(kReferenceCases[0].wt));
    ASSERT_GT(first.fe2O3Calc, 0);
    expectAllZero(recalculateOxyspinel(OxideValues{}));
    const SpinelClassification name = classifyOxyspinel(first);
    ASSERT_EQ(name.species, "Chromite");
    EXPECT_EQ(classifyOxyspinel(recalculateOxyspinel(OxideValues{})), SpinelClassification{});
}

// ---------------------------------------------------------------------------
// Published GEOROC analyses against the cations per formula unit of an
// independent peer program (tests/data/realdata/README.md). The rows were
// chosen without the peer's two special cases (iron capped as all ferric,
// oxygen excess), on inputs without the oxides the peer ignores. Over all
// such rows the largest difference from a correct recalculation is
// 1.7e-5 apfu (Fe3+; the peer uses slightly different molar masses), so
// 3e-5 leaves room for that and nothing more.

constexpr double kPeerTolerance = 3e-5;

constexpr std::array<std::pair<std::string_view, Cation>, 11> kPeerCations = {{
    {"Si", Si},
    {"Ti", Ti4},
    {"Al", Al},
    {"Cr", Cr},
    {"Fe3", Fe3},
    {"Fe2", Fe2},
    {"Mn", Mn2},
    {"Mg", Mg},
    {"Ni", Ni},
    {"Zn", Zn},
    {"Co", Co2},
}};

struct PeerRow {
    std::string id;
    OxideValues wt{};
    std::array<double, kPeerCations.size()> apfu{};
};

void PrintTo(const PeerRow& r, std::ostream* os) {
    *os << "GEOROC row " << r.id;
}

struct PeerData {
    std::vector<PeerRow> rows;
    std::string problem;  // empty when the file was read completely
};

bool parseCell(std::string_view cell, double& value) {
    value = 0;
    if (cell.empty()) return true;
    const auto result = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return result.ec == std::errc{} && result.ptr == cell.data() + cell.size();
}

// Layout: georoc_row, sample, the 23 oxides in block order, then the peer's
// apfu for the 11 cations of kPeerCations. No cell is quoted.
PeerData loadPeerData() {
    PeerData data;
    std::ifstream in(QARVELION_TEST_DATA_DIR "/realdata/peer_subset.csv");
    if (!in) {
        data.problem = "cannot open peer_subset.csv";
        return data;
    }
    std::string line;
    std::getline(in, line);  // header
    constexpr std::size_t kCells = 2 + kOxideCount + kPeerCations.size();
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string_view> cells;
        std::string_view rest = line;
        for (;;) {
            const std::size_t comma = rest.find(',');
            cells.push_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        if (cells.size() != kCells) {
            data.problem = "wrong cell count in line: " + line;
            return data;
        }
        PeerRow row;
        row.id = std::string(cells[0]);
        bool ok = true;
        for (int i = 0; i < kOxideCount; ++i) ok = ok && parseCell(cells[2 + i], row.wt[i]);
        for (std::size_t i = 0; i < kPeerCations.size(); ++i) {
            ok = ok && parseCell(cells[2 + kOxideCount + i], row.apfu[i]);
        }
        if (!ok) {
            data.problem = "unreadable number in line: " + line;
            return data;
        }
        data.rows.push_back(std::move(row));
    }
    return data;
}

const PeerData& peerData() {
    static const PeerData data = loadPeerData();
    return data;
}

TEST(OxyspinelPeerData, FileReadsCompletely) {
    EXPECT_EQ(peerData().problem, "");
    EXPECT_FALSE(peerData().rows.empty());
}

class OxyspinelPeerTest : public ::testing::TestWithParam<PeerRow> {};

TEST_P(OxyspinelPeerTest, AgreesWithThePeerProgram) {
    const PeerRow& row = GetParam();
    const OxyspinelFormula f = recalculateOxyspinel(row.wt);
    for (std::size_t i = 0; i < kPeerCations.size(); ++i) {
        EXPECT_NEAR(f.apfu[kPeerCations[i].second], row.apfu[i], kPeerTolerance)
            << kPeerCations[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(Georoc, OxyspinelPeerTest, ::testing::ValuesIn(peerData().rows),
                         [](const auto& testCase) { return "row" + testCase.param.id; });

// ---------------------------------------------------------------------------
// Iron is neither made nor lost by the estimate. Over published GEOROC
// analyses (tests/data/realdata/georoc_iron_slice.csv: rows where the
// estimate is negative or larger than the iron, and ordinary rows), the
// iron's share of the formula keeps the molar ratio of the analysis to a
// cation no estimate touches (Mg, else Al, Cr, Ti), and the cations add up
// to 3.

struct IronRow {
    std::string sample;
    OxideValues wt{};
};

void PrintTo(const IronRow& r, std::ostream* os) {
    *os << r.sample;
}

std::vector<IronRow> loadIronSlice() {
    std::vector<IronRow> rows;
    std::ifstream in(QARVELION_TEST_DATA_DIR "/realdata/georoc_iron_slice.csv");
    std::string line;
    std::getline(in, line);  // SAMPLE, then the oxides below, in this order
    const Oxide columns[] = {SiO2, TiO2, Al2O3, Cr2O3, FeO, CaO, MgO,
                             MnO,  K2O,  Na2O,  NiO,   CuO, CoO, ZnO};
    while (std::getline(in, line)) {
        IronRow row;
        std::size_t pos = 0;
        if (line.front() == '"') {
            const std::size_t close = line.find('"', 1);
            row.sample = line.substr(1, close - 1);
            pos = close + 2;
        } else {
            pos = line.find(',') + 1;
            row.sample = line.substr(0, pos - 1);
        }
        for (const Oxide oxide : columns) {
            const std::size_t comma = std::min(line.find(',', pos), line.size());
            EXPECT_TRUE(parseCell(std::string_view(line).substr(pos, comma - pos), row.wt[oxide]))
                << line;
            pos = comma + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

class IronConservedTest : public ::testing::TestWithParam<IronRow> {};

TEST_P(IronConservedTest, TheFormulaHoldsTheIronAndManganeseAnalysed) {
    const OxideValues& w = GetParam().wt;
    const OxyspinelFormula f = recalculateOxyspinel(w);
    const auto& a = f.apfu;
    for (const Cation c : {Fe2, Fe3, Mn2, Mn3}) EXPECT_GE(a[c], 0.0);
    double sum = 0;
    for (double x : a) sum += x;
    EXPECT_NEAR(sum, 3.0, 1e-12);
    EXPECT_NEAR(f.cationTotal, 3.0, 1e-12);
    // Against a cation no estimate touches, in the molar ratio analysed.
    struct Reference {
        Oxide oxide;
        Cation cation;
        double cationsPerMole;
    };
    const Reference references[] = {{MgO, Mg, 1 / 40.3044},
                                    {Al2O3, Al, 2 / 101.96128},
                                    {Cr2O3, Cr, 2 / 151.9904},
                                    {TiO2, Ti4, 1 / 79.8658}};
    const auto* ref = std::find_if(std::begin(references), std::end(references),
                                   [&](const Reference& r) { return w[r.oxide] > 0; });
    ASSERT_NE(ref, std::end(references));
    const double reference = a[ref->cation];
    const double referenceMoles = w[ref->oxide] * ref->cationsPerMole;
    EXPECT_NEAR((a[Fe2] + a[Fe3]) / reference, (w[FeO] / 71.8444) / referenceMoles, 1e-9);
    EXPECT_NEAR((a[Mn2] + a[Mn3]) / reference, (w[MnO] / 70.93744) / referenceMoles, 1e-9);
}

const std::vector<IronRow>& ironSlice() {
    static const std::vector<IronRow> rows = loadIronSlice();
    return rows;
}

TEST(IronConservedData, SliceReadsCompletely) {
    EXPECT_GE(ironSlice().size(), 150u);
}

INSTANTIATE_TEST_SUITE_P(Georoc, IronConservedTest, ::testing::ValuesIn(ironSlice()),
                         [](const auto& testCase) {
                             return "row" + std::to_string(testCase.index);
                         });

// The chromite of the report: S < 3 made 0.06 apfu of Fe2+ out of nothing
// and tipped the name to chromite; with the iron kept, Mg is dominant.
TEST(IronConserved, AChromiteWithANegativeEstimateKeepsItsIronAndName) {
    const OxyspinelFormula f = recalculateOxyspinel(analysisOf({{TiO2, 0.2},
                                                                {Al2O3, 8.0},
                                                                {Cr2O3, 65.0},
                                                                {FeO, 15.6},
                                                                {MgO, 9.9},
                                                                {MnO, 0.25},
                                                                {NiO, 0.1}}));
    EXPECT_EQ(f.apfu[Fe3], 0.0);
    EXPECT_NEAR(f.apfu[Fe2], 0.4394, 5e-5);
    EXPECT_NEAR(f.cationTotal, 3.0, 1e-12);
    EXPECT_EQ(classifyOxyspinel(f).species, "Magnesiochromite");
}

// ---------------------------------------------------------------------------
// Classification, from apfu values set directly. Total R2+ and Total R3+
// are the sums of their cations unless a case gives them.

struct ApfuCase {
    std::string_view name;
    CationValues apfu;
    std::optional<double> totalR2 = {};
    std::optional<double> totalR3 = {};
    std::string_view dominantA = {};
    std::string_view dominantB = {};
    std::string_view species = {};
};

void PrintTo(const ApfuCase& c, std::ostream* os) {
    *os << c.name;
}

OxyspinelFormula formulaOf(const ApfuCase& c) {
    OxyspinelFormula f;
    for (const auto& [cation, value] : c.apfu) f.apfu[cation] = value;
    const auto& a = f.apfu;
    f.totalR2 = c.totalR2.value_or(a[Fe2] + a[Mg] + a[Mn2] + a[Cu] + a[Zn] + a[Co2] + a[Ni] +
                                   a[V2] + a[Ca]);
    f.totalR3 = c.totalR3.value_or(a[Al] + a[Cr] + a[V3] + a[Mn3] + a[Fe3] + a[Ti3] + a[Co3]);
    f.totalR4 = a[Si] + a[Ge] + a[Ti4];
    f.totalR5 = a[Sb];
    return f;
}

std::string caseName(const ::testing::TestParamInfo<ApfuCase>& testCase) {
    return std::string(testCase.param.name);
}

class OxyspinelSpecies23Test : public ::testing::TestWithParam<ApfuCase> {};

TEST_P(OxyspinelSpecies23Test, NamesTheSpecies) {
    const ApfuCase& c = GetParam();
    const SpinelClassification name = classifyOxyspinel(formulaOf(c));
    EXPECT_EQ(name.group, "Oxyspinel group");
    EXPECT_EQ(name.subgroup, "Spinel subgroup (2-3)");
    EXPECT_EQ(name.dominantA, c.dominantA);
    EXPECT_EQ(name.dominantB, c.dominantB);
    EXPECT_EQ(name.species, c.species);
}

// Every (2-3) species from its ideal site occupancy: B cation 2, A cation 1
// (Total R2+ = 1), or the vacancy and lithium end-members.
INSTANTIATE_TEST_SUITE_P(
    EndMembers, OxyspinelSpecies23Test,
    ::testing::Values(
        ApfuCase{"Chromite", {{Cr, 2}, {Fe2, 1}}, {}, {}, "Fe2+", "Cr3+", "Chromite"},
        ApfuCase{"Cochromite", {{Cr, 2}, {Co2, 1}}, {}, {}, "Co2+", "Cr3+", "Cochromite"},
        ApfuCase{"Coulsonite", {{V3, 2}, {Fe2, 1}}, {}, {}, "Fe2+", "V3+", "Coulsonite"},
        ApfuCase{"Cuprospinel", {{Fe3, 2}, {Cu, 1}}, {}, {}, "Cu2+", "Fe3+", "Cuprospinel"},
        ApfuCase{"Dellagiustaite", {{Al, 2}, {V2, 1}}, {}, {}, "V2+", "Al3+", "Dellagiustaite"},
        ApfuCase{
            "Deltalumite", {{Al, 2.67}}, {}, {}, "(Al)0.67(Vacancy)0.33", "Al3+", "Deltalumite"},
        ApfuCase{"Franklinite", {{Fe3, 2}, {Zn, 1}}, {}, {}, "Zn2+", "Fe3+", "Franklinite"},
        ApfuCase{"Gahnite", {{Al, 2}, {Zn, 1}}, {}, {}, "Zn2+", "Al3+", "Gahnite"},
        ApfuCase{"Galaxite", {{Al, 2}, {Mn2, 1}}, {}, {}, "Mn2+", "Al3+", "Galaxite"},
        ApfuCase{"Guite", {{Co3, 2}, {Co2, 1}}, {}, {}, "Co2+", "Co3+", "Guite"},
        ApfuCase{"Hausmannite", {{Mn3, 2}, {Mn2, 1}}, {}, {}, "Mn2+", "Mn3+", "Hausmannite"},
        ApfuCase{"Hercynite", {{Al, 2}, {Fe2, 1}}, {}, {}, "Fe2+", "Al3+", "Hercynite"},
        ApfuCase{"Hetaerolite", {{Mn3, 2}, {Zn, 1}}, {}, {}, "Zn2+", "Mn3+", "Hetaerolite"},
        ApfuCase{"Jacobsite", {{Fe3, 2}, {Mn2, 1}}, {}, {}, "Mn2+", "Fe3+", "Jacobsite"},
        ApfuCase{
            "Maghemite", {{Fe3, 2.67}}, {}, {}, "(Fe3+)0.67(Vacancy)0.33", "Fe3+", "Maghemite"},
        ApfuCase{
            "Magnesiochromite", {{Cr, 2}, {Mg, 1}}, {}, {}, "Mg2+", "Cr3+", "Magnesiochromite"},
        ApfuCase{
            "Magnesiocoulsonite", {{V3, 2}, {Mg, 1}}, {}, {}, "Mg2+", "V3+", "Magnesiocoulsonite"},
        ApfuCase{"Magnesioferrite", {{Fe3, 2}, {Mg, 1}}, {}, {}, "Mg2+", "Fe3+", "Magnesioferrite"},
        ApfuCase{"Magnetite", {{Fe3, 2}, {Fe2, 1}}, {}, {}, "Fe2+", "Fe3+", "Magnetite"},
        ApfuCase{"Manganochromite", {{Cr, 2}, {Mn2, 1}}, {}, {}, "Mn2+", "Cr3+", "Manganochromite"},
        ApfuCase{"Spinel", {{Al, 2}, {Mg, 1}}, {}, {}, "Mg2+", "Al3+", "Spinel"},
        ApfuCase{"Thermaerogenite", {{Al, 2}, {Cu, 1}}, {}, {}, "Cu2+", "Al3+", "Thermaerogenite"},
        ApfuCase{"Titanomaghemite",
                 {{Fe3, 2.2}, {Ti4, 0.6}, {Fe2, 0.2}},
                 {},
                 {},
                 "(Ti4+)0.5(Vacancy)0.5",
                 "Fe3+",
                 "Titanomaghemite"},
        ApfuCase{"Trevorite", {{Fe3, 2}, {Ni, 1}}, {}, {}, "Ni2+", "Fe3+", "Trevorite"},
        ApfuCase{"Vuorelainenite", {{V3, 2}, {Mn2, 1}}, {}, {}, "Mn2+", "V3+", "Vuorelainenite"},
        ApfuCase{"Zincochromite", {{Cr, 2}, {Zn, 1}}, {}, {}, "Zn2+", "Cr3+", "Zincochromite"},
        ApfuCase{
            "Chukochenite", {{Al, 2.5}, {Li, 0.5}}, {}, {}, "Li0.5Al0.5", "Al3+", "Chukochenite"},
        ApfuCase{"Chihmingite", {{Al, 2}, {Ni, 1}}, {}, {}, "Ni2+", "Al3+", "Chihmingite"}),
    caseName);

// Dominance: strictly greater than every other candidate; a tie for the
// highest value leaves the site empty (and so the species), a tie below the
// highest does not matter. Ca, Na, K and Li never compete for a site.
INSTANTIATE_TEST_SUITE_P(
    Dominance, OxyspinelSpecies23Test,
    ::testing::Values(
        ApfuCase{"TieOnB", {{Cr, 1}, {Al, 1}, {Fe2, 1}}, {}, {}, "Fe2+", "", ""},
        ApfuCase{"TieOnA", {{Cr, 2}, {Fe2, 0.5}, {Mg, 0.5}}, {}, {}, "", "Cr3+", ""},
        ApfuCase{"TieBelowTheHighest",
                 {{Cr, 1.6}, {Al, 0.2}, {Fe3, 0.2}, {Mg, 0.5}, {Zn, 0.25}, {Ni, 0.25}},
                 {},
                 {},
                 "Mg2+",
                 "Cr3+",
                 "Magnesiochromite"},
        ApfuCase{"Ti3DominantHasNoSpecies", {{Ti3, 2}, {Fe2, 1}}, {}, {}, "Fe2+", "Ti3+", ""},
        // Ca 0.8 outweighs Mg but is no candidate; it still counts in Total
        // R2+ (1.0 > 0.67), which makes this magnesioferrite, not maghemite.
        ApfuCase{"CalciumCountsButDoesNotCompete",
                 {{Fe3, 2}, {Ca, 0.8}, {Mg, 0.2}},
                 {},
                 {},
                 "Mg2+",
                 "Fe3+",
                 "Magnesioferrite"},
        ApfuCase{"AlkalisDoNotCompete",
                 {{Cr, 2}, {Na, 0.5}, {K, 0.4}, {Fe2, 0.1}},
                 {},
                 {},
                 "Fe2+",
                 "Cr3+",
                 "Chromite"}),
    caseName);

// The vacancy rules and their order: a later rule replaces an earlier
// species, and a rule that rewrites dominant A blocks every later rule that
// tests it. Thresholds are strict: R2+ = 0.67, Ti4+ = 0.5, Al = 2.5,
// R2+ = 0.33 and Li = 0.25 exactly match nothing.
INSTANTIATE_TEST_SUITE_P(
    RuleOrder, OxyspinelSpecies23Test,
    ::testing::Values(
        // Maghemite (rule 15) replaces rules 4, 7 and 14 ...
        ApfuCase{"MaghemiteReplacesFranklinite",
                 {{Fe3, 2.5}, {Zn, 0.3}, {Mg, 0.2}, {Ti4, 0.1}},
                 0.5,
                 {},
                 "(Fe3+)0.67(Vacancy)0.33",
                 "Fe3+",
                 "Maghemite"},
        ApfuCase{"MaghemiteReplacesCuprospinel",
                 {{Fe3, 2.5}, {Cu, 0.4}},
                 {},
                 {},
                 "(Fe3+)0.67(Vacancy)0.33",
                 "Fe3+",
                 "Maghemite"},
        ApfuCase{"MaghemiteReplacesJacobsite",
                 {{Fe3, 2.5}, {Mn2, 0.4}},
                 {},
                 {},
                 "(Fe3+)0.67(Vacancy)0.33",
                 "Fe3+",
                 "Maghemite"},
        // ... and by rewriting A keeps rules 18, 19 and 24 from matching.
        ApfuCase{"MaghemiteBlocksMagnetite",
                 {{Fe3, 2.5}, {Fe2, 0.5}},
                 {},
                 {},
                 "(Fe3+)0.67(Vacancy)0.33",
                 "Fe3+",
                 "Maghemite"},
        ApfuCase{"MaghemiteBlocksTrevorite",
                 {{Fe3, 2.5}, {Ni, 0.5}},
                 {},
                 {},
                 "(Fe3+)0.67(Vacancy)0.33",
                 "Fe3+",
                 "Maghemite"},
        ApfuCase{"MaghemiteBlocksMagnesioferrite",
                 {{Fe3, 2.5}, {Mg, 0.5}},
                 {},
                 {},
                 "(Fe3+)0.67(Vacancy)0.33",
                 "Fe3+",
                 "Maghemite"},
        ApfuCase{"R2At067IsNeitherMaghemiteNorMagnesioferrite",
                 {{Fe3, 2.2}, {Mg, 0.67}},
                 0.67,
                 {},
                 "Mg2+",
                 "Fe3+",
                 ""},
        ApfuCase{"MagnesioferriteAboveR2067",
                 {{Fe3, 2.0}, {Mg, 0.9}},
                 {},
                 {},
                 "Mg2+",
                 "Fe3+",
                 "Magnesioferrite"},
        ApfuCase{
            "MagnetiteAboveR2067", {{Fe3, 2.0}, {Fe2, 0.9}}, {}, {}, "Fe2+", "Fe3+", "Magnetite"},
        // Ti4+ = 0.5 exactly: neither maghemite nor titanomaghemite.
        ApfuCase{"Ti4At05IsNeitherVacancySpecies",
                 {{Fe3, 2.0}, {Zn, 0.3}, {Ti4, 0.5}},
                 0.5,
                 {},
                 "Zn2+",
                 "Fe3+",
                 "Franklinite"},
        // Titanomaghemite (rule 23) replaces rules 4, 7, 14 and 19 and keeps
        // rule 24 from matching.
        ApfuCase{"TitanomaghemiteReplacesFranklinite",
                 {{Fe3, 2.0}, {Zn, 0.4}, {Ti4, 0.6}},
                 {},
                 {},
                 "(Ti4+)0.5(Vacancy)0.5",
                 "Fe3+",
                 "Titanomaghemite"},
        ApfuCase{"TitanomaghemiteReplacesJacobsite",
                 {{Fe3, 2.0}, {Mn2, 0.4}, {Ti4, 0.6}},
                 {},
                 {},
                 "(Ti4+)0.5(Vacancy)0.5",
                 "Fe3+",
                 "Titanomaghemite"},
        ApfuCase{"TitanomaghemiteBlocksTrevorite",
                 {{Fe3, 2.0}, {Ni, 0.4}, {Ti4, 0.6}},
                 {},
                 {},
                 "(Ti4+)0.5(Vacancy)0.5",
                 "Fe3+",
                 "Titanomaghemite"},
        // Deltalumite (rule 6) replaces rule 5 and blocks 8, 9, 12, 21, 22, 28.
        ApfuCase{"DeltalumiteReplacesDellagiustaite",
                 {{Al, 2.6}, {V2, 0.2}},
                 {},
                 {},
                 "(Al)0.67(Vacancy)0.33",
                 "Al3+",
                 "Deltalumite"},
        ApfuCase{"DeltalumiteBlocksGahnite",
                 {{Al, 2.6}, {Zn, 0.2}},
                 {},
                 {},
                 "(Al)0.67(Vacancy)0.33",
                 "Al3+",
                 "Deltalumite"},
        ApfuCase{"DeltalumiteBlocksSpinel",
                 {{Al, 2.6}, {Mg, 0.2}},
                 {},
                 {},
                 "(Al)0.67(Vacancy)0.33",
                 "Al3+",
                 "Deltalumite"},
        ApfuCase{"DeltalumiteBlocksChihmingite",
                 {{Al, 2.6}, {Ni, 0.2}},
                 {},
                 {},
                 "(Al)0.67(Vacancy)0.33",
                 "Al3+",
                 "Deltalumite"},
        ApfuCase{
            "AlAt25IsNoDeltalumite", {{Al, 2.5}, {Zn, 0.2}}, {}, {}, "Zn2+", "Al3+", "Gahnite"},
        ApfuCase{
            "R2At033IsNoDeltalumite", {{Al, 2.6}, {Zn, 0.33}}, 0.33, {}, "Zn2+", "Al3+", "Gahnite"},
        // Chukochenite (rule 27) can still replace deltalumite, and
        // replaces rules 5, 8, 9, 12, 21, 22 while blocking rule 28.
        ApfuCase{"ChukocheniteReplacesDeltalumite",
                 {{Al, 2.55}, {Mg, 0.1}, {Li, 0.3}},
                 {},
                 {},
                 "Li0.5Al0.5",
                 "Al3+",
                 "Chukochenite"},
        ApfuCase{"Li025StaysDeltalumite",
                 {{Al, 2.55}, {Mg, 0.1}, {Li, 0.25}},
                 {},
                 {},
                 "(Al)0.67(Vacancy)0.33",
                 "Al3+",
                 "Deltalumite"},
        ApfuCase{"ChukocheniteReplacesSpinel",
                 {{Al, 2.3}, {Mg, 0.4}, {Li, 0.3}},
                 {},
                 {},
                 "Li0.5Al0.5",
                 "Al3+",
                 "Chukochenite"},
        ApfuCase{"ChukocheniteReplacesHercynite",
                 {{Al, 2.3}, {Fe2, 0.4}, {Li, 0.3}},
                 {},
                 {},
                 "Li0.5Al0.5",
                 "Al3+",
                 "Chukochenite"},
        ApfuCase{"ChukocheniteBlocksChihmingite",
                 {{Al, 2.3}, {Ni, 0.4}, {Li, 0.3}},
                 {},
                 {},
                 "Li0.5Al0.5",
                 "Al3+",
                 "Chukochenite"},
        ApfuCase{"R2At067IsNoChukochenite",
                 {{Al, 2.0}, {Mg, 0.67}, {Li, 0.3}},
                 0.67,
                 {},
                 "Mg2+",
                 "Al3+",
                 "Spinel"}),
    caseName);

// Subgroup (4-2): the divalent and tetravalent candidates, the species
// rules in order (a later match wins), the end-member texts that replace
// the dominant-cation texts, and an empty dominant B without a species.
class OxyspinelSpecies42Test : public ::testing::TestWithParam<ApfuCase> {};

TEST_P(OxyspinelSpecies42Test, NamesTheSpecies) {
    const ApfuCase& c = GetParam();
    const SpinelClassification name = classifyOxyspinel(formulaOf(c));
    EXPECT_EQ(name.group, "Oxyspinel group");
    EXPECT_EQ(name.subgroup, "Spinel subgroup (4-2)");
    EXPECT_EQ(name.dominantA, c.dominantA);
    EXPECT_EQ(name.dominantB, c.dominantB);
    EXPECT_EQ(name.species, c.species);
}

INSTANTIATE_TEST_SUITE_P(
    EndMembersAndRules, OxyspinelSpecies42Test,
    ::testing::Values(
        ApfuCase{"Ahrensite", {{Fe2, 2}, {Si, 1}}, {}, {}, "Si4+", "Fe2+", "Ahrensite"},
        ApfuCase{"Brunogeierite", {{Fe2, 2}, {Ge, 1}}, {}, {}, "Ge4+", "Fe2+", "Brunogeierite"},
        ApfuCase{"Filipstadite",
                 {{Mn2, 1.2}, {Mg, 0.4}, {Sb, 0.5}, {Fe3, 0.5}},
                 {},
                 {},
                 "(Fe3+)0.5(Sb5+)0.5",
                 "Mn2+",
                 "Filipstadite"},
        ApfuCase{"Qandilite", {{Mg, 1.9}, {Ti4, 1}}, {}, {}, "Ti4+", "Mg2+", "Qandilite"},
        ApfuCase{"Ringwoodite", {{Mg, 1.9}, {Si, 1}}, {}, {}, "Si4+", "Mg2+", "Ringwoodite"},
        ApfuCase{"Tegengrenite",
                 {{Mg, 1.55}, {Sb, 0.5}, {Mn3, 0.5}},
                 {},
                 {},
                 "(Mn3+)0.5(Sb5+)0.5",
                 "Mg2+",
                 "Tegengrenite"},
        ApfuCase{"Ulvospinel", {{Fe2, 2}, {Ti4, 1}}, {}, {}, "Ti4+", "Fe2+", "Ulvöspinel"},
        // Qandilite (rule 4) is replaced by tegengrenite (rule 6).
        ApfuCase{"TegengreniteReplacesQandilite",
                 {{Mg, 1.6}, {Ti4, 0.9}, {Sb, 0.5}},
                 {},
                 {},
                 "(Mn3+)0.5(Sb5+)0.5",
                 "Mg2+",
                 "Tegengrenite"},
        // Mg not above 1 (R2+ above 1.5 through Zn, no candidate here).
        ApfuCase{"MgBelow1IsNoQandilite", {{Mg, 0.9}, {Zn, 0.7}, {Ti4, 1}}, {}, {}, "Mg2+", "", ""},
        ApfuCase{"MgAt1IsNoQandilite", {{Mg, 1.0}, {Zn, 0.6}, {Ti4, 1}}, {}, {}, "Mg2+", "", ""},
        ApfuCase{"ZincDoesNotCompete", {{Zn, 1.2}, {Mg, 0.4}, {Ti4, 1}}, {}, {}, "Mg2+", "", ""},
        ApfuCase{"SbAt04IsNoFilipstadite",
                 {{Mn2, 1.2}, {Mg, 0.4}, {Sb, 0.4}, {Fe3, 0.5}},
                 {},
                 {},
                 "Mn2+",
                 "",
                 ""},
        ApfuCase{
            "TieOnTheTetravalentSite", {{Fe2, 2}, {Si, 0.5}, {Ti4, 0.5}}, {}, {}, "Fe2+", "", ""},
        ApfuCase{"TieOnTheDivalentSite", {{Fe2, 1}, {Mg, 1}, {Ti4, 1}}, {}, {}, "", "", ""},
        // B candidates of (2-3) play no part: Cr is highest but R3+ <= 1.
        ApfuCase{"NoTrivalentLabel",
                 {{Mg, 0.9}, {Zn, 0.7}, {Ti4, 0.5}, {Cr, 0.9}},
                 {},
                 {},
                 "Mg2+",
                 "",
                 ""}),
    caseName);

// Group and subgroup from the two charge sums: (4-2) when R2+ > 1.5,
// replaced by (2-3) when R3+ > 1; with neither, every text stays empty even
// where dominant cations exist.
struct SubgroupCase {
    std::string_view name;
    double totalR2;
    double totalR3;
    std::string_view subgroup;
};

void PrintTo(const SubgroupCase& c, std::ostream* os) {
    *os << c.name;
}

class OxyspinelSubgroupTest : public ::testing::TestWithParam<SubgroupCase> {};

TEST_P(OxyspinelSubgroupTest, FollowsTheChargeSums) {
    const SubgroupCase& c = GetParam();
    // Chromite-like apfu, so that a classification run past the subgroup
    // test would find dominant cations and a species.
    ApfuCase apfu{.name = c.name, .apfu = {{Cr, 1.0}, {Fe2, 1.5}, {Ti4, 0.5}}};
    apfu.totalR2 = c.totalR2;
    apfu.totalR3 = c.totalR3;
    const SpinelClassification name = classifyOxyspinel(formulaOf(apfu));
    EXPECT_EQ(name.subgroup, c.subgroup);
    if (c.subgroup.empty()) {
        EXPECT_EQ(name, SpinelClassification{});
    } else {
        EXPECT_EQ(name.group, "Oxyspinel group");
    }
}

INSTANTIATE_TEST_SUITE_P(ChargeSums, OxyspinelSubgroupTest,
                         ::testing::Values(SubgroupCase{"R2Above15", 1.6, 0.9, k42},
                                           SubgroupCase{"R3Above1", 1.0, 1.2, k23},
                                           SubgroupCase{"BothHoldGives23", 1.6, 1.2, k23},
                                           SubgroupCase{"R3JustAbove1", 1.5, 1.01, k23},
                                           SubgroupCase{"R2JustAbove15", 1.51, 1.0, k42},
                                           SubgroupCase{"R2At15AndR3At1", 1.5, 1.0, ""},
                                           SubgroupCase{"NeitherHolds", 0.5, 0.5, ""}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Consecutive rows: each classification starts from empty texts, so a row
// after a named one shows nothing of it.
TEST(OxyspinelClassificationSequence, NothingCarriesIntoTheNextRow) {
    const OxyspinelFormula chromite = formulaOf({.name = "", .apfu = {{Cr, 2}, {Fe2, 1}}});
    const OxyspinelFormula maghemite = formulaOf({.name = "", .apfu = {{Fe3, 2.67}}});
    const OxyspinelFormula noSubgroup =
        formulaOf({.name = "", .apfu = {{Cr, 1.0}, {Fe2, 1.5}}, .totalR2 = 1.5, .totalR3 = 1.0});
    const OxyspinelFormula tiedA =
        formulaOf({.name = "", .apfu = {{Cr, 2}, {Fe2, 0.5}, {Mg, 0.5}}});
    EXPECT_EQ(classifyOxyspinel(chromite).species, "Chromite");
    EXPECT_EQ(classifyOxyspinel(noSubgroup), SpinelClassification{});
    EXPECT_EQ(classifyOxyspinel(maghemite).dominantA, "(Fe3+)0.67(Vacancy)0.33");
    const SpinelClassification afterMaghemite = classifyOxyspinel(tiedA);
    EXPECT_EQ(afterMaghemite.dominantA, "");
    EXPECT_EQ(afterMaghemite.species, "");
    EXPECT_EQ(afterMaghemite.dominantB, "Cr3+");
}

}  // namespace
