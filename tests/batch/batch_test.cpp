// The batch run: header detection, the row rule, and rows that come out
// exactly as the desktop run gives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "batch/batch_input.h"
#include "batch/batch_run.h"
#include "calc/calculation_run.h"
#include "diagrams/diagram_data_files.h"
#include "file_write_faults.h"
#include "results/results_table.h"
#include "results/sample_row.h"
#include "results/uncertainty_file.h"
#include "sheet/analysis_file.h"
#include "spreadsheet/workbook_file.h"
#include "test_config.h"
#include "test_support.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

// The test-data folder, set by the build.
const fs::path kData = QARVELION_TEST_DATA_DIR;

// A text that ends in the separator yields no empty last element: "a\nb\n" gives {"a", "b"}. When
// splitting on '\n', CR LF lines keep their '\r'.
std::vector<std::string> splitLines(const std::string& text, char end = '\n') {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t next = text.find(end, pos);
        lines.push_back(text.substr(pos, next - pos));
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    return lines;
}

// Builds the results line a run should write: kResultColumnCount tab-separated cells, with those
// at or past kFormattedCellCount left empty.
std::string tsvLine(const SampleRow& row) {
    std::string line;
    for (int c = 0; c < kResultColumnCount; ++c) {
        if (c > 0) line.push_back('\t');
        if (c < kFormattedCellCount) line += row[c];
    }
    return line;
}

struct BatchOutput {
    BatchReport report;
    std::string log;
};

// An empty results path leaves the option as it is by default; every other option keeps its
// default.
BatchOutput batch(std::vector<fs::path> inputs, const fs::path& out, const fs::path& results = {}) {
    BatchOptions options;
    options.inputs = std::move(inputs);
    options.outDir = out;
    options.resultsFile = results;
    std::ostringstream log;
    BatchOutput o;
    o.report = runBatch(options, log);
    o.log = log.str();
    return o;
}

// Only columns 1 to kLastDataColumn are looked at, so the row-number column 0 does not make a row
// count as filled; cells of spaces count as empty.
bool rowIsEmpty(const AnalysisSheet& sheet, int r) {
    for (int c = 1; c <= kLastDataColumn; ++c) {
        if (sheet.text(r, c).find_first_not_of(' ') != std::string::npos) return false;
    }
    return true;
}

// Each golden sheet in one batch: every non-empty row of the sheet gives, in
// order, the row the desktop run gives (the golden table, which holds the
// run's rows; rows below the run's last row as the run would calculate
// them), and the diagram files are the golden files byte for byte.
TEST(BatchRun, GoldenSheetsGiveTheDesktopRowsAndDataFiles) {
    for (const char* name : {"sheet-101", "sheet-103", "sheet-105"}) {
        SCOPED_TRACE(name);
        const fs::path dir = kData / "golden" / name;
        test::TempDir out;
        const BatchOutput o = batch({dir / "input.dor"}, out.path());
        ASSERT_TRUE(o.report.ok) << o.report.error;

        AnalysisSheet sheet;
        ASSERT_TRUE(openAnalysisFile(sheet, dir / "input.dor").ok);
        // The golden table keeps a line for each sheet row after its heading lines, whether or not
        // the row is empty, which is why it is indexed by sheet row while the output is indexed by
        // counted row.
        const std::vector<std::string> golden =
            splitLines(test::readFile(dir / "expected" / "results.tsv"));
        const std::vector<std::string> got = splitLines(test::readFile(out.path() / "results.tsv"));
        // The first two lines are headings and must match the golden ones.
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], golden[0]);
        EXPECT_EQ(got[1], golden[1]);
        // next walks the output's data lines, advancing only for non-empty sheet rows.
        std::size_t next = 2;
        for (int r = 1; r <= kLastDataRow; ++r) {
            if (rowIsEmpty(sheet, r)) continue;
            ASSERT_LT(next, got.size()) << "row " << r;
            const std::size_t goldenLine = kResultsHeadingRows + r - 1;
            const std::string want =
                goldenLine < golden.size()
                    ? golden[goldenLine]
                    : tsvLine(formatSampleRow(calculateRow(readRowInput(sheet, r)), {}));
            EXPECT_EQ(got[next], want) << "sheet row " << r;
            ++next;
        }
        // Every output line has been matched, so the run wrote no rows beyond the sheet's filled
        // ones.
        EXPECT_EQ(next, got.size());
        EXPECT_EQ(o.report.rows, got.size() - 2);
        // Only the .dat files are compared here; results.tsv in the same folder has been checked
        // line by line above.
        for (const auto& entry : fs::directory_iterator(dir / "expected")) {
            if (entry.path().extension() != ".dat") continue;
            EXPECT_EQ(test::readFile(out.path() / entry.path().filename()),
                      test::readFile(entry.path()))
                << entry.path().filename();
        }
    }
}

