/*
 * Builds uncertainty.tsv. makeColumns fixes the column names and their meanings once,
 * uncertaintyFileHeader joins the names with tabs, and appendUncertaintyLine writes one row's
 * cells in the same order. rowUncertainty first decides whether a row has an oxyspinel analysis to
 * work on. It then merges the run's table of relative errors with any error columns the analysis
 * carries, and runs oxyspinelUncertainty. Both the column list and the line writer walk
 * kQuantities, so one entry there adds a mean column, a 1σ column and their two cells together.
 */
#include "results/uncertainty_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "common/text_cells.h"
#include "results/number_format.h"
#include "results/results_layout.h"
#include "results/sample_row.h"

namespace qarv {
namespace {

// One summary ratio of the result: its column stem, the meaning given in the help, and a pointer
// to the OxyspinelUncertainty member holding its Spread, which appendUncertaintyLine reads through
// .* for mean and sd.
struct Quantity {
    const char* name;
    const char* meaning;
    Spread OxyspinelUncertainty::*spread;
};

constexpr Quantity kQuantities[] = {
    {"fe3_fet", "Fe3+/(Fe3+ + Fe2+), apfu ratio", &OxyspinelUncertainty::fe3OverFeTotal},
    {"cr_cral", "Cr/(Cr + Al), apfu ratio", &OxyspinelUncertainty::crOverCrAl},
    {"mg_mgfe2", "Mg/(Mg + Fe2+), apfu ratio", &OxyspinelUncertainty::mgOverMgFe2},
    {"unplaced_charge", "charge the ferric-iron estimate could not place (apfu of trivalent ions)",
     &OxyspinelUncertainty::unplacedCharge},
};

// The order here must match the order in which appendUncertaintyLine writes cells. That order is
// eight fixed columns, then a _mean and _sd pair per quantity, then an _apfu_mean and _apfu_sd
// pair per oxide. The third member marks text columns; the others default to numbers.
std::vector<UncertaintyColumn> makeColumns() {
    std::vector<UncertaintyColumn> c = {
        {"row", "the row's number in the run (as in results.tsv and checks.tsv)"},
        {"sample", "the oxyspinel sample name", true},
        {"species", "the species the analysis itself is named", true},
        {"name_confidence", "share of the draws (0-1) that give that species"},
        {"flag", "\"low name confidence\" when name_confidence is below 0.95, else empty", true},
        {"species_shares",
         "every species the draws reached with its share, most first (\"Chromite 0.72; "
         "Magnesiochromite 0.28\"; \"no species\" for draws without one)",
         true},
        {"draws", "the number of draws"},
        {"errors",
         "where the errors drawn come from: \"table\" (the run's table of relative errors), "
         "\"analysis\" (the analysis's own error columns for every oxide it holds), or "
         "\"analysis and table\"",
         true},
    };
    for (const Quantity& q : kQuantities) {
        c.push_back({std::string(q.name) + "_mean", std::string("mean of ") + q.meaning});
        c.push_back({std::string(q.name) + "_sd", std::string("1σ of ") + q.meaning});
    }
    for (int i = 0; i < kOxideCount; ++i) {
        const std::string part = cationNamePart(i);
        c.push_back(
            {part + "_apfu_mean", "mean " + part + " apfu; empty where the analysis has none"});
        c.push_back(
            {part + "_apfu_sd", "1σ of " + part + " apfu; empty where the analysis has none"});
    }
    return c;
}

void appendTab(TextBuffer& out) {
    out.push_back('\t');
}

// Asks the buffer for 24 bytes of room, writes the digits there with std::to_chars and passes the
// end pointer to advance, so no temporary string is built.
void appendInteger(TextBuffer& out, long long value) {
    constexpr std::size_t kRoom = 24;  // the longest 64-bit integer and more
    char* const at = out.room(kRoom);
    out.advance(std::to_chars(at, at + kRoom, value).ptr);
}

}  // namespace

std::span<const UncertaintyColumn> uncertaintyColumns() {
    // Built on the first call and kept for the rest of the program; the returned span points into
    // this static vector.
    static const std::vector<UncertaintyColumn> columns = makeColumns();
    return columns;
}

std::string uncertaintyFileHeader() {
    std::string header;
    for (const UncertaintyColumn& c : uncertaintyColumns()) {
        if (!header.empty()) header.push_back('\t');
        header += c.name;
    }
    return header + "\n";
}

std::optional<RowUncertainty> rowUncertainty(long rowNumber, const RowResults& row,
                                             const std::optional<OxideValues>& givenErrors,
                                             const UncertaintySettings& settings) {
    const OxyspinelFormula& f = row.oxy;
    // A row counts as analysed when any oxide is non-zero. When every oxide is zero, or when
    // oxyspinelBlockBlanked rejects the oxide total, the result is nullopt and no line is written.
    const bool analysed =
        std::any_of(f.oxides.begin(), f.oxides.end(), [](double v) { return v != 0; });
    if (!analysed || oxyspinelBlockBlanked(f.oxideTotal)) return std::nullopt;
    RowUncertainty out;
    out.named = row.oxyName.species;
    // Starts from the table's σ for every oxide. Then, for each oxide actually held (above zero),
    // it takes the analysis's own error where one is given and not NaN. Example: SiO2 with a given
    // error and FeO with NaN set both flags, which are written as "analysis and table". Oxides at
    // zero or below set neither flag.
    OxideValues sigma = sigmaOf(f.oxides, settings.sigma);
    for (int i = 0; i < kOxideCount; ++i) {
        if (f.oxides[i] <= 0) continue;
        if (givenErrors && !std::isnan((*givenErrors)[i])) {
            sigma[i] = (*givenErrors)[i];
            out.fromAnalysis = true;
        } else {
            out.fromTable = true;
        }
    }
    out.u = oxyspinelUncertainty(f.oxides, sigma, out.named, settings.draws, settings.seed,
                                 static_cast<std::uint64_t>(rowNumber));
    return out;
}

bool appendUncertaintyLine(TextBuffer& out, long rowNumber, const RowResults& row,
                           const std::optional<OxideValues>& givenErrors,
                           const UncertaintySettings& settings, bool& flagged) {
    // Returns false with nothing written when there is no analysis; flagged is set only after that
    // check, so on false it keeps the caller's value.
    const std::optional<RowUncertainty> worked =
        rowUncertainty(rowNumber, row, givenErrors, settings);
    if (!worked) return false;
    const OxyspinelFormula& f = row.oxy;
    const std::string_view named = worked->named;
    const OxyspinelUncertainty& u = worked->u;
    const bool fromAnalysis = worked->fromAnalysis, fromTable = worked->fromTable;
    flagged = u.flagged();
    appendInteger(out, rowNumber);
    appendTab(out);
    appendTsvTextCell(out, row.oxySampleName);
    appendTab(out);
    out += named;
    appendTab(out);
    appendShortest(out, u.nameConfidence);
    appendTab(out);
    if (u.flagged()) out += "low name confidence";
    appendTab(out);
    for (std::size_t i = 0; i < u.species.size(); ++i) {
        if (i > 0) out += "; ";
        // Draws that reached no species carry an empty name and are written as "no species". Each
        // entry is the name, a space and its share, and entries are joined by "; ".
        out += u.species[i].species.empty() ? std::string_view("no species") : u.species[i].species;
        out.push_back(' ');
        appendShortest(out, u.species[i].share);
    }
    appendTab(out);
    appendInteger(out, u.draws);
    appendTab(out);
    out += fromAnalysis ? (fromTable ? "analysis and table" : "analysis") : "table";
    for (const Quantity& q : kQuantities) {
        appendTab(out);
        appendShortest(out, (u.*q.spread).mean);
        appendTab(out);
        appendShortest(out, (u.*q.spread).sd);
    }
    for (int i = 0; i < kOxideCount; ++i) {
        // The apfu cells stay empty where the computed formula holds none of that cation. Both
        // tabs are still written, so every line has the same column count.
        const bool held = f.apfu[i] != 0;
        appendTab(out);
        if (held) appendShortest(out, u.apfu[i].mean);
        appendTab(out);
        if (held) appendShortest(out, u.apfu[i].sd);
    }
    out.push_back('\n');
    return true;
}

}  // namespace qarv
