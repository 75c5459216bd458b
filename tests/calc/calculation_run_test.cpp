// The calculation run: how far down the sheet it goes, which cells it reads
// for each block, the order in which it talks to the windows, how it loads
// the sheet when no analysis file has been opened, and what it leaves in the
// results table and the diagram data files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "calc/calculation_run.h"
#include "sheet/analysis_file.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

// Sheet columns read by the last-row rule: Al2O3 in the oxide block, S in the thiospinel block and
// Se in the selenospinel block. ReadRowInput below pins them as oxides[Al2O3], thio.wt[tS] and
// seleno.wt[sSe].
constexpr int kAl2O3 = 5;
constexpr int kS = 50;
constexpr int kSe = 59;

// Every test starts from a fresh sheet on which capCell has been called, so each run and each
// reading sees the same layout.
AnalysisSheet laidOutSheet() {
    AnalysisSheet sheet;
    sheet.capCell();
    return sheet;
}

// Where an analysis stands in a sheet row: the column of its name and its
// values by column.
struct AnalysisCells {
    // Sheet column of the sample name: 1 for the oxide block, 26 for the thiospinel block and 52
    // for the selenospinel block.
    int nameColumn;
    // Pairs of sheet column and cell text. Values are written as text so that the run's own number
    // reading is exercised.
    std::vector<std::pair<int, const char*>> values;
};

// A chromite, FeO 30, Cr2O3 55, Al2O3 15 (total 100).
const AnalysisCells kChromite = {1, {{5, "15"}, {7, "55"}, {13, "30"}}};
// A spinel, MgO 28, Al2O3 72.
const AnalysisCells kSpinel = {1, {{5, "72"}, {14, "28"}}};
// A carrollite, Cu 20.52, Co 38.06, S 41.42.
const AnalysisCells kCarrollite = {26, {{27, "20.52"}, {34, "38.06"}, {50, "41.42"}}};
// A tyrrellite, Cu 12.79, Co 11.86, Ni 11.81, Se 63.55.
const AnalysisCells kTyrrellite = {52,
                                   {{53, "12.79"}, {55, "11.86"}, {56, "11.81"}, {59, "63.55"}}};

// Writes one analysis into a sheet row. Cells not listed keep what the row held, so writing over a
// row replaces only the named cells; the second run of TwoRunsAppend relies on this for row 1.
void put(AnalysisSheet& s, int row, const std::string& name, const AnalysisCells& analysis) {
    s.setText(row, analysis.nameColumn, name);
    for (const auto& [column, value] : analysis.values) s.setText(row, column, value);
}

// ---------------------------------------------------------------------------
// The last row to process

struct LastRowCase : qarv::test::NamedCase {
    // Fills a freshly laid out sheet for one case.
    std::function<void(AnalysisSheet&)> fill;
    // The row lastRowToProcess must return; 200 is the full sheet.
    int want;
};

class LastRowToProcess : public ::testing::TestWithParam<LastRowCase> {};

// Each case starts from an otherwise empty sheet, so only the cells written by fill decide the
// result.
TEST_P(LastRowToProcess, FollowsTheAl2O3RuleButLeavesNoAnalysisOut) {
    AnalysisSheet sheet = laidOutSheet();
    GetParam().fill(sheet);
    EXPECT_EQ(lastRowToProcess(sheet), GetParam().want);
}

// Puts `text` into `column` of each listed row.
auto cells(int column, std::vector<int> rows, std::string text = "10") {
    return [=](AnalysisSheet& s) {
        for (int r : rows) s.setText(r, column, text);
    };
}
// Runs a and then b on the same sheet; where both write one cell, the later text wins. Nesting
// both combines more than two fillers.
auto both(std::function<void(AnalysisSheet&)> a, std::function<void(AnalysisSheet&)> b) {
    return [=](AnalysisSheet& s) {
        a(s);
        b(s);
    };
}

