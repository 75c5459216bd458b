// The checks beside each analysed row: the flags and the reason texts for
// constructed analyses (every reason the checks can give appears once), the
// decisions a name rests on with the species on the other side of the
// nearest one, the run's summary line and the lines of checks.tsv.

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "results/row_checks.h"
#include "test_support.h"

namespace qarv {
namespace {

using Apfu = std::initializer_list<std::pair<Cation, double>>;

// A row whose oxyspinel block has the given apfu values and total, named as
// the classification names it; the sums by charge follow the cations. (The
// species on the other side of the nearest decision is often "no species":
// a Total R3+ of 1.9 is 0.9 from the subgroup's threshold, nearer than a
// cation of 0.95 from one of 0.)
RowResults oxyRow(Apfu apfu, double total = 100) {
    RowResults r;
    r.oxySampleName = "S1";
    OxyspinelFormula& f = r.oxy;
    for (const auto& [cation, value] : apfu) f.apfu[cation] = value;
    const auto& a = f.apfu;
    f.totalR2 = a[Fe2] + a[Mg] + a[Mn2] + a[Cu] + a[Zn] + a[Co2] + a[Ni] + a[V2] + a[Ca];
    f.totalR3 = a[Al] + a[Cr] + a[V3] + a[Mn3] + a[Fe3] + a[Ti3] + a[Co3];
    f.totalR4 = a[Si] + a[Ge] + a[Ti4];
    f.totalR5 = a[Sb];
    f.oxides[MgO] = 10;  // the block holds an analysis
    f.oxideTotal = total;
    f.cationSumOn4Oxygens = 3;
    f.mgOverMgFe2 = a[Mg] + a[Fe2] > 0 ? a[Mg] / (a[Mg] + a[Fe2]) : 0;
    r.oxyName = classifyOxyspinel(f);
    return r;
}

struct FlagCase : qarv::test::NamedCase {
    RowResults row;
    std::string species;
    std::string flags;  // BlockChecks::flagNames() of the oxyspinel block
    std::string reason;
    std::string runnerUp;
};

class OxyspinelChecks : public ::testing::TestWithParam<FlagCase> {};

TEST_P(OxyspinelChecks, RaiseTheFlagsAndGiveTheReason) {
    const FlagCase& c = GetParam();
    const BlockChecks b = checkRow(c.row).blocks[0];
    EXPECT_TRUE(b.analysed);
    EXPECT_EQ(std::string(b.species), c.species);
    EXPECT_EQ(b.flagNames(), c.flags);
    EXPECT_EQ(b.reason, c.reason);
    EXPECT_EQ(b.runnerUp, c.runnerUp);
}

RowResults withCharge(RowResults r, double unplaced, double s) {
    r.oxy.unplacedCharge = unplaced;
    r.oxy.cationSumOn4Oxygens = s;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Constructed, OxyspinelChecks,
    ::testing::Values(
        // A clear chromite: nothing to say.
        FlagCase{"ClearChromite", oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 0.7}, {Mg, 0.3}}), "Chromite",
                 "", "", "Magnesiochromite"},
        // Fe2+ 0.501 against Mg 0.496: a name that turns with 0.005 apfu.
        FlagCase{"ChromiteOnTheEdgeOfMagnesiochromite",
                 oxyRow({{Cr, 1.5}, {Al, 0.5}, {Fe2, 0.501}, {Mg, 0.496}}), "Chromite",
                 "near threshold", "", "Magnesiochromite"},
        FlagCase{"TotalOutsideThePlausibleWindow",
                 oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 0.7}, {Mg, 0.3}}, 105.2), "Chromite", "total",
                 "", "Magnesiochromite"},
        FlagCase{"EstimateBeyondTheIron", withCharge(oxyRow({{Fe3, 1.5}, {Mg, 1.5}}), 0.5, 4),
                 "Magnesioferrite", "charge", "", "no species"},
        FlagCase{"NegativeEstimate",
                 withCharge(oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 0.7}, {Mg, 0.3}}), -0.3, 2.9),
                 "Chromite", "charge", "", "Magnesiochromite"},
        FlagCase{"MonovalentCations", oxyRow({{Al, 1.9}, {Mg, 0.95}, {Na, 0.05}}), "Spinel",
                 "monovalent", "", "no species"},
        FlagCase{"BlankedBelow80", oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 1}}, 78.24), "", "not shown",
                 "total 78.2 < 80 wt%: the block is not shown", ""},
        FlagCase{"NoSubgroup", oxyRow({{Al, 0.9}, {Mg, 1.2}, {Ti4, 0.61}, {Na, 0.02}}), "",
                 "monovalent, no species",
                 "no subgroup: Total R3+ 0.90 not above 1 and Total R2+ 1.20 not above 1.5 (Total "
                 "R4+ 0.61 with 0.02 monovalent cations)",
                 "Spinel"},
        FlagCase{"TieOnTheBSite", oxyRow({{Cr, 1}, {Al, 1}, {Fe2, 1}}), "", "no species",
                 "no species: B = no dominant cation (B site tie), A = Fe2+ name no species of "
                 "the spinel subgroup (2-3)",
                 "Chromite"},
        FlagCase{"TitaniumDominatedB", oxyRow({{Ti3, 1.2}, {Al, 0.8}, {Fe2, 1}}), "", "no species",
                 "no species: B = Ti3+, A = Fe2+ name no species of the spinel subgroup (2-3)",
                 "Hercynite"},
        FlagCase{"NoSpeciesOfThe42Subgroup", oxyRow({{Mg, 0.9}, {Ni, 0.8}, {Ti4, 0.9}}), "",
                 "no species",
                 "no species: A = Mg2+ with no (4-2) species rule met (Mg 0.90, Sb5+ 0.00)",
                 "Qandilite"}),
    [](const ::testing::TestParamInfo<FlagCase>& testCase) { return testCase.param.name; });

