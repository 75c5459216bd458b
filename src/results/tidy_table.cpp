/*
 * Builds the tidy table's column list once and turns each analysed row into its cells, written as
 * CSV, TSV or an XLSX sheet. makeColumns uses Builder to append columns whose lambdas read a
 * TidyInput. For each row, Presence decides which pairs of block and TidyWhen hold values, and a
 * column outside them stays empty. For the text formats, rows go either straight through
 * TidyTextRows::append(TidyInput), which writes absent runs of columns as bare separators, or
 * through makeTidyRow and append(TidyRow); XLSX rows always go through makeTidyRow. TidyFileWriter
 * buffers text and writes it out once it reaches 128 KiB, and open must come before any row, with
 * commit or discard ending the file.
 */
#include "results/tidy_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/constituents.h"
#include "common/run_files.h"
#include "common/text_cells.h"
#include "results/number_format.h"
#include "results/results_layout.h"
#include "results/shortest_double.h"

namespace qarv {
namespace {

// 131072 bytes: once the buffered text reaches this size after a row, writeRow flushes it to the
// file.
constexpr std::size_t kFlushBytes = 128u << 10;
// The value of a number column that has none. Being NaN, it fails std::isfinite, so every writer
// leaves its cell empty.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

// A results-table title without its block brackets ("[Si" -> "Si").
std::string bare(std::string_view title) {
    std::string out;
    for (char c : title) {
        if (c != '[' && c != ']') out.push_back(c);
    }
    return out;
}

// A cation title as a name part: "Fe3+" -> "Fe3", "Ti" -> "Ti".
std::string symbolPart(std::string_view title) {
    std::string out;
    // Brackets are dropped first by bare, then every '+', so "[Fe3+]" becomes "Fe3".
    for (char c : bare(title)) {
        if (c != '+') out.push_back(c);
    }
    return out;
}

// Blocks are indexed by the CheckBlock enum value, so checks.blocks follows the enum's order.
const BlockChecks& checksOf(const TidyInput& in, CheckBlock block) {
    return in.checks.blocks[static_cast<int>(block)];
}

// There are three cases. A null pointer means no fractions were worked out ahead, so this index is
// worked out from the oxyspinel apfu. A pointer to an empty optional gives kEmpty, so the cell
// stays empty. Otherwise the stored fraction is read. Index kEndMemberCount is the em_ column for
// the pairs no end-member names.
double endMemberOf(const TidyInput& in, int index) {
    if (in.endMembers == nullptr) return endMemberFraction(in.results.oxy.apfu, index);
    return *in.endMembers ? (**in.endMembers)[static_cast<std::size_t>(index)] : kEmpty;
}

// The input with the row's end-member fractions worked out once, when its
// em_ columns hold values.
class WithEndMembers {
  public:
    // fractions_ is declared before input_, so it is already set when input_ takes its address.
    // Fractions are worked out only when the em_ columns will be read (shown) and the caller gave
    // none; a caller's pointer is passed on as it is.
    WithEndMembers(const TidyInput& input, bool shown)
        : fractions_(shown && input.endMembers == nullptr
                         ? endMemberFractions(input.results.oxy.apfu)
                         : std::nullopt),
          input_{input.row, input.results, input.checks,
                 input.endMembers != nullptr ? input.endMembers : &fractions_} {}
    // Copying is deleted because input_ points at this object's own fractions_; a copy would still
    // point into the source object.
    WithEndMembers(const WithEndMembers&) = delete;
    WithEndMembers& operator=(const WithEndMembers&) = delete;
    const TidyInput& input() const { return input_; }

  private:
    std::optional<EndMemberFractions> fractions_;
    TidyInput input_;
};

// Appends columns to a vector it does not own. Each column gets either a number getter or a text
// getter, and the other is left empty.
class Builder {
  public:
    explicit Builder(std::vector<TidyColumn>& columns) : columns_(columns) {}

    void number(std::string name, std::string meaning, std::string unit, CheckBlock block,
                TidyWhen when, std::function<double(const TidyInput&)> get) {
        columns_.push_back({std::move(name),
                            std::move(meaning),
                            std::move(unit),
                            TidyKind::Number,
                            block,
                            when,
                            std::move(get),
                            {}});
    }
    void text(std::string name, std::string meaning, CheckBlock block, TidyWhen when,
              std::function<void(const TidyInput&, std::string&)> get) {
        columns_.push_back({std::move(name),
                            std::move(meaning),
                            "",
                            TidyKind::Text,
                            block,
                            when,
                            {},
                            std::move(get)});
    }

