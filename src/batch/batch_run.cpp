#include "batch/batch_run.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

#include "batch/batch_input.h"
#include "batch/sheet_import.h"
#include "calc/calculation_run.h"
#include "calc/row_calculation.h"
#include "common/buffered_file.h"
#include "common/read_number.h"
#include "common/staged_files.h"
#include "common/text_buffer.h"
#include "common/text_encoding.h"
#include "diagrams/diagram_data_files.h"
#include "results/results_file.h"
#include "results/results_layout.h"
#include "results/row_checks.h"
#include "results/sample_row.h"
#include "results/tidy_table.h"
#include "sheet/delimited_text.h"
#include "spreadsheet/workbook_file.h"

namespace qarv {
namespace fs = std::filesystem;
namespace {

// Longest cell text quoted in a note.
constexpr std::size_t kQuotedTextBytes = 40;

// A source of records: the rows of one input, the header first.
class RecordSource : public BatchRecord {
  public:
    virtual bool next() = 0;
    virtual std::size_t line() const = 0;  // where the current record starts
    virtual std::string error() const = 0;
};

class DelimitedSource : public RecordSource {
  public:
    bool open(const fs::path& path, DelimitedFormat format, const DelimitedDialect& dialect) {
        return reader_.open(path, format, {}, dialect);
    }
    bool next() override { return reader_.next(); }
    std::size_t line() const override { return reader_.line(); }
    std::string error() const override { return reader_.error(); }
    std::size_t size() const override { return reader_.fieldCount(); }
    std::string_view raw(std::size_t i) const override { return reader_.field(i); }
    std::string text(std::size_t i) const override { return reader_.fieldText(i); }
    char decimal() const override { return reader_.decimal(); }
    char separator() const { return reader_.separator(); }

  private:
    DelimitedReader reader_;
};

// The active sheet of an .xlsx workbook or an OpenDocument spreadsheet, row
// by row as it is unpacked: any number of rows in flat memory.
class SheetRowsSource : public RecordSource {
  public:
    explicit SheetRowsSource(std::unique_ptr<SheetRowReader> rows) : rows_(std::move(rows)) {}
    bool open() { return rows_->open(); }
    const std::string& sheetName() const { return rows_->sheetName(); }
    std::string message() const { return rows_->message(); }
    bool next() override { return rows_->next(); }
    std::size_t line() const override { return static_cast<std::size_t>(rows_->row()); }
    std::string error() const override { return rows_->message(); }
    std::size_t size() const override { return rows_->cells().size(); }
    std::string_view raw(std::size_t i) const override {
        return i < rows_->cells().size() ? std::string_view(rows_->cells()[i]) : std::string_view{};
    }
    std::string text(std::size_t i) const override { return std::string(raw(i)); }

  private:
    std::unique_ptr<SheetRowReader> rows_;
};

// The active sheet of a workbook, row by row (workbooks are read whole, within
// the workbook readers' bounds).
class WorksheetSource : public RecordSource {
  public:
    explicit WorksheetSource(Worksheet sheet)
        : sheet_(std::move(sheet)), at_(sheet_.cells.begin()) {}
    bool next() override {
        const int row = readWorksheetRow(sheet_, at_, cells_);
        if (row == 0) return false;
        row_ = row;
        return true;
    }
    std::size_t line() const override { return static_cast<std::size_t>(row_); }
    std::string error() const override { return {}; }
    std::size_t size() const override { return cells_.size(); }
    std::string_view raw(std::size_t i) const override {
        return i < cells_.size() ? std::string_view(cells_[i]) : std::string_view{};
    }
    std::string text(std::size_t i) const override { return std::string(raw(i)); }

