/*
 * Runs the command-line program. runCli picks the command from the first argument and answers help
 * and version requests. It parses calc's options itself and passes batch to batch(), which fills
 * BatchOptions and hands them to runBatch. calc loads the input into an AnalysisSheet and runs
 * runCalculation with a CliHost, which collects the results table, the checks lines, the summary
 * and the tidy rows. Every output is staged in a staging folder or a temporary workbook, then
 * moved into place, and the species lines are printed. All errors go through fail, and
 * numberSettingsFromEnvironment reads the LC_NUMERIC separators once and then resets the locale to
 * "C".
 */
#include "cli.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <fstream>
#include <iterator>
#include <system_error>

#include "batch/batch_run.h"
#include "batch/sheet_import.h"
#include "calc/calculation_run.h"
#include "calc/ferric_ratio.h"
#include "common/atomic_file.h"
#include "common/run_files.h"
#include "common/staged_files.h"
#include "diagrams/diagram_data_files.h"
#include "results/results_workbook.h"
#include "results/row_checks.h"
#include "results/tidy_table.h"
#include "sheet/analysis_file.h"
#include "spreadsheet/workbook_file.h"
#include "spreadsheet/workbook_import.h"

namespace qarv {
namespace fs = std::filesystem;
namespace {

// Written to out for --help, -h or help, and to err with a failure status when there are no
// arguments at all, so it is the only description a user gets of both commands and their options.
constexpr const char* kUsage =
    R"USAGE(Usage: qarvelion-cli calc FILE [--out DIR] [--xlsx RESULTS.xlsx] [--tidy TABLE]
                          [--fe3-ratio X]
       qarvelion-cli batch INPUT... [--out DIR] [--results FILE.tsv|.csv|.xlsx]
                           [--separator ','|';'|tab] [--decimal '.'|','] [--tidy TABLE]
                           [--fe3-ratio X] [--jobs N] [--uncertainty] [--draws N]
                           [--seed N] [--sigma FILE]
       qarvelion-cli --help | --version

FILE is an analysis file (.dor), a workbook (.xlsx, .xls, .ods or .fods,
told apart by content whatever the name) or delimited text (.csv, .tsv),
loaded as the desktop program's Load commands load it: laid out like the
analysis sheet (titles in row 1 with "Row No" first, row numbers in column A;
the block A1:BH201 of the active sheet is taken), or with columns titled by
oxide or element as batch reads them, one analysis per sheet row up to the
sheet's 200 (the columns used and ignored are listed on stderr; more rows
are reported, not loaded). A first row that fits neither is refused.

Recalculates every analysis of the file into a spinel formula
(3 cations and 4 oxygens with ferric iron by charge balance; S = 4 or Se = 4)
and names it after the IMA (2019) nomenclature of the spinel supergroup,
exactly as the desktop program's "Open File to Calculate" does.

Writes into DIR (default: the current folder; made if missing):
  results.tsv   the whole results table: the column numbers, the column
                titles, then one line per calculated row; 171 cells joined
                by tabs, UTF-8, LF line ends
  checks.tsv    the checks of every analysed block: a line each with the
                row number, sample name, block, the flags raised (total
                outside 97-103 wt%, charge the estimate could not place,
                monovalent cations, a name within 0.01 apfu of a threshold,
                no species, block not shown), the total, the cation sum on
                4 oxygens, the unplaced charge, the monovalent cations, the
                species, the decisions it rests on, the species on the other
                side of the nearest one and the distance to it,
                Mg/(Mg+Fe2+) and Fe3+/(Fe3+ + Fe2+) unrounded, and the
                reason in words where there is no name; plain numbers in C
                format, tabs, UTF-8, LF line ends
  *.dat         the 57 diagram data files of the run (Windows-1252, CR LF)

With --xlsx, also writes the results table to that workbook, as the desktop
program sends it: every cell in place, numbers as numbers with the number
format that shows the table's text, everything else as text.

Prints one line per calculated row: the row number and the oxyspinel,
thiospinel and selenospinel species, separated by tabs (empty where the
row holds no such analysis).

Numbers are written with the digit-group and decimal characters of the
LC_NUMERIC locale ("," and "." where it defines no digit grouping, as in C).

Exit status: 0 on success; 2 when the file cannot be read or is no analysis
file or workbook, or the output cannot be written (nothing is replaced then).

batch calculates any number of analyses from any number of inputs (.csv,
.tsv, .xlsx, .xls, .ods, .fods or .dor), each row as calc calculates a row of
the sheet, in flat memory whatever the number of rows (an .xls or .fods is
read whole first). Every row that holds anything is calculated (no 200-row
limit); rows are numbered 1, 2, 3 ... over all inputs in the order given,
the rows of each file continuing after those of the one before. Two layouts, told apart by the header row:
  - the analysis sheet's own: a first title "Row No" or "Sample No
    [Oxyspinel]" (a saved or exported sheet); columns by position, all three
    blocks side by side. A .dor file is always read this way.
  - columns titled by oxide or element in any order ("SiO2", "SIO2(WT%)",
    "FeO", "FEOT"/"FeO*"/"FeO(t)" as total iron, "Cu", "S", "Se" ...) and a
    sample-name column ("Sample", "Sample No", "Name", "Comment", "Label").
    Each row is one analysis: oxyspinel when any oxide is non-zero, else
    thiospinel when S is non-zero, else selenospinel when Se is non-zero; a
    column titled "Block" ("Oxyspinel", "Thiospinel", "Selenospinel") says
    otherwise. Without a sample-name column a row is named by its number.
Columns that are not used are listed once; a cell that is no number is
reported with its row and column and read as the sheet reads it.

Ferric iron is estimated by charge balance (Droop 1987) where iron is given
as FeO alone. A measured Fe3+/ΣFe replaces the estimate: batch reads it per
analysis from a column titled "Fe3+/ΣFe", "Fe3+/FeT", "Fe3/FeT" or
"Fe3+/Fetot" (any case; values 0-1, or 0-100 when the title has "%"), and
--fe3-ratio X (0 to 1) gives one for every analysis of a calc or batch run.
The analysed iron (FeO + Fe2O3/1.1113) is split into FeO and Fe2O3 by the
ratio and the row is calculated as if both had been entered; a row's own
ratio wins over --fe3-ratio, and a row whose ratio cell is empty takes
--fe3-ratio or else the estimate. A ratio that is no number or lies outside
0-1 refuses the run with its row (exit status 2). checks.tsv (fe3_source)
and the tidy table (ox_fe3_source) say for each analysis "estimate",
"entered", "measured" or "fixed". calc reads the analysis sheet, which has
no ratio column: a ratio column of its input is not kept (it says so), and
only --fe3-ratio applies.

Delimited text (.csv, .tsv) is read whatever its name says: the field
separator (",", ";" or tab) and the decimal character ("." or ",", as in
"55,12") are found from the header and the first 20 rows, and the log says
what was found ("fields separated by ';', decimal comma"). A file whose
header and rows use different separators, or with a column whose numbers
use both decimal characters, is refused with the line. --separator and
--decimal give them instead, for every delimited input of the run.

Writes into DIR the 57 diagram data files and checks.tsv (as calc does), and
the results table (two heading rows, then one row of 171 cells per analysis)
to --results (default DIR/results.tsv): .tsv as results.tsv, .csv (RFC 4180,
UTF-8) or .xlsx. Both commands end with a summary of the checks on stderr.

With --tidy TABLE (.csv, .tsv or .xlsx), both commands also write the tidy
table for analysis software (pandas, R): one header row of unique names
(row, sample, ox_SiO2_wt, ox_Fe3_apfu, ox_species, thio_Cu_apfu,
sel_species, the checks as ox_flags, ox_margin ...; the help's "The tidy
table" describes every column), then one row per analysis (rows without any
value are left out), no spacer columns, numbers unrounded as the shortest
text that reads back as the same number, in C format whatever the locale,
and empty cells where a block holds no analysis or is not shown. .csv is
RFC 4180 with commas and LF line ends, UTF-8; .tsv has tabs, and tabs or
line breaks inside texts become spaces; .xlsx holds numbers as numbers.

With --uncertainty, batch also writes uncertainty.tsv to DIR: each oxyspinel
analysis (not those below 80 wt%, which the results do not show) is drawn
--draws N times (default 1000) within its errors, normal with 1 sigma per
oxide from the analysis's own error columns ("SiO2 sd", "SiO2_1s", "SiO2 err"
...; see the help) or else the run-wide table of relative errors by
concentration (default:
1 % from 10 wt%, 3 % from 1 wt%, 10 % from 0.1 wt%, 30 % below; --sigma FILE
gives another, one "FROM RELATIVE" line per band, e.g. "10 0.01"), values
below 0 set to 0, and recalculated and named each time. It holds the mean
and 1 sigma of every apfu, Fe3+/(Fe3+ + Fe2+), Cr/(Cr + Al), Mg/(Mg + Fe2+)
and the charge the estimate could not place, the species the draws reach
with their shares, and the name confidence: the share that give the
analysis's own name, flagged below 0.95. --seed N (default 1) makes a run
reproducible bit for bit. --draws, --seed and --sigma imply --uncertainty.