// The three sheets in one call: the rows follow one another, numbered on,
// and every data file holds the three runs' lines in input order under one
// header line.
TEST(BatchRun, SeveralInputsContinueOneAnother) {
    const std::vector<std::string> names = {"sheet-101", "sheet-103", "sheet-105"};
    std::vector<fs::path> inputs;
    std::vector<std::size_t> counts;
    for (const std::string& n : names) {
        inputs.push_back(kData / "golden" / n / "input.dor");
        // Each input is first run alone in its own folder, to learn how many rows it gives.
        test::TempDir single;
        counts.push_back(batch({inputs.back()}, single.path()).report.rows);
    }
    test::TempDir out;
    const BatchOutput o = batch(inputs, out.path());
    ASSERT_TRUE(o.report.ok) << o.report.error;
    EXPECT_EQ(o.report.rows, counts[0] + counts[1] + counts[2]);
    // The log numbers the second input's rows on from the first: with 10 rows and then 7, it reads
    // "rows 11 to 17".
    const std::string second =
        "rows " + std::to_string(counts[0] + 1) + " to " + std::to_string(counts[0] + counts[1]);
    EXPECT_NE(o.log.find(second), std::string::npos) << o.log;
    for (const DiagramDataFile& file : diagramDataFiles()) {
        SCOPED_TRACE(std::string(file.fileName));
        std::string want;
        for (const std::string& n : names) {
            const std::string one =
                test::readFile(kData / "golden" / n / "expected" / std::string(file.fileName));
            // The first golden file is taken whole and the others from after their first CR LF, so
            // the combined file keeps a single header line.
            want += want.empty() ? one : one.substr(one.find("\r\n") + 2);
        }
        EXPECT_EQ(test::readFile(out.path() / std::string(file.fileName)), want);
    }
}

// index is the oxide or element for those kinds and FeO for the two total-iron kinds. For the Fe3+
// ratio, the cases give 1 where the title is marked as a percentage and 0 otherwise.
struct TitleCase {
    std::string title;
    ColumnTarget::Kind kind;
    int index;
};