    // The five texts of a block's name.
    void classification(const std::string& prefix, CheckBlock block,
                        const SpinelClassification RowResults::*name) {
        // Member pointers into SpinelClassification let one loop make the five columns. Each
        // lambda reaches the block's classification through name, then the part through member.
        const struct {
            const char* part;
            const char* meaning;
            std::string_view SpinelClassification::*text;
        } parts[] = {
            {"dominant_a", "dominant cation of the A site", &SpinelClassification::dominantA},
            {"dominant_b", "dominant cation of the B site", &SpinelClassification::dominantB},
            {"group", "group", &SpinelClassification::group},
            {"subgroup", "subgroup", &SpinelClassification::subgroup},
            {"species", "species", &SpinelClassification::species},
        };
        for (const auto& p : parts) {
            // The member pointer is copied to a local so the lambda can capture it by value.
            const auto member = p.text;
            text(prefix + p.part, p.meaning, block, TidyWhen::Shown,
                 [name, member](const TidyInput& in, std::string& out) {
                     out += (in.results.*name).*member;
                 });
        }
    }

    // The checks every block has.
    void checks(const std::string& prefix, CheckBlock block) {
        // All four columns are Analysed: they hold values whenever the block holds an analysis,
        // even when its name is not shown.
        text(prefix + "flags",
             "the flags the checks raised, joined by \", \" (see the checks): total, charge, "
             "monovalent, near threshold, no species, not shown",
             block, TidyWhen::Analysed, [block](const TidyInput& in, std::string& out) {
                 checksOf(in, block).appendFlagNames(out);
             });
        text(prefix + "runner_up",
             "the species (or \"no species\") the nearest decision would give the other way", block,
             TidyWhen::Analysed, [block](const TidyInput& in, std::string& out) {
                 out += checksOf(in, block).runnerUp;
             });
        number(prefix + "margin",
               "how far the nearest decision is from turning (empty when the name rests on none)",
               "apfu", block, TidyWhen::Analysed,
               [block](const TidyInput& in) { return checksOf(in, block).margin; });
        text(prefix + "reason", "why the block has no name or is not shown, in words", block,
             TidyWhen::Analysed,
             [block](const TidyInput& in, std::string& out) { out += checksOf(in, block).reason; });
    }

