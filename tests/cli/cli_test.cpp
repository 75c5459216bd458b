// The command-line program: its usage and argument errors, the failures it
// must report without leaving or replacing any output, and what a good run
// writes and prints. (Whole-sheet output is compared byte for byte by the
// golden tests.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "cli_run.h"
#include "sheet/analysis_file.h"
#include "spreadsheet/workbook_file.h"
#include "test_config.h"
#include "test_support.h"
#include "xls_test_writer.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

using test::CliResult;
constexpr auto run = test::runCliCommand;

// Row 1 a chromite, row 2 a carrollite, row 3 a tyrrellite.
void writeThreeAnalyses(const fs::path& path) {
    AnalysisSheet sheet = test::chromiteSheet();
    sheet.setText(2, 26, "Carr 2");
    sheet.setText(2, 27, "20.52");
    sheet.setText(2, 34, "38.06");
    sheet.setText(2, 50, "41.42");
    sheet.setText(3, 52, "Tyr 3");
    sheet.setText(3, 53, "12.79");
    sheet.setText(3, 55, "11.86");
    sheet.setText(3, 56, "11.81");
    sheet.setText(3, 59, "63.55");
    ASSERT_TRUE(writeAnalysisFile(path, sheet));
}

TEST(CliUsage, HelpPrintsTheUsageAndSucceeds) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"calc", "--help"}}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.status, kExitOk) << args.front();
        EXPECT_NE(r.out.find("Usage: qarvelion-cli calc FILE [--out DIR] [--xlsx RESULTS.xlsx]"),
                  std::string::npos);
        EXPECT_EQ(r.err, "");
    }
}

struct BadArguments : qarv::test::NamedCase {
    std::vector<std::string> args;
    std::string mentioned;  // what the message must name
};

class CliArgumentErrors : public ::testing::TestWithParam<BadArguments> {};

TEST_P(CliArgumentErrors, ExitWithStatus2AndAMessageOnStderr) {
    test::TempDir dir;
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    const CliResult r = run(GetParam().args);
    fs::current_path(cwd);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().mentioned), std::string::npos) << r.err;
    EXPECT_TRUE(test::namesIn(dir.path()).empty());  // nothing written in the working folder
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliArgumentErrors,
    ::testing::Values(BadArguments{"NoArguments", {}, "Usage:"},
                      BadArguments{"UnknownCommand", {"frobnicate", "a.dor"}, "'frobnicate'"},
                      BadArguments{"UnknownOption", {"calc", "a.dor", "--fast"}, "'--fast'"},
                      BadArguments{"OutWithoutAFolder", {"calc", "a.dor", "--out"}, "--out"},
                      BadArguments{"NoInputFile", {"calc"}, "analysis file"},
                      BadArguments{"TwoInputFiles", {"calc", "a.dor", "b.dor"}, "one"}),
    [](const ::testing::TestParamInfo<BadArguments>& testCase) { return testCase.param.name; });

// Runs that must fail: the message names the file and the reason, and the
// output folder keeps exactly what it held (an earlier results.tsv and data
// file unchanged, nothing added).
struct FailingRun : qarv::test::NamedCase {
    // Makes the input and returns {input, output folder, text the message must hold}.
    std::function<std::vector<std::string>(const fs::path& root, const fs::path& out)> make;
};

class CliFailingRun : public ::testing::TestWithParam<FailingRun> {};

