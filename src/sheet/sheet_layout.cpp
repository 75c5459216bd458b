#include "sheet/sheet_layout.h"

#include "common/constituents.h"
#include "common/enum_table.h"

namespace qarv {
namespace {

constexpr int kValueWidth = 910;
constexpr int kSpacerWidth = 400;

constexpr SheetColumn spacer(int width) {
    return {
        "",   width, CellAlignment::Centre, CellAlignment::General, std::nullopt, SheetBlock::None,
        false};
}

constexpr SheetColumn sampleColumn(std::string_view header, int width, Rgb colour,
                                   SheetBlock block) {
    return {header, width, CellAlignment::Left, CellAlignment::General, colour, block, false};
}

constexpr SheetColumn valueColumn(std::string_view header, Rgb colour, SheetBlock block) {
    return {header, kValueWidth, CellAlignment::Centre, CellAlignment::Centre, colour, block, true};
}

constexpr std::array<SheetColumn, kSheetColumnCount> makeColumns() {
    std::array<SheetColumn, kSheetColumnCount> columns{};
    columns[0] = {
        "Row No",         std::nullopt, CellAlignment::Centre, CellAlignment::Centre, std::nullopt,
        SheetBlock::None, false};
    columns[kOxySampleColumn] =
        sampleColumn("Sample No [Oxyspinel]", 1800, kOxyspinelColour, SheetBlock::Oxyspinel);
    for (int i = 0; i < kOxyValueCount; ++i) {
        columns[kOxyFirstValueColumn + i] =
            valueColumn(kOxides[i].name, kOxyspinelColour, SheetBlock::Oxyspinel);
    }
    columns[25] = spacer(kSpacerWidth);
    columns[kThioSampleColumn] =
        sampleColumn("Sample No [Thiospinel]", 1800, kThiospinelColour, SheetBlock::Thiospinel);
    for (int i = 0; i < kThioValueCount; ++i) {
        columns[kThioFirstValueColumn + i] =
            valueColumn(kThioElements[i].symbol, kThiospinelColour, SheetBlock::Thiospinel);
    }
    columns[51] = spacer(kSpacerWidth);
    columns[kSelenoSampleColumn] = sampleColumn("Sample No [Selenospinel]", 2000,
                                                kSelenospinelColour, SheetBlock::Selenospinel);
    for (int i = 0; i < kSelenoValueCount; ++i) {
        columns[kSelenoFirstValueColumn + i] =
            valueColumn(kSelenoElements[i].symbol, kSelenospinelColour, SheetBlock::Selenospinel);
    }
    columns[60] = spacer(kValueWidth);
    return columns;
}

constexpr std::array<SheetColumn, kSheetColumnCount> kColumns = makeColumns();

}  // namespace

const std::array<SheetColumn, kSheetColumnCount>& sheetColumns() {
    return kColumns;
}

constexpr EnumEntry<SheetBlock, std::string_view> kBlockNames[] = {
    {SheetBlock::None, ""},
    {SheetBlock::Oxyspinel, "Oxyspinel"},
    {SheetBlock::Thiospinel, "Thiospinel"},
    {SheetBlock::Selenospinel, "Selenospinel"}};
static_assert(coversInOrder(kBlockNames, SheetBlock::Selenospinel));

std::string_view blockName(SheetBlock block) {
    return lookup(kBlockNames, block);
}

constexpr EnumEntry<SheetBlock, std::optional<Rgb>> kBlockColours[] = {
    {SheetBlock::None, std::nullopt},
    {SheetBlock::Oxyspinel, kOxyspinelColour},
    {SheetBlock::Thiospinel, kThiospinelColour},
    {SheetBlock::Selenospinel, kSelenospinelColour}};
static_assert(coversInOrder(kBlockColours, SheetBlock::Selenospinel));

std::optional<Rgb> blockColour(SheetBlock block) {
    return lookup(kBlockColours, block);
}

}  // namespace qarv