  private:
    std::vector<TidyColumn>& columns_;
};

// A thiospinel or selenospinel block: its sample name, elements as analysed,
// total, atoms per formula unit, name and checks.
template <typename Elements, typename Analysis, typename Formula>
void chalcogenideBlock(Builder& b, const std::string& prefix, const std::string& blockName,
                       const std::string& anion, CheckBlock block, const Elements& elements,
                       const Analysis RowResults::*analysis,
                       const std::optional<Formula> RowResults::*formula,
                       const SpinelClassification RowResults::*name) {
    // The sample name is Always, so it is written even for a row whose block holds no analysis.
    b.text(prefix + "sample", "sample name of the " + blockName + " block", block, TidyWhen::Always,
           [analysis](const TidyInput& in, std::string& out) {
               out += (in.results.*analysis).sampleName;
           });
    // The elements are used twice, once for wt% and once for apfu. A block of n elements therefore
    // gives 2n + 12 columns, with its sample, two totals, five name parts and four checks.
    const int count = static_cast<int>(elements.size());
    for (int i = 0; i < count; ++i) {
        const std::string symbol(elements[i].symbol);
        b.number(prefix + symbol + "_wt", symbol + " as analysed", "wt%", block, TidyWhen::Shown,
                 [analysis, i](const TidyInput& in) { return (in.results.*analysis).wt[i]; });
    }
    b.number(prefix + "total_wt", "element total", "wt%", block, TidyWhen::Shown,
             [formula](const TidyInput& in) {
                 // The formula is optional; without it the totals and apfu are kEmpty and their
                 // cells stay empty.
                 const auto& f = in.results.*formula;
                 return f ? f->wtTotal : kEmpty;
             });
    for (int i = 0; i < count; ++i) {
        const std::string symbol(elements[i].symbol);
        b.number(prefix + symbol + "_apfu", symbol + " atoms per formula unit (" + anion + " = 4)",
                 "apfu", block, TidyWhen::Shown, [formula, i](const TidyInput& in) {
                     const auto& f = in.results.*formula;
                     return f ? f->apfu[i] : kEmpty;
                 });
    }
    b.number(prefix + "total_apfu",
             "atoms per formula unit, all " + std::to_string(count) + " elements", "apfu", block,
             TidyWhen::Shown, [formula](const TidyInput& in) {
                 const auto& f = in.results.*formula;
                 return f ? f->apfuTotal : kEmpty;
             });
    b.classification(prefix, block, name);
    b.checks(prefix, block);
}

// The order of columns built here is the order in every output; the header, makeTidyRow and
// columnRuns all walk this vector by index.
std::vector<TidyColumn> makeColumns() {
    std::vector<TidyColumn> columns;
    Builder b(columns);
    const auto& layout = resultColumns();
    constexpr auto oxy = CheckBlock::Oxyspinel;
    constexpr auto always = TidyWhen::Always;
    constexpr auto analysed = TidyWhen::Analysed;
    constexpr auto shown = TidyWhen::Shown;

    // This is the only Integer column and Builder has no helper for it, so it is pushed directly.
    // The row number is carried as a double and written back as a whole number by writeNumber.
    columns.push_back({"row",
                       "the row's number in the run (the sheet row for calc and the "
                       "desktop program, 1, 2, 3 ... over all inputs for batch)",
                       "",
                       TidyKind::Integer,
                       oxy,
                       always,
                       [](const TidyInput& in) { return static_cast<double>(in.row); },
                       {}});
    b.text("sample", "sample name of the oxyspinel block (the row's first column)", oxy, always,
           [](const TidyInput& in, std::string& out) { out += in.results.oxySampleName; });

    // Oxyspinel block.
    for (int i = 0; i < kOxideCount; ++i) {
        // One wt% column per entry of kOxides, read by the same index from the row's oxides.
        const std::string name(kOxides[i].name);
        b.number("ox_" + name + "_wt", name + " as analysed", "wt%", oxy, shown,
                 [i](const TidyInput& in) { return in.results.oxy.oxides[i]; });
    }
    b.number("ox_total_wt",
             "oxide total, with the recalculated FeO/Fe2O3 (MnO/Mn2O3, CoO/Co2O3) in place of the "
             "measured ones; given also when it is below 80 wt% and the block is not shown",
             "wt%", oxy, analysed, [](const TidyInput& in) { return in.results.oxy.oxideTotal; });
    {
        // Member pointers into OxyspinelFormula, one column per recalculated oxide.
        const struct {
            const char* name;
            double OxyspinelFormula::*value;
        } calculated[] = {
            {"FeO", &OxyspinelFormula::feOCalc}, {"Fe2O3", &OxyspinelFormula::fe2O3Calc},
            {"MnO", &OxyspinelFormula::mnOCalc}, {"Mn2O3", &OxyspinelFormula::mn2O3Calc},
            {"CoO", &OxyspinelFormula::coOCalc}, {"Co2O3", &OxyspinelFormula::co2O3Calc},
        };
        for (const auto& c : calculated) {
            const auto value = c.value;
            b.number(std::string("ox_") + c.name + "_calc_wt",
                     std::string(c.name) + " recalculated by charge balance", "wt%", oxy, shown,
                     [value](const TidyInput& in) { return in.results.oxy.*value; });
        }
    }
    for (int i = 0; i < kOxideCount; ++i) {
        // The titles come from the results layout from rc::kCations onward, the i-th title
        // matching the i-th oxide. A title such as "[Fe3+]" gives the name ox_Fe3_apfu through
        // symbolPart and its meaning through bare.
        const std::string_view title = layout[rc::kCations + i].title;
        b.number("ox_" + symbolPart(title) + "_apfu",
                 bare(title) + " cations per formula unit (3 cations, 4 oxygens)", "apfu", oxy,
                 shown, [i](const TidyInput& in) { return in.results.oxy.apfu[i]; });
    }
    b.number("ox_cation_total_apfu", "cation total before negative estimates are cleaned up",
             "apfu", oxy, shown, [](const TidyInput& in) { return in.results.oxy.cationTotal; });
    {
        const struct {
            const char* name;
            double OxyspinelFormula::*value;
        } ratios[] = {
            {"fe3_over_fe2", &OxyspinelFormula::fe3OverFe2},
            {"fe3_over_fe_total", &OxyspinelFormula::fe3OverFe3Fe2},
            {"cr_over_cr_al", &OxyspinelFormula::crOverCrAl},
            {"fe2_over_fe2_mg", &OxyspinelFormula::fe2OverFe2Mg},
            {"cr_over_cr_al_fe3", &OxyspinelFormula::crOverCrAlFe3},
            {"fe3_over_fe3_al_cr", &OxyspinelFormula::fe3OverFe3AlCr},
            {"al_over_al_fe3_cr", &OxyspinelFormula::alOverAlFe3Cr},
            {"ti_over_ti_cr_al", &OxyspinelFormula::tiOverTiCrAl},
        };
        // c walks the layout's ratio titles from rc::kRatios, one per entry, so the meanings match
        // only while this list follows the layout's order.
        int c = rc::kRatios;
        for (const auto& r : ratios) {
            const auto value = r.value;
            b.number(std::string("ox_") + r.name,
                     bare(layout[c++].title) + " (apfu ratio; 0 where the denominator is 0)", "",
                     oxy, shown, [value](const TidyInput& in) { return in.results.oxy.*value; });
        }
    }
    b.number("ox_mg_number", "Mg / (Mg + Fe2+) (apfu ratio)", "", oxy, shown,
             [](const TidyInput& in) { return in.results.oxy.mgOverMgFe2; });
    {
        const struct {
            const char* name;
            double OxyspinelFormula::*value;
        } charges[] = {{"r2", &OxyspinelFormula::totalR2},
                       {"r3", &OxyspinelFormula::totalR3},
                       {"r4", &OxyspinelFormula::totalR4},
                       {"r5", &OxyspinelFormula::totalR5}};
        // The pairing works as for the ratios: the charge-total titles are taken from
        // rc::kChargeTotals onward, in this list's order.
        int c = rc::kChargeTotals;
        for (const auto& r : charges) {
            const auto value = r.value;
            b.number(std::string("ox_total_") + r.name + "_apfu",
                     bare(layout[c++].title) + ": the cations of that charge", "apfu", oxy, shown,
                     [value](const TidyInput& in) { return in.results.oxy.*value; });
        }
    }
    b.classification("ox_", oxy, &RowResults::oxyName);
    // These three read the checks, not the formula, so they are Analysed and hold values even when
    // the block is not shown.
    b.number("ox_cation_sum_4o", "cation sum on 4 oxygens, before the rescaling to 3 cations",
             "apfu", oxy, analysed,
             [](const TidyInput& in) { return checksOf(in, oxy).cationSumOn4Oxygens; });
    b.number("ox_unplaced_charge",
             "charge the ferric (manganic, cobaltic) estimate could not place, as trivalent ions",
             "apfu", oxy, analysed,
             [](const TidyInput& in) { return checksOf(in, oxy).unplacedCharge; });
    b.number("ox_monovalent_apfu", "Na + K + Li", "apfu", oxy, analysed,
             [](const TidyInput& in) { return checksOf(in, oxy).monovalent; });
    b.checks("ox_", oxy);
    {
        // Joins each ferric source into the column's help text: the word in quotes, a colon and
        // its meaning, with the sources separated by semicolons.
        std::string words;
        for (const FerricSourceText& f : kFerricSources) {
            words += (words.empty() ? "" : "; ") + std::string("\"") + std::string(f.word) +
                     "\": " + std::string(f.meaning);
        }
        b.text("ox_fe3_source", "where the ferric iron came from: " + words, oxy, analysed,
               [](const TidyInput& in, std::string& out) {
                   out += ferricSourceWord(in.results.fe3Source);
               });
    }
    // End-member proportions: one column per end-member of the table, then
    // the pairs it does not name.
    for (int i = 0; i <= kEndMemberCount; ++i) {
        // The loop runs one past the end-member table. Its last pass, i == kEndMemberCount, makes
        // the column for the pairs no end-member names, keyed by kOtherEndMembersKey.
        const bool other = i == kEndMemberCount;
        std::string meaning =
            other ? std::string(
                        "fraction of the pairs of A- and B-site cations no end-member "
                        "column names (such as CoAl2O4, Mn2TiO4)")
                  : "fraction of " + std::string(speciesName(kEndMembers[i].species)) + " " +
                        std::string(kEndMembers[i].formula);
        meaning +=
            " (0-1; the em_ columns sum to 1; empty without a divalent, or without a "
            "tri- or tetravalent cation of the scheme)";
        b.number("em_" + std::string(other ? kOtherEndMembersKey : kEndMembers[i].key),
                 std::move(meaning), "", oxy, shown,
                 [i](const TidyInput& in) { return endMemberOf(in, i); });
    }

    // The thiospinel and selenospinel blocks come last, each with its own element list, analysis,
    // optional formula and classification.
    chalcogenideBlock(b, "thio_", "thiospinel", "S", CheckBlock::Thiospinel, kThioElements,
                      &RowResults::thioInput, &RowResults::thio, &RowResults::thioName);
    chalcogenideBlock(b, "sel_", "selenospinel", "Se", CheckBlock::Selenospinel, kSelenoElements,
                      &RowResults::selenoInput, &RowResults::seleno, &RowResults::selenoName);
    return columns;
}

// Which columns of a row hold a value: by block and TidyWhen, worked out
// once per row.
class Presence {
  public:
    // There are three blocks and three TidyWhen values. Always is true even for a block without an
    // analysis, while Shown needs the block analysed and not blanked.
    explicit Presence(const RowChecks& checks) {
        for (int b = 0; b < 3; ++b) {
            const BlockChecks& block = checks.blocks[static_cast<std::size_t>(b)];
            filled_[b][static_cast<int>(TidyWhen::Always)] = true;
            filled_[b][static_cast<int>(TidyWhen::Analysed)] = block.analysed;
            filled_[b][static_cast<int>(TidyWhen::Shown)] = block.analysed && !block.blanked;
        }
    }
    bool operator()(const TidyColumn& column) const { return (*this)(column.block, column.when); }
    bool operator()(CheckBlock block, TidyWhen when) const {
        return filled_[static_cast<int>(block)][static_cast<int>(when)];
    }

