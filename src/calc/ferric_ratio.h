#pragma once
// Ferric iron from a measured or chosen Fe3+/ΣFe instead of the charge
// balance: the analysed iron is split into FeO and Fe2O3 by the ratio, and
// the row is calculated as if both had been entered, so no estimate is made.
//
// A ratio comes per analysis from a column of header-named input titled by
// one of kFerricRatioTitles, or for a whole run from the command line's
// --fe3-ratio or the desktop's Calculate menu. A row's own ratio wins over
// the run's; a row whose ratio cell is empty takes the run's ratio, or else
// the charge balance.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/oxyspinel.h"

namespace qarv {

// Where a row's ferric iron came from.
enum class FerricSource : std::uint8_t {
    Estimate,  // iron as FeO alone: Fe3+ by charge balance
    Entered,   // FeO and Fe2O3 as entered (both, Fe2O3 alone, or no iron)
    Measured,  // the row's own Fe3+/ΣFe split the iron
    Fixed,     // the run's Fe3+/ΣFe split the iron
};
inline constexpr int kFerricSourceCount = 4;

struct FerricSourceText {
    FerricSource source;
    std::string_view word;     // in the tidy table and checks.tsv
    std::string_view meaning;  // for the help
};
// The words, in FerricSource order: one table for the files, the help and
// the tests.
extern const std::array<FerricSourceText, kFerricSourceCount> kFerricSources;
std::string_view ferricSourceWord(FerricSource source);

// A ratio to split a row's iron by, and where it came from (Measured or
// Fixed).
struct FerricRatio {
    double value = 0;  // Fe3+/ΣFe, 0 to 1
    FerricSource source = FerricSource::Fixed;
};

// Splits the analysed iron, FeO + Fe2O3 / 1.1113 as FeO, into
// FeO = (1 - r) x total and Fe2O3 = r x total x 1.1113.
void splitIronByRatio(OxideValues& oxides, double ratio);

// The source of a row's ferric iron when no ratio applies, from the oxides
// as entered.
FerricSource ferricSourceOf(const OxideValues& oxides);

// Titles of a per-analysis ratio column, as normalisedTitle() leaves them
// (ASCII lower-cased, blanks and a percent unit removed).
inline constexpr std::array<std::string_view, 12> kFerricRatioTitles = {
    "fe3+/Σfe",   "fe3+/σfe",  "fe3/Σfe", "fe3/σfe",      "fe3+/fet",       "fe3/fet",
    "fe3+/fetot", "fe3/fetot", "fe3+/fe", "fe3+/fetotal", "fe3+/fe(total)", "fe3+/fe(tot)"};
// The titles as a user writes them, for the help and the usage text.
inline constexpr std::string_view kFerricRatioTitlesShown =
    "\"Fe3+/ΣFe\", \"Fe3+/FeT\", \"Fe3/FeT\", \"Fe3+/Fetot\" (also \"Fe3/ΣFe\", \"Fe3/Fetot\", "
    "\"Fe3+/Fe\", \"Fe3+/Fetotal\"), in any case; with \"%\" in the title the values are "
    "percentages (0-100)";

// Whether a header title names a ratio column: nullopt if not, else
// whether its values are percentages ("%" in the title).
std::optional<bool> ferricRatioColumn(std::string_view title, std::string_view normalised);

enum class RatioRead : std::uint8_t { Empty, Value, NotANumber, OutOfRange };
// Reads one ratio cell: blank is Empty; a whole number in range is Value,
// as a fraction (percentages divided by 100).
RatioRead readFerricRatio(std::string_view raw, char decimal, bool percent, double& value);

// The value of --fe3-ratio (0 to 1, '.' decimal); an error in words
// otherwise.
std::optional<double> ferricRatioOption(std::string_view text, std::string& error);

// The ratio in words for the log and the status bar: "Fe3+/ΣFe 0.3".
std::string ferricRatioText(double ratio);

}  // namespace qarv