// The end is the last row with a positive Al2O3, or 200 when there is none; gaps do not stop it,
// and 12,5 reads as 12. Below that end, any value cell of the three blocks that does not read as 0
// moves the end down to its row. With Al2O3 in rows 1 and 2 and S " 5" in row 9, the end is 9.
// Names (columns 1, 26 and 52), spacer columns 25 and 51, and 0.000, abc or -0 leave the end
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Sheets, LastRowToProcess,
    ::testing::Values(
        LastRowCase{"EmptySheetProcessesAll200", [](AnalysisSheet&) {}, 200},
        LastRowCase{"OxidesInRows1To5", cells(kAl2O3, {1, 2, 3, 4, 5}), 5},
        LastRowCase{"EmptyRowInsideTheOxides", cells(kAl2O3, {1, 2, 3, 5, 6}), 6},
        LastRowCase{"PositiveAl2O3InRow200", cells(kAl2O3, {1, 200}), 200},
        LastRowCase{"OnlyNegativeAl2O3", cells(kAl2O3, {1, 2, 3}, "-1"), 200},
        LastRowCase{"TextReadAsAPositiveNumber", cells(kAl2O3, {3}, "12,5"), 3},
        // Each row after the last positive one that is not exactly 0 moves
        // the end one row down, wherever that row stands.
        LastRowCase{"NegativeRightAfterTheOxides",
                    both(cells(kAl2O3, {1, 2}), cells(kAl2O3, {3}, "-1")), 3},
        // ... and the row holding it is a value, so it is reached too.
        LastRowCase{"NegativeFarBelowIsReached",
                    both(cells(kAl2O3, {1, 2}), cells(kAl2O3, {150}, "-1")), 150},
        LastRowCase{"TwoNegatives", both(cells(kAl2O3, {1, 2}), cells(kAl2O3, {100, 101}, "-0.5")),
                    101},
        LastRowCase{"NegativeAboveTheLastPositiveDoesNotCount",
                    both(cells(kAl2O3, {1}, "-1"), cells(kAl2O3, {2, 3, 4, 5})), 5},
        LastRowCase{
            "TextAndZeroBelowTheOxidesReadAsZero",
            both(cells(kAl2O3, {1, 2}), both(cells(kAl2O3, {3}, "abc"), cells(kAl2O3, {4}, "0.0"))),
            2},
        // Sulfide and selenide analyses below the oxides are processed too.
        LastRowCase{"SulfidesBelowTheOxides", both(cells(kAl2O3, {1, 2}), cells(kS, {3, 4})), 4},
        LastRowCase{"SelenideBelowTheOxides", both(cells(kAl2O3, {1, 2}), cells(kSe, {7})), 7},
        LastRowCase{"SulfideInRow200", both(cells(kAl2O3, {1, 2}), cells(kS, {200})), 200},
        LastRowCase{"NegativeSulfurIsNotZero", both(cells(kAl2O3, {1, 2}), cells(kS, {9}, "-1")),
                    9},
        LastRowCase{"SulfurWithALeadingBlank", both(cells(kAl2O3, {1, 2}), cells(kS, {9}, " 5")),
                    9},
        LastRowCase{
            "SulfurReadAsZeroDoesNotExtend",
            both(cells(kAl2O3, {1, 2}), both(cells(kS, {9}, "0.000"), cells(kS, {10}, "abc"))), 2},
        LastRowCase{"SulfidesAboveTheOxides", both(cells(kS, {1}), cells(kAl2O3, {3, 4})), 4},
        LastRowCase{"SulfideAboveTheNegativeOddity",
                    both(both(cells(kAl2O3, {1, 2}), cells(kAl2O3, {3}, "-1")), cells(kS, {2})), 3},
        LastRowCase{"SulfideBelowTheNegativeOddity",
                    both(both(cells(kAl2O3, {1, 2}), cells(kAl2O3, {3}, "-1")), cells(kS, {10})),
                    10},
        LastRowCase{"OnlySulfides", cells(kS, {3, 4}), 200},
        // Any value cell of the three blocks extends the range: an oxide
        // analysis without Al2O3 (a magnetite), a sulfide's metal, a
        // selenide's S; names and cells reading as 0 do not.
        LastRowCase{
            "MagnetiteWithoutAl2O3BelowTheOxides",
            both(cells(kAl2O3, {1, 2}), both(cells(13, {9}, "93.1"), cells(1, {9}, "Mt-1"))), 9},
        LastRowCase{"OtherOxideInTheLastColumn", both(cells(kAl2O3, {1, 2}), cells(24, {9})), 9},
        LastRowCase{"SeleniumOfTheThiospinelBlock", both(cells(kAl2O3, {1, 2}), cells(48, {9})), 9},
        LastRowCase{"SulfurOfTheSelenospinelBlock", both(cells(kAl2O3, {1, 2}), cells(58, {9})), 9},
        LastRowCase{"AMetalAlone", both(cells(kAl2O3, {1, 2}), cells(53, {12}, "0.5")), 12},
        LastRowCase{
            "NamesAloneDoNotExtend",
            both(cells(kAl2O3, {1, 2}),
                 both(cells(1, {9}, "Mt-1"), both(cells(26, {9}, "Lin 1"), cells(52, {9}, "T")))),
            2},
        LastRowCase{
            "ValuesReadingAsZeroDoNotExtend",
            both(cells(kAl2O3, {1, 2}),
                 both(cells(13, {9}, "0.000"), both(cells(30, {9}, "abc"), cells(55, {9}, "-0")))),
            2},
        LastRowCase{"SpacerColumnsDoNotExtend",
                    both(cells(kAl2O3, {1, 2}), both(cells(25, {9}), cells(51, {9}))), 2}),
    [](const ::testing::TestParamInfo<LastRowCase>& testCase) { return testCase.param.name; });

