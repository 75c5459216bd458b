#pragma once
// Everything one analysed row yields: the three blocks' formulae and names,
// computed from that row's cells alone.

#include <optional>
#include <string>

#include "calc/chalcospinel.h"
#include "calc/ferric_ratio.h"
#include "calc/oxyspinel.h"

namespace qarv {

struct RowInput {
    std::string oxySampleName;
    OxideValues oxides{};
    ThiospinelAnalysis thio;
    SelenospinelAnalysis seleno;
    // A measured or fixed Fe3+/ΣFe splits the oxides' iron before the
    // formula is calculated; without one, the charge balance decides.
    std::optional<FerricRatio> fe3;
    // The analysis's own 1σ of each oxide (wt%), where it gives them: NaN
    // for an oxide without one. Only the uncertainty's draws read them.
    std::optional<OxideValues> oxideErrors;
};

struct RowResults {
    std::string oxySampleName;
    OxyspinelFormula oxy;  // oxides: FeO and Fe2O3 as split by a ratio
    FerricSource fe3Source = FerricSource::Entered;
    SpinelClassification oxyName;
    OxyspinelReads oxyReads;  // what oxyName was decided on
    ThiospinelAnalysis thioInput;
    std::optional<ThiospinelFormula> thio;  // absent when S is 0
    SpinelClassification thioName;
    SelenospinelAnalysis selenoInput;
    std::optional<SelenospinelFormula> seleno;  // absent when Se is 0
    SpinelClassification selenoName;
};

// Recalculates and classifies the three blocks of one row.
RowResults calculateRow(const RowInput& input);

}  // namespace qarv
