/*
 * Builds, during compilation, the fixed table of the analysis sheet's columns, and maps each
 * SheetBlock to a name and a colour. makeColumns fills the array with column 0 for the row number,
 * then for each of the three blocks a sample column followed by one value column per constituent,
 * with spacer columns at 25, 51 and 60. sheetColumns hands out a reference to that single constant
 * table. Each block table is guarded by a static_assert on coversInOrder and read through lookup.
 */
#include "sheet/sheet_layout.h"

#include "common/constituents.h"
#include "common/enum_table.h"

namespace qarv {
namespace {

// Shared by every value column and by the final spacer at column 60.
constexpr int kValueWidth = 910;
constexpr int kSpacerWidth = 400;

constexpr SheetColumn spacer(int width) {
    // A spacer has an empty header, no colour and no block.
    return {
        "",   width, CellAlignment::Centre, CellAlignment::General, std::nullopt, SheetBlock::None,
        false};
}

constexpr SheetColumn sampleColumn(std::string_view header, int width, Rgb colour,
                                   SheetBlock block) {
    return {header, width, CellAlignment::Left, CellAlignment::General, colour, block, false};
}

constexpr SheetColumn valueColumn(std::string_view header, Rgb colour, SheetBlock block) {
    // Value columns centre both alignments; sample columns align left.
    return {header, kValueWidth, CellAlignment::Centre, CellAlignment::Centre, colour, block, true};
}

// A block of the sheet: its sample column, then one value column for each
// constituent, named as the constituent table names it.
template <typename Constituents, typename Name>
constexpr void addBlock(std::array<SheetColumn, kSheetColumnCount>& columns, int sampleAt,
                        std::string_view title, int width, Rgb colour, SheetBlock block,
                        const Constituents& constituents, Name name) {
    columns[sampleAt] = sampleColumn(title, width, colour, block);
    int at = sampleAt + 1;
    // The value columns follow in the constituent table's order, starting right after the sample
    // column.
    for (const auto& c : constituents) columns[at++] = valueColumn(name(c), colour, block);
}

// addBlock puts the first value column at sampleAt + 1, and this check keeps the named constants
// in step with that.
static_assert(kOxyFirstValueColumn == kOxySampleColumn + 1 &&
              kThioFirstValueColumn == kThioSampleColumn + 1 &&
              kSelenoFirstValueColumn == kSelenoSampleColumn + 1);

constexpr std::array<SheetColumn, kSheetColumnCount> makeColumns() {
    // Value-initialised, so any column not set below keeps SheetColumn's defaults.
    std::array<SheetColumn, kSheetColumnCount> columns{};
    columns[0] = {
        "Row No",         std::nullopt, CellAlignment::Centre, CellAlignment::Centre, std::nullopt,
        SheetBlock::None, false};
    // The oxide block takes its headers from the names, and the two element blocks from the
    // symbols.
    const auto name = [](const auto& c) { return std::string_view(c.name); };
    const auto symbol = [](const auto& c) { return std::string_view(c.symbol); };
    addBlock(columns, kOxySampleColumn, "Sample No [Oxyspinel]", 1800, kOxyspinelColour,
             SheetBlock::Oxyspinel, kOxides, name);
    columns[25] = spacer(kSpacerWidth);
    addBlock(columns, kThioSampleColumn, "Sample No [Thiospinel]", 1800, kThiospinelColour,
             SheetBlock::Thiospinel, kThioElements, symbol);
    columns[51] = spacer(kSpacerWidth);
    addBlock(columns, kSelenoSampleColumn, "Sample No [Selenospinel]", 2000, kSelenospinelColour,
             SheetBlock::Selenospinel, kSelenoElements, symbol);
    columns[60] = spacer(kValueWidth);
    return columns;
}

// Declared constexpr, so makeColumns runs during compilation.
constexpr std::array<SheetColumn, kSheetColumnCount> kColumns = makeColumns();

}  // namespace

const std::array<SheetColumn, kSheetColumnCount>& sheetColumns() {
    // A reference to a constant with static storage, valid for the whole run.
    return kColumns;
}

constexpr EnumEntry<SheetBlock, std::string_view> kBlockNames[] = {
    {SheetBlock::None, ""},
    {SheetBlock::Oxyspinel, "Oxyspinel"},
    {SheetBlock::Thiospinel, "Thiospinel"},
    {SheetBlock::Selenospinel, "Selenospinel"}};
static_assert(coversInOrder(kBlockNames, SheetBlock::Selenospinel));

std::string_view blockName(SheetBlock block) {
    // SheetBlock::None gives an empty name.
    return lookup(kBlockNames, block);
}

constexpr EnumEntry<SheetBlock, std::optional<Rgb>> kBlockColours[] = {
    {SheetBlock::None, std::nullopt},
    {SheetBlock::Oxyspinel, kOxyspinelColour},
    {SheetBlock::Thiospinel, kThiospinelColour},
    {SheetBlock::Selenospinel, kSelenospinelColour}};
static_assert(coversInOrder(kBlockColours, SheetBlock::Selenospinel));

std::optional<Rgb> blockColour(SheetBlock block) {
    // SheetBlock::None gives no colour.
    return lookup(kBlockColours, block);
}

}  // namespace qarv
