#include "calc/row_calculation.h"

namespace qarv {
namespace {

OxyspinelFormula oxyspinelOf(const RowInput& input) {
    if (!input.fe3) return recalculateOxyspinel(input.oxides);
    OxideValues split = input.oxides;
    splitIronByRatio(split, input.fe3->value);
    return recalculateOxyspinel(split, false);
}

// A ratio is said to be used only where there is iron to split.
FerricSource sourceOf(const RowInput& input) {
    const bool iron = input.oxides[FeO] != 0 || input.oxides[Fe2O3] != 0;
    return input.fe3 && iron ? input.fe3->source : ferricSourceOf(input.oxides);
}

}  // namespace

RowResults calculateRow(const RowInput& input) {
    // Each part is made in its place in the result, without copies.
    RowResults r{
        .oxySampleName = input.oxySampleName,
        .oxy = oxyspinelOf(input),
        .fe3Source = sourceOf(input),
        .oxyName = {},
        .oxyReads = {},
        .thioInput = input.thio,
        .thio = recalculateThiospinel(input.thio),
        .thioName = {},
        .selenoInput = input.seleno,
        .seleno = recalculateSelenospinel(input.seleno),
        .selenoName = {},
    };
    r.oxyName = classifyOxyspinel(r.oxy, r.oxyReads);
    if (r.thio) r.thioName = classifyThiospinel(*r.thio);
    if (r.seleno) r.selenoName = classifySelenospinel(*r.seleno);
    return r;
}

}  // namespace qarv
