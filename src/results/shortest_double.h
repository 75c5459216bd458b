#pragma once
// The shortest decimal text that reads back as the same double, the text
// std::to_chars(first, last, value) writes with no format argument: the
// fewest significant digits that round-trip (the nearest to the value among
// them, ties to an even last digit), in fixed notation unless scientific
// notation is shorter ("0.1", "123.45", "1e-05", "-3.5e+20").
//
// The digits come from the Schubfach method (R. Giulietti, "The Schubfach
// way to render doubles", 2020): the value's rounding interval is scaled by
// a 128-bit power of ten, and the one or two decimal candidates next to the
// value are tested against it, with no loop over digits. The powers of ten
// are worked out exactly from integers when the program is compiled.

namespace qarv {

// The longest text writeShortest writes is 24 characters
// ("-2.2250738585072014e-308"); it needs a buffer of this size, as it fills
// whole blocks beyond the text's end where that is quicker than counting.
inline constexpr int kShortestDoubleBufferSize = 40;

// Writes the text of `value` at `out`, which has room for
// kShortestDoubleBufferSize characters, and returns the end of the text.
// Not-finite values are written as std::to_chars writes them ("inf", "-nan").
char* writeShortest(char* out, double value);

}  // namespace qarv
