#pragma once
// End-member proportions of an oxyspinel formula, for normal spinels
// A B2 O4, by ideal mixing on the two sites (the reciprocal-solution
// description of the spinel prism, Irvine 1965; with the 4-2 components of
// Ti4+, as in Barnes & Roeder 2001):
//
//  - the divalent cations of the table (Mg, Fe2+, Mn2+, Zn, Ni, Co2+, Cu)
//    make up the A site, x(A) = a(A) / their sum;
//  - the trivalent cations (Al, Cr, Fe3+, V3+, Mn3+, Co3+) the B site of the
//    2-3 spinels, x(B) = a(B) / their sum;
//  - the tetravalent cations (Ti4+, Si, Ge) the 4-2 spinels A2 T O4,
//    x(T) = a(T) / their sum;
//  - the 4-2 share of the formula is f4 = ΣT / (ΣT + ΣB / 2), one 4-2 unit
//    for each tetravalent cation and one 2-3 unit for each two trivalent
//    ones; the 2-3 share is f23 = 1 - f4;
//  - a 2-3 end-member A B2 O4 is f23 x(A) x(B), a 4-2 end-member A2 T O4 is
//    f4 x(A) x(T). The pairs the table does not name are summed as "other".
//
// The fractions are 0 to 1 and sum to 1. Negative apfu values count as 0;
// cations outside the three lists (V2+, Ti3+, Ca, Na, K, Li, Sb) are not
// placed. A formula without a divalent cation of the table, or without a
// tri- or tetravalent one, has no proportions.

#include <array>
#include <optional>
#include <string_view>

#include "calc/mineral_names.h"
#include "common/constituents.h"

namespace qarv {

struct EndMember {
    Species species;           // the species it is the end-member of
    std::string_view key;      // lower-case ASCII: the tidy column em_<key>
    std::string_view formula;  // "Fe2TiO4"
    // The ideal composition on 3 cations: A with 1 (2-3) or 2 (4-2) apfu,
    // B with 2 (trivalent) or 1 (tetravalent).
    Cation a;
    int aApfu;
    Cation b;
    int bApfu;
};

namespace end_member_rows {
using enum Species;
inline constexpr std::array<EndMember, 28> kRows = {{
    {Spinel, "spinel", "MgAl2O4", Mg, 1, Al, 2},
    {Hercynite, "hercynite", "FeAl2O4", Fe2, 1, Al, 2},
    {Galaxite, "galaxite", "MnAl2O4", Mn2, 1, Al, 2},
    {Gahnite, "gahnite", "ZnAl2O4", Zn, 1, Al, 2},
    {Chihmingite, "chihmingite", "NiAl2O4", Ni, 1, Al, 2},
    {Thermaerogenite, "thermaerogenite", "CuAl2O4", Cu, 1, Al, 2},
    {Magnesiochromite, "magnesiochromite", "MgCr2O4", Mg, 1, Cr, 2},
    {Chromite, "chromite", "FeCr2O4", Fe2, 1, Cr, 2},
    {Manganochromite, "manganochromite", "MnCr2O4", Mn2, 1, Cr, 2},
    {Zincochromite, "zincochromite", "ZnCr2O4", Zn, 1, Cr, 2},
    {Cochromite, "cochromite", "CoCr2O4", Co2, 1, Cr, 2},
    {Magnesioferrite, "magnesioferrite", "MgFe2O4", Mg, 1, Fe3, 2},
    {Magnetite, "magnetite", "Fe3O4", Fe2, 1, Fe3, 2},
    {Jacobsite, "jacobsite", "MnFe2O4", Mn2, 1, Fe3, 2},
    {Franklinite, "franklinite", "ZnFe2O4", Zn, 1, Fe3, 2},
    {Trevorite, "trevorite", "NiFe2O4", Ni, 1, Fe3, 2},
    {Cuprospinel, "cuprospinel", "CuFe2O4", Cu, 1, Fe3, 2},
    {Magnesiocoulsonite, "magnesiocoulsonite", "MgV2O4", Mg, 1, V3, 2},
    {Coulsonite, "coulsonite", "FeV2O4", Fe2, 1, V3, 2},
    {Vuorelainenite, "vuorelainenite", "MnV2O4", Mn2, 1, V3, 2},
    {Hausmannite, "hausmannite", "Mn3O4", Mn2, 1, Mn3, 2},
    {Hetaerolite, "hetaerolite", "ZnMn2O4", Zn, 1, Mn3, 2},
    {Guite, "guite", "Co3O4", Co2, 1, Co3, 2},
    {Qandilite, "qandilite", "Mg2TiO4", Mg, 2, Ti4, 1},
    {Ulvospinel, "ulvospinel", "Fe2TiO4", Fe2, 2, Ti4, 1},
    {Ringwoodite, "ringwoodite", "Mg2SiO4", Mg, 2, Si, 1},
    {Ahrensite, "ahrensite", "Fe2SiO4", Fe2, 2, Si, 1},
    {Brunogeierite, "brunogeierite", "Fe2GeO4", Fe2, 2, Ge, 1},
}};
// Each end-member is the ideal pair of its species' rule.
constexpr bool rowsAreTheirSpeciesPairs() {
    for (const EndMember& e : kRows) {
        if (speciesRow(e.species).a != e.a || speciesRow(e.species).b != e.b) return false;
    }
    return true;
}
static_assert(rowsAreTheirSpeciesPairs(), "an end-member that is not its species' pair");
}  // namespace end_member_rows
inline constexpr const std::array<EndMember, 28>& kEndMembers = end_member_rows::kRows;
inline constexpr int kEndMemberCount = static_cast<int>(kEndMembers.size());
// The pairs of the three lists that the table does not name.
inline constexpr std::string_view kOtherEndMembersKey = "other";

// The named end-members in table order, then the others.
using EndMemberFractions = std::array<double, kEndMemberCount + 1>;

// All proportions of a formula's apfu values (Cation order), or none.
std::optional<EndMemberFractions> endMemberFractions(const std::array<double, kOxideCount>& apfu);
// One of them (index kEndMemberCount: the others); NaN when there are none.
// Works out all of them: a table of one column per end-member takes
// endMemberFractions once per row instead.
double endMemberFraction(const std::array<double, kOxideCount>& apfu, int index);

}  // namespace qarv