  private:
    bool filled_[3][3] = {};
};

// The columns as runs of one block and TidyWhen, in order: a row holds
// every column of a run or none.
struct ColumnRun {
    std::size_t begin;
    std::size_t end;
    CheckBlock block;
    TidyWhen when;
};

// Groups consecutive columns that share block and TidyWhen. For example, row and sample
// (oxyspinel, Always) form the run [0, 2), and the ox_..._wt columns (Shown) start the next run at
// 2. If the same pair comes back later, it starts a new run.
std::vector<ColumnRun> columnRuns(const std::vector<TidyColumn>& columns) {
    std::vector<ColumnRun> runs;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (runs.empty() || runs.back().block != columns[c].block ||
            runs.back().when != columns[c].when)
            runs.push_back({c, c, columns[c].block, columns[c].when});
        runs.back().end = c + 1;
    }
    return runs;
}

// Room for a number cell and the separator before it.
constexpr std::size_t kNumberCellRoom = kShortestDoubleBufferSize + 1;

// Writes a finite number of a column of that kind at out, as appendNumber
// appends it; returns the end.
char* writeNumber(char* out, TidyKind kind, double value) {
    // Integer columns are cast to long long, which takes at most 20 characters, within the 24
    // given.
    if (kind == TidyKind::Integer)
        return std::to_chars(out, out + 24, static_cast<long long>(value)).ptr;
    // Only +0 takes this path; -0 falls through to writeShortest, which keeps its sign.
    if (value == 0 && !std::signbit(value)) {  // most cells of a wide table: at once
        *out = '0';
        return out + 1;
    }
    // writeShortest needs kShortestDoubleBufferSize characters at out, which kNumberCellRoom
    // reserves after the separator.
    return writeShortest(out, value);
}

// The CSV quoting rule: a comma, a quote, CR or LF anywhere in the cell.
bool needsQuotes(std::string_view cell) {
    for (char c : cell) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

}  // namespace

// Built on the first call. A function-local static is initialised once even with several threads,
// and all later calls share the same vector.
const std::vector<TidyColumn>& tidyColumns() {
    static const std::vector<TidyColumn> columns = makeColumns();
    return columns;
}

bool makeTidyRow(const TidyInput& given, TidyRow& out) {
    // A row with no analysed block gives no line, and out is cleared so a reused row holds no
    // stale cells.
    if (!given.checks.analysed()) {
        out.clear();
        return false;
    }
    const auto& columns = tidyColumns();
    const Presence present(given.checks);
    // End-member fractions are worked out once here, and only if the oxyspinel block is shown,
    // because the em_ columns are Shown only.
    const WithEndMembers with(given, present(CheckBlock::Oxyspinel, TidyWhen::Shown));
    const TidyInput& input = with.input();
    // resize keeps the existing cells, so their strings' storage is reused; each cell is reset
    // below before it is filled.
    out.resize(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const TidyColumn& column = columns[c];
        TidyCell& cell = out[c];
        cell.text.clear();
        cell.number = kEmpty;
        cell.empty = true;
        if (!present(column)) continue;
        if (column.kind == TidyKind::Text) {
            column.text(input, cell.text);
            // A text column whose getter appends nothing counts as empty, as does a non-finite
            // number.
            cell.empty = cell.text.empty();
        } else {
            cell.number = column.number(input);
            cell.empty = !std::isfinite(cell.number);
        }
    }
    return true;
}

std::optional<TidyFileKind> tidyFileKindOf(const std::filesystem::path& path) {
    const std::string ext = lowerExtension(path);
    if (ext == ".csv") return TidyFileKind::Csv;
    if (ext == ".tsv") return TidyFileKind::Tsv;
    if (ext == ".xlsx") return TidyFileKind::Xlsx;
    return std::nullopt;
}

const std::string& TidyFileWriter::error() const {
    if (!error_.empty()) return error_;
    // This object's own error comes first; otherwise the error of whichever writer this kind uses.
    return kind_ == TidyFileKind::Xlsx ? xlsx_.error() : file_.error();
}

bool TidyFileWriter::open(const std::filesystem::path& target, TidyFileKind kind) {
    kind_ = kind;
    rows_ = 0;
    // XLSX maps to CSV here, and its text rows are never written.
    text_ = TidyTextRows(kind == TidyFileKind::Tsv ? TidyFileKind::Tsv : TidyFileKind::Csv);
    error_.clear();
    const bool opened =
        kind == TidyFileKind::Xlsx ? xlsx_.open(target, "Tidy") : file_.open(target);
    if (!opened) return false;
    const auto& columns = tidyColumns();
    // The header names are written as they are, with no quoting or mark, into the buffer or into
    // row 0 of the sheet.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (kind_ == TidyFileKind::Xlsx) {
            xlsx_.text(0, static_cast<int>(c), columns[c].name);
        } else {
            if (c > 0) text_.text().push_back(kind_ == TidyFileKind::Csv ? ',' : '\t');
            text_.text() += columns[c].name;
        }
    }
    if (kind_ != TidyFileKind::Xlsx) text_.text().push_back('\n');
    return true;
}

