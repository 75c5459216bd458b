// The species table against the classifications: every species of the table
// is reached by its own rules from a formula made for it, and shows the
// group, subgroup and site texts its row gives.

#include "calc/mineral_names.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "calc/chalcospinel.h"
#include "calc/oxyspinel.h"

namespace qarv {
namespace {

using enum Species;

// apfu values of one block's elements (Cation, ThioElement or SelenoElement).
using Apfu = std::vector<std::pair<int, double>>;

struct SpeciesCase {
    Species species;
    Apfu apfu;
};

void PrintTo(const SpeciesCase& c, std::ostream* os) {
    *os << speciesName(c.species);
}

// An oxyspinel formula of these apfu, with the charge sums the rules read:
// the A-site candidates' apfu as Total R2+, the B-site candidates' as R3+.
OxyspinelFormula oxyFormula(const Apfu& apfu) {
    OxyspinelFormula f;
    for (const auto& [cation, value] : apfu) f.apfu[cation] = value;
    for (const SiteCandidate& c : kSiteA23.candidates) f.totalR2 += f.apfu[c.cation];
    for (const SiteCandidate& c : kSiteB23.candidates) f.totalR3 += f.apfu[c.cation];
    return f;
}

SpinelClassification classified(const SpeciesCase& c) {
    switch (speciesRow(c.species).rule) {
        case SpeciesRule::Pair23:
        case SpeciesRule::Vacancy23:
        case SpeciesRule::Rule42:
            return classifyOxyspinel(oxyFormula(c.apfu));
        case SpeciesRule::ThioCopper:
        case SpeciesRule::ThioPair: {
            ThiospinelFormula f;
            f.apfu[tS] = 4;
            for (const auto& [element, value] : c.apfu) f.apfu[element] = value;
            return classifyThiospinel(f);
        }
        case SpeciesRule::Seleno: {
            SelenospinelFormula f;
            f.apfu[sSe] = 4;
            for (const auto& [element, value] : c.apfu) f.apfu[element] = value;
            return classifySelenospinel(f);
        }
    }
    return {};
}

// The dominant-cation label a (2-3) pair shows where its row gives no text.
std::string_view labelOf(const OxyspinelSite& site, int cation) {
    for (const SiteCandidate& c : site.candidates) {
        if (c.cation == cation) return c.label;
    }
    return "?";
}

class SpeciesTableTest : public ::testing::TestWithParam<SpeciesCase> {};

TEST_P(SpeciesTableTest, TheRulesReachTheSpeciesWithItsRowsTexts) {
    const SpeciesRow& row = speciesRow(GetParam().species);
    const SpinelClassification c = classified(GetParam());
    EXPECT_EQ(c.species, row.name);
    EXPECT_EQ(c.group, row.group);
    EXPECT_EQ(c.subgroup, row.subgroup);
    const bool pair23 = row.rule == SpeciesRule::Pair23 || row.rule == SpeciesRule::Vacancy23;
    EXPECT_EQ(c.dominantA, row.shownA.empty() ? labelOf(kSiteA23, row.a) : row.shownA);
    EXPECT_EQ(c.dominantB, pair23 ? labelOf(kSiteB23, row.b) : row.shownB);
}

// For each species the simplest formula its rule names: the ideal pair where
// the rule is a pair, else just past each threshold of its condition.
const std::vector<SpeciesCase>& speciesCases() {
    static const std::vector<SpeciesCase> cases = {
        // Oxyspinel (2-3): the B cation 2 apfu, the A cation 1.
        {Chromite, {{Cr, 2}, {Fe2, 1}}},
        {Cochromite, {{Cr, 2}, {Co2, 1}}},
        {Coulsonite, {{V3, 2}, {Fe2, 1}}},
        {Cuprospinel, {{Fe3, 2}, {Cu, 1}}},
        {Dellagiustaite, {{Al, 2}, {V2, 1}}},
        {Franklinite, {{Fe3, 2}, {Zn, 1}}},
        {Gahnite, {{Al, 2}, {Zn, 1}}},
        {Galaxite, {{Al, 2}, {Mn2, 1}}},
        {Guite, {{Co3, 2}, {Co2, 1}}},
        {Hausmannite, {{Mn3, 2}, {Mn2, 1}}},
        {Hercynite, {{Al, 2}, {Fe2, 1}}},
        {Hetaerolite, {{Mn3, 2}, {Zn, 1}}},
        {Jacobsite, {{Fe3, 2}, {Mn2, 1}}},
        {Magnesiochromite, {{Cr, 2}, {Mg, 1}}},
        {Magnesiocoulsonite, {{V3, 2}, {Mg, 1}}},
        {Magnesioferrite, {{Fe3, 2}, {Mg, 0.68}}},
        {Magnetite, {{Fe3, 2}, {Fe2, 1}}},
        {Manganochromite, {{Cr, 2}, {Mn2, 1}}},
        {Spinel, {{Al, 2}, {Mg, 1}}},
        {Thermaerogenite, {{Al, 2}, {Cu, 1}}},
        {Trevorite, {{Fe3, 2}, {Ni, 1}}},
        {Vuorelainenite, {{V3, 2}, {Mn2, 1}}},
        {Zincochromite, {{Cr, 2}, {Zn, 1}}},
        {Chihmingite, {{Al, 2}, {Ni, 1}}},
        // A vacant or mixed A site: the pair it replaces is dominant too.
        {Deltalumite, {{Al, 2.51}, {V2, 0.32}}},
        {Maghemite, {{Fe3, 2.6}, {Cu, 0.66}, {Ti4, 0.49}}},
        {Titanomaghemite, {{Fe3, 2}, {Fe2, 0.66}, {Ti4, 0.51}}},
        {Chukochenite, {{Al, 2.4}, {Mg, 0.66}, {Li, 0.26}}},
        // Oxyspinel (4-2): Total R3+ not above 1, Total R2+ above 1.5.
        {Ahrensite, {{Fe2, 2}, {Si, 1}}},
        {Brunogeierite, {{Fe2, 2}, {Ge, 1}}},
        {Filipstadite, {{Mn2, 2}, {Fe3, 0.5}, {Sb, 0.41}}},
        {Qandilite, {{Mg, 1.01}, {Fe2, 0.9}, {Ti4, 1}}},
        {Ringwoodite, {{Mg, 2}, {Si, 1}}},
        {Tegengrenite, {{Mg, 2}, {Mn3, 0.5}, {Sb, 0.41}}},
        {Ulvospinel, {{Fe2, 2}, {Ti4, 1}}},
        // Thiospinel, Cu + Ag above 0.55: the dominant B among Co, Ir, Cr, Ni, Sn.
        {Carrollite, {{tCu, 1}, {tCo, 2}}},
        {Cuproiridsite, {{tCu, 1}, {tIr, 2}}},
        {Cuprokalininite, {{tCu, 1}, {tCr, 2}}},
        {Fletcherite, {{tCu, 1}, {tNi, 2}}},
        {Florensovite, {{tCu, 1}, {tCr, 1.5}, {tSb, 0.4}}},
        {Malanite, {{tCu, 1}, {tIr, 1}, {tPt, 0.4}}},
        {Rhodostannite, {{tCu, 1}, {tSn, 1.5}, {tFe, 0.4}}},
        {Toyohaite, {{tAg, 0.51}, {tCu, 0.5}, {tSn, 1.5}, {tFe, 0.4}}},
        // Thiospinel, Cu + Ag below 0.55: the (A, B) pair, then the corrections.
        {Cadmoindite, {{tCd, 1}, {tIn, 2}}},
        {Cuprorhodsite, {{tCu, 0.54}, {tRh, 2}}},
        {Daubreelite, {{tFe, 1}, {tCr, 2}}},
        {Greigite, {{tFe, 3}}},
        {Indite, {{tFe, 1}, {tIn, 2}}},
        {Joegoldsteinite, {{tMn, 1}, {tCr, 2}}},
        {Kalininite, {{tZn, 1}, {tCr, 2}}},
        {Linnaeite, {{tCo, 3}}},
        {Polydymite, {{tNi, 3}}},
        {Siegenite, {{tNi, 2}, {tCo, 1}}},  // polydymite with Ni > 0.67 and Co > 0.4
        {Grimmite, {{tCo, 2}, {tNi, 1}}},   // linnaeite with Ni and Co > 0.67
        {Violarite, {{tNi, 2}, {tFe, 1}}},  // polydymite with Fe > 0.5
        {Xingzhongite, {{tPb, 1}, {tIr, 2}}},
        // Selenospinel, with T = 2 Co + 2 Ni.
        {Tyrrellite, {{sCu, 1}, {sCo, 1}, {sNi, 1}}},
        {Nickeltyrrellite, {{sCu, 1}, {sCo, 0.1}, {sNi, 1.9}}},
        {Bornhardtite, {{sCo, 3}}},
        {Trustedtite, {{sNi, 3}}},
    };
    return cases;
}

// Test names are ASCII: "Ulvspinel", "Trstedtite".
INSTANTIATE_TEST_SUITE_P(EverySpecies, SpeciesTableTest, ::testing::ValuesIn(speciesCases()),
                         [](const ::testing::TestParamInfo<SpeciesCase>& param) {
                             std::string name;
                             for (char ch : speciesName(param.param.species)) {
                                 if (static_cast<unsigned char>(ch) < 0x80) name += ch;
                             }
                             return name;
                         });

// The words of an oxyspinel condition, which the help shows, name the
// thresholds its rule compares with, so that neither changes alone.
TEST(SpeciesTable, ConditionWordsNameTheThresholdsOfTheRules) {
    namespace t = threshold;
    const std::vector<std::pair<Species, std::vector<double>>> thresholds = {
        {Deltalumite, {t::kAlDeltalumite, t::kR2Deltalumite}},
        {Maghemite, {t::kR2Vacancy, t::kTiTitanomaghemite}},
        {Magnesioferrite, {t::kR2Vacancy}},
        {Titanomaghemite, {t::kR2Vacancy, t::kTiTitanomaghemite}},
        {Chukochenite, {t::kR2Vacancy, t::kLiChukochenite}},
        {Filipstadite, {t::kSbAntimonate}},
        {Qandilite, {t::kMgQandilite}},
        {Tegengrenite, {t::kSbAntimonate}},
    };
    for (const auto& [species, values] : thresholds) {
        const std::string words = std::string(speciesRow(species).condition) + " ";
        for (double v : values) {
            std::ostringstream number;
            number << v;
            EXPECT_NE(words.find(" " + number.str() + " "), std::string::npos)
                << speciesName(species) << ": \"" << words << "\" lacks " << number.str();
        }
    }
}

// A species added to the table without a formula above would go untested.
TEST(SpeciesTable, EverySpeciesHasAFormulaThatReachesIt) {
    for (const SpeciesRow& row : kSpeciesTable) {
        bool found = false;
        for (const SpeciesCase& c : speciesCases()) found = found || c.species == row.id;
        EXPECT_TRUE(found) << row.name << " has no formula in speciesCases()";
    }
}

}  // namespace
}  // namespace qarv