  private:
    Worksheet sheet_;
    std::map<std::pair<int, int>, Cell>::const_iterator at_;
    int row_ = 0;
    std::vector<std::string> cells_;
};

std::string shortText(std::string text) {
    if (text.size() > kQuotedTextBytes) {
        text.erase(utf8PrefixLength(text, kQuotedTextBytes));
        text += "...";
    }
    return "\"" + text + "\"";
}

// Rows go through the run in chunks: read in input order, calculated,
// formatted and checked by the job that read them, and written in input
// order. Each row is worked out by itself, so the outputs are the same
// bytes for any number of jobs.
constexpr std::size_t kChunkRows = 64;

struct RowChunk {
    std::uint64_t firstNumber = 0;
    std::size_t count = 0;
    // kChunkRows records each, kept from chunk to chunk with their storage.
    std::vector<RowInput> inputs = std::vector<RowInput>(kChunkRows);
    std::vector<RowResults> results = std::vector<RowResults>(kChunkRows);
    std::vector<PackedSampleRow> rows = std::vector<PackedSampleRow>(kChunkRows);
    std::vector<RowChecks> checks = std::vector<RowChecks>(kChunkRows);
    std::string resultsLines;          // the results file's lines of the chunk's rows, as text
    TextBuffer checksLines;            // and their checks.tsv lines
    TextBuffer uncertaintyLines;       // and their uncertainty.tsv lines, when asked for
    DiagramLines diagramLines;         // and their lines of the diagram data files
    std::optional<TidyTextRows> tidy;  // and of a .csv or .tsv tidy table
    // Pieces of the diagram data files that the chunk's turn completed, to
    // be written after the turn; once written, their emptied texts serve the
    // next turn's pieces.
    std::vector<DiagramPiece> diagramPieces;
    // Where the chunk's turn placed its lines in the text files, to be
    // written there after the turn.
    std::uint64_t resultsAt = 0;
    std::uint64_t checksAt = 0;
    std::uint64_t tidyAt = 0;
    std::uint64_t uncertaintyAt = 0;
    long long tidyRows = 0;
    std::size_t uncertaintyRows = 0;
    std::size_t uncertaintyFlagged = 0;
};

// What the jobs need besides the rows.
struct ChunkSettings {
    const NumberFormatSettings& numbers;
    // The results file whose lines are composed with the rows; none for a
    // workbook (which is made row by row as the chunk is written).
    const ResultsFileWriter* resultsText;
    const UncertaintySettings* uncertainty;  // null: no uncertainty.tsv
    // A tidy table written as text, composed with the rows; none for no
    // table or a workbook (which is made row by row as the chunk is written).
    std::optional<TidyFileKind> tidyText;
};

void calculateChunk(RowChunk& chunk, const ChunkSettings& settings) {
    chunk.resultsLines.clear();
    chunk.checksLines.clear();
    chunk.uncertaintyLines.clear();
    chunk.diagramLines.clear();
    chunk.uncertaintyRows = chunk.uncertaintyFlagged = 0;
    chunk.tidyRows = 0;
    if (settings.tidyText) {
        if (!chunk.tidy) chunk.tidy.emplace(*settings.tidyText);
        chunk.tidy->text().clear();
    }
    RowNumbers numbers;  // behind the row being composed
    for (std::size_t i = 0; i < chunk.count; ++i) {
        const auto number = static_cast<long>(chunk.firstNumber + i);
        chunk.results[i] = calculateRow(chunk.inputs[i]);
        formatSampleRowInto(chunk.rows[i], chunk.results[i], settings.numbers, &numbers);
        if (settings.resultsText)
            settings.resultsText->appendRow(chunk.resultsLines, chunk.rows[i]);
        checkRow(chunk.results[i], chunk.checks[i]);
        appendChecksLines(chunk.checksLines, number, chunk.results[i], chunk.checks[i]);
        composeDiagramLines(chunk.diagramLines, settings.numbers, chunk.rows[i], chunk.results[i],
                            &numbers);
        if (settings.tidyText)
            chunk.tidyRows += chunk.tidy->append({number, chunk.results[i], chunk.checks[i]});
        bool flagged = false;
        if (settings.uncertainty != nullptr &&
            appendUncertaintyLine(chunk.uncertaintyLines, number, chunk.results[i],
                                  chunk.inputs[i].oxideErrors, *settings.uncertainty, flagged)) {
            ++chunk.uncertaintyRows;
            chunk.uncertaintyFlagged += flagged;
        }
    }
}

// The turns of the jobs of a run. Each job takes a chunk from the source in
// its turn, works it out by itself, and writes it in its turn, so the
// chunks are written in the order they were read. A chunk stays with the
// job (and the core) that read it, instead of going from a reading thread
// to a calculating one and back, each core waiting for memory the other had
// just written.
class ChunkTurns {
  public:
    // The number of the next chunk to read, or none once the source is done
    // or the run stopped. Call with readMutex held.
    std::optional<std::uint64_t> takeRead() {
        if (ended_ || stopped_) return std::nullopt;
        return nextRead_++;
    }
    // No chunk is read after this one; call with readMutex held.
    void endReading() { ended_ = true; }
    // Waits until every chunk before `chunk` is written (or the run stopped);
    // true when this chunk is to be written.
    bool waitToWrite(std::uint64_t chunk) {
        std::unique_lock lock(writeMutex_);
        written_.wait(lock, [&] { return nextWrite_ == chunk || stopped_; });
        return !stopped_;
    }
    // Whether `chunk` is to be written now, without waiting.
    bool isTurn(std::uint64_t chunk) {
        std::lock_guard lock(writeMutex_);
        return nextWrite_ == chunk && !stopped_;
    }
    // Hands the turn to the next chunk.
    void doneWriting() {
        {
            std::lock_guard lock(writeMutex_);
            ++nextWrite_;
        }
        written_.notify_all();
    }
    // Stops the run: nothing more is read or written.
    void stop() {
        {
            std::lock_guard lock(writeMutex_);
            stopped_ = true;
        }
        written_.notify_all();
    }
    bool stopped() const { return stopped_; }

