#include "results/sample_row.h"

#include <cstring>
#include <optional>

namespace qarv {

// A packed row's cells are written in increasing column order (which
// formatCells keeps to, and a test holds to the SampleRow's texts); the
// columns passed over stay empty.
class PackedRowCells {
  public:
    explicit PackedRowCells(PackedSampleRow& row) : row_(row) { row_.text_.clear(); }
    ~PackedRowCells() { skipTo(kFormattedCellCount); }
    PackedRowCells(const PackedRowCells&) = delete;
    PackedRowCells& operator=(const PackedRowCells&) = delete;

    // The text buffer, for column's text to be appended to, then closed.
    TextBuffer& open(int column) {
        skipTo(column);
        next_ = column + 1;
        return row_.text_;
    }
    void close() { row_.text_.push_back('\t'); }
    void text(int column, std::string_view value) {
        open(column).append(value);
        close();
    }

  private:
    void skipTo(int column) {
        const std::size_t at = row_.text_.size();
        if (next_ < column) {
            const auto skipped = static_cast<std::size_t>(column - next_);
            char* tabs = row_.text_.room(skipped);
            std::memset(tabs, '\t', skipped);
            row_.text_.advance(tabs + skipped);
            for (std::size_t k = 0; k < skipped; ++k) {
                row_.starts_[static_cast<std::size_t>(next_) + k] = at + k;
            }
            next_ = column;
        }
        row_.starts_[static_cast<std::size_t>(column)] = row_.text_.size();
    }

    PackedSampleRow& row_;
    int next_ = 0;
};

namespace {

// Where a row's texts go: a SampleRow's own strings (which start empty), or
// a packed row.
struct StringCells {
    SampleRow& row;
    explicit StringCells(SampleRow& r) : row(r) {
        for (std::string& cell : row) cell.clear();
    }
    void number(int column, double value, NumberForm form, const NumberFormatSettings& s) {
        appendNumber(row[column], value, form, s);
    }
    void text(int column, std::string_view value) { row[column].assign(value); }
};

struct PackedCells {
    PackedRowCells cells;
    explicit PackedCells(PackedSampleRow& r) : cells(r) {}
    void number(int column, double value, NumberForm form, const NumberFormatSettings& s) {
        appendNumber(cells.open(column), value, form, s);
        cells.close();
    }
    void text(int column, std::string_view value) { cells.text(column, value); }
};

// Writes a row's cells in column order; a cell that is not written stays
// empty.
template <typename Cells>
class RowWriter {
  public:
    template <typename Row>
    RowWriter(Row& row, const NumberFormatSettings& settings, RowNumbers* numbers)
        : cells_(row),
          settings_(settings),
          shown_(settings),
          columns_(resultColumns()),
          numbers_(numbers != nullptr ? *numbers : unused_) {}

    // A number in the text form of its column. Kept inline: it is called
    // for most of a row's 164 cells.
    [[gnu::always_inline]] void number(int column, double value) {
        cells_.number(column, value, columns_[column].form, settings_);
        numbers_[column] = value;
    }
    // The number that value's text shows in the column.
    double shown(int column, double value) const { return shown_(value, columns_[column].form); }
    template <typename Values>
    void numbers(int first, const Values& values) {
        int c = first;
        for (double v : values) number(c++, v);
    }
    void text(int column, std::string_view value) { cells_.text(column, value); }
    void classification(int dominantA, int group, const SpinelClassification& c) {
        text(dominantA, c.dominantA);
        text(dominantA + 1, c.dominantB);
        text(group, c.group);
        text(group + 1, c.subgroup);
        text(group + 2, c.species);
    }

