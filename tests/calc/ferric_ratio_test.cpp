// Ferric iron from a measured or chosen Fe3+/ΣFe: the split of the analysed
// iron gives the row that typing the split FeO and Fe2O3 gives, no estimate
// is made (also at a ratio of 0, where FeO alone would ask for one), and
// ratios are read and refused as documented.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/ferric_ratio.h"
#include "calc/row_calculation.h"

namespace qarv {
namespace {

// A chromian spinel whose charge balance asks for ferric iron (S > 3 with
// FeO alone), the iron given by each case.
OxideValues chromianSpinel(double feO, double fe2O3) {
    OxideValues w{};
    w[TiO2] = 0.5;
    w[Al2O3] = 20;
    w[Cr2O3] = 45;
    w[MgO] = 12;
    w[MnO] = 0.3;
    w[FeO] = feO;
    w[Fe2O3] = fe2O3;
    return w;
}

void expectSameNumber(double got, double want, const char* what) {
    EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::abs(want))) << what;
}

void expectSameFormula(const RowResults& got, const RowResults& want) {
    for (int i = 0; i < kOxideCount; ++i) {
        SCOPED_TRACE(kOxides[i].name);
        expectSameNumber(got.oxy.oxides[i], want.oxy.oxides[i], "wt%");
        expectSameNumber(got.oxy.apfu[i], want.oxy.apfu[i], "apfu");
    }
    expectSameNumber(got.oxy.oxideTotal, want.oxy.oxideTotal, "oxide total");
    expectSameNumber(got.oxy.cationTotal, want.oxy.cationTotal, "cation total");
    expectSameNumber(got.oxy.feOCalc, want.oxy.feOCalc, "FeO(calc.)");
    expectSameNumber(got.oxy.fe2O3Calc, want.oxy.fe2O3Calc, "Fe2O3(calc.)");
    expectSameNumber(got.oxy.totalR2, want.oxy.totalR2, "Total R2+");
    expectSameNumber(got.oxy.totalR3, want.oxy.totalR3, "Total R3+");
    expectSameNumber(got.oxy.fe3OverFe3Fe2, want.oxy.fe3OverFe3Fe2, "Fe3+/(Fe3+ + Fe2+)");
    expectSameNumber(got.oxy.feOTotal, want.oxy.feOTotal, "FeOtot");
    expectSameNumber(got.oxy.unplacedCharge, want.oxy.unplacedCharge, "unplaced charge");
    EXPECT_EQ(got.oxyName.species, want.oxyName.species);
    EXPECT_EQ(got.oxyName.dominantA, want.oxyName.dominantA);
    EXPECT_EQ(got.oxyName.dominantB, want.oxyName.dominantB);
}

struct SplitCase {
    const char* name;
    double feO, fe2O3;  // as given
    double ratio;
    FerricSource source;
    double typedFeO, typedFe2O3;  // the split, worked out by hand (1.1113 per FeO)
};

