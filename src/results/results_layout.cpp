/*
 * Builds, once, the description of every results column: its title, width, alignments, colour,
 * kind (number, text or unused), number form and sheet block. makeColumns first sets every column
 * to unused. It then fills the oxyspinel, thiospinel and selenospinel blocks through Builder,
 * places the separators, and finally gives the used columns their block colour. resultColumns()
 * keeps the result in a static. The helpers below read that table to get cation name parts from
 * titles, the block a column belongs to, and the sample column of a block.
 */
#include "results/results_layout.h"

#include <algorithm>
#include <initializer_list>

#include "common/constituents.h"

namespace qarv {
namespace {

using Columns = std::array<ResultColumn, kResultColumnCount>;

// Separators are narrow; kValueWidth is the common width of a single value column.
constexpr int kSeparatorWidth = 400;
constexpr int kValueWidth = 940;

// Fills a run of like columns starting at `first`.
class Builder {
  public:
    // Builder holds a reference, so it must not outlive the array it fills. Each call overwrites
    // its columns outright.
    explicit Builder(Columns& columns) : columns_(columns) {}

    void sample(int column, SheetBlock block) {
        columns_[column] = {"Sample No",         1550,         CellAlignment::Left,
                            CellAlignment::Left, std::nullopt, ResultKind::Text,
                            NumberForm::Plain,   block};
    }

    // Titles fill consecutive columns from `first`. Widths are taken in step, and the last width
    // repeats for any remaining titles: {kValueWidth} gives all 23 oxide columns one width, while
    // six titles with six widths get one width each. `widths` must not be empty.
    void numbers(int first, std::initializer_list<std::string_view> titles,
                 std::initializer_list<int> widths, NumberForm form, SheetBlock block) {
        int c = first;
        auto width = widths.begin();
        for (std::string_view title : titles) {
            columns_[c++] = {title,
                             *width,
                             CellAlignment::Centre,
                             CellAlignment::Centre,
                             std::nullopt,
                             ResultKind::Number,
                             form,
                             block};
            // Stops on the last width rather than running past the end of the list.
            if (width + 1 != widths.end()) ++width;
        }
    }

    // Uses the same width rule as numbers(); the given alignment fills both alignment fields, and
    // text columns keep the Plain form.
    void texts(int first, std::initializer_list<std::string_view> titles,
               std::initializer_list<int> widths, CellAlignment alignment, SheetBlock block) {
        int c = first;
        auto width = widths.begin();
        for (std::string_view title : titles) {
            columns_[c++] = {title,        *width,           alignment,         alignment,
                             std::nullopt, ResultKind::Text, NumberForm::Plain, block};
            if (width + 1 != widths.end()) ++width;
        }
    }

    // Separators are unused and belong to no block, so blockFrom passes over them.
    void separator(int column) {
        columns_[column] = {
            "",           kSeparatorWidth,    CellAlignment::General, CellAlignment::General,
            std::nullopt, ResultKind::Unused, NumberForm::Plain,      SheetBlock::None};
    }

