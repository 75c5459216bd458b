// The shortest round-trip text of a double must be std::to_chars's own,
// character for character: the digits (the fewest that read back, the
// nearest among them, ties to even) and the choice between fixed and
// scientific notation. The hard places are the ends of the exponent range,
// the powers of two whose lower neighbour is nearer (their rounding interval
// is lopsided), the powers of ten and the values beside them, and the
// lengths where fixed and scientific notation are equally long.

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "results/shortest_double.h"

namespace qarv {
namespace {

std::string shortest(double v) {
    char buf[kShortestDoubleBufferSize];
    return std::string(buf, writeShortest(buf, v));
}

std::string library(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

double fromBits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

struct ShortestCase {
    double value;
    const char* text;
};

void PrintTo(const ShortestCase& c, std::ostream* os) {
    *os << c.text;
}

class ShortestDoubleCase : public ::testing::TestWithParam<ShortestCase> {};

TEST_P(ShortestDoubleCase, IsTheLibrarysText) {
    const ShortestCase& c = GetParam();
    EXPECT_EQ(shortest(c.value), c.text);
    EXPECT_EQ(shortest(c.value), library(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ShortestDoubleCase,
    ::testing::Values(
        // zeros, signs, everyday values
        ShortestCase{0.0, "0"}, ShortestCase{-0.0, "-0"}, ShortestCase{1, "1"},
        ShortestCase{-1, "-1"}, ShortestCase{0.1, "0.1"},
        ShortestCase{0.1 + 0.2, "0.30000000000000004"}, ShortestCase{1.0 / 3, "0.3333333333333333"},
        ShortestCase{-2.5e-7, "-2.5e-07"}, ShortestCase{90.10621487360956, "90.10621487360956"},
        // the ends of the range: subnormals, the smallest normal, the largest
        ShortestCase{5e-324, "5e-324"}, ShortestCase{-5e-324, "-5e-324"},
        ShortestCase{1e-323, "1e-323"},
        ShortestCase{2.2250738585072009e-308, "2.225073858507201e-308"},
        ShortestCase{DBL_MIN, "2.2250738585072014e-308"},
        ShortestCase{DBL_MAX, "1.7976931348623157e+308"},
        ShortestCase{-DBL_MAX, "-1.7976931348623157e+308"},
        // powers of two: a lopsided interval below each
        ShortestCase{0x1p-1022, "2.2250738585072014e-308"}, ShortestCase{0x1p-1, "0.5"},
        ShortestCase{0x1p52, "4503599627370496"}, ShortestCase{0x1p63, "9223372036854775808"},
        ShortestCase{0x1p1023, "8.98846567431158e+307"}, ShortestCase{0x1p-1074, "5e-324"},
        // integers near 2^53 and above it, written in fixed notation with
        // their exact digits where that is shorter
        ShortestCase{9007199254740991.0, "9007199254740991"},
        ShortestCase{9007199254740992.0, "9007199254740992"},
        ShortestCase{9007199254740994.0, "9007199254740994"},
        ShortestCase{123456789012345680.0, "123456789012345680"},
        // powers of ten, and where fixed and scientific are as long
        ShortestCase{1e-5, "1e-05"}, ShortestCase{1e-4, "1e-04"}, ShortestCase{0.001, "0.001"},
        ShortestCase{0.00012, "0.00012"}, ShortestCase{0.000012, "1.2e-05"},
        ShortestCase{1e4, "10000"}, ShortestCase{1e5, "1e+05"}, ShortestCase{123000, "123000"},
        ShortestCase{1230000, "1230000"}, ShortestCase{12300000, "12300000"},
        ShortestCase{123000000, "1.23e+08"}, ShortestCase{1e15, "1e+15"},
        ShortestCase{1e16, "1e+16"}, ShortestCase{1e21, "1e+21"}, ShortestCase{1e22, "1e+22"},
        ShortestCase{1e23, "1e+23"}, ShortestCase{1e100, "1e+100"}, ShortestCase{1e-100, "1e-100"},
        ShortestCase{1e308, "1e+308"}, ShortestCase{1.5e-99, "1.5e-99"},
        // just below and above decimal boundaries
        ShortestCase{0.09999999999999999, "0.09999999999999999"},
        ShortestCase{0.10000000000000002, "0.10000000000000002"},
        ShortestCase{999999999999999.9, "999999999999999.9"},
        ShortestCase{9.999999999999999e22, "1e+23"},
        ShortestCase{1.0000000000000001e23, "1.0000000000000001e+23"},
        ShortestCase{1.0000000000000002, "1.0000000000000002"},
        ShortestCase{0.9999999999999999, "0.9999999999999999"},
        // not finite: as the library writes them
        ShortestCase{std::numeric_limits<double>::infinity(), "inf"},
        ShortestCase{-std::numeric_limits<double>::infinity(), "-inf"},
        ShortestCase{std::numeric_limits<double>::quiet_NaN(), "nan"}));

// Sweeps over many values, each compared with the library; the first
// mismatch stops the sweep with the value's bits.
void expectSameAsLibrary(double v) {
    ASSERT_EQ(shortest(v), library(v)) << "bits " << std::hex << [&] {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }();
}

TEST(ShortestDoubleSweep, RandomBitPatterns) {
    std::mt19937_64 random(20201);
    for (int i = 0; i < 4'000'000; ++i) {
        ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(fromBits(random())));
    }
}

TEST(ShortestDoubleSweep, ShortDecimalsAndTheirNeighbours) {
    // Values as analyses and ratios hold them: a few significant digits at
    // any scale, and the doubles either side, whose texts are long.
    std::mt19937_64 random(7);
    for (int i = 0; i < 1'000'000; ++i) {
        const double digits = static_cast<double>(random() % 100'000'000);
        const double v = digits * std::pow(10.0, static_cast<int>(random() % 40) - 24);
        ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(v));
        ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(std::nextafter(v, 0.0)));
        ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(std::nextafter(v, 1e300)));
    }
}

TEST(ShortestDoubleSweep, PowersOfTenAndTwoWithNeighbours) {
    const auto around = [](double v) {
        double below = v;
        double above = v;
        for (int step = 0; step < 4; ++step) {
            ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(below));
            ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(above));
            ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(-above));
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, std::numeric_limits<double>::infinity());
        }
    };
    for (int e = -323; e <= 308; ++e) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", e);
        ASSERT_NO_FATAL_FAILURE(around(std::strtod(text, nullptr)));
    }
    for (int e = -1074; e <= 1023; ++e) ASSERT_NO_FATAL_FAILURE(around(std::ldexp(1.0, e)));
}

TEST(ShortestDoubleSweep, SubnormalsAndIntegersNearTwoTo53) {
    for (std::uint64_t bits = 1; bits < 100'000; ++bits) {
        ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(fromBits(bits)));
        ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(fromBits(0x000FFFFFFFFFFFFF - bits)));
    }
    // Every double from 2^53 - 50000 on: whole steps, then steps of two.
    double v = 0x1p53 - 50000;
    for (int i = 0; i < 150'000; ++i, v = std::nextafter(v, 1e300)) {
        ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(v));
    }
    // Whole numbers from 10^15 to past 10^22, where fixed notation can win.
    std::mt19937_64 random(53);
    for (int i = 0; i < 200'000; ++i) {
        const double whole =
            std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 24));
        ASSERT_NO_FATAL_FAILURE(expectSameAsLibrary(whole));
    }
}

}  // namespace
}  // namespace qarv
