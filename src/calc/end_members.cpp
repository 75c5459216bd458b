#include "calc/end_members.h"

#include <limits>

namespace qarv {
namespace {

// The cations of the three lists, as the table's end-members make them
// up, each once, in the order first met.
struct CationList {
    std::array<Cation, kOxideCount> cations{};
    int size = 0;
    constexpr void add(Cation c) {
        for (int i = 0; i < size; ++i) {
            if (cations[i] == c) return;
        }
        cations[size++] = c;
    }
    constexpr bool holds(Cation c) const {
        for (int i = 0; i < size; ++i) {
            if (cations[i] == c) return true;
        }
        return false;
    }
};
constexpr CationList kDivalent = [] {
    CationList l;
    for (const EndMember& e : kEndMembers) l.add(e.a);
    return l;
}();
constexpr CationList kTrivalent = [] {
    CationList l;
    for (const EndMember& e : kEndMembers) {
        if (e.bApfu == 2) l.add(e.b);
    }
    return l;
}();
constexpr CationList kTetravalent = [] {
    CationList l;
    for (const EndMember& e : kEndMembers) {
        if (e.bApfu == 1) l.add(e.b);
    }
    return l;
}();
static_assert([] {
    for (int i = 0; i < kDivalent.size; ++i) {
        if (kTrivalent.holds(kDivalent.cations[i]) || kTetravalent.holds(kDivalent.cations[i]))
            return false;
    }
    for (int i = 0; i < kTrivalent.size; ++i) {
        if (kTetravalent.holds(kTrivalent.cations[i])) return false;
    }
    return true;
}());

// Whether the table names the pair (A, B).
constexpr auto kNamed = [] {
    std::array<std::array<bool, kOxideCount>, kOxideCount> named{};
    for (const EndMember& e : kEndMembers) named[e.a][e.b] = true;
    return named;
}();

double placed(double apfu) {
    return apfu > 0 ? apfu : 0;
}

double sumOf(const std::array<double, kOxideCount>& apfu, const CationList& list) {
    double sum = 0;
    for (int i = 0; i < list.size; ++i) sum += placed(apfu[list.cations[i]]);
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

double pairFraction(const std::array<double, kOxideCount>& apfu, const Shares& s, Cation a,
                    Cation b, bool fourTwo) {
    if (!(apfu[b] > 0) || !(apfu[a] > 0)) return 0;  // also where the list is empty
    const double listSum = fourTwo ? s.tetravalent : s.trivalent;
    const double bSite = (fourTwo ? s.f4 : s.f23) * apfu[b] / listSum;
    return bSite * apfu[a] / s.divalent;
}

double othersOf(const std::array<double, kOxideCount>& apfu, const Shares& s) {
    double other = 0;
    for (int i = 0; i < kDivalent.size; ++i) {
        const Cation a = kDivalent.cations[i];
        for (int j = 0; j < kTrivalent.size; ++j) {
            const Cation b = kTrivalent.cations[j];
            if (!kNamed[a][b]) other += pairFraction(apfu, s, a, b, false);
        }
        for (int j = 0; j < kTetravalent.size; ++j) {
            const Cation b = kTetravalent.cations[j];
            if (!kNamed[a][b]) other += pairFraction(apfu, s, a, b, true);
        }
    }
    return other;
}

std::optional<EndMemberFractions> fractionsOf(const std::array<double, kOxideCount>& apfu) {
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

}  // namespace

double endMemberFraction(const std::array<double, kOxideCount>& apfu, int index) {
    const std::optional<EndMemberFractions> fractions = fractionsOf(apfu);
    return fractions ? (*fractions)[static_cast<std::size_t>(index)]
                     : std::numeric_limits<double>::quiet_NaN();
}

std::optional<EndMemberFractions> endMemberFractions(const std::array<double, kOxideCount>& apfu) {
    return fractionsOf(apfu);
}

}  // namespace qarv