// Row 7 gets c.5 in every column c from 1 to 60, so each slot traces back to its column: oxides[i]
// comes from column 2 + i (2 to 24), thio.wt[i] from 27 + i (27 to 50) and seleno.wt[i] from 53 +
// i (53 to 59).
TEST(ReadRowInput, ReadsEachBlockFromItsOwnColumns) {
    AnalysisSheet sheet = laidOutSheet();
    for (int c = 1; c <= 60; ++c) sheet.setText(7, c, std::to_string(c) + ".5");
    sheet.setText(7, 1, "Oxy name");
    sheet.setText(7, 26, "Thio name");
    sheet.setText(7, 52, "Seleno name");
    sheet.setText(6, 5, "999");  // neighbouring rows are not read
    sheet.setText(8, 5, "999");

    const RowInput in = readRowInput(sheet, 7);
    EXPECT_EQ(in.oxySampleName, "Oxy name");
    EXPECT_EQ(in.thio.sampleName, "Thio name");
    EXPECT_EQ(in.seleno.sampleName, "Seleno name");
    for (int i = 0; i < 23; ++i) EXPECT_EQ(in.oxides[i], 2 + i + 0.5) << "oxide " << i;
    for (int i = 0; i < 24; ++i) EXPECT_EQ(in.thio.wt[i], 27 + i + 0.5) << "thio " << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(in.seleno.wt[i], 53 + i + 0.5) << "seleno " << i;
    // Checking slots by element name confirms the column constants above: Al2O3 is column 5, S is
    // 50 and Se is 59.
    EXPECT_EQ(in.oxides[Al2O3], 5.5);
    EXPECT_EQ(in.thio.wt[tS], 50.5);
    EXPECT_EQ(in.seleno.wt[sSe], 59.5);
}

// Text is read as far as it forms a number. 12,5 stops at the comma and gives 12, abc gives 0, a
// leading blank is skipped so " 3.5" gives 3.5, and the empty column 5 gives 0.
TEST(ReadRowInput, TextThatIsNoNumberReadsAsZero) {
    AnalysisSheet sheet = laidOutSheet();
    sheet.setText(1, 2, "12,5");
    sheet.setText(1, 3, "abc");
    sheet.setText(1, 4, " 3.5");
    const RowInput in = readRowInput(sheet, 1);
    EXPECT_EQ(in.oxides[SiO2], 12);
    EXPECT_EQ(in.oxides[TiO2], 0);
    EXPECT_EQ(in.oxides[GeO2], 3.5);
    EXPECT_EQ(in.oxides[Al2O3], 0);
}

