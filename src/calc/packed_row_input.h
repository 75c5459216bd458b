#pragma once
// A row's input kept compactly: the three sample names and, of each block's
// values, only those other than +0, bit for bit. What a holder of many rows
// keeps to recalculate a row's results when they are wanted again.

#include <string>
#include <string_view>

#include "calc/row_calculation.h"

namespace qarv {

// The input as a byte string; unpackRowInput(packRowInput(in)) gives `in`
// back exactly (every value's bits, NaN and -0 included).
std::string packRowInput(const RowInput& input);
RowInput unpackRowInput(std::string_view packed);

}  // namespace qarv