TEST_P(CliFailingRun, ReportsTheFileAndTheReasonAndLeavesTheOutputAlone) {
    test::TempDir root;
    const fs::path out = root.path() / "out";
    fs::create_directory(out);
    test::writeFile(out / "results.tsv", "earlier results\n");
    test::writeFile(out / "MgFeCrAl100.dat", "earlier data\r\n");
    const std::vector<std::string> made = GetParam().make(root.path(), out);
    const std::string& input = made[0];
    const std::string& outDir = made[1];
    const std::set<std::string> before = test::namesIn(out);

    const CliResult r = run({"calc", input, "--out", outDir});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    for (std::size_t i = 2; i < made.size(); ++i) {
        EXPECT_NE(r.err.find(made[i]), std::string::npos) << "'" << made[i] << "' in " << r.err;
    }
    EXPECT_EQ(test::namesIn(out), before);
    EXPECT_EQ(test::readFile(out / "results.tsv"), "earlier results\n");
    EXPECT_EQ(test::readFile(out / "MgFeCrAl100.dat"), "earlier data\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliFailingRun,
    ::testing::Values(
        FailingRun{"MissingInput",
                   [](const fs::path& root, const fs::path& out) {
                       const std::string in = (root / "missing.dor").string();
                       return std::vector<std::string>{in, out.string(), in, "no such file"};
                   }},
        FailingRun{"InputWithoutTheLeadingQuote",
                   [](const fs::path& root, const fs::path& out) {
                       const std::string in = (root / "table.dor").string();
                       test::writeFile(in, "Chr 1\t0.1\t0.2\r\n");
                       return std::vector<std::string>{in, out.string(), in, "double quote"};
                   }},
        FailingRun{"EmptyInput",
                   [](const fs::path& root, const fs::path& out) {
                       const std::string in = (root / "empty.dor").string();
                       test::writeFile(in, "");
                       return std::vector<std::string>{in, out.string(), in, "empty"};
                   }},
        FailingRun{"InputWithoutTheClosingQuote",
                   [](const fs::path& root, const fs::path& out) {
                       const std::string in = (root / "cut.dor").string();
                       test::writeFile(in, "\"Chr 1\t15\t55");
                       return std::vector<std::string>{in, out.string(), in, "closing"};
                   }},
        FailingRun{"InputIsAFolder",
                   [](const fs::path& root, const fs::path& out) {
                       const std::string in = (root / "folder.dor").string();
                       fs::create_directory(in);
                       return std::vector<std::string>{in, out.string(), in, "folder"};
                   }},
        FailingRun{"OutputFolderCannotBeMade",
                   [](const fs::path& root, const fs::path&) {
                       const std::string in = (root / "good.dor").string();
                       writeThreeAnalyses(in);
                       test::writeFile(root / "plain-file", "x");
                       const std::string outDir = (root / "plain-file" / "sub").string();
                       return std::vector<std::string>{in, outDir, outDir};
                   }},
        FailingRun{"OutputIsAFile",
                   [](const fs::path& root, const fs::path&) {
                       const std::string in = (root / "good.dor").string();
                       writeThreeAnalyses(in);
                       const std::string outDir = (root / "plain-file").string();
                       test::writeFile(outDir, "x");
                       return std::vector<std::string>{in, outDir, outDir, "not a folder"};
                   }},
        // A folder in the place of the last data file: the move into place
        // fails there, and must not have replaced the files before it.
        FailingRun{"OneDataFileNameTakenByAFolder",
                   [](const fs::path& root, const fs::path& out) {
                       const std::string in = (root / "good.dor").string();
                       writeThreeAnalyses(in);
                       fs::create_directory(out / "CuCoNiss.dat");
                       return std::vector<std::string>{in, out.string(), "CuCoNiss.dat"};
                   }}),
    [](const ::testing::TestParamInfo<FailingRun>& testCase) { return testCase.param.name; });

TEST(CliRun, WritesTheResultsAndThe57DataFilesAndPrintsOneLinePerRow) {
    test::TempDir root;
    const fs::path input = root.path() / "three.dor";
    writeThreeAnalyses(input);
    const fs::path out = root.path() / "out";
    fs::create_directory(out);
    test::writeFile(out / "results.tsv", "earlier results\n");

    const CliResult r = run({"calc", input.string(), "--out", out.string()});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // Row number, then the oxyspinel, thiospinel and selenospinel species.
    EXPECT_EQ(r.out, "1\tChromite\t\t\n2\t\tCarrollite\t\n3\t\t\tTyrrellite\n");

    const std::set<std::string> names = test::namesIn(out);
    EXPECT_EQ(names.size(), 59u);
    EXPECT_EQ(names.count("results.tsv"), 1u);
    EXPECT_EQ(names.count("checks.tsv"), 1u);
    // One line of checks per analysed block, and the summary on stderr.
    const std::string checks = test::readFile(out / "checks.tsv");
    EXPECT_EQ(std::count(checks.begin(), checks.end(), '\n'), 4);
    EXPECT_NE(checks.find("\n1\tChr 1\toxyspinel\t"), std::string::npos) << checks;
    EXPECT_NE(checks.find("\n2\tCarr 2\tthiospinel\t"), std::string::npos) << checks;
    EXPECT_NE(r.err.find("analyses flagged"), std::string::npos) << r.err;
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with(".dat"); }),
              57);

    const std::string tsv = test::readFile(out / "results.tsv");
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 5);  // two heading rows, three rows
    EXPECT_EQ(tsv.rfind("Qarvelion\t1\t2\t", 0), 0u);
    EXPECT_NE(tsv.find("\nChr 1\t"), std::string::npos);
    EXPECT_NE(test::readFile(out / "MgFeCrAl100.dat").find("\r\nChr 1 "), std::string::npos);
    EXPECT_NE(test::readFile(out / "CuNiCoFets.dat").find("\r\nCarr 2 "), std::string::npos);
}

