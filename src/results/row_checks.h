#pragma once
// Checks of one analysed row, beside its results and without changing them:
// how far the analysis is from a plausible spinel (cation sum, charge the
// estimate could not place, monovalent cations, analytical total), how firm
// its name is (the decisions that gave it, the species on the other side of
// the nearest one and the distance to it), and in words why a block has no
// name. Plain values; the command line writes them as checks.tsv and the
// results window shows them.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/row_calculation.h"
#include "common/buffered_file.h"
#include "common/text_buffer.h"

namespace qarv {

// The thresholds the checks use, stated once for code, files and help.
inline constexpr double kPlausibleTotalLow = 97;    // wt%
inline constexpr double kPlausibleTotalHigh = 103;  // wt%
// A name is flagged as near a threshold when a decision it rests on would
// turn with less than this change of one quantity (apfu).
inline constexpr double kNearThresholdApfu = 0.01;
// Charge (apfu of trivalent ions) the estimate could not place, and
// monovalent cations (apfu), above which a row is flagged.
inline constexpr double kUnplacedChargeApfu = 0.005;
inline constexpr double kMonovalentApfu = 0.01;

enum class CheckBlock { Oxyspinel, Thiospinel, Selenospinel };
std::string_view checkBlockName(CheckBlock block);

// The flags a row can raise, in the order the summary lists them.
enum class CheckFlag {
    TotalOutsideWindow,
    UnplacedCharge,
    MonovalentCations,
    NearThreshold,
    NoSpecies,
    Blanked,
};
inline constexpr int kCheckFlagCount = 6;
// "totals outside 97-103 wt%" and the like, for the summary.
std::string_view checkFlagSummary(CheckFlag flag);
// A short name for a column or a symbol: "total", "charge" ...
std::string_view checkFlagName(CheckFlag flag);

// One decision a name rests on: a site's dominant cation over the next one
// (or tied with it), or a quantity on one side of a threshold. Plain values;
// the words are made only where they are shown or written.
struct Decision {
    std::string_view subject;   // the site ("A site") or the quantity ("Total R2+")
    std::string_view first;     // a site's dominant cation ("Mg2+"); empty for a threshold
    std::string_view second;    // the cation next to it ("Fe2+")
    bool tie = false;           // first and second have the same value
    double value = 0;           // the dominant cation's apfu, or the quantity
    double against = 0;         // the next cation's apfu, or the threshold
    double margin = 0;          // how far the quantity is from turning the decision (apfu)
    std::string_view otherway;  // the species (or "no species") on the other side

    // "A site: Mg2+ 0.5012 over Fe2+ 0.4960", "Total R2+ 0.5200 < 0.67"
    void appendText(std::string& out) const;
    void appendText(TextBuffer& out) const;
    std::string text() const;
    friend bool operator==(const Decision&, const Decision&) = default;
};

struct BlockChecks {
    CheckBlock block = CheckBlock::Oxyspinel;
    bool analysed = false;           // the block holds an analysis (any value, or S or Se)
    bool blanked = false;            // shown empty in the results table
    double total = 0;                // analytical total, wt%
    double cationSumOn4Oxygens = 0;  // oxyspinel only
    double unplacedCharge = 0;       // oxyspinel only
    double monovalent = 0;           // Na + K + Li apfu, oxyspinel only
    std::string_view species;
    std::vector<Decision> decisions;  // those the name rests on, nearest first
    double margin = std::numeric_limits<double>::infinity();  // to the nearest decision
    std::string_view runnerUp;  // the species the nearest decision would give the other way
    std::string reason;         // why there is no name, in words; empty when named
    double mgNumber = 0;        // Mg/(Mg+Fe2+), unrounded, oxyspinel only
    double fe3OverFeTotal = 0;  // Fe3+/(Fe3+ + Fe2+), unrounded, oxyspinel only
    std::array<bool, kCheckFlagCount> flags{};

    // As a new record of its block, keeping the room its texts had.
    void clear();
    friend bool operator==(const BlockChecks&, const BlockChecks&) = default;

    bool flagged() const;
    bool has(CheckFlag f) const { return flags[static_cast<int>(f)]; }
    // The flags raised, by name, joined by ", ".
    std::string flagNames() const;
    void appendFlagNames(std::string& out) const;
    void appendFlagNames(TextBuffer& out) const;
};

struct RowChecks {
    std::array<BlockChecks, 3> blocks;  // in CheckBlock order
    friend bool operator==(const RowChecks&, const RowChecks&) = default;
    bool flagged() const;
    // Whether any block holds an analysis.
    bool analysed() const;
};

RowChecks checkRow(const RowResults& row);
// The same into `out`, reusing the room its decisions had: what a writer of
// many rows calls.
void checkRow(const RowResults& row, RowChecks& out);

// Counts of flagged rows over a run, and the one-line summary
// ("12 of 330 analyses flagged: 7 totals outside 97-103 wt%, ...").
struct ChecksSummary {
    std::size_t analyses = 0;  // rows holding at least one analysed block
    std::size_t flagged = 0;
    std::array<std::size_t, kCheckFlagCount> byFlag{};
    void add(const RowChecks& checks);
    std::string text() const;
};

// checks.tsv: one line per analysed block of a row, plain numbers in C
// format, LF line ends, UTF-8.
inline constexpr std::string_view kChecksFileName = "checks.tsv";
std::string checksFileHeader();
// Appends the lines of one row (none for a row without any analysis), to a
// std::string or a TextBuffer.
template <typename Text>
void appendChecksLines(Text& out, long rowNumber, const RowResults& row, const RowChecks& checks);

// Writes checks.tsv row by row in flat memory, and counts the summary.
class ChecksFileWriter {
  public:
    bool open(const std::filesystem::path& path);
    void writeRow(long rowNumber, const RowResults& row);
    // Rows whose checks and lines were worked out elsewhere (by
    // appendChecksLines, in row order), written side by side with other
    // pieces: reserveRows() counts the rows and gives their `bytes` of lines
    // their place (in row order, one thread at a time), and writeAt() writes
    // the lines there, from any thread. A failure is reported by close().
    std::uint64_t reserveRows(std::span<const RowChecks> rows, std::size_t bytes);
    bool writeAt(std::uint64_t offset, std::string_view lines) {
        return file_.writeAt(offset, lines);
    }
    // Writes what is buffered and closes; false (with error()) on failure.
    bool close() { return file_.close(); }
    const std::string& error() const { return file_.error(); }
    const ChecksSummary& summary() const { return summary_; }
    // The checks of the row written last.
    const RowChecks& lastRow() const { return checks_; }

  private:
    RowChecks checks_;  // reused from row to row
    BufferedFile file_;
    ChecksSummary summary_;
};

}  // namespace qarv