  private:
    Cells cells_;
    const NumberFormatSettings& settings_;
    const ShownNumbers shown_;
    const std::array<ResultColumn, kResultColumnCount>& columns_;
    RowNumbers unused_;  // where the numbers go when nobody asked for them
    RowNumbers& numbers_;
};

// Where the cells of a thiospinel or selenospinel block stand.
struct ChalcogenideColumns {
    int sample, wt, wtTotal, apfu, apfuTotal, dominantA, group;
};
constexpr ChalcogenideColumns kThioColumns{rc::kThioSample, rc::kThioWt,        rc::kThioWtTotal,
                                           rc::kThioApfu,   rc::kThioApfuTotal, rc::kThioDominantA,
                                           rc::kThioGroup};
constexpr ChalcogenideColumns kSelenoColumns{
    rc::kSelenoSample,    rc::kSelenoWt,        rc::kSelenoWtTotal, rc::kSelenoApfu,
    rc::kSelenoApfuTotal, rc::kSelenoDominantA, rc::kSelenoGroup};

// A thiospinel or selenospinel block: empty when its anion (S or Se) is 0.
template <typename Cells, typename Analysis, typename Formula>
void formatChalcogenide(RowWriter<Cells>& w, const ChalcogenideColumns& at, const Analysis& input,
                        int anion, const std::optional<Formula>& formula,
                        const SpinelClassification& name) {
    w.text(at.sample, input.sampleName);
    if (input.wt[anion] == 0) return;
    w.numbers(at.wt, input.wt);
    if (!formula) return;
    w.number(at.wtTotal, formula->wtTotal);
    w.numbers(at.apfu, formula->apfu);
    w.number(at.apfuTotal, formula->apfuTotal);
    w.classification(at.dominantA, at.group, name);
}

// Blanking goes by the values as the table shows them, decided before a
// block's cells are written: a block that is blanked is not formatted at
// all (its cells stay empty), which gives the same row as formatting and
// then emptying it.
template <typename Cells>
void formatCells(RowWriter<Cells>& w, const RowResults& r) {
    const OxyspinelFormula& o = r.oxy;
    w.text(rc::kOxySample, r.oxySampleName);
    if (!blanksOxyspinelBlock(w.shown(rc::kOxideTotal, o.oxideTotal))) {
        w.numbers(rc::kOxides, o.oxides);
        w.number(rc::kOxideTotal, o.oxideTotal);
        w.numbers(rc::kCalcOxides, std::array{o.feOCalc, o.fe2O3Calc, o.mnOCalc, o.mn2O3Calc,
                                              o.coOCalc, o.co2O3Calc});
        w.numbers(rc::kCations, o.apfu);
        if (w.shown(rc::kCationTotal, o.cationTotal) != 0) {
            w.number(rc::kCationTotal, o.cationTotal);
        }
        w.numbers(rc::kRatios,
                  std::array{o.fe3OverFe2, o.fe3OverFe3Fe2, o.crOverCrAl, o.fe2OverFe2Mg,
                             o.crOverCrAlFe3, o.fe3OverFe3AlCr, o.alOverAlFe3Cr, o.tiOverTiCrAl});
        w.numbers(rc::kChargeTotals, std::array{o.totalR2, o.totalR3, o.totalR4, o.totalR5});
        w.classification(rc::kOxyDominantA, rc::kOxyGroup, r.oxyName);
    }

    formatChalcogenide(w, kThioColumns, r.thioInput, tS, r.thio, r.thioName);
    formatChalcogenide(w, kSelenoColumns, r.selenoInput, sSe, r.seleno, r.selenoName);
}

}  // namespace

bool oxyspinelBlockBlanked(double oxideTotal) {
    // Away from 80 the total as shown (three decimals) falls on the same
    // side as the total itself; near it, the number shown decides.
    if (oxideTotal > 80.01) return false;
    if (oxideTotal < 79.99) return true;
    return blanksOxyspinelBlock(
        shownNumber(oxideTotal, resultColumns()[rc::kOxideTotal].form, NumberFormatSettings{}));
}

SampleRow formatSampleRow(const RowResults& r, const NumberFormatSettings& settings) {
    SampleRow row;
    formatSampleRowInto(row, r, settings);
    return row;
}

void formatSampleRowInto(SampleRow& row, const RowResults& r, const NumberFormatSettings& settings,
                         RowNumbers* numbers) {
    RowWriter<StringCells> w(row, settings, numbers);
    formatCells(w, r);
}

void formatSampleRowInto(PackedSampleRow& row, const RowResults& r,
                         const NumberFormatSettings& settings, RowNumbers* numbers) {
    RowWriter<PackedCells> w(row, settings, numbers);
    formatCells(w, r);
}

}  // namespace qarv