TEST(OxyspinelChecks, TheDecisionsAreTheOnesTheNameRestsOnNearestFirst) {
    // Maghemite: B = Fe3+, Total R2+ 0.60 < 0.67 and Ti4+ 0.45 < 0.5.
    const RowResults row = oxyRow({{Fe3, 2.2}, {Mg, 0.6}, {Ti4, 0.45}});
    ASSERT_EQ(row.oxyName.species, "Maghemite");
    const BlockChecks b = checkRow(row).blocks[0];
    ASSERT_GE(b.decisions.size(), 2u);
    EXPECT_EQ(b.decisions[0].text(), "Ti4+ 0.4500 < 0.50");
    EXPECT_NEAR(b.decisions[0].margin, 0.05, 1e-12);
    EXPECT_EQ(b.decisions[0].otherway, "Titanomaghemite");
    EXPECT_EQ(b.decisions[1].text(), "Total R2+ 0.6000 < 0.67");
    EXPECT_EQ(b.decisions[1].otherway, "Magnesioferrite");
    EXPECT_NEAR(b.margin, 0.05, 1e-12);
    EXPECT_EQ(b.runnerUp, "Titanomaghemite");
    // A quantity that turns no name is not among them.
    for (const Decision& d : b.decisions) EXPECT_EQ(d.text().find("Li "), std::string::npos);
}

// The decisions on the edges the checks must get right: a tie (nudged
// apart), a quantity exactly on a threshold (either side may turn the name),
// a threshold whose move would also change which cation dominates a site
// (left to the site's decision), and quantities no site ranks.
struct DecisionCase : qarv::test::NamedCase {
    RowResults row;
    std::string species;
    std::string decidedBy;  // the decisions' texts, nearest first, as checks.tsv joins them
    std::string otherways;  // each decision's species on the other side, the same way
};

