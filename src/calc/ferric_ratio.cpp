#include "calc/ferric_ratio.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/read_number.h"

namespace qarv {

const std::array<FerricSourceText, kFerricSourceCount> kFerricSources = {{
    {FerricSource::Estimate, "estimate",
     "iron given as FeO alone: the charge balance (Droop 1987) decides Fe3+ (in an oxide "
     "above 75 wt% MnO or CoO it gives the deficit to Mn3+ or Co3+, and the iron stays "
     "ferrous)"},
    {FerricSource::Entered, "entered",
     "FeO and Fe2O3 used as entered (both given, Fe2O3 alone, or no iron): no estimate"},
    {FerricSource::Measured, "measured",
     "the analysis's own Fe3+/ΣFe (a ratio column of the input) split its iron into FeO and "
     "Fe2O3: no estimate"},
    {FerricSource::Fixed, "fixed",
     "the run's Fe3+/ΣFe (--fe3-ratio, or the Calculate menu) split the iron into FeO and "
     "Fe2O3: no estimate"},
}};

std::string_view ferricSourceWord(FerricSource source) {
    return kFerricSources[static_cast<int>(source)].word;
}

void splitIronByRatio(OxideValues& oxides, double ratio) {
    const double total = oxides[FeO] + oxides[Fe2O3] / kFeOToFe2O3;
    oxides[FeO] = (1 - ratio) * total;
    oxides[Fe2O3] = ratio * total * kFeOToFe2O3;
}

FerricSource ferricSourceOf(const OxideValues& oxides) {
    return oxides[FeO] > 0 && oxides[Fe2O3] == 0 ? FerricSource::Estimate : FerricSource::Entered;
}

std::optional<bool> ferricRatioColumn(std::string_view title, std::string_view normalised) {
    if (std::find(kFerricRatioTitles.begin(), kFerricRatioTitles.end(), normalised) ==
        kFerricRatioTitles.end()) {
        return std::nullopt;
    }
    return title.find('%') != std::string_view::npos;
}

RatioRead readFerricRatio(std::string_view raw, char decimal, bool percent, double& value) {
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return c == ' ' || c == '\t'; }))
        return RatioRead::Empty;
    if (!isWholeNumber(raw, decimal)) return RatioRead::NotANumber;
    double v = scanNumber(raw, decimal).value;
    if (!std::isfinite(v)) return RatioRead::NotANumber;
    if (percent) v /= 100;
    if (v < 0 || v > 1) return RatioRead::OutOfRange;
    value = v;
    return RatioRead::Value;
}

std::optional<double> ferricRatioOption(std::string_view text, std::string& error) {
    double value = 0;
    switch (readFerricRatio(text, '.', false, value)) {
        case RatioRead::Value:
            return value;
        case RatioRead::OutOfRange:
            error = "--fe3-ratio takes Fe3+/ΣFe from 0 to 1, not '" + std::string(text) + "'";
            return std::nullopt;
        default:
            error = "--fe3-ratio needs a number from 0 to 1 (Fe3+/ΣFe), not '" + std::string(text) +
                    "'";
            return std::nullopt;
    }
}

std::string ferricRatioText(double ratio) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, ratio).ptr;
    return "Fe3+/ΣFe " + std::string(digits, end);
}

}  // namespace qarv