batch works out the rows with --jobs N threads (default: one for each core
it may use): each takes the next rows in turn, works them out and writes
them in input order; every output is the same, byte for byte, for any N.

In the .tsv and .csv files (results, checks and tidy table), a text cell such as a
sample name that begins with "=", "+", "-", "@", a tab or a carriage return
is written with a leading apostrophe, so that a spreadsheet opening the file
shows it as text instead of running it as a formula; numbers ("-0.12") are
written as they are, and workbooks (.xlsx) hold texts as texts.

No output may be a file the same run reads, however the name reaches it
(another spelling of the path, a symbolic or hard link), and no file may be
written twice; the run is refused then before anything is written. An
output's format follows its name: --xlsx takes a name ending in .xlsx,
--results one ending in .tsv, .csv or .xlsx, --tidy one ending in .csv, .tsv
or .xlsx.
)USAGE";

// The command-line run: the sheet was loaded as Open File loads it, so the
// run calculates it as it stands.
class CliHost : public RunHost {
  public:
    // The source name is what the run sees as the dialog's file name. The folder is where the
    // diagram data files go; calc passes its staging folder. The tidy writer is borrowed, not
    // owned, and calc keeps it alive for the whole run.
    CliHost(std::string source, fs::path folder, NumberFormatSettings settings,
            TidyFileWriter* tidy, std::optional<double> fe3Ratio)
        : source_(std::move(source)),
          folder_(std::move(folder)),
          settings_(std::move(settings)),
          tidy_(tidy),
          fe3Ratio_(fe3Ratio) {}

