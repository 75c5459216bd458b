#pragma once
// uncertainty.tsv: how firm each oxyspinel formula and name are, one line
// per analysis, for analysis software: one header row of unique names,
// plain numbers in C format (the shortest text that reads back as the same
// number), LF line ends, UTF-8.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calc/row_calculation.h"
#include "calc/uncertainty.h"
#include "common/text_buffer.h"

namespace qarv {

inline constexpr std::string_view kUncertaintyFileName = "uncertainty.tsv";

struct UncertaintySettings {
    int draws = kDefaultDraws;
    std::uint64_t seed = 1;
    SigmaTable sigma = defaultSigmaTable();
};

// One column of the file: its name and what it holds, for the header and
// the help.
struct UncertaintyColumn {
    std::string name;
    std::string meaning;
    bool text = false;  // else a number, or empty
};
std::span<const UncertaintyColumn> uncertaintyColumns();
std::string uncertaintyFileHeader();

// The uncertainty of a row's oxyspinel analysis, as uncertainty.tsv gives
// it: none for a row without one (no oxide given, or a total below 80 wt%,
// which the results do not show). The analysis's own errors (NaN where it
// gives none) replace the table's.
struct RowUncertainty {
    std::string_view named;  // the species the analysis itself is named
    OxyspinelUncertainty u;
    bool fromAnalysis = false;  // some errors are the analysis's own
    bool fromTable = false;     // some are the table's
};
std::optional<RowUncertainty> rowUncertainty(long rowNumber, const RowResults& row,
                                             const std::optional<OxideValues>& givenErrors,
                                             const UncertaintySettings& settings);

// Works out the uncertainty of the row's oxyspinel analysis and appends its
// line; a row without one (no oxide given, or a total below 80 wt%, which
// the results do not show) gets none. Returns whether a line was written
// and, in `flagged`, whether the name's confidence is below the level.
// The analysis's own errors (NaN where it gives none) replace the table's.
bool appendUncertaintyLine(TextBuffer& out, long rowNumber, const RowResults& row,
                           const std::optional<OxideValues>& givenErrors,
                           const UncertaintySettings& settings, bool& flagged);

}  // namespace qarv