    std::mutex readMutex;  // held while a chunk is read

  private:
    std::mutex writeMutex_;
    std::condition_variable written_;
    std::uint64_t nextRead_ = 0;
    std::uint64_t nextWrite_ = 0;
    bool ended_ = false;                 // guarded by readMutex
    std::atomic<bool> stopped_ = false;  // set with writeMutex_ held
};

class Batch {
  public:
    Batch(const BatchOptions& options, std::ostream& log) : o_(options), log_(log) {}

    BatchReport run();

  private:
    // The first failure is the run's error, from whichever job meets it.
    bool fail(std::string message) {
        std::lock_guard lock(failMutex_);
        if (report_.error.empty()) report_.error = std::move(message);
        return false;
    }
    std::ostream& line() { return log_ << o_.logPrefix; }
    bool input(const fs::path& path);
    bool rows(const fs::path& path, RecordSource& source, const BatchLayout& layout);
    // Reads up to kChunkRows rows of the source into the chunk; false when
    // a row refuses the run.
    bool readChunk(const fs::path& path, RecordSource& source, const BatchLayout& layout,
                   RowChunk& chunk);
    bool writeChunk(RowChunk& chunk);
    // Writes the chunk's lines at the places its turn gave them; false when
    // a file has failed.
    bool writeChunkPieces(RowChunk& chunk);
    // The run's error for a text file whose pieces could not be written.
    bool failedPieces();
    std::string columnTitle(const BatchLayout& layout, std::size_t column) const;
    void note(const fs::path& path, const RecordSource& source, const BatchLayout& layout,
              const CellNote& note, std::uint64_t row);
    std::string ratioProblem(const RecordSource& source, const BatchLayout& layout,
                             const CellNote& n) const;