// A magnetite without Al2O3 in the last row, below oxides that have it: it
// is calculated and named, not left out of the run.
TEST(CliRun, AMagnetiteWithoutAl2O3InTheLastRowIsCalculated) {
    test::TempDir root;
    const fs::path input = root.path() / "mt.dor";
    AnalysisSheet sheet = test::chromiteSheet();
    sheet.setText(4, 1, "Mt-1");
    sheet.setText(4, 13, "93.1");
    ASSERT_TRUE(writeAnalysisFile(input, sheet));
    const CliResult r = run({"calc", input.string(), "--out", (root.path() / "out").string()});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "1\tChromite\t\t\n2\t\t\t\n3\t\t\t\n4\tMagnetite\t\t\n");
}

TEST(CliRun, MakesAMissingOutputFolder) {
    test::TempDir root;
    const fs::path input = root.path() / "three.dor";
    writeThreeAnalyses(input);
    const fs::path out = root.path() / "new" / "folder";
    const CliResult r = run({"calc", input.string(), "--out", out.string()});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(test::namesIn(out).size(), 59u);  // results, checks, 57 data files
}

TEST(CliRun, WritesIntoTheWorkingFolderWithoutOut) {
    test::TempDir root;
    const fs::path input = root.path() / "three.dor";
    writeThreeAnalyses(input);
    const fs::path out = root.path() / "here";
    fs::create_directory(out);
    const fs::path cwd = fs::current_path();
    fs::current_path(out);
    const CliResult r = run({"calc", input.string()});
    fs::current_path(cwd);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(test::namesIn(out).size(), 59u);  // results, checks, 57 data files
}

TEST(CliRun, ASecondRunReplacesTheFirstRunsFiles) {
    test::TempDir root;
    const fs::path out = root.path() / "out";
    fs::create_directory(out);
    const fs::path first = root.path() / "first.dor";
    writeThreeAnalyses(first);
    ASSERT_EQ(run({"calc", first.string(), "--out", out.string()}).status, kExitOk);

    AnalysisSheet sheet;
    sheet.capCell();
    sheet.setText(1, 1, "Spl only");
    sheet.setText(1, 5, "72");
    sheet.setText(1, 14, "28");
    const fs::path second = root.path() / "second.dor";
    ASSERT_TRUE(writeAnalysisFile(second, sheet));
    const CliResult r = run({"calc", second.string(), "--out", out.string()});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "1\tSpinel\t\t\n");

    EXPECT_EQ(test::namesIn(out).size(), 59u);  // results, checks, 57 data files
    const std::string tsv = test::readFile(out / "results.tsv");
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 3);
    EXPECT_EQ(tsv.find("Chr 1"), std::string::npos);
    const std::string chromites = test::readFile(out / "MgFeCrAl100.dat");
    EXPECT_EQ(chromites.find("\r\n"), chromites.size() - 2);  // header only
}