// ---------------------------------------------------------------------------
// The run against a recording host

class FakeHost : public RunHost {
  public:
    // Stands in for the windows: each host call is logged as a tag in calls, so a test can check
    // the exact order, and the diagram files go into folder.
    explicit FakeHost(fs::path folder) : folder_(std::move(folder)) {}

    // One entry per host call, in call order, as tag:argument; tests compare it with a list built
    // by withSources.
    std::vector<std::string> calls;
    // What analysisFileOpened reports; false makes the run go through the open dialog.
    bool fileOpened = true;
    std::string dialogName;      // the dialog's file name before the run
    std::string pickedInDialog;  // what the user picks when the dialog is shown
    // Grouping character first, decimal character second. FormatsWithTheHostsRegionalCharacters
    // sets {".", ","} and gets 1.055,000.
    NumberFormatSettings settings{",", "."};
    // Counts how often the table was created, to show that a second run reuses the first run's
    // table.
    int tablesCreated = 0;
    std::vector<int> rowsWhenSourceShown;  // table rows each time the source file is shown

    // Tests see Wait Please at the start of a run and Data Entry Screen at its end.
    void setScreenTitle(std::string_view title) override {
        calls.push_back("title:" + std::string(title));
    }
    // Creates the table on the first request only and hands back the same one afterwards, so rows
    // from successive runs pile up in it.
    ResultsTable& resultsTable() override {
        calls.push_back("table");
        if (!table_) {
            table_.emplace();
            ++tablesCreated;
        }
        return *table_;
    }
    void setRunConstants(std::string_view cations, std::string_view oxygens,
                         std::string_view method) override {
        calls.push_back("constants:" + std::string(cations) + "|" + std::string(oxygens) + "|" +
                        std::string(method));
    }
    bool analysisFileOpened() const override { return fileOpened; }
    // Simulates the user's pick by copying pickedInDialog into dialogName. An empty pick acts as a
    // cancel and leaves an empty name.
    void showOpenDialog(std::string_view filter) override {
        calls.push_back("dialog:" + std::string(filter));
        dialogName = pickedInDialog;
    }
    std::string fileDialogName() const override { return dialogName; }
    void setFilePanel(std::string_view text) override {
        calls.push_back("filePanel:" + std::string(text));
    }
    void showResultsWindow() override { calls.push_back("showResults"); }
    void showSourceFile(std::string_view path) override {
        calls.push_back("source:" + std::string(path));
        // Records the table's row count at the moment the source is shown, or -1 if no table
        // exists yet.
        rowsWhenSourceShown.push_back(table_ ? table_->rowCount() : -1);
    }
    void reportPendingError() override { calls.push_back("reportError"); }
    fs::path diagramFolder() const override { return folder_; }
    NumberFormatSettings numberSettings() const override { return settings; }

    // Valid only once the run has asked for the table, which each run does before it calculates.
    const ResultsTable& table() const { return *table_; }

  private:
    fs::path folder_;
    std::optional<ResultsTable> table_;
};

// Builds the expected call log: the given opening calls, then showResults, one source call per
// processed row, and the Data Entry Screen title last. For two rows and path p this gives head,
// showResults, source:p, source:p, title:Data Entry Screen.
std::vector<std::string> withSources(std::vector<std::string> head, int rows,
                                     const std::string& source) {
    head.push_back("showResults");
    for (int i = 0; i < rows; ++i) head.push_back("source:" + source);
    head.push_back("title:Data Entry Screen");
    return head;
}

