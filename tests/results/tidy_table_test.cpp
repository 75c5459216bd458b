// The tidy table: its column table (unique machine-readable names, each
// column the quantity the results table shows under its title, empty where
// the results table is), and its three file forms (numbers that read back
// as the same double, texts quoted or cleaned, formula-like texts marked).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calc/end_members.h"
#include "common/constituents.h"
#include "results/results_layout.h"
#include "results/sample_row.h"
#include "results/tidy_table.h"
#include "spreadsheet/workbook_file.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

int columnIndex(std::string_view name) {
    const auto& columns = tidyColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].name == name) return static_cast<int>(c);
    }
    ADD_FAILURE() << "no tidy column " << name;
    return 0;
}

// Analysed rows of each kind, calculated as a run calculates them.
RowResults chromite() {  // "Chr, 1": a comma for the CSV quoting
    RowInput in;
    in.oxySampleName = "Chr, 1";
    in.oxides[Al2O3] = 15;
    in.oxides[Cr2O3] = 55;
    in.oxides[FeO] = 30;
    return calculateRow(in);
}
RowResults lowTotal() {  // an oxide total of 50 wt%: the block is not shown
    RowInput in;
    in.oxySampleName = "low";
    in.oxides[MgO] = 50;
    return calculateRow(in);
}
RowResults carrollite() {
    RowInput in;
    in.thio.sampleName = "Carr 2";
    in.thio.wt[tCu] = 20.52;
    in.thio.wt[tCo] = 38.06;
    in.thio.wt[tS] = 41.42;
    return calculateRow(in);
}
RowResults tyrrellite() {
    RowInput in;
    in.seleno.sampleName = "Tyr 3";
    in.seleno.wt[sCu] = 12.79;
    in.seleno.wt[sCo] = 11.86;
    in.seleno.wt[sNi] = 11.81;
    in.seleno.wt[sSe] = 63.55;
    return calculateRow(in);
}

TEST(TidyColumns, NamesAreUniqueSnakeCaseAsciiAndEachIsDescribed) {
    std::set<std::string> names;
    for (const TidyColumn& c : tidyColumns()) {
        EXPECT_TRUE(names.insert(c.name).second) << "twice: " << c.name;
        ASSERT_FALSE(c.name.empty());
        EXPECT_TRUE(c.name[0] >= 'a' && c.name[0] <= 'z') << c.name;
        for (char ch : c.name) {
            EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                        (ch >= '0' && ch <= '9') || ch == '_')
                << c.name;
        }
        EXPECT_FALSE(c.meaning.empty()) << c.name;
        EXPECT_EQ(c.kind == TidyKind::Text, static_cast<bool>(c.text)) << c.name;
        EXPECT_EQ(c.kind != TidyKind::Text, static_cast<bool>(c.number)) << c.name;
    }
}

// A tidy column and the results-table column that shows the same quantity.
struct Pair {
    const char* tidy;
    int results;
    bool keptWhenNotShown = false;  // given also where the table leaves the block empty
};
const Pair kPairs[] = {
    {"sample", rc::kOxySample},
    {"ox_SiO2_wt", rc::kOxides + SiO2},
    {"ox_Cr2O3_wt", rc::kOxides + Cr2O3},
    {"ox_Sb2O5_wt", rc::kOxides + Sb2O5},
    {"ox_total_wt", rc::kOxideTotal, true},
    {"ox_FeO_calc_wt", rc::kCalcOxides},
    {"ox_Fe2O3_calc_wt", rc::kCalcOxides + 1},
    {"ox_Co2O3_calc_wt", rc::kCalcOxides + 5},
    {"ox_Si_apfu", rc::kCations + Si},
    {"ox_Fe3_apfu", rc::kCations + Fe3},
    {"ox_Fe2_apfu", rc::kCations + Fe2},
    {"ox_Ge_apfu", rc::kCations + Ge},
    {"ox_Sb5_apfu", rc::kCations + Sb},
    {"ox_fe3_over_fe2", rc::kRatios},
    {"ox_fe3_over_fe_total", rc::kRatios + 1},
    {"ox_ti_over_ti_cr_al", rc::kRatios + 7},
    {"ox_total_r2_apfu", rc::kChargeTotals},
    {"ox_total_r5_apfu", rc::kChargeTotals + 3},
    {"ox_dominant_a", rc::kOxyDominantA},
    {"ox_dominant_b", rc::kOxyDominantB},
    {"ox_subgroup", rc::kOxyGroup + 1},
    {"ox_species", rc::kOxySpecies},
    {"thio_sample", rc::kThioSample},
    {"thio_Cu_wt", rc::kThioWt + tCu},
    {"thio_S_wt", rc::kThioWt + tS},
    {"thio_total_wt", rc::kThioWtTotal},
    {"thio_Co_apfu", rc::kThioApfu + tCo},
    {"thio_total_apfu", rc::kThioApfuTotal},
    {"thio_species", rc::kThioSpecies},
    {"sel_sample", rc::kSelenoSample},
    {"sel_Ni_wt", rc::kSelenoWt + sNi},
    {"sel_total_wt", rc::kSelenoWtTotal},
    {"sel_Se_apfu", rc::kSelenoApfu + sSe},
    {"sel_total_apfu", rc::kSelenoApfuTotal},
    {"sel_dominant_b", rc::kSelenoDominantA + 1},
    {"sel_species", rc::kSelenoSpecies},
};