class MeasuredRatio : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MeasuredRatio, GivesTheRowOfTheTypedSplit) {
    const SplitCase& c = GetParam();
    RowInput measured;
    measured.oxides = chromianSpinel(c.feO, c.fe2O3);
    measured.fe3 = FerricRatio{c.ratio, c.source};
    RowInput typed;
    typed.oxides = chromianSpinel(c.typedFeO, c.typedFe2O3);
    const RowResults got = calculateRow(measured);
    const RowResults want = calculateRow(typed);
    expectSameFormula(got, want);
    EXPECT_EQ(got.fe3Source, c.source);
    EXPECT_EQ(want.fe3Source, FerricSource::Entered);
    EXPECT_EQ(got.oxy.unplacedCharge, 0);  // no estimate
    // The iron is the iron analysed: FeO + Fe2O3 / 1.1113 as FeO.
    expectSameNumber(got.oxy.oxides[FeO] + got.oxy.oxides[Fe2O3] / kFeOToFe2O3,
                     c.feO + c.fe2O3 / kFeOToFe2O3, "iron as FeO");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasuredRatio,
    ::testing::Values(
        // 20 FeO at 0.3: FeO 14, Fe2O3 6 x 1.1113.
        SplitCase{"FeOAlone", 20, 0, 0.3, FerricSource::Measured, 14, 6.6678},
        // 15 FeO and 5.5565 Fe2O3 (5 as FeO) are the same 20 of iron.
        SplitCase{"FeOAndFe2O3", 15, 5.5565, 0.3, FerricSource::Measured, 14, 6.6678},
        SplitCase{"Fe2O3Alone", 0, 22.226, 0.5, FerricSource::Fixed, 10, 11.113},
        SplitCase{"AllFerric", 20, 0, 1, FerricSource::Measured, 0, 22.226},
        SplitCase{"RatioOfTheEstimateSide", 8, 3, 0.75, FerricSource::Fixed,
                  (8 + 3 / 1.1113) * 0.25, (8 + 3 / 1.1113) * 0.75 * 1.1113}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// At 0 all iron is ferrous: no estimate, where FeO alone would get one. The
// other cations are those of the estimate's row, and the estimate's Fe2+
// and Fe3+ add up to the Fe2+ of the ratio.
TEST(MeasuredRatio, ZeroKeepsAllIronFerrous) {
    RowInput estimated;
    estimated.oxides = chromianSpinel(20, 0);
    RowInput measured = estimated;
    measured.fe3 = FerricRatio{0, FerricSource::Measured};
    const RowResults e = calculateRow(estimated);
    const RowResults m = calculateRow(measured);
    ASSERT_GT(e.oxy.apfu[Fe3], 0.05);  // the fixture asks for an estimate
    EXPECT_EQ(e.fe3Source, FerricSource::Estimate);
    EXPECT_EQ(m.fe3Source, FerricSource::Measured);
    EXPECT_EQ(m.oxy.apfu[Fe3], 0);
    expectSameNumber(m.oxy.apfu[Fe2], e.oxy.apfu[Fe2] + e.oxy.apfu[Fe3], "Fe2+");
    EXPECT_EQ(m.oxy.fe2O3Calc, 0);
    EXPECT_EQ(m.oxy.feOCalc, 0);
    EXPECT_EQ(m.oxy.fe3OverFe3Fe2, 0);
    EXPECT_EQ(m.oxy.unplacedCharge, 0);
    EXPECT_EQ(m.oxy.oxides[FeO], 20);
    EXPECT_EQ(m.oxy.oxideTotal, e.oxy.oxides[FeO] + 0.5 + 20 + 45 + 12 + 0.3);
    for (Cation c : {Ti4, Al, Cr, Mg, Mn2}) {
        expectSameNumber(m.oxy.apfu[c], e.oxy.apfu[c], "other cations");
    }
}

// A ratio on a row without iron changes nothing and is not said to be used.
TEST(MeasuredRatio, RowWithoutIronIsAsEntered) {
    RowInput plain;
    plain.oxides = chromianSpinel(0, 0);
    RowInput withRatio = plain;
    withRatio.fe3 = FerricRatio{0.4, FerricSource::Fixed};
    const RowResults got = calculateRow(withRatio);
    expectSameFormula(got, calculateRow(plain));
    EXPECT_EQ(got.fe3Source, FerricSource::Entered);
}

struct CellCase {
    const char* raw;
    char decimal;
    bool percent;
    RatioRead read;
    double value;
};

TEST(FerricRatioCell, IsReadOrRefused) {
    const std::vector<CellCase> cases = {
        {"0.3", '.', false, RatioRead::Value, 0.3},
        {" 0.3 ", '.', false, RatioRead::Value, 0.3},
        {"0,3", ',', false, RatioRead::Value, 0.3},
        {"0", '.', false, RatioRead::Value, 0},
        {"1", '.', false, RatioRead::Value, 1},
        {"30", '.', true, RatioRead::Value, 0.3},
        {"100", '.', true, RatioRead::Value, 1},
        {"", '.', false, RatioRead::Empty, 0},
        {"  ", '.', true, RatioRead::Empty, 0},
        {"1.01", '.', false, RatioRead::OutOfRange, 0},
        {"-0.1", '.', false, RatioRead::OutOfRange, 0},
        {"30", '.', false, RatioRead::OutOfRange, 0},  // a percentage in a fraction column
        {"100.5", '.', true, RatioRead::OutOfRange, 0},
        {"n.d.", '.', false, RatioRead::NotANumber, 0},
        {"0.3x", '.', false, RatioRead::NotANumber, 0},
        {"0.3 0.4", '.', false, RatioRead::NotANumber, 0},
        {"nan", '.', false, RatioRead::NotANumber, 0},
        {"inf", '.', false, RatioRead::NotANumber, 0},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.raw);
        double value = -1;
        EXPECT_EQ(readFerricRatio(c.raw, c.decimal, c.percent, value), c.read);
        if (c.read == RatioRead::Value) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
}

TEST(FerricRatioOption, TakesZeroToOneOnly) {
    std::string error;
    EXPECT_EQ(ferricRatioOption("0.25", error), 0.25);
    EXPECT_EQ(ferricRatioOption("0", error), 0.0);
    EXPECT_EQ(ferricRatioOption("1", error), 1.0);
    EXPECT_EQ(error, "");
    for (const char* refused : {"1.5", "-0.2", "30", "abc", "", "0,3"}) {
        SCOPED_TRACE(refused);
        error.clear();
        EXPECT_FALSE(ferricRatioOption(refused, error));
        EXPECT_NE(error.find("--fe3-ratio"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("'") + refused + "'"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace qarv