TEST(CliSettings, ALocaleWithoutDigitGroupingGivesCommaAndPeriod) {
    const char* previous = std::getenv("LC_ALL");
    const std::string saved = previous != nullptr ? previous : "";
    for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
        ::setenv("LC_ALL", locale, 1);
        const NumberFormatSettings s = numberSettingsFromEnvironment();
        EXPECT_EQ(s.groupSeparator, ",") << locale;
        EXPECT_EQ(s.decimalSeparator, ".") << locale;
    }
    if (previous != nullptr) {
        ::setenv("LC_ALL", saved.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

}  // namespace
}  // namespace qarv

namespace qarv {
namespace {

// A workbook laid out like the analysis sheet: row 1 the titles, column A
// the row numbers, as a saved sheet is exported.
Workbook workbookOfSheet(const AnalysisSheet& sheet) {
    Workbook book;
    book.addSheet("Notes");  // the analyses are on the active, second sheet
    Worksheet& data = book.addSheet("Analyses");
    book.activeSheet = 1;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        for (int c = 0; c < 60; ++c) setCellText(data, r + 1, c + 1, sheet.text(r, c));
    }
    setCellText(data, 1, 62, "beyond the block");  // column BJ is not read
    return book;
}

TEST(CliWorkbooks, AWorkbookLaidOutLikeTheSheetCalculatesAsTheAnalysisFileDoes) {
    test::TempDir root;
    const fs::path dor = root.path() / "three.dor";
    writeThreeAnalyses(dor);
    AnalysisSheet sheet;
    ASSERT_TRUE(openAnalysisFile(sheet, dor).ok);
    const fs::path xlsx = root.path() / "three.xlsx";
    ASSERT_EQ(writeXlsxFile(workbookOfSheet(sheet), xlsx), 0);

    const fs::path fromDor = root.path() / "dor", fromXlsx = root.path() / "xlsx";
    ASSERT_EQ(run({"calc", dor.string(), "--out", fromDor.string()}).status, kExitOk);
    const CliResult r = run({"calc", xlsx.string(), "--out", fromXlsx.string()});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "1\tChromite\t\t\n2\t\tCarrollite\t\n3\t\t\tTyrrellite\n");
    EXPECT_EQ(test::readFile(fromXlsx / "results.tsv"), test::readFile(fromDor / "results.tsv"));
    EXPECT_EQ(test::readFile(fromXlsx / "CuCoNiss.dat"), test::readFile(fromDor / "CuCoNiss.dat"));
}

TEST(CliWorkbooks, XlsxOutputHoldsTheTableWithNumbersAsNumbers) {
    test::TempDir root;
    const fs::path dor = root.path() / "three.dor";
    writeThreeAnalyses(dor);
    const fs::path out = root.path() / "out";
    const fs::path xlsx = root.path() / "Output.xlsx";
    const CliResult r = run({"calc", dor.string(), "--out", out.string(), "--xlsx", xlsx.string()});
    ASSERT_EQ(r.status, kExitOk) << r.err;

    const WorkbookReadResult book = readWorkbookFile(xlsx);
    ASSERT_TRUE(book.ok()) << book.message;
    const Worksheet& sheet = book.book.sheets.at(0);
    EXPECT_EQ(cellText(sheet, 1, 1), "Qarvelion");
    EXPECT_EQ(cellText(sheet, 2, 1), "Sample No");
    EXPECT_EQ(cellText(sheet, 3, 1), "Chr 1");
    const Cell* al2o3 = findCell(sheet, 3, 5);  // table column 4
    ASSERT_NE(al2o3, nullptr);
    EXPECT_EQ(al2o3->kind, Cell::Kind::Number);
    EXPECT_EQ(al2o3->number, 15);
    EXPECT_EQ(cellText(sheet, 3, 78), "Chromite");  // table column 77

    const CliResult bad = run({"calc", dor.string(), "--out", out.string(), "--xlsx",
                               (root.path() / "no such folder" / "x.xlsx").string()});
    EXPECT_EQ(bad.status, kExitFailure);
    EXPECT_NE(bad.err.find("x.xlsx"), std::string::npos);
}

