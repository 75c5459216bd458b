// The name of a changed formula worked out from the dominant cations
// recorded on the original (what the checks of a name do for every quantity
// they move) against the plain classification of the changed formula: the
// golden sheets' oxide analyses and constructed edges (ties, values exactly
// on a threshold, values that are not numbers), each changed in every way
// the checks change one: two cations swapped, one cation set to another's
// value or onto a threshold, a total moved across its thresholds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "calc/calculation_run.h"
#include "calc/oxyspinel.h"
#include "sheet/analysis_file.h"
#include "sheet/sheet_layout.h"
#include "test_config.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

const fs::path kData = QARVELION_TEST_DATA_DIR;

constexpr double kNudge = 1e-9;

// Every threshold of the classification, in apfu.
const double kThresholdValues[] = {
    threshold::kR3Subgroup23,   threshold::kR2Subgroup42,      threshold::kR2Vacancy,
    threshold::kR2Deltalumite,  threshold::kTiTitanomaghemite, threshold::kAlDeltalumite,
    threshold::kLiChukochenite, threshold::kMgQandilite,       threshold::kSbAntimonate,
};

// The cations of the sites, and those the rules compare with a threshold.
std::vector<Cation> rankedOrCompared() {
    std::vector<Cation> out;
    for (const OxyspinelSite* site : {&kSiteB23, &kSiteA23, &kSiteA42, &kSiteT42}) {
        for (const SiteCandidate& c : site->candidates) {
            if (std::find(out.begin(), out.end(), c.cation) == out.end()) out.push_back(c.cation);
        }
    }
    for (Cation c : {Li, Sb, Ti4, Al, Mg}) {
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

struct Named {
    std::string what;
    OxyspinelFormula formula;
};

std::vector<Named> goldenFormulae() {
    std::vector<Named> out;
    for (const char* name : {"sheet-101", "sheet-105"}) {
        AnalysisSheet sheet;
        if (!openAnalysisFile(sheet, kData / "golden" / name / "input.dor").ok) {
            ADD_FAILURE() << "cannot read the golden sheet " << name;
            continue;
        }
        for (int r = 1; r <= kLastDataRow; ++r) {
            const RowResults row = calculateRow(readRowInput(sheet, r));
            out.push_back({std::string(name) + " row " + std::to_string(r), row.oxy});
        }
    }
    return out;
}

// A formula with the given apfu and the totals the classification reads.
Named constructed(std::string what, std::initializer_list<std::pair<Cation, double>> apfu) {
    Named n{std::move(what), {}};
    OxyspinelFormula& f = n.formula;
    for (const auto& [cation, value] : apfu) f.apfu[cation] = value;
    const auto& a = f.apfu;
    f.totalR2 = a[Fe2] + a[Mg] + a[Mn2] + a[Cu] + a[Zn] + a[Co2] + a[Ni] + a[V2] + a[Ca];
    f.totalR3 = a[Al] + a[Cr] + a[V3] + a[Mn3] + a[Fe3] + a[Ti3] + a[Co3];
    return n;
}

std::vector<Named> edgeFormulae() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {
        constructed("TieOnB", {{Cr, 1}, {Al, 1}, {Fe2, 1}}),
        constructed("TieOnA", {{Cr, 2}, {Fe2, 0.5}, {Mg, 0.5}}),
        constructed("TieBelowTheHighest", {{Fe3, 2}, {Mg, 0.8}, {Ni, 0.1}, {Zn, 0.1}}),
        constructed("TieOnTheTetravalentSite", {{Fe2, 2}, {Si, 0.5}, {Ti4, 0.5}}),
        constructed("TieOnTheDivalentSite", {{Fe2, 1}, {Mg, 1}, {Ti4, 1}}),
        constructed("TiExactlyOnItsThreshold", {{Fe3, 2.2}, {Mg, 0.6}, {Ti4, 0.5}}),
        constructed("MgExactlyOnQandilite", {{Mg, 1}, {Fe2, 0.9}, {Ti4, 0.9}}),
        constructed("SbExactlyOnItsThreshold", {{Mn2, 1.6}, {Sb, 0.4}}),
        constructed("AlAndLiOnTheirThresholds", {{Al, 2.5}, {Mg, 0.33}, {Li, 0.25}}),
        constructed("TotalR3ExactlyOne", {{Cr, 1}, {Fe2, 2}}),
        constructed("NothingOnAnySite", {}),
        constructed("NotANumberOnB", {{Cr, nan}, {Al, 1.5}, {Fe2, 1}}),
        constructed("NotANumberFirstOnA", {{Al, 2}, {Fe2, nan}, {Mg, 0.9}}),
        constructed("InfiniteOnA", {{Al, 2}, {Mg, inf}, {Zn, 0.5}}),
    };
}

// Every change the checks make to one quantity or one pair, and then some:
// the changed formula and the cations whose apfu changed.
template <typename Visit>
void forEachChange(const OxyspinelFormula& f, const Visit& visit) {
    static const std::vector<Cation> cations = rankedOrCompared();
    OxyspinelFormula g = f;
    for (std::size_t i = 0; i < cations.size(); ++i) {
        const Cation c = cations[i];
        const QuantitySet changed = quantityOf(c);
        const auto moveTo = [&](double v) {
            g.apfu[c] = v;
            visit(g, changed);
            g.apfu[c] = f.apfu[c];
        };
        moveTo(0);
        moveTo(f.apfu[c] + kNudge);
        moveTo(f.apfu[c] - kNudge);
        for (double t : kThresholdValues) {
            moveTo(t);
            moveTo(t + kNudge);
            moveTo(t - kNudge);
        }
        for (std::size_t j = 0; j < cations.size(); ++j) {
            if (j == i) continue;
            const Cation d = cations[j];
            moveTo(f.apfu[d]);  // a tie with d
            std::swap(g.apfu[c], g.apfu[d]);
            visit(g, changed | quantityOf(d));
            g.apfu[c] = f.apfu[c];
            g.apfu[d] = f.apfu[d];
        }
    }
    for (double OxyspinelFormula::*total :
         {&OxyspinelFormula::totalR2, &OxyspinelFormula::totalR3}) {
        for (double t : kThresholdValues) {
            for (double v : {t, t + kNudge, t - kNudge}) {
                g.*total = v;
                visit(g, QuantitySet{0});
            }
        }
        g.*total = f.*total;
    }
}

void expectSameNames(const std::vector<Named>& formulae) {
    for (const Named& n : formulae) {
        OxyspinelReads reads;
        const SpinelClassification own = classifyOxyspinel(n.formula, reads);
        ASSERT_EQ(own, classifyOxyspinel(n.formula)) << n.what;
        EXPECT_EQ(classifyOxyspinel(n.formula, reads, 0), own) << n.what;
        int differing = 0;
        forEachChange(n.formula, [&](const OxyspinelFormula& g, QuantitySet changed) {
            const SpinelClassification plain = classifyOxyspinel(g);
            const SpinelClassification known = classifyOxyspinel(g, reads, changed);
            if (known != plain && ++differing <= 3) {
                ADD_FAILURE() << n.what << ": " << known.species << " / " << known.dominantA
                              << " / " << known.dominantB << " instead of " << plain.species
                              << " / " << plain.dominantA << " / " << plain.dominantB;
            }
        });
        EXPECT_EQ(differing, 0) << n.what;
    }
}

TEST(OxyspinelKnownDominance, NamesTheGoldenAnalysesChangedAsThePlainClassificationDoes) {
    const std::vector<Named> golden = goldenFormulae();
    ASSERT_GT(golden.size(), 300u);
    expectSameNames(golden);
}

TEST(OxyspinelKnownDominance, NamesTheEdgesChangedAsThePlainClassificationDoes) {
    expectSameNames(edgeFormulae());
}

}  // namespace
}  // namespace qarv