    // There is no window here, so the screen, dialog, panel and pending-error hooks do nothing;
    // calc finds file errors afterwards in the RunReport's fileErrors.
    void setScreenTitle(std::string_view) override {}
    ResultsTable& resultsTable() override { return table_; }
    void setRunConstants(std::string_view, std::string_view, std::string_view) override {}
    // Always true, because calc loads the sheet before the host is made and stops earlier if
    // loading fails.
    bool analysisFileOpened() const override { return true; }
    void showOpenDialog(std::string_view) override {}
    // Holds the input's absolute path when fs::absolute succeeded in calc, else the name as typed.
    std::string fileDialogName() const override { return source_; }
    void setFilePanel(std::string_view) override {}
    void showResultsWindow() override {}
    void showSourceFile(std::string_view) override {}
    void reportPendingError() override {}
    // The staging folder in calc, so the diagram data files stay out of the output folder until
    // every output is complete.
    fs::path diagramFolder() const override { return folder_; }
    NumberFormatSettings numberSettings() const override { return settings_; }
    // Empty without --fe3-ratio, so the run falls back to its charge-balance estimate.
    std::optional<double> fixedFerricRatio() const override { return fe3Ratio_; }
    // checkRow must refresh rowChecks_ first: the summary, the checks lines and the tidy row all
    // read the same reused RowChecks and would otherwise get the previous row's flags.
    void rowCalculated(int sheetRow, const RowInput&, const RowResults& results) override {
        checkRow(results, rowChecks_);
        summary_.add(rowChecks_);
        appendChecksLines(checks_, sheetRow, results, rowChecks_);
        if (tidy_ != nullptr) tidy_->writeRow({sheetRow, results, rowChecks_});
    }

    // Read only after runCalculation returns, when every row has been appended and checked.
    const ResultsTable& table() const { return table_; }
    const std::string& checks() const { return checks_; }
    const ChecksSummary& summary() const { return summary_; }