bool TidyTextRows::append(const TidyInput& given) {
    if (!given.checks.analysed()) return false;
    // Written straight from the row's results, cell by cell, as
    // append(TidyRow) writes the same cells; the columns of a block the row
    // leaves empty cost a separator each.
    const auto& columns = tidyColumns();
    // Built once from the static columns and shared by every later call.
    static const std::vector<ColumnRun> runs = columnRuns(columns);
    const Presence present(given.checks);
    const WithEndMembers with(given, present(CheckBlock::Oxyspinel, TidyWhen::Shown));
    const TidyInput& input = with.input();
    const char separator = kind_ == TidyFileKind::Csv ? ',' : '\t';
    for (const ColumnRun& run : runs) {
        if (!present(run.block, run.when)) {
            // An absent run writes one separator per column and no values. The run starting at
            // column 0 writes one fewer, since column 0 takes no separator; for example, a run
            // [10, 14) costs four separators.
            const std::size_t count = run.end - run.begin - (run.begin == 0 ? 1 : 0);
            char* out = buffer_.room(count);
            std::memset(out, separator, count);
            buffer_.advance(out + count);
            continue;
        }
        for (std::size_t c = run.begin; c < run.end; ++c) {
            const TidyColumn& column = columns[c];
            if (column.kind == TidyKind::Text) {
                // text_ is reused as scratch, so each text cell is made whole before appendText
                // decides how to write it.
                if (c > 0) buffer_.push_back(separator);
                text_.clear();
                column.text(input, text_);
                appendText(text_);
                continue;
            }
            const double value = column.number(input);
            // The room holds the separator and the longest number. The separator is always written
            // but kept only for c > 0; for column 0 it is either overwritten or left past the
            // advanced end.
            char* out = buffer_.room(kNumberCellRoom);
            *out = separator;
            out += c > 0 ? 1 : 0;
            // A non-finite value leaves just the separator, which makes an empty cell.
            if (std::isfinite(value)) out = writeNumber(out, column.kind, value);
            buffer_.advance(out);
        }
    }
    buffer_.push_back('\n');
    return true;
}

