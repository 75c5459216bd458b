#pragma once

#include <cstddef>
#include <string_view>

namespace qarv {

// The one rule by which a cell's text becomes a number: leading blanks are
// skipped, then the longest leading decimal number is read (optional sign;
// digits with an optional period and digits, or a period and digits; an
// exponent letter E, e, D or d with optional sign, counted only when digits
// follow it). The period is the decimal character, so "12,5" reads 12,
// unless decimal names another: with ',' "12,5" reads exactly as "12.5" and
// "12.5" reads 12 (delimited text written with decimal commas). Text that
// does not begin with a number reads 0, and so does a number too large for a
// double. Never fails.
double readNumber(std::string_view text, char decimal = '.');

// readNumber's value together with how much of the text it took: length is
// the number of characters read (leading blanks included), 0 when the text
// does not begin with a number.
struct NumberScan {
    double value = 0;
    std::size_t length = 0;
};
NumberScan scanNumber(std::string_view text, char decimal = '.');

// The value of a plain decimal text (an optional minus sign, digits, and a
// decimal character with digits) of at most 15 significant digits, exactly
// as from_chars gives it; false for any other text, which needs the general
// conversion.
bool simpleDecimalValue(std::string_view text, double& value, char decimal = '.');

// Powers of ten that a double holds exactly: an integer below 2^53 times or
// divided by one of them is one correctly rounded operation on exact
// operands, so the double nearest the decimal.
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kMaxExactPow10 = 22;

// Whether the text is one number and nothing else but blanks around it; an
// empty or blank text is no number either.
bool isWholeNumber(std::string_view text, char decimal = '.');

}  // namespace qarv