class OxyspinelDecisions : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(OxyspinelDecisions, AreTheOnesThatTurnTheName) {
    const DecisionCase& c = GetParam();
    ASSERT_EQ(std::string(c.row.oxyName.species), c.species);
    const BlockChecks b = checkRow(c.row).blocks[0];
    std::string decidedBy, otherways;
    for (const Decision& d : b.decisions) {
        if (!decidedBy.empty()) {
            decidedBy += "; ";
            otherways += "; ";
        }
        d.appendText(decidedBy);
        otherways += d.otherway;
    }
    EXPECT_EQ(decidedBy, c.decidedBy);
    EXPECT_EQ(otherways, c.otherways);

    // A row whose calculation recorded what its name was decided on (the
    // two highest candidates of each site it ranked) gets the same checks.
    RowResults recorded = c.row;
    recorded.oxyName = classifyOxyspinel(recorded.oxy, recorded.oxyReads);
    ASSERT_TRUE(recorded.oxyReads.recorded);
    EXPECT_EQ(checkRow(recorded), checkRow(c.row));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, OxyspinelDecisions,
    ::testing::Values(
        // Nudged apart, either cation names a species of its own or none.
        DecisionCase{"TieOnTheASite", oxyRow({{Cr, 2}, {Fe2, 0.5}, {Mg, 0.5}}), "",
                     "A site: Fe2+ and Mg2+ tie at 0.5000; Total R3+ 2.0000 > 1.00",
                     "Chromite; no species"},
        // Exactly 0.5 is neither above nor below: either side names a species.
        DecisionCase{"TiOnTheTitanomaghemiteThreshold", oxyRow({{Fe3, 2.2}, {Mg, 0.6}, {Ti4, 0.5}}),
                     "",
                     "Ti4+ 0.5000 = 0.50; Ti4+ 0.5000 = 0.50; Total R2+ 0.6000 < 0.67; "
                     "tetravalent site (4-2): Ti4+ 0.5000 over Si4+ 0.0000; A site: Mg2+ 0.6000 "
                     "over Fe2+ 0.0000; Total R2+ 0.6000 < 1.50; Total R3+ 2.2000 > 1.00; B site: "
                     "Fe3+ 2.2000 over Cr3+ 0.0000",
                     "Titanomaghemite; Maghemite; Magnesioferrite; Maghemite; Magnetite; "
                     "Magnesioferrite; no species; Magnesiochromite"},
        // Mg below 1 would leave Fe2+ dominant: the A site's decision, not Mg's.
        DecisionCase{
            "MgAcrossQandiliteTurnsTheASite", oxyRow({{Mg, 1.0005}, {Fe2, 1}, {Ti4, 0.9}}),
            "Qandilite",
            "A site: Mg2+ 1.0005 over Fe2+ 1.0000; Sb5+ 0.0000 < 0.40; Total R2+ 2.0005 > "
            "1.50; tetravalent site (4-2): Ti4+ 0.9000 over Si4+ 0.0000; Total R3+ 0.0000 "
            "< 1.00; Total R2+ 2.0005 > 0.67; Total R2+ 2.0005 > 0.33",
            "Ulvöspinel; Tegengrenite; no species; Ringwoodite; no species; no species; no "
            "species"},
        DecisionCase{
            "MgAcrossQandiliteKeepsTheASite", oxyRow({{Mg, 1.02}, {Fe2, 0.9}, {Ti4, 0.9}}),
            "Qandilite",
            "Mg 1.0200 > 1.00; A site: Mg2+ 1.0200 over Fe2+ 0.9000; Sb5+ 0.0000 < 0.40; "
            "Total R2+ 1.9200 > 1.50; tetravalent site (4-2): Ti4+ 0.9000 over Si4+ "
            "0.0000; Total R3+ 0.0000 < 1.00; Total R2+ 1.9200 > 0.67; Total R2+ 1.9200 > "
            "0.33",
            "no species; Ulvöspinel; Tegengrenite; no species; Ringwoodite; no species; no "
            "species; no species"},
        // Ti4+ below 0.5 would leave Si4+ dominant on the tetravalent site.
        DecisionCase{"TiAcrossTitanomaghemiteTurnsTheTetravalentSite",
                     oxyRow({{Fe3, 2.2}, {Mg, 0.6}, {Ti4, 0.5005}, {Si, 0.5}}), "Titanomaghemite",
                     "tetravalent site (4-2): Ti4+ 0.5005 over Si4+ 0.5000; Total R2+ 0.6000 < "
                     "0.67; Total R2+ 0.6000 < 1.50; Total R3+ 2.2000 > 1.00; B site: Fe3+ 2.2000 "
                     "over Cr3+ 0.0000",
                     "no species; Magnesioferrite; Magnesioferrite; no species; Magnesiochromite"},
        // Li and Sb5+ are ranked on no site: their thresholds are always their own.
        DecisionCase{"LithiumOfChukochenite", oxyRow({{Al, 2.6}, {Mg, 0.2}, {Li, 0.3}}),
                     "Chukochenite",
                     "Li 0.3000 > 0.25; Total R2+ 0.2000 < 0.67; Total R2+ 0.2000 < 1.50; Total "
                     "R3+ 2.6000 > 1.00; B site: Al3+ 2.6000 over Cr3+ 0.0000",
                     "Deltalumite; Spinel; Spinel; no species; Magnesiochromite"},
        DecisionCase{"AntimonyOfFilipstadite", oxyRow({{Mn2, 1.6}, {Sb, 0.41}, {Ti4, 0.2}}),
                     "Filipstadite",
                     "Sb5+ 0.4100 > 0.40; Total R2+ 1.6000 > 1.50; Total R2+ 1.6000 > 0.67; Total "
                     "R3+ 0.0000 < 1.00; Total R2+ 1.6000 > 0.33; A site: Mn2+ 1.6000 over Fe2+ "
                     "0.0000",
                     "no species; no species; no species; no species; no species; Ulvöspinel"}),
    [](const ::testing::TestParamInfo<DecisionCase>& testCase) { return testCase.param.name; });

