#include "calc/oxyspinel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "calc/mineral_names.h"

namespace qarv {
namespace {

// a / b, or 0 where the quotient cannot be formed.
double quotient(double a, double b) {
    return b == 0 ? 0.0 : a / b;
}

// a / b where b > 0, else 0: the rule for the cation ratios.
double ratio(double a, double b) {
    return b > 0 ? a / b : 0.0;
}

// The charge-balance estimate of a trivalent cation: 8 (1 - 3 / S), where 8
// is twice the 4 oxygens and 3 the number of cations.
double chargeDeficit(double s) {
    return s == 0 ? 0.0 : 8 * (1 - 3 / s);
}

// Splits an element given as its divalent oxide alone: the trivalent share
// is the charge deficit, held between 0 and the element's amount T (the
// apfu from the oxide), and the divalent share is what is left, so that the
// two add up to T.
// Returns the part of the estimate that could not be placed.
double splitByChargeDeficit(double s, double& divalent, double& trivalent) {
    const double total = divalent;
    const double estimate = chargeDeficit(s);
    trivalent = std::min(std::max(estimate, 0.0), std::max(total, 0.0));
    divalent = total - trivalent;
    return estimate - trivalent;
}

// A set of columns (oxides, or the cations in the same order), one bit each.
using ColumnSet = std::uint32_t;
static_assert(kOxideCount <= 32);

constexpr ColumnSet bit(int column) {
    return ColumnSet{1} << column;
}

// Calls visit(column) for each column of the set, in column order.
template <typename Visit>
void forEachColumn(ColumnSet columns, const Visit& visit) {
    for (ColumnSet m = columns; m != 0; m &= m - 1) visit(std::countr_zero(m));
}

// Sum of the values of `columns`, in column order.
//
// Skipping a column whose value is exactly 0 never changes such a sum: it
// starts at +0, and adding values can give -0 only from -0 + -0, so the
// running sum is never -0, and x + 0 is x for every other x. Summing only
// the columns that can hold a value is therefore the sum of all of them,
// bit for bit.
template <typename Value>
double columnSum(const Value& value, ColumnSet columns) {
    double total = 0;
    forEachColumn(columns, [&](int i) { total += value(i); });
    return total;
}

// Sum of the 23 oxide values in column order, with the two values of one
// oxide pair replaced (none when first is -1). `given` holds the oxides
// that are not 0.
double oxideSum(const OxideValues& w, ColumnSet given, int first = -1, double firstValue = 0,
                int second = -1, double secondValue = 0) {
    if (first >= 0) given |= bit(first);
    if (second >= 0) given |= bit(second);
    const auto value = [&](int i) {
        if (i == first) return firstValue;
        if (i == second) return secondValue;
        return w[i];
    };
    return columnSum(value, given);
}

// The divalent and trivalent oxide weights recalculated from a total given
// as the divalent oxide: each is 0 unless all its conditions hold.
struct OxidePair {
    double divalent = 0;
    double trivalent = 0;
};

OxidePair splitOxide(double wDivalent, double wTrivalent, double a2, double a3, double factor) {
    OxidePair pair;
    if (!(wDivalent > 0 && wTrivalent == 0 && a3 > 0)) return pair;
    const double sum23 = a2 + a3;
    const double sum32 = a3 + a2;
    if (sum23 != 0 && a2 / sum23 > 0) pair.divalent = wDivalent * a2 / sum23;
    if (sum32 != 0 && a3 / sum32 > 0) pair.trivalent = factor * wDivalent * a3 / sum32;
    return pair;
}

}  // namespace

OxyspinelFormula recalculateOxyspinel(const OxideValues& w, bool estimateFerric) {
    OxyspinelFormula f;
    f.oxides = w;

    // Molar amounts, cation and oxygen proportions, normalisation to 4
    // oxygens, then rescaling to 3 cations.
    // An oxide that is 0 contributes exact zeros all the way (a zero's sign
    // never shows: every test and form treats -0 as 0), so only the given
    // oxides are divided, in column order as always.
    std::array<double, kOxideCount> cations;  // set and read where given only
    ColumnSet givenSet = 0;
    double oxygens = 0;
    for (int i = 0; i < kOxideCount; ++i) {
        if (w[i] == 0) continue;
        givenSet |= bit(i);
        const double moles = w[i] / kOxides[i].molarMass;
        cations[i] = moles * kOxides[i].cations;
        oxygens += moles * kOxides[i].oxygens;
    }
    // No oxide given (a row with a sulfide or selenide analysis only): every
    // quantity below is 0, which the formula already holds.
    if (givenSet == 0) return f;
    const double toFourOxygens = quotient(4, oxygens);
    // The cations on 4 oxygens are held in the formula's apfu until the
    // rescaling to 3 cations replaces them.
    auto& a = f.apfu;
    double s = 0;
    forEachColumn(givenSet, [&](int i) {
        a[i] = cations[i] * toFourOxygens;
        s += a[i];
    });
    forEachColumn(givenSet, [&](int i) { a[i] = quotient(3 * a[i], s); });
    f.cationSumOn4Oxygens = s;
    // The cations that can be other than 0: the given ones and those the
    // charge balance sets.
    ColumnSet cationSet = givenSet;

    // Iron given as FeO alone: the charge deficit is ferric iron, as much of
    // it as there is iron, and the rest of the iron stays ferrous. Iron is
    // neither made nor lost: Fe2+ + Fe3+ is the iron analysed.
    const double ferrousAnalysed = a[Fe2];
    const double ferricAnalysed = a[Fe3];
    if (estimateFerric && w[FeO] > 0 && w[Fe2O3] == 0) {
        f.unplacedCharge = splitByChargeDeficit(s, a[Fe2], a[Fe3]);
        cationSet |= bit(Fe3);
    }
    // Manganese- and cobalt-dominated oxides: Mn3+ or Co3+ takes the
    // deficit in the same way, and the iron stays as analysed.
    if (w[MnO] > 75 && w[Mn2O3] == 0) {
        f.unplacedCharge = splitByChargeDeficit(s, a[Mn2], a[Mn3]);
        cationSet |= bit(Mn3);
        a[Fe2] = ferrousAnalysed;
        a[Fe3] = ferricAnalysed;
    }
    if (a[Mn2] < 0) a[Mn2] = 0;
    if (w[CoO] > 75 && w[Co2O3] == 0) {
        f.unplacedCharge = splitByChargeDeficit(s, a[Co2], a[Co3]);
        cationSet |= bit(Co3);
        a[Fe2] = ferrousAnalysed;
        a[Fe3] = ferricAnalysed;
    }
    if (a[Co2] < 0) a[Co2] = 0;

    f.cationTotal = columnSum([&a](int i) { return a[i]; }, cationSet);

    // Negative estimates are cleaned up after the total.
    if (a[Fe2] < 0) a[Fe2] = 0;
    if (a[Fe3] < 0) a[Fe3] = 0;
    if (a[Mn3] < 0) a[Mn3] = 0;
    if (a[Co3] < 0) a[Co3] = 0;

    const OxidePair iron = splitOxide(w[FeO], w[Fe2O3], a[Fe2], a[Fe3], kFeOToFe2O3);
    const OxidePair manganese = splitOxide(w[MnO], w[Mn2O3], a[Mn2], a[Mn3], kMnOToMn2O3);
    const OxidePair cobalt = splitOxide(w[CoO], w[Co2O3], a[Co2], a[Co3], kCoOToCo2O3);
    f.feOCalc = iron.divalent;
    f.fe2O3Calc = iron.trivalent;
    f.mnOCalc = manganese.divalent;
    f.mn2O3Calc = manganese.trivalent;
    f.coOCalc = cobalt.divalent;
    f.co2O3Calc = cobalt.trivalent;

    f.totalR2 = 0;
    for (Cation c : {Fe2, Mg, Mn2, Cu, Zn, Co2, Ni, V2, Ca}) f.totalR2 += a[c];
    f.totalR3 = 0;
    for (Cation c : {Al, Cr, V3, Mn3, Fe3, Ti3, Co3}) f.totalR3 += a[c];
    f.totalR4 = 0;
    for (Cation c : {Si, Ge, Ti4}) f.totalR4 += a[c];
    f.totalR5 = 0 + a[Sb];

    f.fe3OverFe2 = ratio(a[Fe3], a[Fe2]);
    f.fe3OverFe3Fe2 = ratio(a[Fe3], a[Fe3] + a[Fe2]);
    f.crOverCrAl = ratio(a[Cr], a[Cr] + a[Al]);
    f.fe2OverFe2Mg = ratio(a[Fe2], a[Fe2] + a[Mg]);
    f.crOverCrAlFe3 = ratio(a[Cr], a[Cr] + a[Al] + a[Fe3]);
    f.fe3OverFe3AlCr = ratio(a[Fe3], a[Fe3] + a[Al] + a[Cr]);
    f.alOverAlFe3Cr = ratio(a[Al], a[Al] + a[Fe3] + a[Cr]);
    f.tiOverTiCrAl = ratio(a[Ti4], a[Ti4] + a[Cr] + a[Al]);
    f.mgOverMgFe2 = ratio(a[Mg], a[Mg] + a[Fe2]);
    f.mgOverMgFe2Times100 = ratio(100 * a[Mg], a[Mg] + a[Fe2]);
    f.crOverCrAlTimes100 = ratio(100 * a[Cr], a[Cr] + a[Al]);
    f.fe2OverFe3 = ratio(a[Fe2], a[Fe3]);
    f.fe3OverFe3Al = ratio(a[Fe3], a[Fe3] + a[Al]);
    f.znOverZnMn = ratio(a[Zn], a[Zn] + a[Mn2]);

    f.fe3PlusTwoTi = a[Fe3] + 2 * a[Ti4];
    f.cuPlusZn = a[Cu] + a[Zn];
    f.fe2PlusMn2 = a[Fe2] + a[Mn2];

    // Total iron expressed as FeO.
    f.feOTotal = (w[FeO] > 0 ? w[FeO] : 0.0) + (w[Fe2O3] > 0 ? w[Fe2O3] / kFeOToFe2O3 : 0.0);

    // Final oxide total: a recalculated pair replaces the measured one; each
    // line starts again from the measured values and the last one wins.
    // Only the total that stands at the end is summed.
    if (f.coOCalc > 0 && f.co2O3Calc > 0) {
        f.oxideTotal = oxideSum(w, givenSet, CoO, f.coOCalc, Co2O3, f.co2O3Calc);
    } else if (f.mnOCalc > 0 && f.mn2O3Calc > 0) {
        f.oxideTotal = oxideSum(w, givenSet, MnO, f.mnOCalc, Mn2O3, f.mn2O3Calc);
    } else if (f.feOCalc > 0 && f.fe2O3Calc > 0) {
        f.oxideTotal = oxideSum(w, givenSet, FeO, f.feOCalc, Fe2O3, f.fe2O3Calc);
    } else {
        f.oxideTotal = oxideSum(w, givenSet);
    }
    return f;
}

// ---------------------------------------------------------------------------
// Classification

namespace {

constexpr SiteCandidate kB23[] = {{Cr, "Cr3+"},  {V3, "V3+"},   {Al, "Al3+"}, {Fe3, "Fe3+"},
                                  {Mn3, "Mn3+"}, {Ti3, "Ti3+"}, {Co3, "Co3+"}};
constexpr SiteCandidate kA23[] = {{Fe2, "Fe2+"}, {Mg, "Mg2+"}, {Mn2, "Mn2+"}, {Co2, "Co2+"},
                                  {Cu, "Cu2+"},  {Zn, "Zn2+"}, {Ni, "Ni2+"},  {V2, "V2+"}};
constexpr SiteCandidate kA42[] = {{Fe2, "Fe2+"}, {Mn2, "Mn2+"}, {Mg, "Mg2+"}};
constexpr SiteCandidate kT42[] = {{Si, "Si4+"}, {Ge, "Ge4+"}, {Ti4, "Ti4+"}};

constexpr QuantitySet siteQuantities(std::span<const SiteCandidate> candidates) {
    QuantitySet set = 0;
    for (const SiteCandidate& c : candidates) set |= quantityOf(c.cation);
    return set;
}

}  // namespace

const OxyspinelSite kSiteB23{"B site", kB23, 0, siteQuantities(kB23)};
const OxyspinelSite kSiteA23{"A site", kA23, 1, siteQuantities(kA23)};
const OxyspinelSite kSiteA42{"A site (4-2)", kA42, 2, siteQuantities(kA42)};
const OxyspinelSite kSiteT42{"tetravalent site (4-2)", kT42, 3, siteQuantities(kT42)};

namespace {

constexpr int kNoCandidate = -1;
static_assert(OxyspinelReads::kNotRanked != kNoCandidate);

// How a classification reads the formula: as it is, noting what it reads,
// or taking the dominant candidates recorded for the sites that did not
// change.
enum class Mode { Plain, Record, Known };

// The formula as the rules see it. With Mode::Record, it also notes each
// quantity the rules read on their way to the name; with Mode::Known, a site
// none of whose candidates changed gives the dominant candidate recorded.
template <Mode M>
class Quantities {
  public:
    explicit Quantities(const OxyspinelFormula& f) : f_(f) {}
    Quantities(const OxyspinelFormula& f, const OxyspinelReads& known, QuantitySet changed)
        : f_(f), known_(&known), changed_(changed) {}
    double apfu(Cation c) {
        if constexpr (M == Mode::Record) reads_.compared |= quantityOf(c);
        return f_.apfu[c];
    }
    double totalR2() {
        if constexpr (M == Mode::Record) reads_.compared |= kTotalR2Quantity;
        return f_.totalR2;
    }
    double totalR3() {
        if constexpr (M == Mode::Record) reads_.compared |= kTotalR3Quantity;
        return f_.totalR3;
    }
    // The place among the site's candidates of the one strictly greater than
    // every other, or kNoCandidate when the highest value is shared (or a
    // value is not a number).
    int dominant(const OxyspinelSite& site) {
        if constexpr (M == Mode::Known) {
            const int known = known_->dominant[site.index];
            if (known != OxyspinelReads::kNotRanked && (site.quantities & changed_) == 0)
                return known;
        }
        const std::span<const SiteCandidate> candidates = site.candidates;
        int best = 0;
        double top = f_.apfu[candidates[0].cation];
        bool tie = false;
        // Recorded only: the highest of the others, the first among equals.
        int second = -1;
        double next = 0;
        for (int i = 1; i < static_cast<int>(candidates.size()); ++i) {
            const double v = f_.apfu[candidates[i].cation];
            if (v > top) {
                if constexpr (M == Mode::Record) {
                    second = best;
                    next = top;
                }
                best = i;
                top = v;
                tie = false;
            } else {
                if (!(v < top)) tie = true;
                if constexpr (M == Mode::Record) {
                    if (second < 0 || v > next) {
                        second = i;
                        next = v;
                    }
                }
            }
        }
        const int place = tie ? kNoCandidate : best;
        if constexpr (M == Mode::Record) {
            reads_.ranked |= site.quantities;
            reads_.dominant[site.index] = static_cast<std::int8_t>(place);
            reads_.highest[site.index] = static_cast<std::int8_t>(best);
            reads_.next[site.index] = static_cast<std::int8_t>(second);
        }
        return place;
    }
    OxyspinelReads reads() const { return reads_; }