TEST(BatchInput, HeaderTitlesNameTheirColumns) {
    using K = ColumnTarget::Kind;
    const std::vector<TitleCase> cases = {
        {"SiO2", K::Oxide, SiO2},
        {"SIO2(WT%)", K::Oxide, SiO2},
        {" sio2 (wt%) ", K::Oxide, SiO2},
        {"Al2O3 [wt.%]", K::Oxide, Al2O3},
        {"Cr2O3 wt%", K::Oxide, Cr2O3},
        {"FeO", K::Oxide, FeO},
        {"FEOT", K::FeOTotal, FeO},
        {"FeO*", K::FeOTotal, FeO},
        {"FeOt", K::FeOTotal, FeO},
        {"FeO(t)", K::FeOTotal, FeO},
        {"FeO tot", K::FeOTotal, FeO},
        {"Fe2O3T", K::Fe2O3Total, FeO},
        {"FE2O3(T)", K::Fe2O3Total, FeO},
        {"Fe2O3*", K::Fe2O3Total, FeO},
        {"fe2o3tot (wt%)", K::Fe2O3Total, FeO},
        {"Sb2O5", K::Oxide, Sb2O5},
        {"Cu", K::Element, tCu},
        {"SE", K::Element, tSe},
        {"S (wt%)", K::Element, tS},
        {"Sample", K::SampleName, 0},
        {"Block", K::Block, 0},
        {"Fe3+/ΣFe", K::Fe3Ratio, 0},
        {"FE3+/FET", K::Fe3Ratio, 0},
        {"Fe3/FeT", K::Fe3Ratio, 0},
        {"fe3+/fetot", K::Fe3Ratio, 0},
        {"Fe3+/σFe", K::Fe3Ratio, 0},
        {"Fe3+ / ΣFe (%)", K::Fe3Ratio, 1},
        {"Fe3+/FeT %", K::Fe3Ratio, 1},
        {"Fe3+/FeT [%]", K::Fe3Ratio, 1},
        {"SiO2_1s", K::OxideError, SiO2},
        {"Cr2O3 sd", K::OxideError, Cr2O3},
        {"FEO ERR", K::OxideError, FeO},
        {"Al2O3 (1σ)", K::OxideError, Al2O3},
        {"TiO2[1s]", K::OxideError, TiO2},
        {"MnO stdev", K::OxideError, MnO},
        {"sd", K::Ignored, 0},
        {"Sample sd", K::Ignored, 0},
        {"SiO2 rsd", K::Ignored, 0},
        {"Fe2+/FeT", K::Ignored, 0},
        {"Fe3+", K::Ignored, 0},
        {"Fe3+/FeT (ppm)", K::Ignored, 0},
        {"P2O5", K::Ignored, 0},
        {"Cr (ppm)", K::Ignored, 0},
        {"ROCK", K::Ignored, 0},
        {"", K::Ignored, 0},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::string error;
        // MgO stands first so that every header has an oxide column; without one, detectLayout
        // reports an error, as the last check of the next test shows.
        const BatchLayout layout = detectLayout({"MgO", c.title}, error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(layout.kind, BatchLayoutKind::HeaderNamed);
        ASSERT_EQ(layout.columns.size(), 2u);
        EXPECT_EQ(layout.columns[1].kind, c.kind);
        // An ignored column's index is not checked.
        if (c.kind != K::Ignored) {
            EXPECT_EQ(layout.columns[1].index, c.index);
        }
    }
}

TEST(BatchInput, HeaderChoosesLayoutSampleColumnAndReportsWhatItIgnores) {
    std::string error;
    // The sheet's own header, with or without its row-number column.
    EXPECT_EQ(detectLayout({"Row No", "Sample No [Oxyspinel]", "SiO2"}, error).kind,
              BatchLayoutKind::SheetWithRowNumbers);
    EXPECT_EQ(detectLayout({"Sample No [Oxyspinel]", "SiO2"}, error).kind,
              BatchLayoutKind::SheetColumns);
    // "Si" in the sheet layout is still taken as SiO2, with one warning that says so.
    const BatchLayout renamed = detectLayout({"Row No", "Sample No [Oxyspinel]", "Si"}, error);
    ASSERT_EQ(renamed.warnings.size(), 1u);
    EXPECT_NE(renamed.warnings[0].find("read as \"SiO2\""), std::string::npos);

    // "Sample" is preferred over "Comment" wherever it stands; a second
    // SiO2 and the other columns are ignored with the reason.
    const BatchLayout named =
        detectLayout({"Comment", "SiO2", "id", "Sample", "SiO2", "MINERAL"}, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(named.columns[3].kind, ColumnTarget::Kind::SampleName);
    EXPECT_EQ(named.columns[0].kind, ColumnTarget::Kind::Ignored);
    EXPECT_EQ(named.columns[4].kind, ColumnTarget::Kind::Ignored);
    // The ignored titles are joined with ';' so that their order and reasons are compared in one
    // string.
    const std::string ignored = [&] {
        std::string s;
        for (const std::string& i : named.ignored) s += i + ";";
        return s;
    }();
    EXPECT_EQ(ignored,
              "\"Comment\" (the sample name is taken from \"Sample\");\"id\";\"SiO2\" (a second "
              "SiO2);\"MINERAL\";");

    // A header with no oxide title gives an error instead of a layout.
    const BatchLayout none = detectLayout({"id", "Label", "Rock"}, error);
    EXPECT_NE(error.find("no column is titled by an oxide"), std::string::npos);
}

TEST(BatchInput, EachHeaderNamedRowIsOneBlock) {
    struct Case {
        bool anyOxide;
        double s, se;
        RowBlock named, want;
    };
    const auto N = RowBlock::None, O = RowBlock::Oxyspinel, T = RowBlock::Thiospinel,
               S = RowBlock::Selenospinel;
    // Each case reads (anyOxide, S, Se, named block, expected block). Any oxide makes the row an
    // oxyspinel even with S present; without oxides, S wins over Se for a thiospinel; Se alone
    // gives a selenospinel; nothing gives None; and a block named in the row always wins.
    const std::vector<Case> cases = {
        {true, 0, 0, N, O},  {true, 30, 0, N, O}, {false, 30, 5, N, T}, {false, 0, 40, N, S},
        {false, 0, 0, N, N}, {true, 30, 0, T, T}, {false, 30, 0, S, S},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blockOfRow(c.anyOxide, c.s, c.se, c.named), c.want);
    }
    // Block names are matched loosely ("selenide" is a selenospinel), but "spinel" alone names no
    // block.
    EXPECT_EQ(blockNamed("Thiospinel"), T);
    EXPECT_EQ(blockNamed("selenide"), S);
    EXPECT_EQ(blockNamed("spinel"), N);
}

// The GEOROC slice, named by its own titles, gives the rows that the sheet
// gives for the same analyses laid out in its columns (FEOT as FeO).
TEST(BatchRun, GeorocColumnsGiveTheSheetsRows) {
    test::TempDir out;
    const BatchOutput o = batch({kData / "batch" / "georoc_slice.csv"}, out.path());
    ASSERT_TRUE(o.report.ok) << o.report.error;
    // The log tells which column stood in for FeO and which columns were left out, column 1 having
    // no title.
    EXPECT_NE(o.log.find("\"FEOT\" as FeO"), std::string::npos) << o.log;
    EXPECT_NE(o.log.find("columns ignored: column 1 (untitled), \"id\", \"GROUP\", \"MINERAL\", "
                         "\"ROCK\", \"P2O5\""),
              std::string::npos)
        << o.log;
    AnalysisSheet sheet;
    ASSERT_TRUE(openAnalysisFile(sheet, kData / "batch" / "georoc_1.dor").ok);
    const std::vector<std::string> got = splitLines(test::readFile(out.path() / "results.tsv"));
    // The sheet rows of georoc_1.dor that hold the slice's nine analyses, in the slice's order.
    const std::vector<int> sheetRows = {1, 2, 3, 61, 62, 63, 151, 152, 153};
    ASSERT_EQ(got.size(), 2 + sheetRows.size());
    for (std::size_t i = 0; i < sheetRows.size(); ++i) {
        EXPECT_EQ(got[2 + i],
                  tsvLine(formatSampleRow(calculateRow(readRowInput(sheet, sheetRows[i])), {})))
            << "sheet row " << sheetRows[i];
    }
}

// Odd inputs: ragged rows, quoted names with separators and line breaks,
// cells that are no number, sulfide and selenide rows, a block column.
TEST(BatchRun, OddCsvRowsAreReadAndReported) {
    test::TempDir dir;
    const fs::path csv = dir.path() / "odd.csv";
    test::writeFile(csv,
                    "Sample,SiO2,Al2O3,Cr2O3,FeO*,MgO,Cu,Fe,Co,Ni,S,Se,Block,Rock\r\n"
                    "\"chr, \"\"A\"\"\r\nline 2\",0.1,10,55,25,9.9,,,,,,,,gabbro\r\n"
                    "short,0.1,10\r\n"
                    "bad,n.d.,10,55,25,12,5,,,,,,,\r\n"
                    ",,,,,,,,,,,,,\r\n"
                    "carrollite,,,,,,20.5,,38,,42,,,\r\n"
                    "tyrrellite,,,,,,9,,10,12,,61,,\r\n"
                    "forced,,,,,,20.5,,38,,42,3,Selenospinel,\r\n");
    const fs::path out = dir.path() / "out";
    const BatchOutput o = batch({csv}, out);
    ASSERT_TRUE(o.report.ok) << o.report.error;
    // Seven data records, less the one whose cells are all empty.
    EXPECT_EQ(o.report.rows, 6u);  // the empty row is skipped
    EXPECT_NE(o.log.find("odd.csv:5: row 3, column 2 \"SiO2\": \"n.d.\" is no number; read as 0"),
              std::string::npos)
        << o.log;
    // "bad" has oxides and so is read as an oxyspinel row, and its Cu value is dropped with a
    // note.
    EXPECT_NE(o.log.find("odd.csv:5: row 3, column 7 \"Cu\": value left out"), std::string::npos)
        << o.log;
    EXPECT_NE(o.log.find("columns ignored: \"Rock\""), std::string::npos) << o.log;

    const std::vector<std::string> lines = splitLines(test::readFile(out / "results.tsv"));
    ASSERT_EQ(lines.size(), 8u);
    // Row n here is the n-th data line, after the two heading lines; the cell is found by
    // splitting the line at tabs up to the wanted column.
    const auto cell = [&](int row, int column) {
        std::vector<std::string> cells;
        std::size_t pos = 0;
        const std::string& l = lines[1 + row];
        for (int c = 0; c <= column; ++c) {
            const std::size_t tab = l.find('\t', pos);
            cells.push_back(l.substr(pos, tab - pos));
            pos = tab + 1;
        }
        return cells.back();
    };
    // The CR LF inside the quoted name is shown as two spaces.
    EXPECT_EQ(cell(1, rc::kOxySample), "chr, \"A\"  line 2");
    EXPECT_EQ(cell(1, rc::kOxySpecies), "Chromite");
    EXPECT_EQ(cell(1, rc::kOxides + FeO), "25.000");
    EXPECT_EQ(cell(2, rc::kOxySample), "short");
    EXPECT_EQ(cell(2, rc::kOxides + Al2O3), "");  // total below 80: blanked
    EXPECT_EQ(cell(4, rc::kThioSample), "carrollite");
    EXPECT_EQ(cell(4, rc::kOxySample), "");
    EXPECT_EQ(cell(4, rc::kThioSpecies), "Carrollite");
    EXPECT_EQ(cell(5, rc::kSelenoSample), "tyrrellite");
    EXPECT_EQ(cell(5, rc::kThioWt + tS), "");
    EXPECT_NE(cell(5, rc::kSelenoWt + sSe), "");
    // The Block column forces "forced" into the selenide columns although its S would otherwise
    // make it a thiospinel, so its thio species stays empty.
    EXPECT_EQ(cell(6, rc::kSelenoSample), "forced");
    EXPECT_EQ(cell(6, rc::kThioSpecies), "");
}

// Total iron given as Fe2O3 is turned into FeO and split by the charge
// balance as FeO is; measured FeO and Fe2O3 win over both totals, and a
// total as FeO over a total as Fe2O3. The choice is told on stderr.
TEST(BatchRun, TotalIronAsFe2O3IsReadAsFeO) {
    test::TempDir dir;
    const fs::path csv = dir.path() / "iron.csv";
    // Rows: Fe2O3T alone, FeOT against a larger Fe2O3T, measured FeO and Fe2O3 against both
    // totals, Fe2O3 alone against both totals, and a total that is no number.
    test::writeFile(csv,
                    "Sample,Al2O3,Cr2O3,MgO,FeO,Fe2O3,FeOT,Fe2O3T\n"
                    "only Fe2O3T,8,65,9.9,,,,17.33628\n"
                    "FeOT wins,8,65,9.9,,,15.6,30\n"
                    "measured wins,8,65,9.9,14,2,40,40\n"
                    "Fe2O3 alone wins,8,65,9.9,,17.3,40,40\n"
                    "bad total,8,65,9.9,,,,n.d.\n");
    const fs::path out = dir.path() / "out";
    const BatchOutput o = batch({csv}, out);
    ASSERT_TRUE(o.report.ok) << o.report.error;
    EXPECT_NE(o.log.find("total iron is given both as FeO (\"FeOT\") and as Fe2O3 (\"Fe2O3T\")"),
              std::string::npos)
        << o.log;
    EXPECT_NE(o.log.find("row 5, column 8 \"Fe2O3T\": \"n.d.\" is no number"), std::string::npos)
        << o.log;
    const std::vector<std::string> lines = splitLines(test::readFile(out / "results.tsv"));
    // Two heading lines and five rows: the row whose total is no number is still written.
    ASSERT_EQ(lines.size(), 7u);
    const auto cell = [&](int row, int column) {
        std::size_t pos = 0;
        const std::string& l = lines[1 + row];
        // Skips column tabs to reach the cell, then reads up to the next tab.
        for (int c = 0; c < column; ++c) pos = l.find('\t', pos) + 1;
        return l.substr(pos, l.find('\t', pos) - pos);
    };
    struct Want {
        const char* feO;
        const char* fe2O3;
    };
    // Expected FeO and Fe2O3 for data rows 1-4. The 17.33628 of Fe2O3T is expected to show as the
    // same FeO 15.600 that row 2 gives as FeOT, and a total is shown entirely as FeO with Fe2O3 at
    // 0.000.
    const Want want[] = {
        {"15.600", "0.000"}, {"15.600", "0.000"}, {"14.000", "2.000"}, {"0.000", "17.300"}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(cell(r + 1, rc::kOxySample));
        EXPECT_EQ(cell(r + 1, rc::kOxides + FeO), want[r].feO);
        EXPECT_EQ(cell(r + 1, rc::kOxides + Fe2O3), want[r].fe2O3);
    }
    // The FeO made from Fe2O3T is split as FeO is: Fe2+ and Fe3+ add up to
    // the iron, and the row is named as the same analysis with FeO.
    EXPECT_EQ(cell(1, rc::kOxySpecies), "Magnesiochromite");
}

TEST(BatchRun, EmptyAndHeaderOnlyInputsGiveNoRows) {
    test::TempDir dir;
    test::writeFile(dir.path() / "empty.csv", "");
    test::writeFile(dir.path() / "header.tsv", "SiO2\tAl2O3\n");
    // Of the three files only the last has a row, and it has no sample column.
    test::writeFile(dir.path() / "unnamed.csv", "SiO2,Al2O3\n0.1,60\n");
    const BatchOutput o =
        batch({dir.path() / "empty.csv", dir.path() / "header.tsv", dir.path() / "unnamed.csv"},
              dir.path() / "out");
    ASSERT_TRUE(o.report.ok) << o.report.error;
    // The empty file and the header-only file add no rows; the unnamed row gives the one row.
    EXPECT_EQ(o.report.rows, 1u);
    EXPECT_NE(o.log.find("empty.csv: CSV, fields separated by ',', decimal point; empty"),
              std::string::npos)
        << o.log;
    EXPECT_NE(o.log.find("header.tsv: no rows with analyses"), std::string::npos) << o.log;
    EXPECT_NE(o.log.find("each row is named by its row number"), std::string::npos) << o.log;
    const std::vector<std::string> lines =
        splitLines(test::readFile(dir.path() / "out" / "results.tsv"));
    ASSERT_EQ(lines.size(), 3u);
    // With no sample column, the row's name is its row number, "1".
    EXPECT_EQ(lines[2].substr(0, 2), "1\t");
}

// A bad input anywhere means nothing is replaced.
TEST(BatchRun, AFailureReplacesNothing) {
    test::TempDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    // A results file from an earlier run, which each failing run must leave as it is.
    test::writeFile(out / "results.tsv", "old");
    test::writeFile(dir.path() / "good.csv", "SiO2,Al2O3\n0.1,60\n");
    test::writeFile(dir.path() / "open.csv", "SiO2,Al2O3\n\"0.1,60\n");
    test::writeFile(dir.path() / "names.csv", "id,Rock\n1,gabbro\n");
    // The three failures: a quote that never closes, a header with no oxide title, and a file that
    // does not exist. Each comes after a good file, so rows already worked out must not be written
    // either.
    for (const char* bad : {"open.csv", "names.csv", "missing.csv"}) {
        SCOPED_TRACE(bad);
        const BatchOutput o = batch({dir.path() / "good.csv", dir.path() / bad}, out);
        EXPECT_FALSE(o.report.ok);
        EXPECT_NE(o.report.error.find(bad), std::string::npos) << o.report.error;
        EXPECT_EQ(test::readFile(out / "results.tsv"), "old");
        EXPECT_FALSE(fs::exists(out / "MgFeCrAl100.dat"));
        // The folder holds only the old results file: no partial or temporary files are left.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator{}), 1);
    }
}

// Everything a run leaves in its output folder (and the tidy table), by
// file name.
std::map<std::string, std::string> folderFiles(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = test::readFile(entry.path());
    return files;
}

// Rows are read and written in input order whatever thread worked them out:
// any number of jobs gives the outputs (the uncertainty's draws included)
// and the log of one job, byte for byte. The inputs give several chunks of rows, one of them with
// cells the log reports, and a file in the sheet's layout between header-named ones; the larger
// data files take several pieces, which the jobs write side by side.
class BatchJobs : public testing::TestWithParam<unsigned> {};

TEST_P(BatchJobs, GiveTheOutputsAndLogOfOneJob) {
    test::TempDir dir;
    // 3000 rows make several chunks. Every 97th row (i = 0, 97, and so on) has "n.d." as MgO, so
    // the log carries notes that must keep their order.
    std::string noted = "Sample,SiO2,Al2O3,Cr2O3,FeO,MgO,MnO\n";
    for (int i = 0; i < 3000; ++i) {
        noted += "s" + std::to_string(i) + ",0." + std::to_string(i % 10) + "," +
                 std::to_string(10 + i % 40) + "," + std::to_string(50 - i % 30) + ",15.5," +
                 (i % 97 == 0 ? "n.d." : std::to_string(5 + i % 11)) + ",0.3\n";
    }
    test::writeFile(dir.path() / "noted.csv", noted);
    const std::vector<fs::path> inputs = {
        kData / "realdata" / "georoc_iron_slice.csv", kData / "realdata" / "georoc_1.dor",
        dir.path() / "noted.csv", kData / "realdata" / "georoc_2.dor"};
    const auto run = [&](unsigned jobs, const fs::path& out) {
        BatchOptions options;
        options.inputs = inputs;
        options.outDir = out;
        // The tidy table is written into the output folder so that the folder comparison covers it
        // too.
        options.tidyFile = out / "tidy.csv";
        options.jobs = jobs;
        options.notesPerInput = 3;
        options.uncertainty.emplace();
        options.uncertainty->draws = 20;
        std::ostringstream log;
        const BatchReport report = runBatch(options, log);
        EXPECT_TRUE(report.ok) << report.error;
        std::string text = log.str();
        // The log names the output folder; the rest must match.
        for (std::size_t at; (at = text.find(out.string())) != std::string::npos;)
            text.replace(at, out.string().size(), "OUT");
        return std::make_pair(report.rows, text);
    };
    const auto [oneRows, oneLog] = run(1, dir.path() / "one");
    const auto [rows, log] = run(GetParam(), dir.path() / "many");
    EXPECT_GT(oneRows, 1000u);
    EXPECT_EQ(rows, oneRows);
    EXPECT_EQ(log, oneLog);
    EXPECT_NE(log.find("is no number"), std::string::npos);
    EXPECT_NE(log.find("uncertainty.tsv: "), std::string::npos);
    const auto one = folderFiles(dir.path() / "one");
    const auto many = folderFiles(dir.path() / "many");
    ASSERT_EQ(one.size(), many.size());
    for (const auto& [name, bytes] : one) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(many.contains(name));
        // Compared with == and not EXPECT_EQ, so that a mismatch does not print file contents.
        EXPECT_TRUE(many.at(name) == bytes);  // not printed: some are megabytes
    }
}

