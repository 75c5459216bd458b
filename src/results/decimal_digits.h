#pragma once
// Tables and routines for writing decimal digits, shared by the number
// writers.

#include <cstdint>
#include <cstring>

namespace qarv::digits {

// 10^0 to 10^19.
inline constexpr std::uint64_t kPow10[] = {1ull,
                                           10ull,
                                           100ull,
                                           1000ull,
                                           10000ull,
                                           100000ull,
                                           1000000ull,
                                           10000000ull,
                                           100000000ull,
                                           1000000000ull,
                                           10000000000ull,
                                           100000000000ull,
                                           1000000000000ull,
                                           10000000000000ull,
                                           100000000000000ull,
                                           1000000000000000ull,
                                           10000000000000000ull,
                                           100000000000000000ull,
                                           1000000000000000000ull,
                                           10000000000000000000ull};

// "00" to "99", two characters each, at 2 * n.
inline constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The eight decimal digits of n < 10^8 (leading zeros included) as eight
// characters in memory order, worked out in parallel lanes of one 64-bit
// integer: n splits into two 4-digit halves (32-bit lanes), each into two
// 2-digit quarters (16-bit lanes), each into two digits (bytes). The
// quotients by 100 and 10 are multiplications by reciprocals that are exact
// for the lane values (below 10^4 and below 100).
inline std::uint64_t eightDigits(std::uint32_t n) {
    const std::uint64_t halves = (n / 10000) | (std::uint64_t{n % 10000} << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
    const std::uint64_t quarters = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000Full;
    const std::uint64_t bytes = tens | ((quarters - tens * 10) << 8);
    return bytes + 0x3030303030303030ull;  // '0' in every byte
}

// Writes exactly `count` decimal digits of n (leading zeros included),
// ending at `end`.
inline void writeDigits(char* end, std::uint64_t n, int count) {
    for (; count >= 8; count -= 8) {
        end -= 8;
        const std::uint64_t chars = eightDigits(static_cast<std::uint32_t>(n % 100000000));
        std::memcpy(end, &chars, 8);
        n /= 100000000;
    }
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * (n % 100), 2);
        n /= 100;
    }
    if (count != 0) end[-1] = static_cast<char>('0' + n % 10);
}

}  // namespace qarv::digits
