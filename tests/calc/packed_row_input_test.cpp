// A row's input packed and unpacked again is the same input, bit for bit:
// the results window recalculates its rows from it, so a value changed by
// the packing would change the numbers it shows and saves.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "calc/packed_row_input.h"

namespace qarv {
namespace {

void expectSameBits(std::span<const double> a, std::span<const double> b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i])) << i;
}

void expectSame(const RowInput& a, const RowInput& b) {
    EXPECT_EQ(a.oxySampleName, b.oxySampleName);
    EXPECT_EQ(a.thio.sampleName, b.thio.sampleName);
    EXPECT_EQ(a.seleno.sampleName, b.seleno.sampleName);
    expectSameBits(a.oxides, b.oxides);
    expectSameBits(a.thio.wt, b.thio.wt);
    expectSameBits(a.seleno.wt, b.seleno.wt);
    ASSERT_EQ(a.fe3.has_value(), b.fe3.has_value());
    if (a.fe3) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.fe3->value),
                  std::bit_cast<std::uint64_t>(b.fe3->value));
        EXPECT_EQ(a.fe3->source, b.fe3->source);
    }
    ASSERT_EQ(a.oxideErrors.has_value(), b.oxideErrors.has_value());
    if (a.oxideErrors) expectSameBits(*a.oxideErrors, *b.oxideErrors);
}

TEST(PackedRowInput, GivesTheInputBackBitForBit) {
    RowInput empty;
    expectSame(unpackRowInput(packRowInput(empty)), empty);

    RowInput full;
    full.oxySampleName = "Sp-1 \t\"chromite\" ü";
    full.thio.sampleName = std::string(300, 'x');
    full.seleno.sampleName = "";
    for (int i = 0; i < kOxideCount; ++i) full.oxides[i] = 0.1 * i + 1e-17 * i;
    full.oxides[3] = -0.0;  // kept apart from +0
    full.oxides[4] = std::numeric_limits<double>::quiet_NaN();
    full.oxides[5] = -2.5;
    full.oxides[kOxideCount - 1] = std::numeric_limits<double>::denorm_min();
    full.thio.wt[kThioElementCount - 1] = 33.3;
    full.seleno.wt[0] = std::numeric_limits<double>::infinity();
    full.fe3 = FerricRatio{0.25, FerricSource::Fixed};
    OxideValues errors{};
    errors.fill(std::numeric_limits<double>::quiet_NaN());
    errors[1] = 0.02;
    errors[2] = 0;
    full.oxideErrors = errors;
    const std::string packed = packRowInput(full);
    expectSame(unpackRowInput(packed), full);
    // Only the values held take room.
    EXPECT_LT(packRowInput(empty).size(), 32u);
}

TEST(PackedRowInput, ATruncatedPackReadsAsZerosNotPastItsEnd) {
    RowInput in;
    in.oxySampleName = "A";
    in.oxides[0] = 50;
    const std::string packed = packRowInput(in);
    for (std::size_t n = 0; n < packed.size(); ++n) {
        const RowInput out = unpackRowInput(std::string_view(packed).substr(0, n));
        EXPECT_LE(out.oxySampleName.size(), 1u);
    }
}

}  // namespace
}  // namespace qarv