// Every column gets its separator, even past the row's end, so the line always has one cell per
// column. Cells beyond row.size() or marked empty stay blank.
void TidyTextRows::append(const TidyRow& row) {
    const auto& columns = tidyColumns();
    const char separator = kind_ == TidyFileKind::Csv ? ',' : '\t';
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) buffer_.push_back(separator);
        if (c >= row.size() || row[c].empty) continue;
        if (columns[c].kind == TidyKind::Text) {
            appendText(row[c].text);
        } else if (std::isfinite(row[c].number)) {
            buffer_.advance(
                writeNumber(buffer_.room(kNumberCellRoom), columns[c].kind, row[c].number));
        }
    }
    buffer_.push_back('\n');
}

void TidyTextRows::appendText(std::string_view text) {
    if (kind_ == TidyFileKind::Tsv) {
        // Tabs and line ends become spaces; the mark goes by the text so made.
        const auto plain = [](char ch) {
            return ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
        };
        // The formula test looks only at the first character, after tabs and line ends have become
        // spaces; an empty text is tested as a space.
        const char first = text.empty() ? ' ' : plain(text.front());
        if (readsAsFormula(std::string_view(&first, 1))) buffer_.push_back(kTextCellMark);
        char* out = buffer_.room(text.size());
        for (char ch : text) *out++ = plain(ch);
        buffer_.advance(out);
    } else if (needsQuotes(text)) {
        buffer_.push_back('"');
        if (readsAsFormula(text)) buffer_.push_back(kTextCellMark);
        for (char ch : text) {
            if (ch == '"') buffer_.push_back('"');
            buffer_.push_back(ch);
        }
        buffer_.push_back('"');
    } else {
        // Cells that need no quotes are left to appendTextCell.
        appendTextCell(buffer_, text);
    }
}