struct Fixture {
    const char* name;
    RowResults (*make)();
};
void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.name;
}

class TidyRows : public ::testing::TestWithParam<Fixture> {};

// Every paired column holds, unrounded, what the results table shows
// rounded: the same text, or the number that its column's form shows as
// the table's text; empty exactly where the table is empty.
TEST_P(TidyRows, HoldTheResultsTablesQuantitiesUnrounded) {
    const RowResults results = GetParam().make();
    const RowChecks checks = checkRow(results);
    TidyRow row;
    makeTidyRow({7, results, checks}, row);
    const SampleRow shown = formatSampleRow(results, {});
    ASSERT_EQ(row.size(), tidyColumns().size());
    EXPECT_EQ(row[columnIndex("row")].number, 7);
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.tidy);
        const TidyCell& cell = row[columnIndex(p.tidy)];
        const ResultColumn& column = resultColumns()[p.results];
        const std::string& want = shown[p.results];
        if (column.kind == ResultKind::Text) {
            EXPECT_EQ(cell.text, want);
            EXPECT_EQ(cell.empty, want.empty());
        } else if (want.empty()) {
            EXPECT_TRUE(cell.empty || p.keptWhenNotShown) << cell.number;
        } else {
            ASSERT_FALSE(cell.empty);
            EXPECT_EQ(formatNumber(cell.number, column.form, {}), want);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, TidyRows,
    ::testing::Values(Fixture{"Chromite", chromite}, Fixture{"LowTotal", lowTotal},
                      Fixture{"Carrollite", carrollite}, Fixture{"Tyrrellite", tyrrellite}),
    [](const ::testing::TestParamInfo<Fixture>& testCase) { return testCase.param.name; });

// A block too low to be shown keeps its total and says why in its checks.
TEST(TidyRows, ABlockNotShownKeepsItsTotalAndItsChecks) {
    const RowResults results = lowTotal();
    const RowChecks checks = checkRow(results);
    TidyRow row;
    makeTidyRow({1, results, checks}, row);
    EXPECT_EQ(row[columnIndex("ox_total_wt")].number, 50);
    EXPECT_EQ(row[columnIndex("ox_flags")].text, "not shown");
    EXPECT_NE(row[columnIndex("ox_reason")].text.find("< 80 wt%"), std::string::npos);
    EXPECT_TRUE(row[columnIndex("ox_MgO_wt")].empty);
    EXPECT_TRUE(row[columnIndex("ox_mg_number")].empty);
    EXPECT_TRUE(row[columnIndex("thio_flags")].empty);  // no thiospinel analysis
}

