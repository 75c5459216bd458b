// The spread of a formula and its name within the analysis's errors: the
// draws against an independent first-order propagation through Droop's
// equation, reproducibility, shares and name confidence, the error tables.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "calc/uncertainty.h"

namespace qarv {
namespace {

struct Analysis {
    double TiO2, Al2O3, Cr2O3, FeO, MgO, MnO;
    OxideValues oxides() const {
        OxideValues w{};
        w[qarv::TiO2] = TiO2;
        w[qarv::Al2O3] = Al2O3;
        w[qarv::Cr2O3] = Cr2O3;
        w[qarv::FeO] = FeO;
        w[qarv::MgO] = MgO;
        w[qarv::MnO] = MnO;
        return w;
    }
};

// A chromite whose Fe2+ (0.5005 apfu) only just dominates Mg (0.4960), and
// one whose Fe2+ dominates by far.
constexpr Analysis kBorderlineChromite{0.2, 12.0, 56.0, 21.0, 10.15, 0.3};
constexpr Analysis kClearChromite{0.2, 12.0, 56.0, 25.0, 6.0, 0.3};
// Chromites with more ferric iron (Fe3+/FeT 0.24 and 0.35): far enough from
// 0 that the estimate is not held there in any draw.
constexpr Analysis kFerricChromites[] = {{0.5, 14.0, 48.0, 27.0, 9.0, 0.3},
                                         {0.8, 8.0, 45.0, 36.0, 6.0, 0.4}};

// Fe3+/(Fe3+ + Fe2+) by Droop's (1987) equation, written here from the
// equation and not from the program: the cation sum S on 4 oxygens, the
// ferric iron F = 2·4·(1 - 3/S) per 3 cations, held between 0 and the iron.
double droopFe3Ratio(const Analysis& a) {
    struct Oxide {
        double wt, molarMass;
        int cations, oxygens;
    };
    const Oxide oxides[] = {{a.TiO2, 79.866, 1, 2},   {a.Al2O3, 101.961, 2, 3},
                            {a.Cr2O3, 151.990, 2, 3}, {a.FeO, 71.844, 1, 1},
                            {a.MgO, 40.304, 1, 1},    {a.MnO, 70.937, 1, 1}};
    double cations = 0, oxygens = 0, iron = 0;
    for (const Oxide& o : oxides) {
        const double moles = o.wt / o.molarMass;
        cations += moles * o.cations;
        oxygens += moles * o.oxygens;
    }
    iron = a.FeO / 71.844;
    const double s = cations * 4 / oxygens;  // cations on 4 oxygens
    const double ironPer3 = iron * 4 / oxygens * 3 / s;
    const double f = std::clamp(8 * (1 - 3 / s), 0.0, ironPer3);
    return f / ironPer3;
}

// The first-order (linear) 1σ of that ratio: the partial derivative by each
// oxide (central differences) times its 1σ, added in quadrature.
double linearSigma(const Analysis& a, const SigmaTable& table) {
    double variance = 0;
    double Analysis::*fields[] = {&Analysis::TiO2, &Analysis::Al2O3, &Analysis::Cr2O3,
                                  &Analysis::FeO,  &Analysis::MgO,   &Analysis::MnO};
    for (double Analysis::*field : fields) {
        const double sigma = table.sigma(a.*field);
        const double h = 1e-6 * a.*field;
        Analysis up = a, down = a;
        up.*field += h;
        down.*field -= h;
        const double derivative = (droopFe3Ratio(up) - droopFe3Ratio(down)) / (2 * h);
        variance += derivative * derivative * sigma * sigma;
    }
    return std::sqrt(variance);
}

OxyspinelUncertainty drawn(const Analysis& a, std::string_view named, int draws,
                           std::uint64_t seed = 1, std::uint64_t row = 1) {
    const OxideValues w = a.oxides();
    return oxyspinelUncertainty(w, sigmaOf(w, defaultSigmaTable()), named, draws, seed, row);
}

TEST(OxyspinelUncertainty, FerricIronSpreadMatchesLinearPropagationThroughDroop) {
    for (const Analysis& a : {kBorderlineChromite, kFerricChromites[0], kFerricChromites[1]}) {
        const int draws = 4000;
        const OxyspinelUncertainty u = drawn(a, "Chromite", draws);
        const double unperturbed = droopFe3Ratio(a);
        const double expectedSigma = linearSigma(a, defaultSigmaTable());
        ASSERT_GT(expectedSigma, 0.005);  // the test would show nothing on a fixed value
        SCOPED_TRACE("Fe3+/FeT " + std::to_string(unperturbed));
        // The mean within three standard errors of the unperturbed value, the
        // spread within 10 % of the propagated one.
        EXPECT_NEAR(u.fe3OverFeTotal.mean, unperturbed,
                    3 * u.fe3OverFeTotal.sd / std::sqrt(double{draws}));
        EXPECT_NEAR(u.fe3OverFeTotal.sd, expectedSigma, 0.10 * expectedSigma);
    }
}

TEST(OxyspinelUncertainty, NameConfidenceTellsABorderlineNameFromAClearOne) {
    const OxyspinelUncertainty borderline = drawn(kBorderlineChromite, "Chromite", 1000);
    EXPECT_LT(borderline.nameConfidence, 0.8);
    EXPECT_TRUE(borderline.flagged());
    ASSERT_EQ(borderline.species.size(), 2u);
    EXPECT_EQ(borderline.species[0].species, "Chromite");
    EXPECT_EQ(borderline.species[1].species, "Magnesiochromite");

    const OxyspinelUncertainty clear = drawn(kClearChromite, "Chromite", 1000);
    EXPECT_GT(clear.nameConfidence, 0.99);
    EXPECT_FALSE(clear.flagged());
}

// Shares of every species reached (or none) add up to 1, whatever the
// analysis; the confidence is 0 for a name no draw gives.
TEST(OxyspinelUncertainty, SpeciesSharesSumToOne) {
    const Analysis cases[] = {kBorderlineChromite,
                              kClearChromite,
                              {0.0, 0.0, 0.0, 30.0, 30.0, 30.0},  // no clear species
                              {0.1, 0.0, 0.0, 0.0, 0.0, 0.0}};    // titanium alone
    for (const Analysis& a : cases) {
        const OxyspinelUncertainty u = drawn(a, "Chromite", 300);
        double sum = 0;
        for (const SpeciesShare& s : u.species) sum += s.share;
        EXPECT_NEAR(sum, 1.0, 1e-12);
        EXPECT_EQ(u.draws, 300);
    }
    EXPECT_EQ(drawn(kClearChromite, "Spinel", 100).nameConfidence, 0);
}

// The draws of an analysis follow from the seed and its row alone.
TEST(OxyspinelUncertainty, SameSeedAndRowGiveTheSameDraws) {
    const auto fe3 = [](std::uint64_t seed, std::uint64_t row) {
        return drawn(kBorderlineChromite, "Chromite", 200, seed, row).fe3OverFeTotal;
    };
    EXPECT_EQ(fe3(7, 3).mean, fe3(7, 3).mean);
    EXPECT_EQ(fe3(7, 3).sd, fe3(7, 3).sd);
    EXPECT_NE(fe3(7, 3).mean, fe3(8, 3).mean);
    EXPECT_NE(fe3(7, 3).mean, fe3(7, 4).mean);
}

// Oxides without an error are not drawn: an analysis with no errors gives
// its own values and name in every draw.
TEST(OxyspinelUncertainty, NoErrorsGiveTheAnalysisItself) {
    const OxideValues w = kClearChromite.oxides();
    const OxyspinelUncertainty u = oxyspinelUncertainty(w, OxideValues{}, "Chromite", 50, 1, 1);
    const OxyspinelFormula f = recalculateOxyspinel(w);
    EXPECT_EQ(u.nameConfidence, 1);
    EXPECT_DOUBLE_EQ(u.apfu[Cr].mean, f.apfu[Cr]);
    EXPECT_EQ(u.apfu[Cr].sd, 0);
}

TEST(SigmaTable, DefaultBandsStepByRootTenADecade) {
    const SigmaTable& t = defaultSigmaTable();
    EXPECT_DOUBLE_EQ(t.sigma(50), 0.5);
    EXPECT_DOUBLE_EQ(t.sigma(10), 0.1);
    EXPECT_DOUBLE_EQ(t.sigma(5), 0.15);
    EXPECT_DOUBLE_EQ(t.sigma(0.5), 0.05);
    EXPECT_DOUBLE_EQ(t.sigma(0.05), 0.015);
    EXPECT_EQ(t.sigma(0), 0);
}

struct SigmaFileCase {
    const char* text;
    const char* error;  // empty: read
};

class SigmaFile : public testing::TestWithParam<SigmaFileCase> {};

TEST_P(SigmaFile, IsReadOrRefusedWithItsLine) {
    SigmaTable table;
    std::string error;
    const bool ok = parseSigmaTable(GetParam().text, table, error);
    EXPECT_EQ(ok, std::string(GetParam().error).empty()) << error;
    if (!ok) {
        EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SigmaFile,
    testing::Values(SigmaFileCase{"# from wt%, relative 1 sigma\n0 0.2\n1 0.05\r\n10 0.01\n", ""},
                    SigmaFileCase{"0\t0.02", ""}, SigmaFileCase{"", "no bands"},
                    SigmaFileCase{"# only a comment\n", "no bands"},
                    SigmaFileCase{"1 0.05\n", "line 1: the first band must start at 0"},
                    SigmaFileCase{"0 0.1\n5 0.02\n5 0.01\n", "line 3: the lower bounds must rise"},
                    SigmaFileCase{"0 5\n", "line 1: the relative 1σ must be a share"},
                    SigmaFileCase{"0 -0.1\n", "line 1: the relative 1σ must be a share"},
                    SigmaFileCase{"0 0.1 7\n", "line 1: expected two numbers"},
                    SigmaFileCase{"0 1%\n", "line 1: expected two numbers"},
                    SigmaFileCase{"0 nan\n", "line 1: the relative 1σ must be a share"},
                    SigmaFileCase{"0 0.1\nten 0.01\n", "line 2: expected two numbers"}));

}  // namespace
}  // namespace qarv