void TidyFileWriter::writeRow(const TidyInput& input) {
    // Unanalysed rows are dropped before anything is counted.
    if (!input.checks.analysed()) return;
    if (kind_ == TidyFileKind::Xlsx) {
        // XLSX cells are made by makeTidyRow into the reused row_, and writeRow(row_) counts the
        // row.
        if (makeTidyRow(input, row_)) writeRow(row_);
        return;
    }
    // For text files, the row is counted only when append wrote a line, and the buffer goes to the
    // file once it reaches kFlushBytes.
    if (text_.append(input)) ++rows_;
    if (text_.text().size() >= kFlushBytes) flush();
}

std::uint64_t TidyFileWriter::reserveRows(std::size_t bytes, long long rows) {
    flush();  // what was written before goes first
    // The reserved rows count toward rows() at once, although their text arrives later through
    // writeAt.
    rows_ += rows;
    return file_.reserve(bytes);
}

void TidyFileWriter::writeRow(const TidyRow& row) {
    const auto& columns = tidyColumns();
    // The row is counted before it is written, so the first data row lands at sheet row 1, under
    // the header at row 0.
    ++rows_;
    if (kind_ == TidyFileKind::Xlsx) {
        // Sheet rows are capped at kMaxRows; beyond that, every further row is written at that
        // last row.
        const int sheetRow =
            static_cast<int>(std::min<long long>(rows_, XlsxStreamWriter::kMaxRows));
        for (std::size_t c = 0; c < row.size() && c < columns.size(); ++c) {
            if (row[c].empty) continue;
            if (columns[c].kind == TidyKind::Text) {
                xlsx_.text(sheetRow, static_cast<int>(c), row[c].text);
            } else {
                xlsx_.number(sheetRow, static_cast<int>(c), row[c].number, {});
            }
        }
        return;
    }
    text_.append(row);
    if (text_.text().size() >= kFlushBytes) flush();
}

void TidyFileWriter::flush() {
    // Writes the whole buffered text to the file and empties the buffer; reserveRows relies on
    // this to place the earlier rows first.
    file_.write(text_.text().view());
    text_.text().clear();
}

bool TidyFileWriter::commit() {
    if (kind_ == TidyFileKind::Xlsx) return xlsx_.commit();
    // Any text still buffered is written before the file is put in place.
    flush();
    return file_.commit();
}

void TidyFileWriter::discard() {
    // Both writers are discarded whatever the kind, and the pending text is dropped.
    text_.text().clear();
    xlsx_.discard();
    file_.discard();
}

}  // namespace qarv