// Each job count is checked against a run with one job.
INSTANTIATE_TEST_SUITE_P(Jobs, BatchJobs, testing::Values(2u, 3u, 8u));

// A file that cannot be written while several jobs are calculating stops the
// run with the reason, whichever output it is; the workers end and nothing is
// replaced or left behind.
class BatchWriteFailure : public testing::TestWithParam<const char*> {};

TEST_P(BatchWriteFailure, WithSeveralJobsReplacesNothing) {
    const std::string failing = GetParam();
    test::TempDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    test::writeFile(out / "results.tsv", "old");
    // Writes to the file named by the parameter fail as if the disk were full, for as long as this
    // object lives.
    const test::InjectedWriteFault full(FileWriteStep::Write, std::errc::no_space_on_device,
                                        failing);
    BatchOptions options;
    options.inputs = {kData / "realdata" / "georoc_1.dor", kData / "realdata" / "georoc_2.dor",
                      kData / "realdata" / "georoc_iron_slice.csv"};
    options.outDir = out;
    options.jobs = 4;
    // The tidy table and the uncertainty file are asked for only when they are the file that
    // fails, so the failure comes from that output.
    if (failing == "tidy.csv") options.tidyFile = dir.path() / "tidy.csv";
    if (failing == "uncertainty.tsv") options.uncertainty = UncertaintySettings{.draws = 5};
    std::ostringstream log;
    const BatchReport report = runBatch(options, log);
    EXPECT_FALSE(report.ok);
    // Checks that the injected fault was actually hit, so the failure did not come from somewhere
    // else.
    EXPECT_GT(full.hits(), 0);
    EXPECT_NE(report.error.find(failing), std::string::npos) << report.error;
    EXPECT_NE(report.error.find(std::make_error_code(std::errc::no_space_on_device).message()),
              std::string::npos)
        << report.error;
    EXPECT_EQ(test::readFile(out / "results.tsv"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator{}), 1);
    EXPECT_FALSE(fs::exists(dir.path() / "tidy.csv"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, BatchWriteFailure,
                         testing::Values("results.tsv", "checks.tsv", "tidy.csv",
                                         "uncertainty.tsv"),
                         [](const testing::TestParamInfo<const char*>& testCase) {
                             // The test is named by the file name up to its dot: "results",
                             // "checks", "tidy" and "uncertainty".
                             std::string name = testCase.param;
                             return name.substr(0, name.find('.'));
                         });

// A row that refuses the run several chunks into the input stops every job:
// the run fails naming the row, and nothing is replaced, however many jobs
// were working out the rows before it.
class BatchRefusedRow : public testing::TestWithParam<unsigned> {};

TEST_P(BatchRefusedRow, StopsTheRunAndReplacesNothing) {
    test::TempDir dir;
    std::string text = "Sample,Al2O3,Cr2O3,FeO,MgO,Fe3+/FeT\n";
    for (int i = 1; i <= 1500; ++i) {
        text += "s" + std::to_string(i) + ",20,45,18,12," + (i == 1200 ? "1.5" : "0.2") + "\n";
    }
    test::writeFile(dir.path() / "ratios.csv", text);
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    test::writeFile(out / "results.tsv", "old");
    BatchOptions options;
    options.inputs = {dir.path() / "ratios.csv"};
    options.outDir = out;
    options.jobs = GetParam();
    std::ostringstream log;
    const BatchReport report = runBatch(options, log);
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.error.find("ratios.csv:1201: row 1200"), std::string::npos) << report.error;
    EXPECT_NE(report.error.find("\"1.5\" is outside 0-1"), std::string::npos) << report.error;
    EXPECT_EQ(test::readFile(out / "results.tsv"), "old");
    // The failing row stops the run before anything is replaced, whatever the number of jobs.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator{}), 1);
}

INSTANTIATE_TEST_SUITE_P(Jobs, BatchRefusedRow, testing::Values(1u, 2u, 4u));

// The results in each form hold the same cells.
TEST(BatchRun, ResultsAsCsvAndXlsxHoldTheTableCells) {
    test::TempDir dir;
    const fs::path input = kData / "batch" / "georoc_slice.csv";
    ASSERT_TRUE(batch({input}, dir.path() / "tsv").report.ok);
    const std::vector<std::string> tsv =
        splitLines(test::readFile(dir.path() / "tsv" / "results.tsv"));

    const BatchOutput csv = batch({input}, dir.path() / "csv", dir.path() / "r.csv");
    ASSERT_TRUE(csv.report.ok) << csv.report.error;
    // The CSV lines end in CR LF; splitting on '\n' leaves the '\r', which the loop below leaves
    // out.
    std::vector<std::string> csvLines = splitLines(test::readFile(dir.path() / "r.csv"), '\n');
    ASSERT_EQ(csvLines.size(), tsv.size());
    // Group separators make number cells quoted; no cell here holds a tab.
    for (std::size_t i = 0; i < tsv.size(); ++i) {
        std::string cells;
        bool quoted = false;
        const std::string& l = csvLines[i];
        // A small CSV reader: quotes toggle the quoted state, a doubled quote inside quotes gives
        // one quote, and a comma outside quotes becomes a tab. For example, "1,234",x gives 1,234
        // TAB x.
        for (std::size_t k = 0; k + 1 < l.size(); ++k) {  // the CR stays out
            if (l[k] == '"') {
                if (quoted && k + 1 < l.size() && l[k + 1] == '"') {
                    cells.push_back('"');
                    ++k;
                } else {
                    quoted = !quoted;
                }
            } else {
                cells.push_back(!quoted && l[k] == ',' ? '\t' : l[k]);
            }
        }
        EXPECT_EQ(cells, tsv[i]) << "line " << i;
    }

    const BatchOutput xlsx = batch({input}, dir.path() / "x", dir.path() / "r.xlsx");
    ASSERT_TRUE(xlsx.report.ok) << xlsx.report.error;
    const WorkbookReadResult book = readXlsxFile(dir.path() / "r.xlsx");
    ASSERT_TRUE(book.ok()) << book.message;
    ASSERT_EQ(book.book.sheets.size(), 1u);
    const Worksheet& sheet = book.book.sheets[0];
    for (std::size_t r = 0; r < tsv.size(); ++r) {
        std::string line;
        for (int c = 0; c < kResultColumnCount; ++c) {
            if (c > 0) line.push_back('\t');
            // Cells are 1-based here, and a cell that is absent stays empty as in the TSV. Number
            // cells are formatted with the column's form and default settings so that they match
            // the TSV text.
            const Cell* cell = findCell(sheet, static_cast<int>(r) + 1, c + 1);
            if (cell == nullptr) continue;
            line += cell->kind == Cell::Kind::Number
                        ? formatNumber(cell->number, resultColumns()[c].form, {})
                        : cell->text;
        }
        EXPECT_EQ(line, tsv[r]) << "row " << r;
    }
}

// Every output file of a run, by name.
std::map<std::string, std::string> outputFiles(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return files;
}

std::string replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// The same analyses written with semicolons and decimal commas, or tabs,
// under any name, give the comma file's results, checks and data files
// byte for byte; the log says what was found or given.
TEST(BatchRun, SeparatorsAndDecimalCommasGiveTheSameResults) {
    test::TempDir dir;
    const fs::path comma = kData / "batch" / "georoc_slice.csv";
    const fs::path semicolon = kData / "batch" / "georoc_slice_semicolon.csv";
    const std::string semicolonText = test::readFile(semicolon);
    ASSERT_EQ(semicolonText.find('\t'), std::string::npos);
    // The same tab-separated text is written under both extensions, to show that the extension
    // does not choose the separator.
    test::writeFile(dir.path() / "tabs.tsv", replaced(semicolonText, ';', '\t'));
    test::writeFile(dir.path() / "tabs.csv", replaced(semicolonText, ';', '\t'));
    test::writeFile(dir.path() / "semicolons.tsv", semicolonText);

    const fs::path wantDir = dir.path() / "want";
    ASSERT_TRUE(batch({comma}, wantDir).report.ok);
    const auto want = outputFiles(wantDir);

    struct Case {
        fs::path input;
        DelimitedDialect given;
        std::string logged;
    };
    // given holds the separator and the decimal character. As the expected logs show, a zero
    // separator is still detected while a given decimal comma is reported as given.
    const std::vector<Case> cases = {
        {semicolon, {}, "georoc_slice_semicolon.csv: CSV, fields separated by ';', decimal comma;"},
        {dir.path() / "tabs.tsv", {}, "tabs.tsv: TSV, fields separated by tabs, decimal comma;"},
        {dir.path() / "tabs.csv", {}, "tabs.csv: CSV, fields separated by tabs, decimal comma;"},
        {dir.path() / "semicolons.tsv", {}, "fields separated by ';', decimal comma;"},
        {semicolon, {';', ','}, "fields separated by ';' (as given), decimal comma (as given);"},
        {semicolon, {0, ','}, "fields separated by ';', decimal comma (as given);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.filename().string() + (c.given.separator ? " (given)" : ""));
        BatchOptions options;
        options.inputs = {c.input};
        options.outDir = dir.path() / "got";
        options.dialect = c.given;
        std::ostringstream log;
        const BatchReport report = runBatch(options, log);
        ASSERT_TRUE(report.ok) << report.error;
        EXPECT_NE(log.str().find(c.logged), std::string::npos) << log.str();
        // No cell of any variant was misread as something other than a number.
        EXPECT_EQ(log.str().find("is no number"), std::string::npos) << log.str();
        EXPECT_TRUE(outputFiles(options.outDir) == want);
    }
}

// A semicolon file whose header kept commas, and one with both decimal
// characters, are refused with the line, and nothing is written.
TEST(BatchRun, MixedSeparatorsAreRefusedWithTheirLine) {
    test::TempDir dir;
    const std::string semicolonText =
        test::readFile(kData / "batch" / "georoc_slice_semicolon.csv");
    // Only the header line gets commas in place of semicolons; the data lines keep theirs.
    const std::size_t headerEnd = semicolonText.find("\r\n");
    test::writeFile(
        dir.path() / "header.csv",
        replaced(semicolonText.substr(0, headerEnd), ';', ',') + semicolonText.substr(headerEnd));
    std::string lastRow = semicolonText;
    // At the last ";0,359345;", +2 passes the ';' and the '0' and lands on the decimal comma,
    // which becomes a point, so that one cell reads "0.359345".
    lastRow.replace(lastRow.rfind(";0,359345;") + 2, 1, ".");
    test::writeFile(dir.path() / "decimal.csv", lastRow);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"header.csv",
         "cannot read '" + (dir.path() / "header.csv").string() +
             "': line 1 (the header) has its fields separated by ',' but line 2 by ';'"},
        {"decimal.csv",
         "column 7: line 2 has \"0,2658\" with a decimal comma but line 10 has \"0.359345\" "
         "with a decimal point"},
    };
    for (const auto& [name, error] : cases) {
        SCOPED_TRACE(name);
        const BatchOutput o = batch({dir.path() / name}, dir.path() / "out");
        EXPECT_FALSE(o.report.ok);
        EXPECT_NE(o.report.error.find(error), std::string::npos) << o.report.error;
        // Nothing was written into the output folder.
        EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
    }
}