// The end-member columns, one per end-member of the table in its order and
// then the others, hold the proportions of the formula; ox_fe3_source says
// where its ferric iron came from.
TEST(TidyRows, EndMembersAndTheSourceOfFerricIron) {
    RowInput measured;
    measured.oxides = chromite().oxy.oxides;
    measured.fe3 = FerricRatio{0.2, FerricSource::Measured};
    for (const RowResults& results : {chromite(), calculateRow(measured)}) {
        const RowChecks checks = checkRow(results);
        TidyRow row;
        makeTidyRow({1, results, checks}, row);
        const auto fractions = endMemberFractions(results.oxy.apfu);
        ASSERT_TRUE(fractions);
        const int first = columnIndex("em_spinel");
        double sum = 0;
        for (int i = 0; i <= kEndMemberCount; ++i) {
            const TidyColumn& column = tidyColumns()[first + i];
            EXPECT_EQ(column.name, "em_" + std::string(i < kEndMemberCount ? kEndMembers[i].key
                                                                           : kOtherEndMembersKey));
            ASSERT_FALSE(row[first + i].empty) << column.name;
            EXPECT_EQ(row[first + i].number, (*fractions)[i]) << column.name;
            // A column read on its own works the fractions out itself.
            EXPECT_EQ(column.number({1, results, checks}), (*fractions)[i]) << column.name;
            sum += row[first + i].number;
        }
        EXPECT_NEAR(sum, 1, 1e-12);
        EXPECT_GT(row[columnIndex("em_chromite")].number, 0.5);
        EXPECT_EQ(row[columnIndex("ox_fe3_source")].text,
                  results.oxy.oxides[Fe2O3] == 0 ? "estimate" : "measured");
    }
    // Not shown, no proportions; the source is still said.
    const RowResults low = lowTotal();
    TidyRow row;
    makeTidyRow({1, low, checkRow(low)}, row);
    EXPECT_TRUE(row[columnIndex("em_spinel")].empty);
    EXPECT_TRUE(row[columnIndex("em_other")].empty);
    EXPECT_EQ(row[columnIndex("ox_fe3_source")].text, "entered");
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> cells(1);
    for (char c : line) {
        if (c == separator) {
            cells.emplace_back();
        } else {
            cells.back().push_back(c);
        }
    }
    return cells;
}

// Writes the rows into a file of each kind.
fs::path writeTable(const fs::path& dir, const char* name, const std::vector<RowResults>& rows) {
    const fs::path path = dir / name;
    TidyFileWriter writer;
    EXPECT_TRUE(writer.open(path, *tidyFileKindOf(path))) << writer.error();
    long number = 0;
    for (const RowResults& r : rows) writer.writeRow({++number, r, checkRow(r)});
    EXPECT_TRUE(writer.commit()) << writer.error();
    return path;
}

TEST(TidyFile, TsvHoldsOneHeaderAndOneLinePerAnalysisWithNumbersThatReadBackExactly) {
    test::TempDir dir;
    RowResults odd = chromite();
    odd.oxySampleName = "=cmd|x\tand\nmore";
    const std::vector<RowResults> rows = {chromite(), RowResults{}, carrollite(), odd};
    const std::string text = test::readFile(writeTable(dir.path(), "t.tsv", rows));

    const std::vector<std::string> lines = split(text, '\n');
    ASSERT_EQ(lines.size(), 5u);  // header, three analyses (the empty row is left out), ""
    EXPECT_EQ(lines.back(), "");
    const std::vector<std::string> header = split(lines[0], '\t');
    ASSERT_EQ(header.size(), tidyColumns().size());
    for (std::size_t c = 0; c < header.size(); ++c) EXPECT_EQ(header[c], tidyColumns()[c].name);

    const std::vector<RowResults> analysed = {chromite(), carrollite(), odd};
    for (std::size_t r = 0; r < analysed.size(); ++r) {
        SCOPED_TRACE(r);
        const std::vector<std::string> cells = split(lines[r + 1], '\t');
        ASSERT_EQ(cells.size(), header.size());
        TidyRow want;
        const RowChecks checks = checkRow(analysed[r]);
        makeTidyRow({0, analysed[r], checks}, want);
        for (std::size_t c = 1; c < cells.size(); ++c) {
            if (want[c].empty) {
                EXPECT_EQ(cells[c], "") << header[c];
            } else if (tidyColumns()[c].kind == TidyKind::Number) {
                char* end = nullptr;
                EXPECT_EQ(std::strtod(cells[c].c_str(), &end), want[c].number) << header[c];
                EXPECT_EQ(*end, '\0') << header[c] << ": " << cells[c];
            }
        }
    }
    EXPECT_EQ(split(lines[2], '\t')[0], "3");  // rows keep their numbers
    EXPECT_EQ(split(lines[3], '\t')[1], "'=cmd|x and more");
}