TEST(CliWorkbooks, AFileThatOnlyLooksLikeAWorkbookIsRefused) {
    test::TempDir root;
    const fs::path fake = root.path() / "fake.xlsx";
    test::writeFile(fake, std::string("PK\x03\x04", 4) + "not really a zip");
    const CliResult r = run({"calc", fake.string(), "--out", (root.path() / "out").string()});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("fake.xlsx"), std::string::npos);
    EXPECT_FALSE(fs::exists(root.path() / "out" / "results.tsv"));
}

}  // namespace
}  // namespace qarv

namespace qarv {
namespace {

// The rows of a results.tsv without its row-number column: calc numbers the
// sheet's rows, batch the input's.
std::vector<std::string> resultRows(const fs::path& file) {
    std::vector<std::string> rows;
    std::istringstream in(test::readFile(file));
    std::string line;
    while (std::getline(in, line)) rows.push_back(line.substr(line.find('\t')));
    return rows;
}

// The same header-named analyses (titles in capitals, total iron as FeOT,
// columns the sheet has no place for) as CSV, TSV, .xlsx and .xls, written
// here, and as LibreOffice's .ods and a semicolon CSV with decimal commas,
// as fixtures.
enum class Written { Csv, Tsv, Xlsx, Xls, OdsFixture, SemicolonFixture };

void writeAs(const fs::path& csv, const fs::path& path, Written kind) {
    if (kind == Written::OdsFixture || kind == Written::SemicolonFixture) {
        fs::copy_file(
            csv.parent_path() /
                (kind == Written::OdsFixture ? "georoc_slice.ods" : "georoc_slice_semicolon.csv"),
            path);
        return;
    }
    const std::string text = test::readFile(csv);
    if (kind == Written::Csv) {
        test::writeFile(path, text);
        return;
    }
    std::vector<std::vector<std::string>> table;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        for (char ch : line) {
            if (ch == '"') {
                quoted = !quoted;
            } else if (ch == ',' && !quoted) {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell.push_back(ch);
            }
        }
        cells.push_back(cell);
        table.push_back(cells);
    }
    if (kind == Written::Tsv) {
        std::string out;
        for (const auto& row : table) {
            for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "\t" : "") + row[i];
            out += "\n";
        }
        test::writeFile(path, out);
        return;
    }
    Workbook book;
    Worksheet& ws = book.addSheet("Spinels");
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            const std::string& v = table[r][c];
            char* end = nullptr;
            const double number = std::strtod(v.c_str(), &end);
            const int row = static_cast<int>(r) + 1, column = static_cast<int>(c) + 1;
            if (r > 0 && !v.empty() && end == v.c_str() + v.size()) {
                setCellNumber(ws, row, column, number);
            } else if (!v.empty()) {
                setCellText(ws, row, column, v);
            }
        }
    }
    const int status = kind == Written::Xlsx ? writeXlsxFile(book, path) : writeXlsFile(book, path);
    ASSERT_EQ(status, 0);
}

class HeaderNamedInput : public ::testing::TestWithParam<std::pair<Written, std::string>> {};