TEST(ChalcogenideChecks, GiveTheReasonsOfTheirBlocks) {
    RowResults r;
    r.thioInput.sampleName = "T";
    r.thioInput.wt[tCu] = 20;  // metals without sulfur
    r.selenoInput.sampleName = "Se";
    r.selenoInput.wt[sCu] = 10;
    r.selenoInput.wt[sSe] = 60;
    r.seleno = SelenospinelFormula{};
    r.seleno->wtTotal = 70;
    const RowChecks checks = checkRow(r);
    EXPECT_FALSE(checks.blocks[0].analysed);
    EXPECT_EQ(checks.blocks[1].reason,
              "S is 0: the block is calculated only with S, and is not shown");
    EXPECT_EQ(checks.blocks[1].flagNames(), "not shown");
    EXPECT_EQ(checks.blocks[2].reason,
              "no species: A = no dominant cation, B = no dominant cation name no species");
    EXPECT_EQ(checks.blocks[2].flagNames(), "total, no species");
}

TEST(RowChecks, OneRecordReusedFromRowToRowGivesWhatANewOneGives) {
    // Writers keep one record for all rows: nothing of a row may stay for
    // the next (a reason, a decision, a flag, a name).
    RowResults thio;
    thio.thioInput.wt[tCu] = 20;
    const RowResults rows[] = {
        oxyRow({{Fe3, 2.2}, {Mg, 0.6}, {Ti4, 0.45}}),         // several decisions
        oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 1}}, 78.24),      // blanked, with a reason
        oxyRow({{Cr, 1}, {Al, 1}, {Fe2, 1}}),                 // no species
        thio,                                                 // no oxyspinel analysis
        withCharge(oxyRow({{Fe3, 1.5}, {Mg, 1.5}}), 0.5, 4),  // flagged
        oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 0.7}, {Mg, 0.3}}),
        RowResults{},
    };
    RowChecks reused;
    for (const RowResults& a : rows) {
        for (const RowResults& b : rows) {
            checkRow(a, reused);
            checkRow(b, reused);
            EXPECT_TRUE(reused == checkRow(b));
        }
    }
}