  private:
    // Starts as the header, so checks.tsv has its header line even when no row is calculated.
    std::string checks_ = checksFileHeader();
    RowChecks rowChecks_;  // reused from row to row
    ChecksSummary summary_;
    std::string source_;
    fs::path folder_;
    NumberFormatSettings settings_;
    TidyFileWriter* tidy_;  // null without --tidy
    std::optional<double> fe3Ratio_;
    // Filled by the run through resultsTable(); calc later writes it out as TSV, as a workbook and
    // as the printed species lines.
    ResultsTable table_;
};

// Prefixes the message with the program name and returns kExitFailure, so every caller can simply
// return it.
int fail(std::ostream& err, const std::string& message) {
    err << "qarvelion-cli: " << message << "\n";
    return kExitFailure;
}

// Why a --tidy name is refused: its extension names no format the table is
// written in.
std::string tidyNameError(const std::string& name) {
    // An empty result means the name is accepted. calc later dereferences tidyFileKindOf for the
    // same name and relies on this check having passed in runCli.
    if (tidyFileKindOf(name)) return {};
    return "--tidy writes a table as " + std::string(kTidyFileNames) +
           ": give a name ending in one of them, not '" + name + "'";
}

// Loads the input as Open File loads an analysis file, or, for a workbook or
// delimited text, as the Load commands do: laid out like the sheet, the block
// A1:BH201 of the workbook's active sheet; columns named by oxide or
// element, one analysis per sheet row. What was read is told on err.
bool loadInput(AnalysisSheet& sheet, const std::string& input, std::ostream& err,
               std::string& error) {
    // The extension is lower-cased so that names such as DATA.CSV or x.Tsv take the delimited
    // path.
    std::string ext = fs::path(input).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Workbook detection is asked before the extension is looked at, so a file it recognises is
    // read as a workbook whatever its name.
    const bool workbook = workbookFileKind(input) != WorkbookFileKind::Unknown;
    // These four extensions, and any workbook, go through the sheet importers; every other name is
    // opened as an analysis file below.
    if (workbook || ext == ".csv" || ext == ".tsv" || ext == ".tab" || ext == ".txt") {
        SheetImport imported;
        // newSheet is called before either importer writes into the sheet.
        newSheet(sheet);
        if (workbook) {
            WorkbookReadLimits limits;
            limits.maxRows = kImportReadRows;  // the sheet takes the top of the sheet
            // Only limits.maxRows rows are read, however long the sheet is.
            const WorkbookReadResult book = readWorkbookFile(input, limits);
            // A workbook that reads but holds no sheet is refused too; an empty message from the
            // reader is replaced by a generic one.
            if (!book.ok() || book.book.sheets.empty()) {
                error = book.message.empty() ? "not a readable workbook" : book.message;
                return false;
            }
            // The active sheet index is clamped to the last sheet. With 3 sheets and activeSheet
            // 5, min(5, 2) picks index 2; the empty case was refused above.
            imported = importWorksheet(
                book.book.sheets[std::min(book.book.activeSheet, book.book.sheets.size() - 1)],
                sheet);
        } else {
            // Only .csv is read as Csv; .tsv, .tab and .txt are all read as Tsv.
            imported = importDelimited(
                input, ext == ".csv" ? DelimitedFormat::Csv : DelimitedFormat::Tsv, sheet);
        }
        if (!imported.ok()) {
            error = imported.error;
            return false;
        }
        // The column lines are told only for the header-named layout, each prefixed with the
        // input's name; a sheet-layout import prints nothing.
        if (imported.kind == BatchLayoutKind::HeaderNamed) {
            for (const std::string& line : imported.lines) err << input << ": " << line << "\n";
        }
        return true;
    }
    // Any other extension, .dor among them, is opened as an analysis file, and its error text is
    // passed up unchanged.
    const AnalysisFileText file = openAnalysisFile(sheet, input);
    if (!file.ok) error = file.error;
    return file.ok;
}