TEST_P(HeaderNamedInput, CalcReadsItByItsTitlesAsBatchDoes) {
    test::TempDir root;
    const fs::path input = root.path() / ("analyses" + GetParam().second);
    writeAs(fs::path(QARVELION_TEST_DATA_DIR) / "batch" / "georoc_slice.csv", input,
            GetParam().first);
    const CliResult calc = run({"calc", input.string(), "--out", (root.path() / "c").string()});
    ASSERT_EQ(calc.status, 0) << calc.err;
    EXPECT_NE(calc.err.find("columns used: \"SAMPLE\" as sample name, \"SIO2\" as SiO2"),
              std::string::npos)
        << calc.err;
    EXPECT_NE(calc.err.find("9 analyses read into the sheet"), std::string::npos) << calc.err;
    const CliResult batch = run({"batch", input.string(), "--out", (root.path() / "b").string()});
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(resultRows(root.path() / "c" / "results.tsv"),
              resultRows(root.path() / "b" / "results.tsv"));
}

INSTANTIATE_TEST_SUITE_P(Formats, HeaderNamedInput,
                         ::testing::Values(std::pair{Written::Csv, std::string(".csv")},
                                           std::pair{Written::Tsv, std::string(".tsv")},
                                           std::pair{Written::Xlsx, std::string(".xlsx")},
                                           std::pair{Written::Xls, std::string(".xls")},
                                           std::pair{Written::OdsFixture, std::string(".ods")},
                                           std::pair{Written::SemicolonFixture,
                                                     std::string("_semicolon.csv")}),
                         [](const auto& testCase) {
                             std::string name = testCase.param.second.substr(1);
                             for (char& c : name) c = c == '.' ? '_' : c;
                             return name;
                         });

TEST(CliRun, ATableThatFitsNeitherLayoutIsRefusedWithWhatWasExpected) {
    test::TempDir root;
    const fs::path input = root.path() / "notes.csv";
    test::writeFile(input, "Label,Value\nx,1\n");
    const CliResult r = run({"calc", input.string(), "--out", (root.path() / "o").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("expected the analysis sheet's layout"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(root.path() / "o" / "results.tsv"));
}

}  // namespace
}  // namespace qarv

namespace qarv {
namespace {

// A German or French spreadsheet's CSV: semicolons and decimal commas,
// header-named; and the same analyses laid out like the sheet.
TEST(CliRun, CalcReadsSemicolonsAndDecimalCommasAsBatchReadsCommasAndPoints) {
    test::TempDir root;
    const fs::path data = fs::path(QARVELION_TEST_DATA_DIR) / "batch";
    const CliResult calc = run({"calc", (data / "georoc_slice_semicolon.csv").string(), "--out",
                                (root.path() / "c").string()});
    ASSERT_EQ(calc.status, 0) << calc.err;
    const CliResult batch =
        run({"batch", (data / "georoc_slice.csv").string(), "--out", (root.path() / "b").string()});
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(resultRows(root.path() / "c" / "results.tsv"),
              resultRows(root.path() / "b" / "results.tsv"));
}

TEST(CliRun, ASheetLaidOutCsvWithDecimalCommasReadsItsNumbers) {
    test::TempDir root;
    const fs::path input = root.path() / "sheet.csv";
    test::writeFile(input,
                    "Row No;Sample No [Oxyspinel];SiO2;TiO2;GeO2;Al2O3;Ti2O3;Cr2O3;V2O3;Fe2O3;"
                    "Mn2O3;Co2O3;VO;FeO;MgO\n"
                    "1;Chr 1;0,1;0,2;0;15,5;0;50,25;0;0;0;0;0;20;12\n");
    const CliResult r = run({"calc", input.string(), "--out", (root.path() / "o").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Row 1's SiO2, TiO2 and Al2O3 as the results table shows them, not cut at the comma.
    const std::vector<std::string> rows = resultRows(root.path() / "o" / "results.tsv");
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[2].substr(0, 26), "\t0.100\t0.200\t0.000\t15.500\t") << rows[2];
}

}  // namespace
}  // namespace qarv
