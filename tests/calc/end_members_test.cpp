// End-member proportions: every ideal end-member is all of itself, mixed
// formulae split as worked out by hand, and the fractions of the 330 GEOROC
// analyses lie in 0-1 and sum to 1.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "calc/calculation_run.h"
#include "calc/end_members.h"
#include "sheet/analysis_file.h"
#include "test_config.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

using Apfu = std::array<double, kOxideCount>;

// Builds a per-cation apfu array from (cation, value) pairs; cations not listed stay 0, and a
// cation listed twice keeps its last value.
Apfu apfuOf(std::initializer_list<std::pair<Cation, double>> cations) {
    Apfu a{};
    for (const auto& [c, v] : cations) a[c] = v;
    return a;
}

// Maps a column key to its slot: a named end-member gives its index in kEndMembers, "other" gives
// kEndMemberCount (the extra slot after the named ones), and any unknown key gives -1.
int indexOf(std::string_view key) {
    for (int i = 0; i < kEndMemberCount; ++i) {
        if (kEndMembers[i].key == key) return i;
    }
    return key == kOtherEndMembersKey ? kEndMemberCount : -1;
}

TEST(EndMembers, EachIdealCompositionIsAllOfItself) {
    for (int i = 0; i < kEndMemberCount; ++i) {
        const EndMember& e = kEndMembers[i];
        SCOPED_TRACE(std::string(speciesName(e.species)));
        // The ideal formula holds only its two cations, aApfu on the first and bApfu on the
        // second, which must add up to 3 cations.
        const Apfu ideal = apfuOf({{e.a, double(e.aApfu)}, {e.b, double(e.bApfu)}});
        EXPECT_EQ(e.aApfu + e.bApfu, 3);
        const auto fractions = endMemberFractions(ideal);
        ASSERT_TRUE(fractions);
        // The loop runs to kEndMemberCount inclusive so the "other" slot is checked too, and it
        // must be 0 for every named end-member; the single-index endMemberFraction must equal the
        // array entry exactly.
        for (int j = 0; j <= kEndMemberCount; ++j) {
            EXPECT_EQ((*fractions)[j], i == j ? 1.0 : 0.0) << j;
            EXPECT_EQ(endMemberFraction(ideal, j), (*fractions)[j]) << j;
        }
    }
}

TEST(EndMembers, TheIssuesEndMembersHaveColumns) {
    for (const char* key :
         {"spinel", "hercynite", "magnesiochromite", "chromite", "magnesioferrite", "magnetite",
          "qandilite", "ulvospinel", "gahnite", "franklinite", "galaxite", "jacobsite", "trevorite",
          "cochromite", "coulsonite", "other"}) {
        // A key that is neither in kEndMembers nor "other" gives -1 and fails here.
        EXPECT_GE(indexOf(key), 0) << key;
    }
}

// One hand-worked formula: its trace name, the apfu put in, and the expected nonzero fractions by
// key.
struct MixedCase {
    const char* name;
    Apfu apfu;
    std::vector<std::pair<const char*, double>> want;  // the rest 0
};