// Results table columns that hold the species name for the oxide, thiospinel and selenospinel
// blocks. The thiospinel sample name sits at 79 and the selenospinel sample name at 139.
constexpr int kSpeciesOxy = 77;
constexpr int kSpeciesThio = 137;
constexpr int kSpeciesSeleno = 163;

// With a file opened, no dialog is shown, and the dialog's earlier name is the source shown for
// every row.
TEST(CalculationRun, WithAFileOpenedCalculatesTheSheetWithoutADialog) {
    test::TempDir dir;
    FakeHost host(dir.path());
    host.dialogName = "/data/earlier.dor";
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 1, "Chr 1", kChromite);
    put(sheet, 2, "Spl 2", kSpinel);

    const RunReport report = runCalculation(sheet, host);
    // Al2O3 is positive in rows 1 and 2 only, so the run ends at row 2.
    EXPECT_EQ(report.lastRow, 2);
    EXPECT_EQ(report.rowsAppended, 2);
    EXPECT_TRUE(report.fileErrors.empty());
    EXPECT_EQ(host.calls, withSources({"title:Wait Please", "table", "constants:3|4|Droop (1987)"},
                                      2, "/data/earlier.dor"));

    // The source file is shown just before each row is appended.
    EXPECT_EQ(host.rowsWhenSourceShown, (std::vector<int>{2, 3}));
    // Rows 0 and 1 are headers (row 1 starts with Sample No), so data starts at table row 2 and
    // rowCount is 2 plus the rows appended.
    const ResultsTable& table = host.table();
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.text(2, 0), "Chr 1");
    // Column 4 holds Al2O3 with three decimals. The total in column 24 is 15 + 55 + 30 = 100.
    EXPECT_EQ(table.text(2, 4), "15.000");
    EXPECT_EQ(table.text(2, 24), "100.000");
    EXPECT_EQ(table.text(2, kSpeciesOxy), "Chromite");
    EXPECT_EQ(table.text(3, 0), "Spl 2");
    EXPECT_EQ(table.text(3, kSpeciesOxy), "Spinel");
    // Neither row holds S or Se: those blocks are empty.
    EXPECT_EQ(table.text(2, kSpeciesThio), "");
    EXPECT_EQ(table.text(2, 80), "");
    EXPECT_EQ(table.text(2, 140), "");

    // The diagram data files are written into the host's folder.
    int files = 0;
    // Every entry in the folder must be a .dat diagram file; one run writes 57 of them.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().extension(), ".dat") << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 57);
    const std::string chromites = test::readFile(dir.path() / "MgFeCrAl100.dat");
    // A data line follows a CRLF and starts with the sample name and a blank. The chromite goes
    // into MgFeCrAl100.dat and the spinel does not; the spinel goes into MgCuZn.dat.
    EXPECT_NE(chromites.find("\r\nChr 1 "), std::string::npos) << chromites;
    EXPECT_EQ(chromites.find("Spl 2"), std::string::npos);
    EXPECT_NE(test::readFile(dir.path() / "MgCuZn.dat").find("\r\nSpl 2 "), std::string::npos);
}

