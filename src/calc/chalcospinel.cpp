#include "calc/chalcospinel.h"

#include <optional>
#include <string_view>

#include "calc/mineral_names.h"

namespace qarv {
namespace {

double quotient(double a, double b) {
    return b == 0 ? 0.0 : a / b;
}

// Atomic proportions, atomic fractions, then the factor that makes the anion
// 4: apfu_i = f_i * 4 / f_anion.
template <std::size_t N>
void toFourAnions(const std::array<double, N>& wt, const std::array<ElementData, N>& elements,
                  int anion, double& wtTotal, std::array<double, N>& apfu, double& apfuTotal) {
    // Elements that are 0 give exact zeros all the way; only the given ones
    // are divided, in block order as always. The atomic proportions and
    // fractions are held in apfu (0 elsewhere) until each step replaces them.
    std::array<std::size_t, N> given;
    std::size_t count = 0;
    double nTotal = 0;
    wtTotal = 0;
    apfu = {};
    for (std::size_t i = 0; i < N; ++i) {
        if (wt[i] == 0) continue;
        given[count++] = i;
        apfu[i] = wt[i] / elements[i].atomicMass;
        wtTotal += wt[i];
        nTotal += apfu[i];
    }
    for (std::size_t j = 0; j < count; ++j) apfu[given[j]] = quotient(apfu[given[j]], nTotal);
    const double k = quotient(4, apfu[anion]);
    apfuTotal = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = given[j];
        apfu[i] = apfu[i] * k;
        apfuTotal += apfu[i];
    }
}

}  // namespace

std::optional<ThiospinelFormula> recalculateThiospinel(const ThiospinelAnalysis& analysis) {
    std::optional<ThiospinelFormula> result;
    if (analysis.wt[tS] == 0) return result;
    ThiospinelFormula& f = result.emplace();  // made in place, not copied out
    toFourAnions(analysis.wt, kThioElements, tS, f.wtTotal, f.apfu, f.apfuTotal);
    const auto& a = f.apfu;
    f.znOverZnFe = a[tZn] + a[tFe] > 0 ? a[tZn] / (a[tZn] + a[tFe]) : 0.0;
    f.agOverAgCu = a[tAg] + a[tCu] > 0 ? a[tAg] / (a[tAg] + a[tCu]) : 0.0;
    return result;
}

std::optional<SelenospinelFormula> recalculateSelenospinel(const SelenospinelAnalysis& analysis) {
    std::optional<SelenospinelFormula> result;
    if (analysis.wt[sSe] == 0) return result;
    SelenospinelFormula& f = result.emplace();
    toFourAnions(analysis.wt, kSelenoElements, sSe, f.wtTotal, f.apfu, f.apfuTotal);
    return result;
}

// ---------------------------------------------------------------------------
// Thiospinel classification

namespace {

// The candidates for the dominant A and B cations, in the order of the rules.
constexpr std::array kASite = {tCd, tCu, tFe, tMn, tZn, tCo, tNi, tPb};
constexpr std::array kBSite = {tIn, tRh, tCr, tFe, tCo, tNi, tIr};

// The texts of a dominant cation.
constexpr std::string_view dominantAText(ThioElement e) {
    return e == tCu ? kCopperIronA : kThioElements[e].symbol;
}
constexpr std::string_view dominantBText(ThioElement e) {
    return kThioElements[e].symbol;
}

// A species named by its (A, B) pair shows that pair's texts, so that the
// pair found and the texts shown cannot differ.
constexpr bool pairRowsShowTheirPair() {
    for (const SpeciesRow& row : kSpeciesTable) {
        if (row.rule != SpeciesRule::ThioPair) continue;
        if (row.a == kAnyCation || row.b == kAnyCation) return false;
        if (dominantAText(static_cast<ThioElement>(row.a)) != row.shownA) return false;
        if (dominantBText(static_cast<ThioElement>(row.b)) != row.shownB) return false;
    }
    return true;
}
static_assert(pairRowsShowTheirPair());

// The species each (A, B) pair of dominant cations names (key 0: none, k:
// the k-th candidate): the last pair row of the species table with that
// pair, worked out once from the table.
using PairSpecies =
    std::array<std::array<std::optional<Species>, kBSite.size() + 1>, kASite.size() + 1>;
const PairSpecies& pairSpecies() {
    static const PairSpecies table = [] {
        PairSpecies t;
        for (const SpeciesRow& row : kSpeciesTable) {
            if (row.rule != SpeciesRule::ThioPair) continue;
            for (std::size_t a = 0; a < kASite.size(); ++a) {
                for (std::size_t b = 0; b < kBSite.size(); ++b) {
                    if (kASite[a] == row.a && kBSite[b] == row.b) t[a + 1][b + 1] = row.id;
                }
            }
        }
        return t;
    }();
    return table;
}

void setSpeciesTexts(SpinelClassification& c, Species species) {
    const SpeciesRow& s = speciesRow(species);
    c.species = s.name;
    c.dominantA = s.shownA;
    c.dominantB = s.shownB;
    c.subgroup = s.subgroup;
}

// The index (into `members`) of the member strictly greater than every other
// member, or -1 on a tie.
template <std::size_t N>
int dominantMember(const ThiospinelFormula& f, const std::array<ThioElement, N>& members) {
    int best = -1;
    bool tie = false;
    ThioElement bestElement = tCu;
    for (std::size_t index = 0; index < N; ++index) {
        const ThioElement e = members[index];
        if (best < 0 || f.apfu[e] > f.apfu[bestElement]) {
            best = static_cast<int>(index);
            bestElement = e;
            tie = false;
        } else if (!(f.apfu[e] < f.apfu[bestElement])) {
            tie = true;
        }
    }
    return tie ? -1 : best;
}

}  // namespace

