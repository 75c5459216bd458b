#include "results/shortest_double.h"

#include "results/decimal_digits.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace qarv {
namespace {

static_assert(std::endian::native == std::endian::little,
              "digits are stored as bytes in memory order");

using U128 = unsigned __int128;

// ---------------------------------------------------------------------------
// Powers of ten as 128-bit significands
//
// For each e from kPow10Min to kPow10Max, g(e) = floor(10^e * 2^(127 - r)) + 1
// with r = floor(log2(10^e)): the power's top 128 bits, rounded up, so that
// 2^127 < g(e) <= 2^128 - 1. They are computed here in exact integer
// arithmetic by the compiler: 10^e by multiplying by ten for e >= 0, and
// floor(2^M / 10^j) by dividing by ten for e = -j < 0 (a floor of floors is
// the floor of the whole quotient), from which the top bits are taken.

constexpr int kPow10Min = -292;
constexpr int kPow10Max = 326;

struct Pow10 {
    std::uint64_t hi;
    std::uint64_t lo;
};

constexpr int kBigWords = 40;  // 1280 bits: 10^326 has 1083
using Big = std::array<std::uint32_t, kBigWords>;

constexpr void multiplyBy10(Big& n) {
    std::uint64_t carry = 0;
    for (std::uint32_t& w : n) {
        const std::uint64_t t = std::uint64_t{w} * 10 + carry;
        w = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
}

constexpr void divideBy10(Big& n) {
    std::uint64_t rest = 0;
    for (int i = kBigWords - 1; i >= 0; --i) {
        const std::uint64_t t = (rest << 32) | n[i];
        n[i] = static_cast<std::uint32_t>(t / 10);
        rest = t % 10;
    }
}

constexpr int bitLength(const Big& n) {
    for (int i = kBigWords - 1; i >= 0; --i) {
        if (n[i] != 0) {
            int bits = 32;
            while ((n[i] >> (bits - 1)) == 0) --bits;
            return 32 * i + bits;
        }
    }
    return 0;
}

constexpr bool bitAt(const Big& n, int position) {
    return position >= 0 && ((n[position / 32] >> (position % 32)) & 1) != 0;
}

// Bits [from, from + 128) of n, plus one; bits below 0 read as zeros.
constexpr Pow10 top128PlusOne(const Big& n, int from) {
    Pow10 g{0, 0};
    for (int i = 127; i >= 0; --i) {
        const std::uint64_t bit = bitAt(n, from + i) ? 1 : 0;
        if (i >= 64) {
            g.hi |= bit << (i - 64);
        } else {
            g.lo |= bit << i;
        }
    }
    if (++g.lo == 0) ++g.hi;
    return g;
}

constexpr std::array<Pow10, kPow10Max - kPow10Min + 1> makePow10Table() {
    std::array<Pow10, kPow10Max - kPow10Min + 1> table{};
    Big n{};
    n[0] = 1;
    for (int e = 0; e <= kPow10Max; ++e) {
        if (e > 0) multiplyBy10(n);
        table[e - kPow10Min] = top128PlusOne(n, bitLength(n) - 128);
    }
    // x = floor(2^M / 10^j); with 2^(b-1) < 10^j < 2^b (b its bit length),
    // floor(2^(127 + b) / 10^j) = floor(x / 2^(M - 127 - b)).
    constexpr int kM = 32 * kBigWords - 2;
    Big x{};
    x[kM / 32] = std::uint32_t{1} << (kM % 32);
    Big power{};
    power[0] = 1;
    for (int j = 1; j <= -kPow10Min; ++j) {
        divideBy10(x);
        multiplyBy10(power);
        table[-j - kPow10Min] = top128PlusOne(x, kM - 127 - bitLength(power));
    }
    return table;
}

constexpr auto kPow10Table = makePow10Table();

// floor(log10(2^q)), and floor(log10(3/4 * 2^q)), for |q| <= 1500.
constexpr int floorLog10Pow2(int q, bool threeQuarters) {
    return (q * 1262611 - (threeQuarters ? 524031 : 0)) >> 22;
}
// floor(log2(10^e)) for |e| <= 1233.
constexpr int floorLog2Pow10(int e) {
    return (e * 1741647) >> 19;
}

// floor(g * cp / 2^128), with its lowest bit set when the division leaves a
// remainder ("round to odd"): what the interval tests need of the product.
inline std::uint64_t roundToOdd(const Pow10& g, std::uint64_t cp) {
    const U128 x = static_cast<U128>(g.lo) * cp;
    const U128 y = static_cast<U128>(g.hi) * cp;
    const U128 z = (y & ~std::uint64_t{0}) + (x >> 64);
    const auto high = static_cast<std::uint64_t>(y >> 64) + static_cast<std::uint64_t>(z >> 64);
    return high | (static_cast<std::uint64_t>(z) > 1 ? 1 : 0);
}

// The value as digits * 10^exponent, digits the shortest that round-trip.
struct Decimal {
    std::uint64_t digits;
    int exponent;
};

// c * 2^q for a positive finite double's significand c and exponent q.
Decimal shortestDecimal(std::uint64_t fraction, int biasedExponent) {
    std::uint64_t c;
    int q;
    if (biasedExponent != 0) {
        c = fraction | (std::uint64_t{1} << 52);
        q = biasedExponent - 1075;
        // An integer below 2^53 is its own shortest text.
        if (q <= 0 && q > -53 && (c & ((std::uint64_t{1} << -q) - 1)) == 0) return {c >> -q, 0};
    } else {
        c = fraction;
        q = -1074;
    }
    const bool even = (c & 1) == 0;  // an even significand owns its interval's ends
    const bool lowerCloser = fraction == 0 && biasedExponent > 1;
    // The interval's ends and the value, times 4 (in units of 2^(q-2)).
    const std::uint64_t cbl = 4 * c - 2 + (lowerCloser ? 1 : 0);
    const std::uint64_t cb = 4 * c;
    const std::uint64_t cbr = 4 * c + 2;
    const int k = floorLog10Pow2(q, lowerCloser);
    const int h = q + floorLog2Pow10(-k) + 1;  // 1 to 4
    const Pow10& g = kPow10Table[-k - kPow10Min];
    // The three scaled by 10^-k, with two bits below the decimal unit.
    const std::uint64_t vbl = roundToOdd(g, cbl << h);
    const std::uint64_t vb = roundToOdd(g, cb << h);
    const std::uint64_t vbr = roundToOdd(g, cbr << h);
    const std::uint64_t lower = vbl + (even ? 0 : 1);
    const std::uint64_t upper = vbr - (even ? 0 : 1);

    const std::uint64_t s = vb / 4;
    if (s >= 10) {
        // One digit fewer: at most one multiple of 10 lies in the interval.
        const std::uint64_t sp = s / 10;
        const bool upInside = lower <= 40 * sp;
        const bool wpInside = 40 * sp + 40 <= upper;
        if (upInside != wpInside) return {sp + (wpInside ? 1 : 0), k + 1};
    }
    const bool uInside = lower <= 4 * s;
    const bool wInside = 4 * s + 4 <= upper;
    if (uInside != wInside) return {s + (wInside ? 1 : 0), k};
    // Both s and s + 1 round-trip: the nearer, ties to even.
    const std::uint64_t mid = 4 * s + 2;
    const bool roundUp = vb > mid || (vb == mid && (s & 1) != 0);
    return {s + (roundUp ? 1 : 0), k};
}

using digits::kPow10;
using digits::kTwoDigits;
using digits::writeDigits;

// The number of decimal digits of n > 0.
inline int digitCount(std::uint64_t n) {
    const int bits = 64 - __builtin_clzll(n);
    const int guess = (bits * 1233) >> 12;  // floor(log10(2^bits)), or one less
    return guess + (n >= kPow10[guess] ? 1 : 0);
}

}  // namespace

char* writeShortest(char* out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biasedExponent == 0x7FF)
        return std::to_chars(out, out + kShortestDoubleBufferSize, value).ptr;
    const bool negative = (bits >> 63) != 0;
    if (biasedExponent == 0 && fraction == 0) {
        if (negative) *out++ = '-';
        *out++ = '0';
        return out;
    }