// A .tsv text cell has its tabs and line ends made spaces, and is marked
// by what it then begins with.
TEST(TidyFile, TsvTextCellsAreOneLineAndMarkedByTheirFirstCharacter) {
    const struct {
        const char* name;
        const char* cell;
    } cases[] = {
        {"=cmd|x\tand\nmore", "'=cmd|x and more"},
        {"\t=x", " =x"},  // begins with a space once the tab is gone
        {"\r\n", "  "},
        {"-x", "'-x"},
        {"@a", "'@a"},
        {"plain, text", "plain, text"},
    };
    test::TempDir dir;
    std::vector<RowResults> rows;
    for (const auto& c : cases) {
        rows.push_back(chromite());
        rows.back().oxySampleName = c.name;
    }
    const std::string text = test::readFile(writeTable(dir.path(), "t.tsv", rows));
    const std::vector<std::string> lines = split(text, '\n');
    ASSERT_EQ(lines.size(), std::size(cases) + 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(split(lines[i + 1], '\t')[1], cases[i].cell) << cases[i].name;
    }
}

TEST(TidyFile, CsvQuotesCellsWithCommasAndMarksFormulaLikeTexts) {
    test::TempDir dir;
    RowResults formula = chromite();
    formula.oxySampleName = "=SUM(A1,A2)";
    RowResults minus = chromite();
    minus.oxySampleName = "-x";
    const std::string text =
        test::readFile(writeTable(dir.path(), "t.CSV", {chromite(), formula, minus}));
    EXPECT_EQ(text.find('\r'), std::string::npos);  // LF line ends
    EXPECT_NE(text.find("\n1,\"Chr, 1\",0,"), std::string::npos);
    EXPECT_NE(text.find("\n2,\"'=SUM(A1,A2)\",0,"), std::string::npos);
    EXPECT_NE(text.find("\n3,'-x,0,"), std::string::npos);
}

TEST(TidyFile, XlsxHoldsNumbersAsNumbersAndTextsAsTexts) {
    test::TempDir dir;
    const fs::path path = writeTable(dir.path(), "t.xlsx", {chromite(), carrollite()});
    const WorkbookReadResult book = readWorkbookFile(path);
    ASSERT_TRUE(book.ok()) << book.message;
    const Worksheet& sheet = book.book.sheets.at(0);
    for (std::size_t c = 0; c < tidyColumns().size(); ++c) {
        EXPECT_EQ(cellText(sheet, 1, static_cast<int>(c) + 1), tidyColumns()[c].name);
    }
    const RowResults chr = chromite();
    const Cell* fe3 = findCell(sheet, 2, columnIndex("ox_Fe3_apfu") + 1);
    ASSERT_NE(fe3, nullptr);
    EXPECT_EQ(fe3->kind, Cell::Kind::Number);
    EXPECT_DOUBLE_EQ(fe3->number, chr.oxy.apfu[Fe3]);
    EXPECT_EQ(cellText(sheet, 2, columnIndex("sample") + 1), "Chr, 1");
    EXPECT_EQ(findCell(sheet, 2, columnIndex("thio_Cu_apfu") + 1), nullptr);  // empty
    EXPECT_EQ(cellText(sheet, 3, columnIndex("thio_species") + 1), "Carrollite");
}

TEST(TidyFile, OnlyCsvTsvAndXlsxNamesAreTaken) {
    EXPECT_EQ(tidyFileKindOf("a.csv"), TidyFileKind::Csv);
    EXPECT_EQ(tidyFileKindOf("a.TSV"), TidyFileKind::Tsv);
    EXPECT_EQ(tidyFileKindOf("a.xlsx"), TidyFileKind::Xlsx);
    for (const char* name : {"a.txt", "a.xls", "a", "a.csv.bak"}) {
        EXPECT_FALSE(tidyFileKindOf(name)) << name;
    }
}

}  // namespace
}  // namespace qarv