TEST(ChecksSummary, CountsFlaggedAnalysesByFlag) {
    ChecksSummary summary;
    summary.add(checkRow(oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 0.7}, {Mg, 0.3}})));
    summary.add(checkRow(oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 0.7}, {Mg, 0.3}}, 130)));
    summary.add(checkRow(oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 0.7}, {Mg, 0.3}}, 96)));
    summary.add(checkRow(oxyRow({{Cr, 1}, {Al, 1}, {Fe2, 1}})));
    summary.add(checkRow(RowResults{}));  // an empty row is no analysis
    EXPECT_EQ(summary.text(),
              "3 of 4 analyses flagged: 2 totals outside 97-103 wt%, 1 without a species");
}

TEST(ChecksFile, HoldsOneLinePerAnalysedBlockWithPlainNumbers) {
    RowResults row = oxyRow({{Cr, 1.5}, {Al, 0.5}, {Fe2, 0.501}, {Mg, 0.496}}, 99.5);
    row.oxySampleName = "Chr\t1";
    row.oxy.fe3OverFe3Fe2 = 0.125;
    row.fe3Source = FerricSource::Measured;
    std::string out = checksFileHeader();
    appendChecksLines(out, 7, row, checkRow(row));
    appendChecksLines(out, 8, RowResults{}, checkRow(RowResults{}));
    const std::string want =
        "row\tsample\tblock\tflags\ttotal_wt\tcation_sum_4O\tunplaced_charge\tmonovalent\t"
        "species\tdecided_by\trunner_up\tmargin\tmg_number\tfe3_over_fe_total\treason\t"
        "fe3_source\n"
        "7\tChr 1\toxyspinel\tnear threshold\t99.5\t3\t0\t0\tChromite\t"
        "A site: Fe2+ 0.5010 over Mg2+ 0.4960; B site: Cr3+ 1.5000 over Al3+ 0.5000; "
        "Total R3+ 2.0000 > 1.00\tMagnesiochromite\t0.0050000000000000044\t"
        "0.4974924774322969\t0.125\t\tmeasured\n";
    EXPECT_EQ(out, want);
}

// The file writer builds its lines in its own buffer: the same bytes as the
// lines appended to a string, for every kind of line, over many rows.
TEST(ChecksFile, WriterWritesTheSameLinesAsAppendChecksLines) {
    RowResults nearThreshold = oxyRow({{Cr, 1.5}, {Al, 0.5}, {Fe2, 0.501}, {Mg, 0.496}}, 99.5);
    nearThreshold.oxySampleName = "=Chr\t1";
    RowResults tie = oxyRow({{Cr, 1}, {Al, 1}, {Fe2, 0.5}, {Mg, 0.5}}, 101);
    tie.oxySampleName = "tie";
    const RowResults notShown = oxyRow({{Cr, 1.4}, {Al, 0.6}, {Fe2, 0.7}, {Mg, 0.3}}, 50);
    const RowResults noSpecies = oxyRow({{Cr, 1}, {Al, 1}, {Fe2, 1}});
    const RowResults rows[] = {nearThreshold, tie, RowResults{}, notShown, noSpecies};

    test::TempDir dir;
    ChecksFileWriter writer;
    ASSERT_TRUE(writer.open(dir.path() / "checks.tsv")) << writer.error();
    std::string want = checksFileHeader();
    for (long r = 1; r <= 3000; ++r) {  // past the writer's first flush
        const RowResults& row = rows[r % std::size(rows)];
        writer.writeRow(r, row);
        appendChecksLines(want, r, row, checkRow(row));
    }
    ASSERT_TRUE(writer.close()) << writer.error();
    EXPECT_EQ(test::readFile(dir.path() / "checks.tsv"), want);
}

}  // namespace
}  // namespace qarv