SpinelClassification classifyThiospinel(const ThiospinelFormula& f) {
    using enum Species;
    SpinelClassification c;
    const auto& a = f.apfu;
    const double cuAg = a[tCu] + a[tAg];
    // The species so far; its texts are set from the species table once the
    // rules below have chosen it.
    std::optional<Species> species;

    if (cuAg > 0.55) {
        constexpr std::array bSite = {tCo, tIr, tCr, tNi, tSn};
        // The B-site's dominant element, found once for all the rules below.
        const int bestB = dominantMember(f, bSite);
        // Whether the element the species requires on the B site dominates.
        const auto isDominant = [&](Species s) {
            return bestB >= 0 && bSite[bestB] == speciesRow(s).b;
        };
        const auto carrollite = [&](Species s) {
            species = s;
            c.subgroup = kCarrolliteSubgroup;
            c.group = kThiospinelGroup;
        };
        if (isDominant(Carrollite)) carrollite(Carrollite);
        if (isDominant(Cuproiridsite)) carrollite(Cuproiridsite);
        if (isDominant(Cuprokalininite)) carrollite(Cuprokalininite);
        if (isDominant(Fletcherite)) carrollite(Fletcherite);
        if (isDominant(Florensovite) && a[tSb] >= 0.4) carrollite(Florensovite);
        if (isDominant(Malanite) && a[tPt] >= 0.4) carrollite(Malanite);
        if (isDominant(Rhodostannite) && a[tFe] >= 0.4) carrollite(Rhodostannite);
        if (a[tAg] > 0.5 && isDominant(Toyohaite) && a[tFe] >= 0.4) carrollite(Toyohaite);
    }

    std::size_t aKey = 0;  // the dominant A cation's candidate, 0 for none
    if (cuAg < 0.55) {
        const int best = dominantMember(f, kASite);
        if (best >= 0) {
            const ThioElement e = kASite[static_cast<std::size_t>(best)];
            if (e != tCu || a[tFe] >= 0) {
                aKey = static_cast<std::size_t>(best) + 1;
                c.dominantA = dominantAText(e);
                c.subgroup = kLinnaeiteSubgroup;
                c.group = kThiospinelGroup;
            }
        }
    }

    std::size_t bKey = 0;
    {
        const int best = dominantMember(f, kBSite);
        if (best >= 0) {
            bKey = static_cast<std::size_t>(best) + 1;
            c.dominantB = dominantBText(kBSite[static_cast<std::size_t>(best)]);
        }
    }

    if (const std::optional<Species> pair = pairSpecies()[aKey][bKey]) species = pair;

    if (species == Linnaeite && a[tNi] > 0.67 && a[tCo] > 0.67) species = Grimmite;
    if (species == Polydymite && a[tNi] > 0.67 && a[tCo] > 0.4) species = Siegenite;
    if (species == Polydymite && a[tFe] > 0.5) species = Violarite;
    if (species == Greigite && a[tNi] > 0.5) species = Violarite;
    if (species == Siegenite && a[tFe] > a[tCo]) species = Violarite;
    if (species) setSpeciesTexts(c, *species);

    if (species == Malanite && a[tRh] > a[tIr] && a[tRh] > a[tPt]) {
        species = Cuprorhodsite;
        setSpeciesTexts(c, *species);
    }
    if (species == Linnaeite && a[tCu] > a[tFe] && a[tCu] + a[tFe] > 0.7) {
        species = Carrollite;
        setSpeciesTexts(c, *species);
    }
    if (species == Cuproiridsite && a[tRh] > a[tIr] && a[tFe] > a[tCu]) {
        species.reset();
        c.species = kNotClassified;
        c.dominantA = kThioElements[tFe].symbol;
        c.dominantB = kThioElements[tRh].symbol;
        c.subgroup = kLinnaeiteSubgroup;
    }
    if (species == Cuproiridsite && a[tRh] > a[tIr] && a[tCu] > a[tFe]) {
        species = Cuprorhodsite;
        setSpeciesTexts(c, *species);
    }
    return c;
}

SpinelClassification classifySelenospinel(const SelenospinelFormula& f) {
    using enum Species;
    SpinelClassification c;
    const auto& a = f.apfu;
    const double t = 2 * a[sCo] + 2 * a[sNi];
    const auto name = [&c](Species s) {
        const SpeciesRow& row = speciesRow(s);
        c.species = row.name;
        c.dominantA = row.shownA;
        c.dominantB = row.shownB;
        c.subgroup = row.subgroup;
        c.group = row.group;
    };
    if (a[sCu] > 0.8 && t < 5 && (a[sCo] + a[sNi]) / 2 > 0.9) name(Tyrrellite);
    if (a[sCu] > 0.8 && t < 5 && a[sNi] > a[sCo] && a[sNi] / 1.8 > a[sCo]) name(Nickeltyrrellite);
    if (a[sCu] < 0.5 && t > 5 && a[sCo] > a[sNi]) name(Bornhardtite);
    if (a[sCu] < 0.5 && t > 5 && a[sNi] > a[sCo]) name(Trustedtite);
    return c;
}

}  // namespace qarv
