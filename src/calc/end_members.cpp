#include "calc/end_members.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qarv {
namespace {

using CationSet = std::uint32_t;
constexpr CationSet bitOf(Cation c) {
    return CationSet{1} << c;
}

// The three lists, as the table's cations make them up.
constexpr CationSet kDivalent = [] {
    CationSet s = 0;
    for (const EndMember& e : kEndMembers) s |= bitOf(e.a);
    return s;
}();
constexpr CationSet kTrivalent = [] {
    CationSet s = 0;
    for (const EndMember& e : kEndMembers) {
        if (e.bApfu == 2) s |= bitOf(e.b);
    }
    return s;
}();
constexpr CationSet kTetravalent = [] {
    CationSet s = 0;
    for (const EndMember& e : kEndMembers) {
        if (e.bApfu == 1) s |= bitOf(e.b);
    }
    return s;
}();
static_assert((kDivalent & kTrivalent) == 0 && (kDivalent & kTetravalent) == 0 &&
              (kTrivalent & kTetravalent) == 0);

// Whether the table names the pair (A, B).
constexpr auto kNamed = [] {
    std::array<std::array<bool, kOxideCount>, kOxideCount> named{};
    for (const EndMember& e : kEndMembers) named[e.a][e.b] = true;
    return named;
}();

double placed(double apfu) {
    return apfu > 0 ? apfu : 0;
}

double sumOf(const std::array<double, kOxideCount>& apfu, CationSet set) {
    double sum = 0;
    for (int c = 0; c < kOxideCount; ++c) {
        if (set & bitOf(static_cast<Cation>(c))) sum += placed(apfu[c]);
    }
    return sum;
}

struct Shares {
    double divalent, trivalent, tetravalent;  // the sums of the three lists
    double f23, f4;                           // the 2-3 and 4-2 shares
};

std::optional<Shares> sharesOf(const std::array<double, kOxideCount>& apfu) {
    Shares s{sumOf(apfu, kDivalent), sumOf(apfu, kTrivalent), sumOf(apfu, kTetravalent), 0, 0};
    const double units = s.tetravalent + s.trivalent / 2;
    if (!(s.divalent > 0) || !(units > 0)) return std::nullopt;
    s.f4 = s.tetravalent / units;
    s.f23 = (s.trivalent / 2) / units;
    return s;
}

double pairFraction(const std::array<double, kOxideCount>& apfu, const Shares& s, int a, int b,
                    bool fourTwo) {
    const double listSum = fourTwo ? s.tetravalent : s.trivalent;
    if (!(apfu[b] > 0) || !(apfu[a] > 0)) return 0;  // also where the list is empty
    const double bSite = (fourTwo ? s.f4 : s.f23) * apfu[b] / listSum;
    return bSite * apfu[a] / s.divalent;
}

double othersOf(const std::array<double, kOxideCount>& apfu, const Shares& s) {
    double other = 0;
    for (int a = 0; a < kOxideCount; ++a) {
        if (!(kDivalent & bitOf(static_cast<Cation>(a))) || !(apfu[a] > 0)) continue;
        for (int b = 0; b < kOxideCount; ++b) {
            if (kNamed[a][b] || !(apfu[b] > 0)) continue;
            if (kTrivalent & bitOf(static_cast<Cation>(b))) {
                other += pairFraction(apfu, s, a, b, false);
            } else if (kTetravalent & bitOf(static_cast<Cation>(b))) {
                other += pairFraction(apfu, s, a, b, true);
            }
        }
    }
    return other;
}

}  // namespace

double endMemberFraction(const std::array<double, kOxideCount>& apfu, int index) {
    const std::optional<Shares> s = sharesOf(apfu);
    if (!s) return std::numeric_limits<double>::quiet_NaN();
    if (index == kEndMemberCount) return othersOf(apfu, *s);
    const EndMember& e = kEndMembers[index];
    return pairFraction(apfu, *s, e.a, e.b, e.bApfu == 1);
}

std::optional<EndMemberFractions> endMemberFractions(const std::array<double, kOxideCount>& apfu) {
    const std::optional<Shares> s = sharesOf(apfu);
    if (!s) return std::nullopt;
    EndMemberFractions out{};
    for (int i = 0; i < kEndMemberCount; ++i) {
        const EndMember& e = kEndMembers[i];
        out[i] = pairFraction(apfu, *s, e.a, e.b, e.bApfu == 1);
    }
    out[kEndMemberCount] = othersOf(apfu, *s);
    return out;
}

}  // namespace qarv
