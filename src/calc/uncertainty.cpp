#include "calc/uncertainty.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <random>

namespace qarv {
namespace {

// Mean and spread by Welford's running sums: one pass, no stored draws.
struct RunningSpread {
    long n = 0;
    double mean = 0;
    double m2 = 0;
    void add(double x) {
        ++n;
        const double d = x - mean;
        mean += d / static_cast<double>(n);
        m2 += d * (x - mean);
    }
    Spread spread() const {
        return {mean, n > 1 ? std::sqrt(m2 / static_cast<double>(n - 1)) : 0.0};
    }
};

// The generator of one analysis: the run's seed and the row number mixed
// (splitmix64's finaliser), so that neighbouring rows draw independently.
std::uint64_t mixed(std::uint64_t seed, std::uint64_t row) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (row + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Standard normal values by the Box-Muller transform over the 64-bit
// Mersenne twister, whose output the C++ standard fixes: the same seed
// gives the same values with any library.
class NormalSource {
  public:
    explicit NormalSource(std::uint64_t seed) : engine_(seed) {}
    double next() {
        if (spare_) {
            spare_ = false;
            return second_;
        }
        // Uniform in (0, 1] from the top 53 bits.
        const double u1 = (static_cast<double>(engine_() >> 11) + 1) * 0x1p-53;
        const double u2 = static_cast<double>(engine_() >> 11) * 0x1p-53;
        const double r = std::sqrt(-2 * std::log(u1));
        const double angle = 2 * std::numbers::pi * u2;
        second_ = r * std::sin(angle);
        spare_ = true;
        return r * std::cos(angle);
    }

  private:
    std::mt19937_64 engine_;
    bool spare_ = false;
    double second_ = 0;
};

}  // namespace

double SigmaTable::sigma(double wt) const {
    double relative = 0;
    for (const SigmaBand& band : bands) {
        if (wt >= band.fromWt) relative = band.relative;
    }
    return relative * wt;
}

const SigmaTable& defaultSigmaTable() {
    static const SigmaTable table{{{0, 0.30}, {0.1, 0.10}, {1, 0.03}, {10, 0.01}}};
    return table;
}

bool parseSigmaTable(std::string_view text, SigmaTable& table, std::string& error) {
    table.bands.clear();
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        double values[2];
        int count = 0;
        std::size_t at = 0;
        bool bad = false;
        while (at < line.size()) {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
                ++at;
            if (at == line.size()) break;
            if (count == 2) {
                bad = true;
                break;
            }
            const auto [ptr, ec] = std::from_chars(line.data() + at, line.data() + line.size(),
                                                   values[count], std::chars_format::general);
            const std::size_t used = static_cast<std::size_t>(ptr - line.data());
            if (ec != std::errc() || (used < line.size() && line[used] != ' ' &&
                                      line[used] != '\t' && line[used] != '\r')) {
                bad = true;
                break;
            }
            ++count;
            at = used;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (count == 0 && !bad) continue;
        if (bad || count != 2) {
            error = where + "expected two numbers, the lower bound (wt%) and the relative 1σ";
            return false;
        }
        if (!std::isfinite(values[0]) || !std::isfinite(values[1]) || values[1] < 0 ||
            values[1] > 1) {
            error = where + "the relative 1σ must be a share from 0 to 1 (0.01 for 1 %)";
            return false;
        }
        if (table.bands.empty() ? values[0] != 0 : values[0] <= table.bands.back().fromWt) {
            error = where + (table.bands.empty() ? "the first band must start at 0 wt%"
                                                 : "the lower bounds must rise from line to line");
            return false;
        }
        table.bands.push_back({values[0], values[1]});
    }
    if (table.bands.empty()) {
        error = "no bands: give lines of two numbers, the lower bound (wt%) and the relative 1σ";
        return false;
    }
    return true;
}

OxideValues sigmaOf(const OxideValues& oxides, const SigmaTable& table) {
    OxideValues sigma{};
    for (int i = 0; i < kOxideCount; ++i) {
        if (oxides[i] > 0) sigma[i] = table.sigma(oxides[i]);
    }
    return sigma;
}

OxyspinelUncertainty oxyspinelUncertainty(const OxideValues& oxides, const OxideValues& sigma,
                                          std::string_view named, int draws, std::uint64_t seed,
                                          std::uint64_t row) {
    OxyspinelUncertainty u;
    u.draws = std::max(draws, 0);
    NormalSource normal(mixed(seed, row));
    std::array<RunningSpread, kOxideCount> apfu;
    RunningSpread fe3, crAl, mgFe, unplaced;
    struct Count {
        std::string_view species;
        long draws;
    };
    std::vector<Count> counts;
    OxideValues drawn;
    for (int d = 0; d < u.draws; ++d) {
        for (int i = 0; i < kOxideCount; ++i) {
            // Only the oxides with an error are drawn, so the draws of the
            // others do not depend on how many there are.
            drawn[i] = oxides[i];
            if (sigma[i] > 0) drawn[i] = std::max(0.0, oxides[i] + sigma[i] * normal.next());
        }
        const OxyspinelFormula f = recalculateOxyspinel(drawn);
        for (int i = 0; i < kOxideCount; ++i) apfu[i].add(f.apfu[i]);
        fe3.add(f.fe3OverFe3Fe2);
        crAl.add(f.crOverCrAl);
        mgFe.add(f.mgOverMgFe2);
        unplaced.add(f.unplacedCharge);
        const std::string_view species = classifyOxyspinel(f).species;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const Count& c) { return c.species == species; });
        if (it == counts.end()) {
            counts.push_back({species, 1});
        } else {
            ++it->draws;
        }
    }
    for (int i = 0; i < kOxideCount; ++i) u.apfu[i] = apfu[i].spread();
    u.fe3OverFeTotal = fe3.spread();
    u.crOverCrAl = crAl.spread();
    u.mgOverMgFe2 = mgFe.spread();
    u.unplacedCharge = unplaced.spread();
    std::sort(counts.begin(), counts.end(), [](const Count& a, const Count& b) {
        return a.draws != b.draws ? a.draws > b.draws : a.species < b.species;
    });
    for (const Count& c : counts) {
        const double share = static_cast<double>(c.draws) / u.draws;
        u.species.push_back({c.species, share});
        if (c.species == named) u.nameConfidence = share;
    }
    return u;
}

}  // namespace qarv