// With no file opened, the run shows the dialog, loads the chosen file over the sheet and
// calculates the loaded rows rather than what was on screen.
TEST(CalculationRun, WithoutAFileOpenedLoadsTheFileChosenInTheDialog) {
    test::TempDir dir;
    AnalysisSheet fileSheet = laidOutSheet();
    put(fileSheet, 1, "Chr 1", kChromite);
    put(fileSheet, 2, "Carr 2", kCarrollite);
    put(fileSheet, 3, "Tyr 3", kTyrrellite);
    const fs::path path = dir.path() / "analyses.dor";
    // Writes the three analyses to a real file so that loading is exercised; out keeps the diagram
    // files apart from it.
    ASSERT_TRUE(writeAnalysisFile(path, fileSheet));
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);

    FakeHost host(out);
    host.fileOpened = false;
    host.dialogName = "/data/earlier.dor";
    host.pickedInDialog = path.string();
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 5, "on screen before the run", kSpinel);
    // The title cell is damaged so the test can show that loading lays the titles out again.
    sheet.setText(0, 5, "damaged title");

    const RunReport report = runCalculation(sheet, host);
    EXPECT_EQ(host.calls, withSources({"title:Wait Please", "table", "constants:3|4|Droop (1987)",
                                       "dialog:Spinel(*.dor) |*.dor", "filePanel:" + path.string()},
                                      3, path.string()));
    // The file replaced the sheet's data area, titles laid out again.
    EXPECT_EQ(sheet.text(0, 5), "Al2O3");
    EXPECT_EQ(sheet.text(1, 1), "Chr 1");
    EXPECT_EQ(sheet.text(3, 59), "63.55");
    // Row 5 of the screen sheet is gone, so the data area was replaced, not merged.
    EXPECT_EQ(sheet.text(5, 1), "");
    EXPECT_EQ(sheet.text(5, 5), "");
    // Alignment is set again from cell (1,1) through (200,60), the whole data area.
    EXPECT_EQ(sheet.cellAlignment(1, 1), CellAlignment::Centre);
    EXPECT_EQ(sheet.cellAlignment(200, 60), CellAlignment::Centre);

    // The oxide in row 1 and the sulfide and selenide in rows 2 and 3.
    EXPECT_EQ(report.lastRow, 3);
    const ResultsTable& table = host.table();
    ASSERT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.text(2, kSpeciesOxy), "Chromite");
    // Each sheet row gives one results row. The carrollite's name lands in the thiospinel name
    // column, and its oxide species stays empty.
    EXPECT_EQ(table.text(3, 79), "Carr 2");
    EXPECT_EQ(table.text(3, kSpeciesThio), "Carrollite");
    EXPECT_EQ(table.text(3, kSpeciesOxy), "");
    EXPECT_EQ(table.text(4, 139), "Tyr 3");
    EXPECT_EQ(table.text(4, kSpeciesSeleno), "Tyrrellite");
    // Thiospinel and selenospinel rows also reach their diagram files.
    EXPECT_NE(test::readFile(out / "CuNiCoFets.dat").find("\r\nCarr 2 "), std::string::npos);
    EXPECT_NE(test::readFile(out / "CuCoNiss.dat").find("\r\nTyr 3 "), std::string::npos);
}

// A cancelled dialog leaves an empty name. The file panel gets that empty name, the error is
// reported once, and the run carries on with the sheet as laid out.
TEST(CalculationRun, ACancelledDialogIsReportedAndTheSheetIsStillCalculated) {
    test::TempDir dir;
    FakeHost host(dir.path());
    host.fileOpened = false;
    host.dialogName = "/data/earlier.dor";
    host.pickedInDialog = "";
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 1, "Chr 1", kChromite);
    sheet.setText(0, 5, "damaged title");

    const RunReport report = runCalculation(sheet, host);
    EXPECT_EQ(sheet.text(0, 5), "Al2O3");  // the sheet is laid out before the path is looked at
    // Only the first seven calls are fixed; the number of source calls depends on lastRow.
    ASSERT_GE(host.calls.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(host.calls.begin(), host.calls.begin() + 7),
              (std::vector<std::string>{"title:Wait Please", "table", "constants:3|4|Droop (1987)",
                                        "dialog:Spinel(*.dor) |*.dor", "filePanel:", "reportError",
                                        "showResults"}));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "reportError"), 1);
    EXPECT_EQ(host.calls.back(), "title:Data Entry Screen");
    // Only a lower bound is checked for lastRow. The lines after it tie the appended rows, the
    // table size and the source calls to it.
    EXPECT_GE(report.lastRow, 1);
    EXPECT_EQ(report.rowsAppended, report.lastRow);
    EXPECT_EQ(host.table().rowCount(), 2 + report.rowsAppended);
    // Each source call carries the empty dialog name.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "source:"), report.rowsAppended);
}

