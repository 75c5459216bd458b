#pragma once
// How firm an oxyspinel formula and its name are, given the analysis's
// errors: the analysis is drawn again and again within its errors (normal,
// 1σ per oxide, values below 0 set to 0), each draw recalculated and named,
// and the spread of the quantities and the names reached are counted. A
// seed makes a run reproducible bit for bit: each analysis's draws come
// from the seed and the analysis's row number alone, whatever else the run
// does and in whichever order.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/oxyspinel.h"

namespace qarv {

// Draws per analysis when none are asked for.
inline constexpr int kDefaultDraws = 1000;
// A name given by fewer draws than this share is flagged.
inline constexpr double kConfidentName = 0.95;

// Relative 1σ of an oxide by its concentration: each band holds from its
// lower bound (wt%) up to the next band's.
struct SigmaBand {
    double fromWt = 0;
    double relative = 0;  // 1σ as a share of the value
    friend bool operator==(const SigmaBand&, const SigmaBand&) = default;
};

struct SigmaTable {
    std::vector<SigmaBand> bands;  // lower bounds ascending, the first 0
    // The 1σ (wt%) of a value of `wt` wt%.
    double sigma(double wt) const;
    friend bool operator==(const SigmaTable&, const SigmaTable&) = default;
};

// The default errors, for analyses that give none: 1 % relative from
// 10 wt%, and √10 times more for each decade below (3 % from 1 wt%, 10 %
// from 0.1 wt%, 30 % below), as counting statistics scale with
// concentration. The help says where the figures come from.
const SigmaTable& defaultSigmaTable();

// A table as a text file: one band per line, "FROM RELATIVE" (wt%, and 1σ
// as a share, e.g. "10 0.01"), "#" starts a comment. The bounds must rise
// and start at 0; shares are from 0 to 1. False with `error` ("line 3: ...")
// otherwise.
bool parseSigmaTable(std::string_view text, SigmaTable& table, std::string& error);

struct Spread {
    double mean = 0;
    double sd = 0;  // sample standard deviation (n - 1)
};

struct SpeciesShare {
    std::string_view species;  // empty: no species
    double share = 0;          // of the draws
};

struct OxyspinelUncertainty {
    int draws = 0;
    std::array<Spread, kOxideCount> apfu{};  // in Cation order
    Spread fe3OverFeTotal;                   // Fe3+/(Fe3+ + Fe2+)
    Spread crOverCrAl;
    Spread mgOverMgFe2;
    Spread unplacedCharge;              // the charge the estimate could not place
    std::vector<SpeciesShare> species;  // most draws first; equal shares by name
    // The share of draws that give `named` (the analysis's own name).
    double nameConfidence = 0;
    bool flagged() const { return nameConfidence < kConfidentName; }
};

// Draws `draws` analyses around `oxides` with the 1σ (wt%) of each oxide in
// `sigma`, for the analysis of row `row`, and counts against the name
// `named` the analysis itself has.
OxyspinelUncertainty oxyspinelUncertainty(const OxideValues& oxides, const OxideValues& sigma,
                                          std::string_view named, int draws, std::uint64_t seed,
                                          std::uint64_t row);

// The 1σ of each oxide by the table; 0 where the oxide is 0.
OxideValues sigmaOf(const OxideValues& oxides, const SigmaTable& table);

}  // namespace qarv