    const BatchOptions& o_;
    std::ostream& log_;
    BatchReport report_;
    std::mutex failMutex_;
    DiagramFileSet diagrams_;
    ResultsFileWriter results_;
    ChecksFileWriter checks_;
    BufferedFile uncertainty_;  // open with BatchOptions::uncertainty
    TidyFileWriter tidy_;       // open with BatchOptions::tidyFile
    std::vector<CellNote> notes_;
    std::size_t notesShown_ = 0;
    std::uint64_t notesHidden_ = 0;
    std::string defaultName_;
};

std::string Batch::columnTitle(const BatchLayout& layout, std::size_t column) const {
    std::string title;
    if (layout.kind == BatchLayoutKind::AnalysisFileRows) {
        title = "column " + std::to_string(column + 1) + " (" +
                std::string(sheetColumns()[column + 1].header) + ")";
    } else {
        title = "column " + std::to_string(column + 1);
        if (column < layout.titles.size()) {
            title += " \"" + escapedInvisibles(layout.titles[column]) + "\"";
        }
    }
    return title;
}

void Batch::note(const fs::path& path, const RecordSource& source, const BatchLayout& layout,
                 const CellNote& n, std::uint64_t row) {
    ++report_.notes;
    if (notesShown_ >= o_.notesPerInput) {
        ++notesHidden_;
        return;
    }
    ++notesShown_;
    std::ostream& out = line();
    out << path.string() << ":" << source.line() << ": row " << row << ", "
        << columnTitle(layout, n.column) << ": ";
    switch (n.kind) {
        case CellNote::Kind::NotANumber:
            out << shortText(source.text(n.column)) << " is no number; read as "
                << formatNumber(readNumber(source.raw(n.column), source.decimal()),
                                NumberForm::Plain, {});
            break;
        case CellNote::Kind::LeftOut:
            out << "value left out: the row is an analysis of another block";
            break;
        case CellNote::Kind::UnknownBlock:
            out << shortText(source.text(n.column))
                << " names no block (Oxyspinel, Thiospinel, Selenospinel); the row's values "
                   "decide";
            break;
        case CellNote::Kind::RatioNotANumber:
        case CellNote::Kind::RatioOutOfRange:
            out << ratioProblem(source, layout, n);
            break;
    }
    out << "\n";
}

std::string Batch::ratioProblem(const RecordSource& source, const BatchLayout& layout,
                                const CellNote& n) const {
    const bool percent = layout.columns[n.column].index == 1;
    std::string why = columnTitle(layout, n.column) + ": " + shortText(source.text(n.column));
    if (n.kind == CellNote::Kind::RatioNotANumber) {
        why += " is no number";
    } else {
        why += percent ? " is outside 0-100" : " is outside 0-1";
    }
    return why +
           "; a measured Fe3+/ΣFe is a number from 0 to 1 (0 to 100 where the title has %), "
           "or an empty cell for the charge balance";
}

bool Batch::readChunk(const fs::path& path, RecordSource& source, const BatchLayout& layout,
                      RowChunk& chunk) {
    const bool numberedNames =
        layout.kind == BatchLayoutKind::HeaderNamed && !layout.hasSampleColumn;
    chunk.firstNumber = report_.rows + 1;
    chunk.count = 0;
    while (chunk.count < kChunkRows && source.next()) {
        notes_.clear();
        if (numberedNames) defaultName_ = std::to_string(report_.rows + 1);
        if (!buildRowInput(layout, source, defaultName_, chunk.inputs[chunk.count], notes_))
            continue;
        const std::uint64_t number = ++report_.rows;
        for (const CellNote& n : notes_) {
            // A ratio that cannot be used refuses the run: the row would
            // otherwise be calculated with another ferric iron than asked.
            if (n.kind == CellNote::Kind::RatioNotANumber ||
                n.kind == CellNote::Kind::RatioOutOfRange) {
                return fail(path.string() + ":" + std::to_string(source.line()) + ": row " +
                            std::to_string(number) + ", " + ratioProblem(source, layout, n));
            }
        }
        for (const CellNote& n : notes_) note(path, source, layout, n, number);
        RowInput& input = chunk.inputs[chunk.count];
        if (!input.fe3 && o_.fe3Ratio) input.fe3 = FerricRatio{*o_.fe3Ratio, FerricSource::Fixed};
        ++chunk.count;
    }
    return true;
}

bool Batch::writeChunk(RowChunk& chunk) {
    const bool resultsText = results_.writesText();
    for (std::size_t i = 0; i < chunk.count; ++i) {
        const PackedSampleRow& row = chunk.rows[i];
        const RowResults& results = chunk.results[i];
        if (!resultsText) results_.writeRow(row);
        if (!o_.tidyFile.empty() && !chunk.tidy) {
            tidy_.writeRow({static_cast<long>(chunk.firstNumber + i), results, chunk.checks[i]});
        }
        report_.oxyspinelNamed += !row[rc::kOxySpecies].empty();
        report_.thiospinelNamed += !row[rc::kThioSpecies].empty();
        report_.selenospinelNamed += !row[rc::kSelenoSpecies].empty();
        report_.fe3Measured += results.fe3Source == FerricSource::Measured;
        report_.fe3Fixed += results.fe3Source == FerricSource::Fixed;
        if (!resultsText && !results_.error().empty()) {
            return fail("cannot write '" + report_.resultsFile.string() + "': " + results_.error());
        }
    }
    if (!o_.tidyFile.empty() && !chunk.tidy && !tidy_.error().empty()) {
        return fail("cannot write '" + o_.tidyFile.string() + "': " + tidy_.error());
    }
    // The chunk's lines of the text files and the data files' full pieces
    // are given their places now and written after the turn, side by side
    // with the other jobs' work.
    const auto count = static_cast<long long>(chunk.count);
    if (resultsText) chunk.resultsAt = results_.reserveRows(chunk.resultsLines.size(), count);
    if (chunk.tidy) chunk.tidyAt = tidy_.reserveRows(chunk.tidy->text().size(), chunk.tidyRows);
    for (DiagramPiece& written : chunk.diagramPieces)
        diagrams_.spares.push_back(std::move(written.text));
    chunk.diagramPieces.clear();
    writeDiagramLines(diagrams_, chunk.diagramLines);
    chunk.diagramPieces.swap(diagrams_.ready);
    chunk.checksAt =
        checks_.reserveRows(std::span(chunk.checks).first(chunk.count), chunk.checksLines.size());
    if (o_.uncertainty) {
        chunk.uncertaintyAt = uncertainty_.reserve(chunk.uncertaintyLines.size());
        report_.uncertaintyRows += chunk.uncertaintyRows;
        report_.uncertaintyFlagged += chunk.uncertaintyFlagged;
    }
    return true;
}

bool Batch::writeChunkPieces(RowChunk& chunk) {
    writeDiagramPieces(diagrams_, chunk.diagramPieces);
    bool ok = checks_.writeAt(chunk.checksAt, chunk.checksLines.view());
    if (results_.writesText()) ok = results_.writeAt(chunk.resultsAt, chunk.resultsLines) && ok;
    if (chunk.tidy) ok = tidy_.writeAt(chunk.tidyAt, chunk.tidy->text().view()) && ok;
    if (o_.uncertainty)
        ok = uncertainty_.writeAt(chunk.uncertaintyAt, chunk.uncertaintyLines.view()) && ok;
    return ok;
}

bool Batch::failedPieces() {
    const fs::path outDir = o_.outDir.empty() ? fs::path(".") : o_.outDir;
    if (!results_.error().empty())
        return fail("cannot write '" + report_.resultsFile.string() + "': " + results_.error());
    if (!o_.tidyFile.empty() && !tidy_.error().empty())
        return fail("cannot write '" + o_.tidyFile.string() + "': " + tidy_.error());
    if (!checks_.error().empty()) {
        return fail("cannot write '" + (outDir / kChecksFileName).string() +
                    "': " + checks_.error());
    }
    return fail("cannot write '" + (outDir / kUncertaintyFileName).string() +
                "': " + uncertainty_.error());
}

bool Batch::rows(const fs::path& path, RecordSource& source, const BatchLayout& layout) {
    const std::uint64_t first = report_.rows + 1;
    const unsigned jobs = o_.jobs != 0 ? o_.jobs : availableCores();
    std::optional<TidyFileKind> tidyText;
    if (!o_.tidyFile.empty() && tidy_.kind() != TidyFileKind::Xlsx) tidyText = tidy_.kind();
    const ChunkSettings settings{o_.settings, results_.writesText() ? &results_ : nullptr,
                                 o_.uncertainty ? &*o_.uncertainty : nullptr, tidyText};
    ChunkTurns turns;
    std::exception_ptr thrown;  // from any job; the run stops and it is thrown again
    std::atomic<bool> piecesFailed = false;
    std::mutex thrownMutex;
    const auto job = [&] {
        try {
            // Two chunks: one worked out and waiting for its turn to be
            // written while the other is read and worked out, so that a job
            // whose turn has not come yet goes on instead of waiting.
            std::array<RowChunk, 2> chunks;
            std::array<std::uint64_t, 2> numbers{};
            int pending = -1;  // the chunk waiting for its turn, if any
            // Writes the pending chunk, when its turn has come or (`wait`)
            // once it comes; false when the run stopped.
            const auto writePending = [&](bool wait) {
                if (pending < 0) return true;
                if (!wait && !turns.isTurn(numbers[pending])) return true;
                if (!turns.waitToWrite(numbers[pending])) return false;
                RowChunk& chunk = chunks[pending];
                pending = -1;
                if (!writeChunk(chunk)) {
                    turns.stop();
                    return false;
                }
                turns.doneWriting();
                if (!writeChunkPieces(chunk)) {
                    piecesFailed = true;  // a full disk, say: no use going on
                    turns.stop();
                    return false;
                }
                return true;
            };
            for (;;) {
                if (!writePending(false)) return;
                const int free = pending == 0 ? 1 : 0;
                RowChunk& chunk = chunks[free];
                {
                    std::lock_guard lock(turns.readMutex);
                    const std::optional<std::uint64_t> next = turns.takeRead();
                    if (!next) break;
                    numbers[free] = *next;
                    if (!readChunk(path, source, layout, chunk)) {
                        turns.stop();  // a row refused the run
                        return;
                    }
                    if (chunk.count == 0) {
                        turns.endReading();
                        break;
                    }
                }
                calculateChunk(chunk, settings);
                // The chunk before it goes first: this job's chunks are
                // written in the order they were read, one waiting at most.
                if (!writePending(true)) return;
                pending = free;
            }
            writePending(true);
        } catch (...) {
            {
                std::lock_guard lock(thrownMutex);
                if (!thrown) thrown = std::current_exception();
            }
            turns.stop();
        }
    };
    {
        std::vector<std::jthread> others;
        for (unsigned i = 1; i < jobs; ++i) others.emplace_back(job);
        job();
    }
    if (thrown) std::rethrow_exception(thrown);
    if (piecesFailed) return failedPieces();
    if (turns.stopped()) return false;
    if (!source.error().empty()) {
        return fail("cannot read '" + path.string() + "': " + source.error());
    }
    if (notesHidden_ > 0) {
        line() << path.string() << ": " << notesHidden_ << " more cells like these not shown\n";
    }
    if (report_.rows >= first) {
        line() << path.string() << ": rows " << first << " to " << report_.rows << " ("
               << report_.rows - first + 1 << " analyses)\n";
    } else {
        line() << path.string() << ": no rows with analyses\n";
    }
    return true;
}

bool Batch::input(const fs::path& path) {
    notesShown_ = 0;
    notesHidden_ = 0;
    std::error_code ec;
    if (!fs::exists(path, ec)) return fail("cannot read '" + path.string() + "': no such file");
    if (fs::is_directory(path, ec)) {
        return fail("cannot read '" + path.string() + "': it is a folder, not a file");
    }
    const std::string ext = lowerExtension(path);
    std::unique_ptr<RecordSource> source;
    std::string kind;
    // Workbooks are told by their content; the extension only names them.
    // An .xlsx or .ods is read row by row as it is unpacked, the others whole.
    const WorkbookFileKind bookKind = workbookFileKind(path);
    if (bookKind == WorkbookFileKind::Xlsx || bookKind == WorkbookFileKind::Ods) {
        std::unique_ptr<SheetRowReader> reader;
        if (bookKind == WorkbookFileKind::Xlsx) {
            reader = std::make_unique<XlsxSheetRows>(path);
        } else {
            reader = std::make_unique<OdsSheetRows>(path);
        }
        auto rows = std::make_unique<SheetRowsSource>(std::move(reader));
        if (!rows->open()) {
            const std::string why = rows->message();
            return fail("cannot read '" + path.string() +
                        "': " + (why.empty() ? "not a readable workbook" : why));
        }
        kind = "workbook, sheet \"" + rows->sheetName() + "\"";
        source = std::move(rows);
    } else if (ext == ".xlsx" || ext == ".xls" || ext == ".xlsm" || ext == ".ods" ||
               ext == ".fods" || bookKind != WorkbookFileKind::Unknown) {
        WorkbookReadResult book = readWorkbookFile(path);
        if (!book.ok() || book.book.sheets.empty()) {
            return fail("cannot read '" + path.string() +
                        "': " + (book.message.empty() ? "not a readable workbook" : book.message));
        }
        const std::size_t active = std::min(book.book.activeSheet, book.book.sheets.size() - 1);
        kind = "workbook, sheet \"" + book.book.sheets[active].name + "\"";
        source = std::make_unique<WorksheetSource>(std::move(book.book.sheets[active]));
    } else {
        DelimitedFormat format;
        if (ext == ".csv") {
            format = DelimitedFormat::Csv;
        } else if (ext == ".tsv" || ext == ".tab" || ext == ".txt") {
            format = DelimitedFormat::Tsv;
        } else if (ext == ".dor") {
            format = DelimitedFormat::AnalysisFile;
        } else {
            return fail("cannot read '" + path.string() +
                        "': unknown kind of file (use .csv, .tsv, .xlsx, .xls, .ods or .dor)");
        }
        auto delimited = std::make_unique<DelimitedSource>();
        if (!delimited->open(path, format, o_.dialect)) {
            return fail("cannot read '" + path.string() + "': " + delimited->error());
        }
        if (format == DelimitedFormat::AnalysisFile) {
            kind = "analysis file";
        } else {
            kind = std::string(format == DelimitedFormat::Csv ? "CSV" : "TSV") + ", " +
                   describeDialect(delimited->separator(), delimited->decimal(), o_.dialect);
        }
        source = std::move(delimited);
    }

    BatchLayout layout;
    if (ext == ".dor") {
        layout = analysisFileLayout();
    } else {
        if (!source->next()) {
            if (!source->error().empty()) {
                return fail("cannot read '" + path.string() + "': " + source->error());
            }
            line() << path.string() << ": " << kind << "; empty, no header row and no rows\n";
            return true;
        }
        std::vector<std::string> header;
        for (std::size_t i = 0; i < source->size(); ++i) header.push_back(source->text(i));
        std::string error;
        layout = detectLayout(header, error);
        if (!error.empty()) return fail("cannot read '" + path.string() + "': " + error);
    }
    const std::vector<std::string> described = layoutLines(layout);
    line() << path.string() << ": " << kind << "; " << described.front() << "\n";
    for (std::size_t i = 1; i < described.size(); ++i) {
        line() << path.string() << ": " << described[i] << "\n";
    }
    return rows(path, *source, layout);
}

BatchReport Batch::run() {
    if (o_.inputs.empty()) {
        fail("no input files");
        return report_;
    }
    const fs::path outDir = o_.outDir.empty() ? fs::path(".") : o_.outDir;
    const fs::path resultsTarget =
        o_.resultsFile.empty() ? outDir / kBatchResultsFileName : o_.resultsFile;
    report_.resultsFile = resultsTarget;
    const auto kind = resultsFileKindOf(resultsTarget);
    if (!kind) {
        fail("the results file '" + resultsTarget.string() + "' must end in .tsv, .csv or .xlsx");
        return report_;
    }
    // No output may replace an input, whatever name reaches it.
    std::vector<RunOutput> outputs = outputFolderFiles(outDir);
    if (o_.uncertainty) outputs.push_back({outDir / kUncertaintyFileName, "--out"});
    outputs.push_back({resultsTarget, o_.resultsFile.empty() ? "--out" : "--results"});
    if (!o_.tidyFile.empty()) {
        if (!tidyFileKindOf(o_.tidyFile)) {
            fail("the tidy table '" + o_.tidyFile.string() + "' must end in " +
                 std::string(kTidyFileNames));
            return report_;
        }
        outputs.push_back({o_.tidyFile, "--tidy"});
    }
    if (std::string conflict = runFilesConflict(o_.inputs, outputs); !conflict.empty()) {
        fail(std::move(conflict));
        return report_;
    }
    std::error_code ec;
    if (!fs::exists(outDir, ec)) fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir)) {
        fail("cannot write to '" + outDir.string() +
             "': " + (ec ? ec.message() : std::string("not a folder")));
        return report_;
    }
    StagingFolder staging;
    std::string error;
    if (!staging.create(outDir, error)) {
        fail("cannot write to '" + outDir.string() + "': " + error);
        return report_;
    }
    for (const std::string& name : staging.removedStale()) {
        line() << staleStagingFolderMessage((outDir / name).string()) << "\n";
    }
    // A results file in the output folder is put in place together with the
    // diagram files; elsewhere it is renamed onto its name last.
    const fs::path resultsFolder =
        resultsTarget.parent_path().empty() ? fs::path(".") : resultsTarget.parent_path();
    const bool resultsStaged = fs::equivalent(resultsFolder, outDir, ec);
    const fs::path resultsPath =
        resultsStaged ? staging.path() / resultsTarget.filename() : resultsTarget;
    if (!results_.open(resultsPath, *kind, o_.settings)) {
        fail("cannot write '" + resultsTarget.string() + "': " + results_.error());
        return report_;
    }
    if (!o_.tidyFile.empty() && !tidy_.open(o_.tidyFile, *tidyFileKindOf(o_.tidyFile))) {
        results_.discard();
        fail("cannot write '" + o_.tidyFile.string() + "': " + tidy_.error());
        return report_;
    }
    if (!checks_.open(staging.path() / kChecksFileName)) {
        tidy_.discard();
        results_.discard();
        fail("cannot write '" + (outDir / kChecksFileName).string() + "': " + checks_.error());
        return report_;
    }
    if (o_.uncertainty) {
        if (!uncertainty_.open(staging.path() / kUncertaintyFileName)) {
            tidy_.discard();
            results_.discard();
            fail("cannot write '" + (outDir / kUncertaintyFileName).string() +
                 "': " + uncertainty_.error());
            return report_;
        }
        uncertainty_.write(uncertaintyFileHeader());
    }
    openDiagramFiles(diagrams_, staging.path(), o_.settings);
    diagrams_.deferWrites = true;
    if (!diagrams_.errors.empty()) {
        fail("cannot write to '" + outDir.string() + "': " + diagrams_.errors.front());
    }