// A dialog naming a file that cannot be loaded leaves the sheet as it was;
// the run goes on without a report.
struct UnloadableFile : qarv::test::NamedCase {
    // Creates the target inside the temporary folder and returns the path the dialog will hand
    // over.
    std::function<fs::path(const fs::path&)> make;
};

class RunWithUnloadableFile : public ::testing::TestWithParam<UnloadableFile> {};

// Whatever cannot be loaded, no error is reported and the sheet's own two rows are calculated.
TEST_P(RunWithUnloadableFile, CalculatesTheSheetAsItStands) {
    test::TempDir dir;
    const fs::path path = GetParam().make(dir.path());
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    FakeHost host(out);
    host.fileOpened = false;
    host.pickedInDialog = path.string();
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 1, "Chr 1", kChromite);
    put(sheet, 2, "Spl 2", kSpinel);

    const RunReport report = runCalculation(sheet, host);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "reportError"), 0);
    EXPECT_EQ(sheet.text(1, 1), "Chr 1");
    EXPECT_EQ(sheet.text(2, 5), "72");
    EXPECT_EQ(report.lastRow, 2);
    EXPECT_EQ(host.table().text(3, 0), "Spl 2");
    EXPECT_EQ(host.calls.back(), "title:Data Entry Screen");
}

// Loading fails in three ways here: the path does not exist, the file is plain tab-separated text,
// or the path is a folder with the .dor extension.
INSTANTIATE_TEST_SUITE_P(
    Files, RunWithUnloadableFile,
    ::testing::Values(UnloadableFile{"Missing",
                                     [](const fs::path& d) { return d / "missing.dor"; }},
                      UnloadableFile{"NotAnAnalysisFile",
                                     [](const fs::path& d) {
                                         test::writeFile(d / "plain.txt", "a\tb\tc\r\n");
                                         return d / "plain.txt";
                                     }},
                      UnloadableFile{"Folder",
                                     [](const fs::path& d) {
                                         fs::create_directory(d / "folder.dor");
                                         return d / "folder.dor";
                                     }}),
    [](const ::testing::TestParamInfo<UnloadableFile>& testCase) { return testCase.param.name; });

// Rows 3 and 4 hold no Al2O3, yet their S moves the end from 2 to 4.
TEST(CalculationRun, OxidesThenSulfideOnlyRowsProcessAllFourRows) {
    test::TempDir dir;
    FakeHost host(dir.path());
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 1, "Chr 1", kChromite);
    put(sheet, 2, "Spl 2", kSpinel);
    put(sheet, 3, "Carr 3", kCarrollite);
    put(sheet, 4, "Carr 4", kCarrollite);

    const RunReport report = runCalculation(sheet, host);
    EXPECT_EQ(report.lastRow, 4);
    EXPECT_EQ(report.rowsAppended, 4);
    const ResultsTable& table = host.table();
    ASSERT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.text(4, kSpeciesThio), "Carrollite");
    EXPECT_EQ(table.text(5, 79), "Carr 4");
    EXPECT_EQ(table.text(5, kSpeciesThio), "Carrollite");
    // Their oxide blocks are empty: an oxide total of 0.
    EXPECT_EQ(table.text(5, 24), "");
    EXPECT_EQ(table.text(5, kSpeciesOxy), "");
}

// Row 2 lies between two Al2O3 rows, so it is processed although only its name is set, and every
// column after the name stays blank.
TEST(CalculationRun, AnEmptyRowInsideTheRangeGivesARowWithEmptyBlocks) {
    test::TempDir dir;
    FakeHost host(dir.path());
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 1, "Chr 1", kChromite);
    sheet.setText(2, 1, "empty analysis");
    put(sheet, 3, "Spl 3", kSpinel);

    const RunReport report = runCalculation(sheet, host);
    EXPECT_EQ(report.lastRow, 3);
    const ResultsTable& table = host.table();
    ASSERT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.text(3, 0), "empty analysis");
    for (int c = 1; c < 171; ++c) EXPECT_EQ(table.text(3, c), "") << c;
    EXPECT_EQ(table.text(4, kSpeciesOxy), "Spinel");
}