// Worked out by hand: x(A) x(B) for 2-3 spinels, times f23; x(A) x(T)
// times f4 = ΣT / (ΣT + ΣB / 2) for 4-2 spinels.
TEST(EndMembers, MixedFormulaeSplitAsWorkedOutByHand) {
    // For example, in the first case spinel is x(Mg) 0.6 times x(Al) 0.5, giving 0.30, and
    // chromite is 0.4 times 0.4, giving 0.16; the six products add up to 1.
    const std::vector<MixedCase> cases = {
        // A: Mg 0.6, Fe2+ 0.4; B: Al 0.5, Cr 0.4, Fe3+ 0.1 (of 2).
        {"chromian spinel",
         apfuOf({{Mg, 0.6}, {Fe2, 0.4}, {Al, 1.0}, {Cr, 0.8}, {Fe3, 0.2}}),
         {{"spinel", 0.30},
          {"hercynite", 0.20},
          {"magnesiochromite", 0.24},
          {"chromite", 0.16},
          {"magnesioferrite", 0.06},
          {"magnetite", 0.04}}},
        // Ti 0.3 and Fe3+ 1.2: 0.3 units of 4-2 and 0.6 of 2-3, f4 = 1/3;
        // A: Fe2+ 1.2, Mg 0.3 of 1.5, x = 0.8 and 0.2.
        {"titanomagnetite",
         apfuOf({{Fe2, 1.2}, {Mg, 0.3}, {Ti4, 0.3}, {Fe3, 1.2}}),
         {{"ulvospinel", 0.8 / 3},
          {"qandilite", 0.2 / 3},
          {"magnetite", 1.6 / 3},
          {"magnesioferrite", 0.4 / 3}}},
        // A pair no column names (CoAl2O4) and Mn2TiO4 are "other"; the
        // unplaced Ca and a negative Mg change nothing.
        {"unnamed pairs",
         apfuOf({{Co2, 1}, {Zn, 1}, {Al, 1}, {Ti4, 0.5}, {Ca, 0.2}, {Mg, -0.1}}),
         {{"gahnite", 0.25}, {"other", 0.75}}},
        {"manganese titanate", apfuOf({{Mn2, 2}, {Ti4, 1}}), {{"other", 1}}},
    };
    for (const MixedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized to take the "other" slot; every key the case does not list is expected to be 0,
        // and the ASSERT stops the case before a -1 index could be used.
        std::vector<double> want(kEndMemberCount + 1, 0.0);
        for (const auto& [key, value] : c.want) {
            ASSERT_GE(indexOf(key), 0) << key;
            want[indexOf(key)] = value;
        }
        const auto got = endMemberFractions(c.apfu);
        ASSERT_TRUE(got);
        for (int i = 0; i <= kEndMemberCount; ++i) {
            // The tolerance of 1e-15 means results such as 0.8 / 3 must match almost bit for bit.
            EXPECT_NEAR((*got)[i], want[i], 1e-15) << i;
        }
    }
}

TEST(EndMembers, FormulaeWithoutBothSitesHaveNone) {
    // Each formula lacks a filled site: the empty one, Fe3+ alone, Mg with only the unplaced Ca,
    // or a negative Fe2+ beside Al.
    for (const Apfu& a : {Apfu{}, apfuOf({{Fe3, 2.67}}), apfuOf({{Mg, 1}, {Ca, 2}}),
                          apfuOf({{Fe2, -1}, {Al, 2}})}) {
        EXPECT_FALSE(endMemberFractions(a));
        EXPECT_TRUE(std::isnan(endMemberFraction(a, 0)));
        EXPECT_TRUE(std::isnan(endMemberFraction(a, kEndMemberCount)));
    }
}

TEST(EndMembers, RealAnalysesSumToOne) {
    int rows = 0;
    for (const char* file : {"georoc_1.dor", "georoc_2.dor"}) {
        AnalysisSheet sheet;
        ASSERT_TRUE(
            openAnalysisFile(sheet, fs::path(QARVELION_TEST_DATA_DIR) / "realdata" / file).ok);
        // Rows 1 to kLastDataRow of both files are read; the count in rows accumulates across the
        // two sheets.
        for (int r = 1; r <= kLastDataRow; ++r) {
            const RowResults results = calculateRow(readRowInput(sheet, r));
            // A row counts only if some calculated oxide is nonzero; a blank row, like the empty
            // formula above, would have no fractions.
            const bool analysed = std::any_of(results.oxy.oxides.begin(), results.oxy.oxides.end(),
                                              [](double v) { return v != 0; });
            if (!analysed) continue;
            SCOPED_TRACE(results.oxySampleName);
            ++rows;
            const auto fractions = endMemberFractions(results.oxy.apfu);
            ASSERT_TRUE(fractions);
            double sum = 0;
            for (int i = 0; i <= kEndMemberCount; ++i) {
                EXPECT_GE((*fractions)[i], 0);
                EXPECT_LE((*fractions)[i], 1);
                EXPECT_EQ(endMemberFraction(results.oxy.apfu, i), (*fractions)[i]);
                sum += (*fractions)[i];
            }
            // The sum gets a looser tolerance than the single-value checks because rounding adds
            // up over kEndMemberCount + 1 terms.
            EXPECT_NEAR(sum, 1, 1e-12);
        }
    }
    // Fixes the number of analysed rows, so any change in which rows are counted shows up here.
    EXPECT_EQ(rows, 330);
}

}  // namespace
}  // namespace qarv