int calc(const std::string& input, const fs::path& outDir, const std::string& xlsx,
         const std::string& tidy, std::optional<double> fe3Ratio, std::ostream& out,
         std::ostream& err, const NumberFormatSettings& settings) {
    // No output may replace the input, whatever name reaches it.
    std::vector<RunOutput> outputs = outputFolderFiles(outDir);
    // Each output is paired with the option that brought it in. results.tsv goes under "--out"
    // beside the other folder files from outputFolderFiles.
    outputs.push_back({outDir / kResultsFileName, "--out"});
    if (!xlsx.empty()) outputs.push_back({xlsx, "--xlsx"});
    if (!tidy.empty()) outputs.push_back({tidy, "--tidy"});
    // Checked before the input is even loaded, so a clash between an output and the input ends the
    // run with nothing written.
    if (const std::string conflict = runFilesConflict({input}, outputs); !conflict.empty()) {
        return fail(err, conflict + " (nothing was written)");
    }

    AnalysisSheet sheet;
    std::string error;
    if (!loadInput(sheet, input, err, error)) {
        return fail(err, "cannot read '" + input + "': " + error);
    }

    // A missing output folder is made; anything else in its place is an error.
    std::error_code ec;
    // ec records a failure of exists or create_directories, and is_directory decides. If outDir is
    // an existing plain file, exists is true, nothing is created and ec stays clear, so the
    // message reads "not a folder".
    if (!fs::exists(outDir, ec)) fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir)) {
        return fail(err, "cannot write to '" + outDir.string() +
                             "': " + (ec ? ec.message() : std::string("not a folder")));
    }
    // Every folder output is written into this staging folder first, and only replaceAll moves it
    // into outDir.
    StagingFolder staging;
    if (!staging.create(outDir, error)) {
        return fail(err, "cannot write to '" + outDir.string() + "': " + error);
    }
    // Stale staging folders that create removed are reported on err but do not stop the run.
    for (const std::string& name : staging.removedStale()) {
        err << "qarvelion-cli: " << staleStagingFolderMessage((outDir / name).string()) << "\n";
    }

    // The tidy table is written row by row as the run goes, under a
    // temporary name beside its target.
    TidyFileWriter tidyFile;
    // Opened before the run because rowCalculated writes each tidy row as it comes. The
    // dereference relies on tidyNameError having accepted this name in runCli.
    if (!tidy.empty() && !tidyFile.open(tidy, *tidyFileKindOf(tidy))) {
        return fail(err, "cannot write '" + tidy + "': " + tidyFile.error());
    }
    // ec is reused here; if the path cannot be made absolute, the name as typed is used.
    const fs::path absoluteInput = fs::absolute(input, ec);
    CliHost host(ec ? input : absoluteInput.string(), staging.path(), settings,
                 tidy.empty() ? nullptr : &tidyFile, fe3Ratio);
    // runCalculation drives the host: it fills its results table, calls rowCalculated once per row
    // and writes the diagram data files into the staging folder.
    const RunReport report = runCalculation(sheet, host);
    // Only the first file error is reported; the staging folder holds whatever was written and
    // nothing in outDir has changed yet.
    if (!report.fileErrors.empty()) {
        return fail(err, "cannot write to '" + outDir.string() + "': " + report.fileErrors.front());
    }
    // rowCalculated cannot stop the run, so a tidy write failure is found only here, after every
    // row.
    if (!tidy.empty() && !tidyFile.error().empty()) {
        return fail(err, "cannot write '" + tidy + "': " + tidyFile.error());
    }
    // results.tsv and checks.tsv are committed inside the staging folder, not yet in outDir.
    AtomicFile results(staging.path() / kResultsFileName);
    results.write(host.table().toTsv());
    if (!results.commit()) {
        return fail(
            err, "cannot write '" + (outDir / kResultsFileName).string() + "': " + results.error());
    }
    AtomicFile checks(staging.path() / kChecksFileName);
    checks.write(host.checks());
    if (!checks.commit()) {
        return fail(
            err, "cannot write '" + (outDir / kChecksFileName).string() + "': " + checks.error());
    }

    // The workbook may live in another folder: it is made complete under a
    // temporary name beside it before any output is put in place, so a
    // workbook that cannot be written leaves every old file as it was.
    const ResultsTable& table = host.table();
    // The destructor removes the temporary workbook on every early return below; clearing path
    // after it has been put in place keeps the finished workbook.
    struct TemporaryWorkbook {
        fs::path path;
        ~TemporaryWorkbook() {
            std::error_code ignored;
            if (!path.empty()) fs::remove(path, ignored);
        }
    } workbook;
    if (!xlsx.empty()) {
        std::string message;
        // createTemporaryBeside fills workbook.path and returns a non-zero error_code when no
        // temporary file can be made beside the target.
        if (const std::error_code made = createTemporaryBeside(xlsx, workbook.path)) {
            return fail(err, "cannot write '" + xlsx + "': " + made.message());
        }
        // A non-zero return from writeXlsxFile means failure, with the reason in message. The
        // workbook uses the same number settings as the text outputs.
        if (writeXlsxFile(resultsWorkbook(table, settings), workbook.path, &message) != 0) {
            return fail(err, "cannot write '" + xlsx + "': " + message);
        }
    }

    // The tidy table is finished and put in place first, so that a disk that
    // fills while it is finished replaces nothing.
    if (!tidy.empty() && !tidyFile.commit()) {
        return fail(err, "cannot write '" + tidy + "': " + tidyFile.error());
    }

    // Every file is complete: move them into place, all or none.
    std::vector<std::string> names;
    // The names to move are exactly the files staged above: every diagram data file, results.tsv
    // and checks.tsv.
    for (const DiagramDataFile& f : diagramDataFiles()) names.emplace_back(f.fileName);
    names.emplace_back(kResultsFileName);
    names.emplace_back(kChecksFileName);
    // error already names the file, so it is appended without quotes.
    if (!replaceAll(staging.path(), outDir, names, error)) {
        return fail(err, "cannot write " + error);
    }
    if (!xlsx.empty()) {
        // Runs only after the folder files are in place; the temporary workbook is swapped onto
        // the --xlsx name.
        if (const std::error_code placed = replaceWithTemporary(workbook.path, xlsx)) {
            return fail(err, "cannot write '" + xlsx + "': " + placed.message());
        }
        // Clearing the path stops the destructor from deleting the workbook that now stands at the
        // --xlsx name.
        workbook.path.clear();
    }
    // Table rows are offset by the heading rows, while the printed number starts at 1. With r = 0
    // the line reads table row kResultsHeadingRows and prints "1".
    for (int r = 0; r < report.rowsAppended; ++r) {
        const int tableRow = kResultsHeadingRows + r;
        out << (r + 1) << '\t' << table.text(tableRow, rc::kOxySpecies) << '\t'
            << table.text(tableRow, rc::kThioSpecies) << '\t'
            << table.text(tableRow, rc::kSelenoSpecies) << '\n';
    }
    // Said only when --fe3-ratio was given, because then no analysis of the run uses the estimate.
    if (fe3Ratio) {
        err << "qarvelion-cli: ferric iron: " << ferricRatioText(*fe3Ratio)
            << " for every oxyspinel analysis (--fe3-ratio), no charge-balance estimate\n";
    }
    // The run's report goes to err, so out holds nothing but the species lines and can be piped on
    // its own.
    err << "qarvelion-cli: " << report.rowsAppended << " rows calculated; results in "
        << (outDir / kResultsFileName).string() << ", checks in "
        << (outDir / kChecksFileName).string() << ", " << diagramDataFiles().size()
        << " diagram data files in " << outDir.string();
    if (!tidy.empty()) err << "; tidy table in " << tidy;
    err << "\n";
    // The summary counts the flags that rowCalculated added row by row.
    err << "qarvelion-cli: " << host.summary().text() << "\n";
    return kExitOk;
}

