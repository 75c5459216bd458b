#pragma once
// Oxyspinel formula on 3 cations and 4 oxygens, with ferric iron (and, in
// manganese- or cobalt-dominated oxides, Mn3+ and Co3+) by charge balance,
// and its name in the oxyspinel group.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "calc/classification.h"
#include "common/constituents.h"

namespace qarv {

using OxideValues = std::array<double, kOxideCount>;  // wt%, in Oxide order

struct OxyspinelFormula {
    OxideValues oxides{};   // as read
    double oxideTotal = 0;  // final total: recalculated pairs replace measured ones
    std::array<double, kOxideCount> apfu{};  // in Cation order, negatives cleaned up
    double cationTotal = 0;                  // summed before the clean-up

    double feOCalc = 0, fe2O3Calc = 0;  // wt%
    double mnOCalc = 0, mn2O3Calc = 0;
    double coOCalc = 0, co2O3Calc = 0;

    double totalR2 = 0, totalR3 = 0, totalR4 = 0, totalR5 = 0;

    // Ratios of apfu values; 0 where the denominator is not positive.
    double fe3OverFe2 = 0;
    double fe3OverFe3Fe2 = 0;
    double crOverCrAl = 0;
    double fe2OverFe2Mg = 0;
    double crOverCrAlFe3 = 0;
    double fe3OverFe3AlCr = 0;
    double alOverAlFe3Cr = 0;
    double tiOverTiCrAl = 0;
    double mgOverMgFe2 = 0;
    double mgOverMgFe2Times100 = 0;
    double crOverCrAlTimes100 = 0;
    double fe2OverFe3 = 0;
    double fe3OverFe3Al = 0;
    double znOverZnMn = 0;

    double fe3PlusTwoTi = 0;  // Fe3+ + 2 Ti4+
    double cuPlusZn = 0;
    double fe2PlusMn2 = 0;

    double feOTotal = 0;  // total iron as FeO, wt%

    // What the analysis checks read: the cation sum on 4 oxygens before the
    // rescaling to 3 cations (the S of the charge balance), and the charge
    // the estimate could not place on the element it splits, in apfu of
    // trivalent ions: above 0 when the estimate was larger than the
    // element's amount, below 0 when it was negative (S < 3); 0 when no
    // estimate was made.
    double cationSumOn4Oxygens = 0;
    double unplacedCharge = 0;
};

// The thresholds the classification compares with (apfu; every comparison
// is strict), named once for the classification and the checks of a name.
namespace threshold {
inline constexpr double kR3Subgroup23 = 1;    // Total R3+ above: subgroup (2-3)
inline constexpr double kR2Subgroup42 = 1.5;  // Total R2+ above: subgroup (4-2)
inline constexpr double kR2Vacancy = 0.67;    // Total R2+ below: a vacancy phase
inline constexpr double kR2Deltalumite = 0.33;
inline constexpr double kTiTitanomaghemite = 0.5;
inline constexpr double kAlDeltalumite = 2.5;
inline constexpr double kLiChukochenite = 0.25;
inline constexpr double kMgQandilite = 1;
inline constexpr double kSbAntimonate = 0.4;  // filipstadite, tegengrenite
}  // namespace threshold

// The quantities a classification read on its way to the name, one bit
// each: a cation's apfu (bit Cation) and the two totals. Changing only
// quantities it did not read cannot change the name; a quantity it only
// ranked among a site's candidates changes it only by changing which
// cation dominates.
using QuantitySet = std::uint32_t;
static_assert(kOxideCount <= 30);
inline constexpr QuantitySet kTotalR2Quantity = QuantitySet{1} << 30;
inline constexpr QuantitySet kTotalR3Quantity = QuantitySet{1} << 31;
constexpr QuantitySet quantityOf(Cation c) {
    return QuantitySet{1} << c;
}

// A cation competing for a site, and the label the site shows for it.
struct SiteCandidate {
    Cation cation;
    std::string_view label;
};
// The classification's sites with their candidates, in the order they are
// tested (the first of equal candidates is found first).
struct OxyspinelSite {
    std::string_view name;
    std::span<const SiteCandidate> candidates;
    int index;               // its place among the sites, 0 to kOxyspinelSiteCount - 1
    QuantitySet quantities;  // its candidates' cations
};
inline constexpr int kOxyspinelSiteCount = 4;
extern const OxyspinelSite kSiteB23;  // B site, subgroup (2-3)
extern const OxyspinelSite kSiteA23;  // A site, subgroup (2-3)
extern const OxyspinelSite kSiteA42;  // divalent A site, subgroup (4-2)
extern const OxyspinelSite kSiteT42;  // tetravalent site, subgroup (4-2)

// Without estimateFerric, FeO and Fe2O3 are taken as given even where FeO
// alone is: the split of a measured Fe3+/ΣFe (ferric_ratio.h).
OxyspinelFormula recalculateOxyspinel(const OxideValues& oxides, bool estimateFerric = true);

SpinelClassification classifyOxyspinel(const OxyspinelFormula& formula);

struct OxyspinelReads {
    QuantitySet compared = 0;  // compared with a threshold
    QuantitySet ranked = 0;    // ranked among the candidates of a site
    // For each site it ranked (by the site's index), the place among the
    // candidates of the dominant one, or -1 on a tie; kNotRanked elsewhere.
    static constexpr std::int8_t kNotRanked = -2;
    std::array<std::int8_t, kOxyspinelSiteCount> dominant = {kNotRanked, kNotRanked, kNotRanked,
                                                             kNotRanked};
    // For each site it ranked, the places of the two highest candidates, the
    // first in the list's order among equals (so `highest` is set on a tie
    // too); unset elsewhere. What the checks of a name swap.
    std::array<std::int8_t, kOxyspinelSiteCount> highest{};
    std::array<std::int8_t, kOxyspinelSiteCount> next{};
    // Set by the classification that records them: a default record has
    // read nothing.
    bool recorded = false;
};
// The name, and in `reads` what it was decided on.
SpinelClassification classifyOxyspinel(const OxyspinelFormula& formula, OxyspinelReads& reads);

// The name of a formula that differs from the one `known` was recorded on
// only in the totals and in the apfu of the cations in `changed`: the same
// as classifyOxyspinel(formula), with each site none of whose candidates
// changed taking the dominant candidate recorded instead of ranking them
// again. What the checks of a name call for each quantity they move.
SpinelClassification classifyOxyspinel(const OxyspinelFormula& formula, const OxyspinelReads& known,
                                       QuantitySet changed);

}  // namespace qarv
