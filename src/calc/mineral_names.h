#pragma once
// Every species the classifications can name, one row each: its name, group
// and subgroup, the dominant cations its rule requires, its further
// condition in words and the site texts the results table shows for it.
// The classifications take their names and pairs from here, the diagram
// data files and the end-members name their species by Species value, and
// the help's classification page lists the rules from here. No other code
// writes a species name but the Graph menu's captions, which a test holds
// to the species their data files take.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/constituents.h"

namespace qarv {

inline constexpr std::string_view kOxyspinelGroup = "Oxyspinel group";
inline constexpr std::string_view kSpinelSubgroup23 = "Spinel subgroup (2-3)";
inline constexpr std::string_view kSpinelSubgroup42 = "Spinel subgroup (4-2)";
inline constexpr std::string_view kThiospinelGroup = "Thiospinel group";
inline constexpr std::string_view kCarrolliteSubgroup = "Carrollite subgroup (1-3.5)";
inline constexpr std::string_view kLinnaeiteSubgroup = "Linnaeite subgroup (2-3)";
inline constexpr std::string_view kSelenospinelGroup = "Selenospinel group";
inline constexpr std::string_view kTyrrelliteSubgroup = "Tyrrellite subgroup (1-3.5)";
inline constexpr std::string_view kBornhardtiteSubgroup = "Bornhardtite subgroup (2-3)";
// The A site a thiospinel shows where Cu is its dominant A cation.
inline constexpr std::string_view kCopperIronA = "(Cu+)0.5(Fe3+)0.5";
// What a sulfide analysis whose rules end on no species shows as its species.
inline constexpr std::string_view kNotClassified = "not classified";

// The sets of rules that name species, each tested in its own way.
enum class SpeciesRule : std::uint8_t {
    Pair23,      // oxyspinel (2-3): its dominant B and dominant A cations
    Vacancy23,   // oxyspinel (2-3): its dominant B cation and a vacant or mixed A site
    Rule42,      // oxyspinel (4-2): the dominant divalent and tetravalent cations
    ThioCopper,  // thiospinel with Cu + Ag > 0.55: the B site's dominant cation
    ThioPair,    // thiospinel with Cu + Ag < 0.55: the dominant (A, B) pair
    Seleno,      // selenospinel: conditions on the apfu alone
};

// The species, in the order of the table below: for each set of rules, the
// order in which the rules are tested. Its 8 bits hold up to 256 species: a
// species past that is a compile error, not a name lost.
enum class Species : std::uint8_t {
    Chromite,
    Cochromite,
    Coulsonite,
    Cuprospinel,
    Dellagiustaite,
    Deltalumite,
    Franklinite,
    Gahnite,
    Galaxite,
    Guite,
    Hausmannite,
    Hercynite,
    Hetaerolite,
    Jacobsite,
    Maghemite,
    Magnesiochromite,
    Magnesiocoulsonite,
    Magnesioferrite,
    Magnetite,
    Manganochromite,
    Spinel,
    Thermaerogenite,
    Titanomaghemite,
    Trevorite,
    Vuorelainenite,
    Zincochromite,
    Chukochenite,
    Chihmingite,
    Ahrensite,
    Brunogeierite,
    Filipstadite,
    Qandilite,
    Ringwoodite,
    Tegengrenite,
    Ulvospinel,
    Carrollite,
    Cuproiridsite,
    Cuprokalininite,
    Fletcherite,
    Florensovite,
    Malanite,
    Rhodostannite,
    Toyohaite,
    Cadmoindite,
    Cuprorhodsite,
    Daubreelite,
    Greigite,
    Indite,
    Joegoldsteinite,
    Kalininite,
    Linnaeite,
    Polydymite,
    Siegenite,
    Grimmite,
    Violarite,
    Xingzhongite,
    Tyrrellite,
    Nickeltyrrellite,
    Bornhardtite,
    Trustedtite,
};

// A rule that requires no dominant cation on a site.
inline constexpr int kAnyCation = -1;

struct SpeciesRow {
    Species id;
    std::string_view name;
    SpeciesRule rule;
    std::string_view group;
    std::string_view subgroup;
    // The dominant cations the rule requires, kAnyCation where it requires
    // none: a Cation for the oxyspinels (for (4-2): a is the divalent, b the
    // tetravalent cation), a ThioElement for the thiospinels.
    int b;
    int a;
    // The rule's further condition in words (apfu, strict unless "≥").
    std::string_view condition;
    // The dominant A and B texts the results table shows for the species;
    // empty where it shows the dominant cation's own label.
    std::string_view shownA;
    std::string_view shownB;
};

namespace species_rows {
using enum Species;
using enum SpeciesRule;
inline constexpr std::string_view kOxy = kOxyspinelGroup;
inline constexpr std::string_view kS23 = kSpinelSubgroup23;
inline constexpr std::string_view kS42 = kSpinelSubgroup42;
inline constexpr std::string_view kThio = kThiospinelGroup;
inline constexpr std::string_view kCarr = kCarrolliteSubgroup;
inline constexpr std::string_view kLinn = kLinnaeiteSubgroup;
inline constexpr std::string_view kSel = kSelenospinelGroup;
inline constexpr std::string_view kTyrr = kTyrrelliteSubgroup;
inline constexpr std::string_view kBorn = kBornhardtiteSubgroup;
inline constexpr int kAny = kAnyCation;

inline constexpr SpeciesRow kRows[] = {
    {Chromite, "Chromite", Pair23, kOxy, kS23, Cr, Fe2, "", "", ""},
    {Cochromite, "Cochromite", Pair23, kOxy, kS23, Cr, Co2, "", "", ""},
    {Coulsonite, "Coulsonite", Pair23, kOxy, kS23, V3, Fe2, "", "", ""},
    {Cuprospinel, "Cuprospinel", Pair23, kOxy, kS23, Fe3, Cu, "", "", ""},
    {Dellagiustaite, "Dellagiustaite", Pair23, kOxy, kS23, Al, V2, "", "", ""},
    {Deltalumite, "Deltalumite", Vacancy23, kOxy, kS23, Al, kAny, "Al > 2.5 and Total R2+ < 0.33",
     "(Al)0.67(Vacancy)0.33", ""},
    {Franklinite, "Franklinite", Pair23, kOxy, kS23, Fe3, Zn, "", "", ""},
    {Gahnite, "Gahnite", Pair23, kOxy, kS23, Al, Zn, "", "", ""},
    {Galaxite, "Galaxite", Pair23, kOxy, kS23, Al, Mn2, "", "", ""},
    {Guite, "Guite", Pair23, kOxy, kS23, Co3, Co2, "", "", ""},
    {Hausmannite, "Hausmannite", Pair23, kOxy, kS23, Mn3, Mn2, "", "", ""},
    {Hercynite, "Hercynite", Pair23, kOxy, kS23, Al, Fe2, "", "", ""},
    {Hetaerolite, "Hetaerolite", Pair23, kOxy, kS23, Mn3, Zn, "", "", ""},
    {Jacobsite, "Jacobsite", Pair23, kOxy, kS23, Fe3, Mn2, "", "", ""},
    {Maghemite, "Maghemite", Vacancy23, kOxy, kS23, Fe3, kAny, "Total R2+ < 0.67 and Ti < 0.5",
     "(Fe3+)0.67(Vacancy)0.33", ""},
    {Magnesiochromite, "Magnesiochromite", Pair23, kOxy, kS23, Cr, Mg, "", "", ""},
    {Magnesiocoulsonite, "Magnesiocoulsonite", Pair23, kOxy, kS23, V3, Mg, "", "", ""},
    {Magnesioferrite, "Magnesioferrite", Pair23, kOxy, kS23, Fe3, Mg, "Total R2+ > 0.67", "", ""},
    {Magnetite, "Magnetite", Pair23, kOxy, kS23, Fe3, Fe2, "", "", ""},
    {Manganochromite, "Manganochromite", Pair23, kOxy, kS23, Cr, Mn2, "", "", ""},
    {Spinel, "Spinel", Pair23, kOxy, kS23, Al, Mg, "", "", ""},
    {Thermaerogenite, "Thermaerogenite", Pair23, kOxy, kS23, Al, Cu, "", "", ""},
    {Titanomaghemite, "Titanomaghemite", Vacancy23, kOxy, kS23, Fe3, kAny,
     "Total R2+ < 0.67 and Ti > 0.5", "(Ti4+)0.5(Vacancy)0.5", ""},
    {Trevorite, "Trevorite", Pair23, kOxy, kS23, Fe3, Ni, "", "", ""},
    {Vuorelainenite, "Vuorelainenite", Pair23, kOxy, kS23, V3, Mn2, "", "", ""},
    {Zincochromite, "Zincochromite", Pair23, kOxy, kS23, Cr, Zn, "", "", ""},
    {Chukochenite, "Chukochenite", Vacancy23, kOxy, kS23, Al, kAny,
     "Total R2+ < 0.67 and Li > 0.25", "Li0.5Al0.5", ""},
    {Chihmingite, "Chihmingite", Pair23, kOxy, kS23, Al, Ni, "", "", ""},

    {Ahrensite, "Ahrensite", Rule42, kOxy, kS42, Si, Fe2, "", "Si4+", "Fe2+"},
    {Brunogeierite, "Brunogeierite", Rule42, kOxy, kS42, Ge, Fe2, "", "Ge4+", "Fe2+"},
    {Filipstadite, "Filipstadite", Rule42, kOxy, kS42, kAny, Mn2, "Sb > 0.4", "(Fe3+)0.5(Sb5+)0.5",
     "Mn2+"},
    {Qandilite, "Qandilite", Rule42, kOxy, kS42, Ti4, Mg, "Mg > 1", "Ti4+", "Mg2+"},
    {Ringwoodite, "Ringwoodite", Rule42, kOxy, kS42, Si, Mg, "", "Si4+", "Mg2+"},
    {Tegengrenite, "Tegengrenite", Rule42, kOxy, kS42, kAny, Mg, "Sb > 0.4", "(Mn3+)0.5(Sb5+)0.5",
     "Mg2+"},
    {Ulvospinel, "Ulvöspinel", Rule42, kOxy, kS42, Ti4, Fe2, "", "Ti4+", "Fe2+"},

    {Carrollite, "Carrollite", ThioCopper, kThio, kCarr, tCo, kAny, "", "Cu", "Co"},
    {Cuproiridsite, "Cuproiridsite", ThioCopper, kThio, kCarr, tIr, kAny, "", "Cu", "(Ir3+Ir4+)"},
    {Cuprokalininite, "Cuprokalininite", ThioCopper, kThio, kCarr, tCr, kAny, "", "Cu",
     "(Cr3+Cr4+)"},
    {Fletcherite, "Fletcherite", ThioCopper, kThio, kCarr, tNi, kAny, "", "Cu", "Ni"},
    {Florensovite, "Florensovite", ThioCopper, kThio, kCarr, tCr, kAny, "Sb ≥ 0.4", "Cu",
     "(Cr3+)1.5(Sb5+)0.5"},
    {Malanite, "Malanite", ThioCopper, kThio, kCarr, tIr, kAny, "Pt ≥ 0.4", "Cu", "(Ir3+Pt4+)"},
    {Rhodostannite, "Rhodostannite", ThioCopper, kThio, kCarr, tSn, kAny, "Fe ≥ 0.4", "Cu",
     "(Fe2+)0.5(Sn4+)1.5"},
    {Toyohaite, "Toyohaite", ThioCopper, kThio, kCarr, tSn, kAny, "Ag > 0.5 and Fe ≥ 0.4", "Ag",
     "(Fe2+)0.5(Sn4+)1.5"},
    {Cadmoindite, "Cadmoindite", ThioPair, kThio, kLinn, tIn, tCd, "", "Cd", "In"},
    {Cuprorhodsite, "Cuprorhodsite", ThioPair, kThio, kLinn, tRh, tCu, "", kCopperIronA, "Rh"},
    {Daubreelite, "Daubreelite", ThioPair, kThio, kLinn, tCr, tFe, "", "Fe", "Cr"},
    {Greigite, "Greigite", ThioPair, kThio, kLinn, tFe, tFe, "", "Fe", "Fe"},
    {Indite, "Indite", ThioPair, kThio, kLinn, tIn, tFe, "", "Fe", "In"},
    {Joegoldsteinite, "Joegoldsteinite", ThioPair, kThio, kLinn, tCr, tMn, "", "Mn", "Cr"},
    {Kalininite, "Kalininite", ThioPair, kThio, kLinn, tCr, tZn, "", "Zn", "Cr"},
    {Linnaeite, "Linnaeite", ThioPair, kThio, kLinn, tCo, tCo, "", "Co", "Co"},
    {Polydymite, "Polydymite", ThioPair, kThio, kLinn, tNi, tNi, "", "Ni", "Ni"},
    {Siegenite, "Siegenite", ThioPair, kThio, kLinn, tNi, tCo, "", "Co", "Ni"},
    {Grimmite, "Grimmite", ThioPair, kThio, kLinn, tCo, tNi, "", "Ni", "Co"},
    {Violarite, "Violarite", ThioPair, kThio, kLinn, tNi, tFe, "", "Fe", "Ni"},
    {Xingzhongite, "Xingzhongite", ThioPair, kThio, kLinn, tIr, tPb, "", "Pb", "Ir"},

    {Tyrrellite, "Tyrrellite", Seleno, kSel, kTyrr, kAny, kAny,
     "Cu > 0.8, T < 5 and (Co + Ni)/2 > 0.9", "Cu", "Co,Ni"},
    {Nickeltyrrellite, "Nickeltyrrellite", Seleno, kSel, kTyrr, kAny, kAny,
     "Cu > 0.8, T < 5, Ni > Co and Ni/1.8 > Co", "Cu", "Ni"},
    {Bornhardtite, "Bornhardtite", Seleno, kSel, kBorn, kAny, kAny, "Cu < 0.5, T > 5 and Co > Ni",
     "Co", "Co"},
    {Trustedtite, "Trüstedtite", Seleno, kSel, kBorn, kAny, kAny, "Cu < 0.5, T > 5 and Ni > Co",
     "Ni", "Ni"},
};

// Each row stands at the place of its Species value, and each name once.
constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        if (static_cast<std::size_t>(kRows[i].id) != i) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kRows[j].name == kRows[i].name) return false;
        }
    }
    return static_cast<std::size_t>(Trustedtite) + 1 == std::size(kRows);
}
static_assert(rowsInOrder(), "one row per Species value, in its order, each name once");
}  // namespace species_rows

inline constexpr std::span<const SpeciesRow> kSpeciesTable = species_rows::kRows;
inline constexpr std::size_t kSpeciesCount = std::size(species_rows::kRows);

constexpr const SpeciesRow& speciesRow(Species s) {
    return species_rows::kRows[static_cast<std::size_t>(s)];
}
constexpr std::string_view speciesName(Species s) {
    return speciesRow(s).name;
}

}  // namespace qarv