    Decimal d = shortestDecimal(fraction, biasedExponent);
    // Without trailing zeros (at most 16 of them); most digits end in
    // another digit, which one remainder tells.
    if (d.digits % 10 == 0) {
        while (d.digits % 100000000 == 0) {
            d.digits /= 100000000;
            d.exponent += 8;
        }
        for (const int step : {4, 2, 1}) {
            if (d.digits % kPow10[step] == 0) {
                d.digits /= kPow10[step];
                d.exponent += step;
            }
        }
    }
    const std::uint64_t m = d.digits;
    const int n = digitCount(m);
    const int k = d.exponent;
    const int e = k + n - 1;  // the scientific exponent

    // Fixed notation unless scientific is shorter; a tie is fixed.
    const int scientificLength = n + (n > 1 ? 1 : 0) + (e <= -100 || e >= 100 ? 5 : 4);
    const int fixedLength = k >= 0 ? n + k : (e >= 0 ? n + 1 : n + 1 - e);
    if (fixedLength <= scientificLength && e >= 16) {
        // Whole numbers from 10^16 on: left to the library, which may write
        // such a number's exact digits instead of the shortest with zeros.
        return std::to_chars(out, out + kShortestDoubleBufferSize, value).ptr;
    }
    if (negative) *out++ = '-';
    // Whole blocks are filled where that is simpler than counting: the
    // buffer has room beyond the longest text.
    if (fixedLength <= scientificLength) {
        if (k >= 0) {  // a whole number: its digits, then at most 5 zeros
            writeDigits(out + n, m, n);
            std::memset(out + n, '0', 8);
        } else if (e >= 0) {  // digits on both sides of the point
            // All digits in a scratch block, then copied in two fixed-size
            // pieces around the point (at most 16 digits on either side):
            // no division by a power of ten chosen at run time.
            char all[40];
            writeDigits(all + n, m, n);
            std::memcpy(out, all, 16);
            std::memcpy(out + e + 2, all + e + 1, 16);
            out[e + 1] = '.';
        } else {  // "0.", zeros, the digits
            std::memset(out, '0', 24);
            out[1] = '.';
            writeDigits(out + fixedLength, m, n);
        }
        return out + fixedLength;
    }
    // Scientific: the digits written from the second place, the first then
    // moved in front of the point.
    writeDigits(out + n + 1, m, n);
    out[0] = out[1];
    char* p = out + 1;
    if (n > 1) {
        out[1] = '.';
        p = out + n + 1;
    }
    *p++ = 'e';
    *p++ = e < 0 ? '-' : '+';
    const int magnitude = e < 0 ? -e : e;
    if (magnitude >= 100) {
        *p++ = static_cast<char>('0' + magnitude / 100);
    }
    std::memcpy(p, kTwoDigits + 2 * (magnitude % 100), 2);
    return p + 2;
}

}  // namespace qarv