// An analysis file edited on Linux (rows ending in LF) or saved with CR LF
// gives the rows of the file as the program writes it.
TEST(BatchRun, AnalysisFileRowsEndInCrLfOrLf) {
    test::TempDir dir;
    const std::string cr = test::readFile(kData / "golden" / "sheet-101" / "input.dor");
    // The file ends its rows in CR alone; its only LF is the last character.
    ASSERT_EQ(cr.find('\n'), cr.size() - 1);
    std::string crlf, lf;
    // Copies all but the final quote, CR and LF, turning each CR into CR LF or LF; the close is
    // written again below with the matching line end.
    for (std::size_t i = 0; i + 3 < cr.size(); ++i) {  // up to the closing quote
        crlf += cr[i] == '\r' ? "\r\n" : std::string(1, cr[i]);
        lf += cr[i] == '\r' ? '\n' : cr[i];
    }
    crlf += "\"\r\n";
    lf += "\"\n";
    test::writeFile(dir.path() / "crlf.dor", crlf);
    test::writeFile(dir.path() / "lf.dor", lf);
    const BatchOutput want =
        batch({kData / "golden" / "sheet-101" / "input.dor"}, dir.path() / "cr");
    ASSERT_TRUE(want.report.ok) << want.report.error;
    ASSERT_GT(want.report.rows, 1u);
    for (const char* name : {"crlf.dor", "lf.dor"}) {
        SCOPED_TRACE(name);
        const fs::path out = dir.path() / (std::string(name) + ".out");
        const BatchOutput o = batch({dir.path() / name}, out);
        ASSERT_TRUE(o.report.ok) << o.report.error;
        EXPECT_EQ(o.report.rows, want.report.rows);
        EXPECT_TRUE(outputFiles(out) == outputFiles(dir.path() / "cr"));
    }
}