  private:
    const OxyspinelFormula& f_;
    const OxyspinelReads* known_ = nullptr;
    QuantitySet changed_ = 0;
    OxyspinelReads reads_;
};

// No dominant cation, or a site text that names none of the candidates.
constexpr int kNoCation = -1;

// Sets `text` to the dominant candidate's label, if there is one, and returns
// its cation (kNoCation when none), so the rules compare cations instead of
// texts.
template <Mode M>
int setDominant(std::string_view& text, Quantities<M>& q, const OxyspinelSite& site) {
    const int i = q.dominant(site);
    if (i == kNoCandidate) return kNoCation;
    text = site.candidates[i].label;
    return site.candidates[i].cation;
}

template <Mode M>
void classifySpinel23(Quantities<M>& q, SpinelClassification& c) {
    using enum Species;
    // The cations whose labels the texts hold; a rule that writes a text of
    // its own (no candidate's label) sets kNoCation.
    const int b = setDominant(c.dominantB, q, kSiteB23);
    int d = setDominant(c.dominantA, q, kSiteA23);

    // Each rule tests the texts as they stand when it is reached; the last
    // match wins. A quantity is read only where a rule gets to it. The rules
    // stand in the order of the species table.
    const auto is = [&b, &d](Species s) { return b == speciesRow(s).b && d == speciesRow(s).a; };
    const auto pair = [&](Species s) {
        if (is(s)) c.species = speciesName(s);
    };
    // A species with a vacant or mixed A site: the site shows the
    // end-member's content, and no later pair can match.
    const auto vacancy = [&](Species s) {
        c.species = speciesName(s);
        c.dominantA = speciesRow(s).shownA;
        d = kNoCation;
    };
    const auto hasB = [&b](Species s) { return b == speciesRow(s).b; };
    pair(Chromite);
    pair(Cochromite);
    pair(Coulsonite);
    pair(Cuprospinel);
    pair(Dellagiustaite);
    if (hasB(Deltalumite) && q.apfu(Al) > threshold::kAlDeltalumite &&
        q.totalR2() < threshold::kR2Deltalumite) {
        vacancy(Deltalumite);
    }
    pair(Franklinite);
    pair(Gahnite);
    pair(Galaxite);
    pair(Guite);
    pair(Hausmannite);
    pair(Hercynite);
    pair(Hetaerolite);
    pair(Jacobsite);
    if (hasB(Maghemite) && q.totalR2() < threshold::kR2Vacancy &&
        q.apfu(Ti4) < threshold::kTiTitanomaghemite) {
        vacancy(Maghemite);
    }
    pair(Magnesiochromite);
    pair(Magnesiocoulsonite);
    if (is(Magnesioferrite) && q.totalR2() > threshold::kR2Vacancy)
        c.species = speciesName(Magnesioferrite);
    pair(Magnetite);
    pair(Manganochromite);
    pair(Spinel);
    pair(Thermaerogenite);
    if (hasB(Titanomaghemite) && q.totalR2() < threshold::kR2Vacancy &&
        q.apfu(Ti4) > threshold::kTiTitanomaghemite) {
        vacancy(Titanomaghemite);
    }
    pair(Trevorite);
    pair(Vuorelainenite);
    pair(Zincochromite);
    if (hasB(Chukochenite) && q.totalR2() < threshold::kR2Vacancy &&
        q.apfu(Li) > threshold::kLiChukochenite) {
        vacancy(Chukochenite);
    }
    pair(Chihmingite);
}

// Sets the texts of a (4-2) species: the divalent cation shows as dominant
// B, the tetravalent site's content as dominant A.
void setSpecies42(SpinelClassification& c, Species s) {
    const SpeciesRow& row = speciesRow(s);
    c.species = row.name;
    c.dominantB = row.shownB;
    c.dominantA = row.shownA;
}

template <Mode M>
void classifySpinel42(Quantities<M>& q, SpinelClassification& c) {
    using enum Species;
    // The divalent and the tetravalent site's dominant cations; the
    // tetravalent one is shown only through a species.
    const int A = setDominant(c.dominantA, q, kSiteA42);
    std::string_view tetravalent;
    const int T = setDominant(tetravalent, q, kSiteT42);
    const auto is = [&A, &T](Species s) {
        const SpeciesRow& row = speciesRow(s);
        return A == row.a && (row.b == kAnyCation || T == row.b);
    };

    // The last match wins.
    std::optional<Species> species;
    if (is(Ahrensite)) species = Ahrensite;
    if (is(Brunogeierite)) species = Brunogeierite;
    if (is(Filipstadite) && q.apfu(Sb) > threshold::kSbAntimonate) species = Filipstadite;
    if (is(Qandilite) && q.apfu(Mg) > threshold::kMgQandilite) species = Qandilite;
    if (is(Ringwoodite)) species = Ringwoodite;
    if (is(Tegengrenite) && q.apfu(Sb) > threshold::kSbAntimonate) species = Tegengrenite;
    if (is(Ulvospinel)) species = Ulvospinel;
    if (species) setSpecies42(c, *species);
}

template <Mode M>
SpinelClassification classify(Quantities<M>& q) {
    SpinelClassification c;
    // Total R3+ above 1 is the (2-3) subgroup whatever Total R2+ is.
    if (q.totalR3() > threshold::kR3Subgroup23) {
        c.subgroup = kSpinelSubgroup23;
        c.group = kOxyspinelGroup;
        classifySpinel23(q, c);
    } else if (q.totalR2() > threshold::kR2Subgroup42) {
        c.subgroup = kSpinelSubgroup42;
        c.group = kOxyspinelGroup;
        classifySpinel42(q, c);
    }
    return c;
}

}  // namespace

SpinelClassification classifyOxyspinel(const OxyspinelFormula& f) {
    Quantities<Mode::Plain> q(f);
    return classify(q);
}

SpinelClassification classifyOxyspinel(const OxyspinelFormula& f, OxyspinelReads& reads) {
    Quantities<Mode::Record> q(f);
    SpinelClassification c = classify(q);
    reads = q.reads();
    reads.recorded = true;
    return c;
}

SpinelClassification classifyOxyspinel(const OxyspinelFormula& f, const OxyspinelReads& known,
                                       QuantitySet changed) {
    Quantities<Mode::Known> q(f, known, changed);
    return classify(q);
}

}  // namespace qarv