  private:
    Columns& columns_;
};

Columns makeColumns() {
    // Every column starts unused, untitled, with no width, no colour and no block; a column that
    // no call below fills stays that way.
    Columns columns{};
    for (auto& column : columns) {
        column = {"",           std::nullopt,       CellAlignment::General, CellAlignment::General,
                  std::nullopt, ResultKind::Unused, NumberForm::Plain,      SheetBlock::None};
    }
    Builder b(columns);
    constexpr auto oxy = SheetBlock::Oxyspinel;
    constexpr auto thio = SheetBlock::Thiospinel;
    constexpr auto seleno = SheetBlock::Selenospinel;
    constexpr auto centre = CellAlignment::Centre;
    constexpr auto left = CellAlignment::Left;

    b.sample(rc::kOxySample, oxy);
    b.numbers(rc::kOxides, {"[SiO2", "TiO2",  "GeO2", "Al2O3", "Ti2O3", "Cr2O3", "V2O3", "Fe2O3",
                            "Mn2O3", "Co2O3", "VO",   "FeO",   "MgO",   "CaO",   "MnO",  "CuO",
                            "ZnO",   "CoO",   "NiO",  "Na2O",  "K2O",   "Li2O",  "Sb2O5"},
              {kValueWidth}, NumberForm::F3, oxy);
    b.numbers(rc::kOxideTotal, {"Total (%)]"}, {1200}, NumberForm::F3, oxy);
    b.numbers(rc::kCalcOxides,
              {"[FeO(calc.)", "Fe2O3(calc.) (%)]", "[MnO(calc.)", "Mn2O3(calc.) (%)]",
               "[CoO(calc.)", "Co2O3(calc.) (%)]"},
              {1400, 1800, 1400, 1800, 1400, 1800}, NumberForm::F2, oxy);
    b.numbers(rc::kCations, {"[Si",  "Ti",   "Ge",  "Al",   "Ti3+", "Cr", "V3+", "Fe3+",
                             "Mn3+", "Co3+", "V2+", "Fe2+", "Mg",   "Ca", "Mn",  "Cu",
                             "Zn",   "Co2+", "Ni",  "Na",   "K",    "Li", "Sb5+"},
              {kValueWidth}, NumberForm::F4, oxy);
    // Replaces the F4 form that numbers() gave this column; F3g writes the same text as F3.
    columns[rc::kCations + Ge].form = NumberForm::F3g;  // Ge shows three decimals
    b.numbers(rc::kCationTotal, {"Total (apfu)]"}, {1300}, NumberForm::F3, oxy);
    b.numbers(rc::kRatios,
              {"Fe3+ / Fe2+", "Fe3+ / (Fe3+ + Fe2+)", "Cr / (Cr + Al)", "Fe2+ / (Fe2+ + Mg)",
               "Cr / (Cr + Al + Fe3+)", "Fe3+ / (Fe3+ + Al + Cr)", "Al / (Al + Fe3+ + Cr)",
               "Ti / (Ti + Cr + Al)"},
              {1300, 1900, 1500, 1800, 1900, 2000, 1900, 1600}, NumberForm::F2, oxy);
    b.numbers(rc::kChargeTotals, {"Total R2+", "Total R3+", "Total R4+", "Total R5+"}, {1200},
              NumberForm::F2, oxy);
    // Two titles with two widths: 2100 for the A column and 1700 for the B column.
    b.texts(rc::kOxyDominantA, {"[Dominant A Cation", "Dominant B Cation]"}, {2100, 1700}, centre,
            oxy);
    b.texts(rc::kOxyGroup, {"[Spinel Group", "Spinel Subgroup", "Spinel Species]"},
            {1500, 1900, 1800}, left, oxy);

    const std::initializer_list<std::string_view> thioElements = {
        "[Cu", "Ag", "Cd", "Fe", "Mn", "Zn", "Ge", "Co", "Ni", "Pb", "Bi", "Cr",
        "V",   "In", "Sb", "As", "Sn", "Ir", "Pd", "Pt", "Rh", "Se", "Te", "S"};
    b.sample(rc::kThioSample, thio);
    // The weight columns of this block use the Plain form, while its atom columns below show three
    // decimals.
    b.numbers(rc::kThioWt, thioElements, {kValueWidth}, NumberForm::Plain, thio);
    b.numbers(rc::kThioWtTotal, {"Total (%)]"}, {kValueWidth}, NumberForm::F2, thio);
    b.numbers(rc::kThioApfu, thioElements, {kValueWidth}, NumberForm::F3, thio);
    b.numbers(rc::kThioApfuTotal, {"Total]"}, {kValueWidth}, NumberForm::F2, thio);
    // A single width serves both titles, so both columns are 1700 wide.
    b.texts(rc::kThioDominantA, {"[Dominant A Cation", "Dominant B Cation]"}, {1700}, centre, thio);
    b.texts(rc::kThioGroup, {"[Spinel Group", "Spinel Subgroup", "Spinel Species]"},
            {1700, 2200, 1800}, left, thio);

    const std::initializer_list<std::string_view> selenoElements = {"[Cu", "Fe", "Co", "Ni",
                                                                    "Pb",  "S",  "Se"};
    b.sample(rc::kSelenoSample, seleno);
    b.numbers(rc::kSelenoWt, selenoElements, {kValueWidth}, NumberForm::Plain, seleno);
    // Unlike the thiospinel block, the selenospinel weight total keeps the Plain form instead of
    // two decimals.
    b.numbers(rc::kSelenoWtTotal, {"Total (%)]"}, {kValueWidth}, NumberForm::Plain, seleno);
    b.numbers(rc::kSelenoApfu, selenoElements, {kValueWidth}, NumberForm::F3, seleno);
    b.numbers(rc::kSelenoApfuTotal, {"Total]"}, {kValueWidth}, NumberForm::F2, seleno);
    b.texts(rc::kSelenoDominantA, {"[Dominant A Cation", "Dominant B Cation]"}, {1700}, centre,
            seleno);
    b.texts(rc::kSelenoGroup, {"[Spinel Group", "Spinel Subgroup", "Spinel Species]"},
            {1700, 2200, 1800}, left, seleno);

    // This loop runs after all the blocks, so at these indices the separator is what remains, even
    // if a block call wrote there.
    for (int c : {25, 32, 57, 66, 71, 74, 78, 105, 131, 134, 138, 148, 157, 160, 164}) {
        b.separator(c);
    }

    // Row-0 number cells take the block colour, separators none.
    for (int c = 1; c < kResultColumnCount; ++c) {
        // Column 0 is skipped by the loop, which starts at 1, and keeps no colour. Text columns
        // get the colour too, since only unused ones are passed over.
        if (columns[c].kind != ResultKind::Unused)
            columns[c].numberColour = blockColour(columns[c].block);
    }
    return columns;
}

}  // namespace

const std::array<ResultColumn, kResultColumnCount>& resultColumns() {
    // A function-local static is built on the first call, and the language makes that first
    // construction thread-safe.
    static const Columns columns = makeColumns();
    return columns;
}

// Strips brackets and plus signs from the cation's title: "[Si" gives "Si", "Fe3+" gives "Fe3",
// "Sb5+" gives "Sb5". `cation` counts from rc::kCations.
std::string cationNamePart(int cation) {
    std::string part;
    for (char c : resultColumns()[rc::kCations + cation].title) {
        if (c != '[' && c != ']' && c != '+') part.push_back(c);
    }
    return part;
}

SheetBlock blockFrom(int column) {
    const auto& columns = resultColumns();
    // A negative column is treated as 0. A separator or unused column takes the block of the next
    // column that has one. With no such column at or after it, the result is Selenospinel.
    for (int c = std::max(column, 0); c < kResultColumnCount; ++c) {
        if (columns[c].block != SheetBlock::None) return columns[c].block;
    }
    return SheetBlock::Selenospinel;
}

int sampleColumnOf(SheetBlock block) {
    // None falls through with Oxyspinel, so both give the oxyspinel sample column.
    switch (block) {
        case SheetBlock::Thiospinel:
            return rc::kThioSample;
        case SheetBlock::Selenospinel:
            return rc::kSelenoSample;
        case SheetBlock::Oxyspinel:
        case SheetBlock::None:
            break;
    }
    return rc::kOxySample;
}

}  // namespace qarv