    if (o_.fe3Ratio) {
        line() << "ferric iron: " << ferricRatioText(*o_.fe3Ratio)
               << " for every oxyspinel analysis (--fe3-ratio) but those with a measured ratio "
                  "of their own\n";
    }
    for (std::size_t i = 0; i < o_.inputs.size() && report_.error.empty(); ++i) {
        input(o_.inputs[i]);
    }
    if (!report_.error.empty()) {
        discardDiagramFiles(diagrams_);
        results_.discard();
        tidy_.discard();
        return report_;
    }
    if (!closeDiagramFiles(diagrams_)) {
        results_.discard();
        tidy_.discard();
        fail("cannot write to '" + outDir.string() + "': " + diagrams_.errors.front());
        return report_;
    }
    if (!checks_.close()) {
        results_.discard();
        tidy_.discard();
        fail("cannot write '" + (outDir / kChecksFileName).string() + "': " + checks_.error());
        return report_;
    }
    if (o_.uncertainty && !uncertainty_.close()) {
        results_.discard();
        tidy_.discard();
        fail("cannot write '" + (outDir / kUncertaintyFileName).string() +
             "': " + uncertainty_.error());
        return report_;
    }
    std::vector<std::string> names;
    for (const DiagramDataFile& f : diagramDataFiles()) names.emplace_back(f.fileName);
    names.emplace_back(kChecksFileName);
    if (o_.uncertainty) names.emplace_back(kUncertaintyFileName);
    if (resultsStaged) {
        if (!results_.commit()) {
            tidy_.discard();
            fail("cannot write '" + resultsTarget.string() + "': " + results_.error());
            return report_;
        }
        names.push_back(resultsTarget.filename().string());
    }
    // The tidy table is finished and put in place before the folder's files,
    // so that a disk that fills while it is finished replaces nothing.
    if (!o_.tidyFile.empty() && !tidy_.commit()) {
        results_.discard();
        fail("cannot write '" + o_.tidyFile.string() + "': " + tidy_.error());
        return report_;
    }
    if (!replaceAll(staging.path(), outDir, names, error)) {
        results_.discard();
        fail("cannot write " + error);
        return report_;
    }
    if (!resultsStaged && !results_.commit()) {
        fail("cannot write '" + resultsTarget.string() + "': " + results_.error());
        return report_;
    }
    report_.ok = true;
    line() << report_.rows << " rows calculated (species named: oxyspinel "
           << report_.oxyspinelNamed << ", thiospinel " << report_.thiospinelNamed
           << ", selenospinel " << report_.selenospinelNamed << "); results in "
           << resultsTarget.string() << ", " << diagramDataFiles().size()
           << " diagram data files and " << kChecksFileName << " in " << outDir.string();
    if (!o_.tidyFile.empty()) log_ << "; tidy table in " << o_.tidyFile.string();
    log_ << "\n";
    if (report_.fe3Measured + report_.fe3Fixed > 0) {
        line() << "ferric iron split by Fe3+/ΣFe instead of the charge balance: "
               << report_.fe3Measured << " rows by their measured ratio, " << report_.fe3Fixed
               << " by the run's (fe3_source in checks.tsv)\n";
    }
    line() << checks_.summary().text() << "\n";
    if (o_.uncertainty) {
        line() << kUncertaintyFileName << ": " << report_.uncertaintyRows
               << " oxyspinel analyses drawn " << o_.uncertainty->draws << " times each; "
               << report_.uncertaintyFlagged << " names below " << kConfidentName * 100
               << " % confidence\n";
    }
    return report_;
}

}  // namespace

unsigned availableCores() {
#ifdef __linux__
    // The cores the process is allowed (taskset, a container's limits).
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

BatchReport runBatch(const BatchOptions& options, std::ostream& log) {
    Batch batch(options, log);
    return batch.run();
}

}  // namespace qarv