// More draws than this would take hours for a file of analyses.
constexpr std::uint64_t kMostDraws = 1000000;

// std::from_chars into an unsigned value rejects a sign ("-1", "+5"), an overflow, leading spaces
// and an empty text. The end check also refuses trailing text, so "12x" fails.
bool wholeNumber(const std::string& text, std::uint64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A small text file read whole; false when it cannot be read or is over
// a megabyte (no table of errors is).
bool readTextFile(const std::string& name, std::string& text) {
    // Opened in binary so the bytes reach parseSigmaTable without any line-end translation.
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    // The size limit is checked after the whole file has been read; a larger file is refused as
    // unreadable.
    return !in.bad() && text.size() <= (std::size_t{1} << 20);
}

// More threads than this would only wait for their turns to read and write.
constexpr unsigned kMostJobs = 256;

// Accepts 1 to kMostJobs only: "0" and "257" are refused, while "1" and "256" pass.
bool jobsNamed(const std::string& text, unsigned& jobs) {
    std::uint64_t value = 0;
    if (!wholeNumber(text, value) || value < 1 || value > kMostJobs) return false;
    jobs = static_cast<unsigned>(value);
    return true;
}

int batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
          const NumberFormatSettings& settings) {
    // The defaults of BatchOptions stand for every option not given; args[0] is "batch" itself, so
    // the loop starts at 1.
    BatchOptions options;
    options.settings = settings;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 >= args.size()) return fail(err, "--out needs a folder");
            options.outDir = args[++i];
        } else if (args[i] == "--results") {
            if (i + 1 >= args.size()) return fail(err, "--results needs a file name");
            options.resultsFile = args[++i];
        } else if (args[i] == "--separator") {
            // The short-circuit makes args[++i] run only when a value exists; a missing or unknown
            // value gives the same message.
            if (i + 1 >= args.size() || !separatorNamed(args[++i], options.dialect.separator)) {
                return fail(err, "--separator needs ',', ';' or tab");
            }
        } else if (args[i] == "--decimal") {
            if (i + 1 >= args.size() || !decimalNamed(args[++i], options.dialect.decimal)) {
                return fail(err, "--decimal needs '.' or ','");
            }
        } else if (args[i] == "--fe3-ratio") {
            if (i + 1 >= args.size()) return fail(err, "--fe3-ratio needs a number from 0 to 1");
            std::string refused;
            // ferricRatioOption returns an empty optional and fills refused when the text is no
            // number in range.
            options.fe3Ratio = ferricRatioOption(args[++i], refused);
            if (!options.fe3Ratio) return fail(err, refused);
        } else if (args[i] == "--uncertainty") {
            // Made only when absent, so a later --uncertainty keeps the draws, seed or sigma
            // already set by earlier options.
            if (!options.uncertainty) options.uncertainty.emplace();
        } else if (args[i] == "--draws" || args[i] == "--seed") {
            // --draws and --seed share the parsing. A seed may be any whole number that fits in 64
            // bits, while draws must lie from 1 to kMostDraws.
            const bool draws = args[i] == "--draws";
            std::uint64_t value = 0;
            if (i + 1 >= args.size() || !wholeNumber(args[++i], value) ||
                (draws && (value < 1 || value > kMostDraws))) {
                return fail(err, draws ? "--draws needs a whole number from 1 to " +
                                             std::to_string(kMostDraws)
                                       : std::string("--seed needs a whole number"));
            }
            // Either option on its own turns on the uncertainty run.
            if (!options.uncertainty) options.uncertainty.emplace();
            if (draws) {
                // The cast fits in an int because value was limited to kMostDraws above.
                options.uncertainty->draws = static_cast<int>(value);
            } else {
                options.uncertainty->seed = value;
            }
        } else if (args[i] == "--sigma") {
            // The sigma file is read and parsed while the options are parsed, so a bad table
            // refuses the run before runBatch touches any input.
            if (i + 1 >= args.size()) return fail(err, "--sigma needs a file name");
            const std::string name = args[++i];
            std::string text;
            if (!readTextFile(name, text)) return fail(err, "cannot read '" + name + "'");
            SigmaTable table;
            std::string error;
            if (!parseSigmaTable(text, table, error)) {
                return fail(err, "'" + name + "': " + error);
            }
            if (!options.uncertainty) options.uncertainty.emplace();
            // A later --sigma replaces an earlier one.
            options.uncertainty->sigma = std::move(table);
        } else if (args[i] == "--jobs") {
            if (i + 1 >= args.size() || !jobsNamed(args[++i], options.jobs)) {
                return fail(err,
                            "--jobs needs a whole number from 1 to " + std::to_string(kMostJobs));
            }
        } else if (args[i] == "--tidy") {
            if (i + 1 >= args.size()) return fail(err, "--tidy needs a file name");
            options.tidyFile = args[++i];
            // The name is stored first and checked right after; a refused name ends the run here.
            if (const std::string refused = tidyNameError(args[i]); !refused.empty()) {
                return fail(err, refused);
            }
        } else if (args[i] == "--help" || args[i] == "-h") {
            // Help prints the usage and succeeds wherever it stands, but any option before it that
            // failed has already ended the run.
            out << kUsage;
            return kExitOk;
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return fail(err, "unknown option '" + args[i] + "' (see qarvelion-cli --help)");
        } else {
            // Inputs keep their command-line order, which is the order in which batch numbers the
            // rows across files.
            options.inputs.emplace_back(args[i]);
        }
    }
    if (options.inputs.empty()) {
        return fail(err, "batch needs at least one input file (see qarvelion-cli --help)");
    }
    // runBatch writes its own log lines to err and reports failure through report.ok.
    const BatchReport report = runBatch(options, err);
    if (!report.ok) return fail(err, report.error + " (nothing was replaced)");
    return kExitOk;
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const NumberFormatSettings& settings) {
    // With no arguments the usage goes to err and the run fails, unlike an explicit help request.
    if (args.empty()) {
        err << kUsage;
        return kExitFailure;
    }
    // The word "help" is taken only as the first argument; inside calc or batch only --help and -h
    // are recognised.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        out << kUsage;
        return kExitOk;
    }
    if (args[0] == "--version") {
        // QARVELION_VERSION is joined to the literal at compile time, so it must expand to a
        // string literal.
        out << "qarvelion-cli " QARVELION_VERSION "\n";
        return kExitOk;
    }
    // batch receives the whole argument list and skips args[0] itself.
    if (args[0] == "batch") return batch(args, out, err, settings);
    if (args[0] != "calc") {
        return fail(err, "unknown command '" + args[0] + "' (see qarvelion-cli --help)");
    }
    std::string input;
    std::string xlsx;
    std::string tidy;
    std::optional<double> fe3Ratio;
    // Without --out, outputs go to the current folder.
    fs::path outDir = ".";
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 >= args.size()) return fail(err, "--out needs a folder");
            outDir = args[++i];
        } else if (args[i] == "--xlsx") {
            if (i + 1 >= args.size()) return fail(err, "--xlsx needs a file name");
            xlsx = args[++i];
        } else if (args[i] == "--fe3-ratio") {
            if (i + 1 >= args.size()) return fail(err, "--fe3-ratio needs a number from 0 to 1");
            std::string refused;
            fe3Ratio = ferricRatioOption(args[++i], refused);
            if (!fe3Ratio) return fail(err, refused);
        } else if (args[i] == "--tidy") {
            if (i + 1 >= args.size()) return fail(err, "--tidy needs a file name");
            tidy = args[++i];
            if (const std::string refused = tidyNameError(tidy); !refused.empty()) {
                return fail(err, refused);
            }
        } else if (args[i] == "--help" || args[i] == "-h") {
            out << kUsage;
            return kExitOk;
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return fail(err, "unknown option '" + args[i] + "' (see qarvelion-cli --help)");
        } else if (input.empty()) {
            input = args[i];
        } else {
            return fail(err, "calc takes one analysis file (see qarvelion-cli --help)");
        }
    }
    if (input.empty()) return fail(err, "calc needs an analysis file (see qarvelion-cli --help)");
    // The workbook name is checked only after every argument has been parsed, and before anything
    // is read or written.
    if (!xlsx.empty() && lowerExtension(xlsx) != ".xlsx") {
        return fail(err,
                    "--xlsx writes a workbook: give a name ending in .xlsx, not '" + xlsx + "'");
    }
    return calc(input, outDir, xlsx, tidy, fe3Ratio, out, err, settings);
}

// Reads the separators from the environment's LC_NUMERIC locale. When that locale cannot be set,
// the defaults of NumberFormatSettings are returned unchanged.
NumberFormatSettings numberSettingsFromEnvironment() {
    NumberFormatSettings settings;
    if (std::setlocale(LC_NUMERIC, "") == nullptr) return settings;
    const std::lconv* conv = std::localeconv();
    // Both separators are taken only when the locale defines a group separator. A locale with an
    // empty thousands_sep, such as C, leaves both defaults, even if its decimal point differs.
    if (conv != nullptr && conv->thousands_sep != nullptr && conv->thousands_sep[0] != '\0') {
        settings.groupSeparator = conv->thousands_sep;
        if (conv->decimal_point != nullptr && conv->decimal_point[0] != '\0') {
            settings.decimalSeparator = conv->decimal_point;
        }
    }
    // LC_NUMERIC is set back to "C" before returning, so number parsing and printing elsewhere in
    // the process keep the C format.
    std::setlocale(LC_NUMERIC, "C");
    return settings;
}

}  // namespace qarv