// No Al2O3 anywhere, so all 200 rows are processed and the table has 202 rows. The one carrollite
// sits in table row 4.
TEST(CalculationRun, ASheetOfSulfidesOnlyIsProcessedOverAll200Rows) {
    test::TempDir dir;
    FakeHost host(dir.path());
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 3, "Carr 3", kCarrollite);

    const RunReport report = runCalculation(sheet, host);
    EXPECT_EQ(report.lastRow, 200);
    EXPECT_EQ(host.table().rowCount(), 202);
    EXPECT_EQ(host.table().text(4, kSpeciesThio), "Carrollite");
    // Only the thiospinel files that admit a carrollite receive its line.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string text = test::readFile(entry.path());
        // A file whose first CRLF is its last two characters has one line only, which counts here
        // as no data.
        const bool hasData = text.find("\r\n") != text.size() - 2;
        EXPECT_EQ(hasData, entry.path().filename() == "CuNiCoFets.dat") << entry.path();
    }
}

// Two runs on one host: rows are added to the same table, while the diagram files are rewritten
// and hold only the latest run.
TEST(CalculationRun, TwoRunsAppendToTheSameTableAndRewriteTheDiagramFiles) {
    test::TempDir dir;
    FakeHost host(dir.path());
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 1, "first run", kChromite);
    runCalculation(sheet, host);
    // Row 1 is overwritten and row 2 is added before the second run.
    put(sheet, 1, "second run", kChromite);
    put(sheet, 2, "second run, row 2", kChromite);
    runCalculation(sheet, host);

    EXPECT_EQ(host.tablesCreated, 1);
    const ResultsTable& table = host.table();
    ASSERT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.text(2, 0), "first run");
    EXPECT_EQ(table.text(3, 0), "second run");
    EXPECT_EQ(table.text(4, 0), "second run, row 2");
    EXPECT_EQ(table.text(1, 0), "Sample No");

    const std::string chromites = test::readFile(dir.path() / "MgFeCrAl100.dat");
    // The first run's line is gone from the diagram file.
    EXPECT_EQ(chromites.find("first run"), std::string::npos);
    EXPECT_NE(chromites.find("second run, row 2"), std::string::npos);
    // Each run sets its titles and its constants again.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "title:Wait Please"), 2);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "constants:3|4|Droop (1987)"), 2);
}

// The diagram folder does not exist, so all 57 files fail to be written. The row is still
// calculated and the closing title is still set.
TEST(CalculationRun, AnUnwritableDiagramFolderIsReportedAndTheRunCompletes) {
    test::TempDir dir;
    FakeHost host(dir.path() / "missing");
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 1, "Chr 1", kChromite);
    const RunReport report = runCalculation(sheet, host);
    EXPECT_EQ(report.fileErrors.size(), 57u);
    EXPECT_EQ(report.rowsAppended, 1);
    EXPECT_EQ(host.table().text(2, kSpeciesOxy), "Chromite");
    EXPECT_EQ(host.calls.back(), "title:Data Entry Screen");
    // The run does not create the missing folder.
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(CalculationRun, FormatsWithTheHostsRegionalCharacters) {
    test::TempDir dir;
    FakeHost host(dir.path());
    // Dot for grouping, comma for decimals.
    host.settings = {".", ","};
    AnalysisSheet sheet = laidOutSheet();
    put(sheet, 1, "Chr 1", kChromite);
    sheet.setText(1, 7, "1055");  // Cr2O3 1,055 wt%: a total in the thousands
    runCalculation(sheet, host);
    // Column 6 holds Cr2O3; the total is 15 + 1055 + 30 = 1100.
    EXPECT_EQ(host.table().text(2, 6), "1.055,000");
    EXPECT_EQ(host.table().text(2, 24), "1.100,000");
    // Not blanked: the total reads back as 1100, not 1.1.
    EXPECT_NE(host.table().text(2, kSpeciesOxy), "");
}

}  // namespace
}  // namespace qarv
