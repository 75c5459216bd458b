#pragma once
// The text forms of numbers in the results table and the diagram data files.

#include <string>
#include <string_view>

#include "common/text_buffer.h"

namespace qarv {

// The regional digit-group and decimal characters (UTF-8 texts).
struct NumberFormatSettings {
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
};

enum class NumberForm {
    F2,     // "#,##0.00"
    F3,     // "#,##0.000"
    F3g,    // "#,###0.000": the same output as F3
    F4,     // "#,##0.0000"
    Plain,  // general: up to 15 significant digits, no grouping
};

// Decimals shown by a fixed form (0 for Plain).
int decimalsOf(NumberForm form);

// Fixed forms: rounded half away from zero on the double's exact value, the
// integer digits grouped by three, at least one integer digit; a value that
// rounds to zero has no minus sign. Plain form: rounded half away from zero
// to 15 significant digits, no trailing zeros, no exponent below 10^15 and
// "E+" with at least two exponent digits from there on ("1.5E+17").
std::string formatNumber(double value, NumberForm form, const NumberFormatSettings& settings);
void appendNumber(std::string& out, double value, NumberForm form,
                  const NumberFormatSettings& settings);
void appendNumber(TextBuffer& out, double value, NumberForm form,
                  const NumberFormatSettings& settings);
// The fixed rule above with any number of decimals (0 to 17).
void appendFixed(std::string& out, double value, int decimals,
                 const NumberFormatSettings& settings);
void appendFixed(TextBuffer& out, double value, int decimals, const NumberFormatSettings& settings);

// The shortest text that reads back as the same double, in C format
// whatever the locale ("0.1", "-3.5e-07"): for files that programs read.
// Nothing for a value that is not finite (not applicable: an empty cell).
void appendShortest(std::string& out, double value);
void appendShortest(TextBuffer& out, double value);

// The number a text written by formatNumber shows, read with the same
// characters it was written with. Text that is no such number reads 0.
double readFormatted(std::string_view text, const NumberFormatSettings& settings);

// The number the text of a value in a form shows: exactly what
// readFormatted(formatNumber(value, form, settings), settings) gives, worked
// out from the form's rounding without writing or reading a text wherever
// the separators cannot be mistaken for each other or for a digit or sign
// (which is looked at once, when the object is made).
class ShownNumbers {
  public:
    explicit ShownNumbers(const NumberFormatSettings& settings);
    double operator()(double value, NumberForm form) const;

  private:
    const NumberFormatSettings& settings_;
    bool plainSeparators_;
};
double shownNumber(double value, NumberForm form, const NumberFormatSettings& settings);

}  // namespace qarv