// Titles with characters that show nothing: shown as escapes, read as the
// oxide they name once those are removed, with a warning that names them.
TEST(BatchInput, InvisibleCharactersInTitlesAreShownAndRemoved) {
    struct Case {
        std::string title;
        ColumnTarget::Kind kind;
        std::string listed;   // in the used or ignored list
        std::string warning;  // empty: none
    };
    using K = ColumnTarget::Kind;
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBFSiO2", K::Oxide, "\"\\uFEFFSiO2\" as SiO2",
         "column 2 is titled \"\\uFEFFSiO2\": read as \"SiO2\", without the invisible characters "
         "\\uFEFF (byte-order mark)"},
        {"Al2O3\xE2\x80\x8B\xC2\xA0", K::Oxide, "\"Al2O3\\u200B\\u00A0\" as Al2O3",
         "without the invisible characters \\u200B (zero-width space), \\u00A0 (no-break space)"},
        {"Sample\xC2\xA0No", K::SampleName, "\"Sample\\u00A0No\" as sample name",
         "read as \"SampleNo\""},
        {std::string("Cr2O3\x01", 6), K::Oxide, "\"Cr2O3\\u0001\" as Cr2O3",
         "\\u0001 (control character)"},
        {"Ro\xE2\x80\x8B"
         "ck",
         K::Ignored, "\"Ro\\u200Bck\"", ""},
        {"MnO", K::Oxide, "\"MnO\" as MnO", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        std::string error;
        const BatchLayout layout = detectLayout({"MgO", c.title}, error);
        EXPECT_EQ(error, "");
        ASSERT_EQ(layout.columns.size(), 2u);
        EXPECT_EQ(layout.columns[1].kind, c.kind);
        // Titles that name something are listed among the used columns; the others among the
        // ignored ones.
        const std::vector<std::string>& list = c.kind == K::Ignored ? layout.ignored : layout.used;
        EXPECT_NE(std::find(list.begin(), list.end(), c.listed), list.end())
            << ::testing::PrintToString(list);
        if (c.warning.empty()) {
            EXPECT_TRUE(layout.warnings.empty()) << ::testing::PrintToString(layout.warnings);
        } else {
            ASSERT_EQ(layout.warnings.size(), 1u);
            EXPECT_NE(layout.warnings[0].find(c.warning), std::string::npos) << layout.warnings[0];
        }
    }
    // The sheet's own header is recognised through a second byte-order mark.
    std::string error;
    // The sheet's own header is recognised even when its first title starts with a byte-order
    // mark.
    EXPECT_EQ(detectLayout({"\xEF\xBB\xBFRow No", "Sample No [Oxyspinel]"}, error).kind,
              BatchLayoutKind::SheetWithRowNumbers);
}

}  // namespace
}  // namespace qarv
