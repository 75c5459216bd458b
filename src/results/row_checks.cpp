#include "results/row_checks.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "common/enum_table.h"
#include "common/text_cells.h"
#include "results/number_format.h"
#include "results/sample_row.h"

namespace qarv {
namespace {

constexpr double kNudge = 1e-9;

// Numbers in words are rounded as the results table rounds them.
template <typename Text>
void appendFixedText(Text& out, double v, int decimals) {
    static const NumberFormatSettings kPlainSettings;
    appendFixed(out, v, decimals, kPlainSettings);
}

std::string fixed(double v, int decimals = 4) {
    std::string out;
    appendFixedText(out, v, decimals);
    return out;
}

std::string_view orNoSpecies(std::string_view species) {
    return species.empty() ? std::string_view("no species") : species;
}

// A quantity the names are decided on, and the thresholds it is compared
// with somewhere in the classification.
struct Threshold {
    std::string_view name;
    double OxyspinelFormula::*total;  // or nullptr for an apfu value
    Cation cation;
    double value;
    constexpr QuantitySet quantity() const {
        if (total == &OxyspinelFormula::totalR2) return kTotalR2Quantity;
        if (total == &OxyspinelFormula::totalR3) return kTotalR3Quantity;
        return quantityOf(cation);
    }
};

constexpr Threshold kThresholds[] = {
    {"Total R3+", &OxyspinelFormula::totalR3, Si, threshold::kR3Subgroup23},
    {"Total R2+", &OxyspinelFormula::totalR2, Si, threshold::kR2Subgroup42},
    {"Total R2+", &OxyspinelFormula::totalR2, Si, threshold::kR2Vacancy},
    {"Total R2+", &OxyspinelFormula::totalR2, Si, threshold::kR2Deltalumite},
    {"Ti4+", nullptr, Ti4, threshold::kTiTitanomaghemite},
    {"Al", nullptr, Al, threshold::kAlDeltalumite},
    {"Li", nullptr, Li, threshold::kLiChukochenite},
    {"Mg", nullptr, Mg, threshold::kMgQandilite},
    {"Sb5+", nullptr, Sb, threshold::kSbAntimonate},
};

// The quantity each threshold compares, worked out once.
constexpr std::array<QuantitySet, std::size(kThresholds)> kThresholdQuantities = [] {
    std::array<QuantitySet, std::size(kThresholds)> sets{};
    for (std::size_t i = 0; i < sets.size(); ++i) sets[i] = kThresholds[i].quantity();
    return sets;
}();

constexpr std::array<const OxyspinelSite*, 4> kSites = {&kSiteB23, &kSiteA23, &kSiteA42, &kSiteT42};

// The texts of the classification are its fixed names: the same text is
// mostly the same name, which a comparison of the places finds first.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.data() == b.data() || a == b);
}

struct Outcome {
    std::string_view subgroup;
    std::string_view species;
    friend bool operator==(const Outcome& a, const Outcome& b) {
        return sameText(a.species, b.species) && sameText(a.subgroup, b.subgroup);
    }
};

// The cation the site's list would call dominant, or -1 on a tie.
int dominantCation(const OxyspinelFormula& f, const OxyspinelSite& site) {
    int best = -1;
    bool tie = false;
    for (const SiteCandidate& c : site.candidates) {
        if (best < 0 || f.apfu[c.cation] > f.apfu[best]) {
            best = c.cation;
            tie = false;
        } else if (f.apfu[c.cation] == f.apfu[best]) {
            tie = true;
        }
    }
    return tie ? -1 : best;
}

// Adds a decision to a list held nearest first, after those found earlier
// with the same margin: a handful of records, each put in its place as it
// comes.
void keepNearestFirst(std::vector<Decision>& decisions, const Decision& d) {
    std::size_t at = decisions.size();
    decisions.push_back(d);
    if (at == 0 || !(d.margin < decisions[at - 1].margin)) return;
    for (; at > 0 && d.margin < decisions[at - 1].margin; --at) decisions[at] = decisions[at - 1];
    decisions[at] = d;
}

// The decisions the name rests on: each site's dominance and each
// threshold is turned the other way in a copy of the formula, and those
// that change the name are kept, with how far they are from turning, nearest
// first. Only what the classification read can change the name, so the
// others are not tried: a site's two cations if it ranked or compared
// either, a threshold if it compared the quantity (moved without changing
// which cation dominates, a value only ranked turns nothing).
//
// `c` is the name of `f` and `reads` what it was decided on, as the
// classification recorded them.
void oxyspinelDecisions(const OxyspinelFormula& f, const SpinelClassification& c,
                        const OxyspinelReads& reads, std::vector<Decision>& decisions) {
    decisions.clear();
    const Outcome named{c.subgroup, c.species};
    // One scratch formula is changed for each decision and put back after
    // it. The classification reads the apfu values and the totals of charge
    // (its Quantities), so only those are copied; the rest stays as it was.
    thread_local OxyspinelFormula scratch;
    scratch.apfu = f.apfu;
    scratch.totalR2 = f.totalR2;
    scratch.totalR3 = f.totalR3;
    // The name of the scratch formula, whose apfu differ from the row's only
    // in the cations of `changed`.
    const auto turns = [&](QuantitySet changed) -> std::optional<Outcome> {
        const SpinelClassification other = classifyOxyspinel(scratch, reads, changed);
        if (Outcome{other.subgroup, other.species} == named) return std::nullopt;
        return Outcome{other.subgroup, other.species};
    };
    const QuantitySet read = reads.compared | reads.ranked;
    std::array<std::pair<int, int>, kSites.size()> swapped{};
    int swaps = 0;
    for (std::size_t s = 0; s < kSites.size(); ++s) {
        // A site none of whose cations the name read cannot turn it.
        if ((read & kSites[s]->quantities) == 0) continue;
        const OxyspinelSite* site = kSites[s];
        // The two highest candidates, the first in the list's order on a tie:
        // as the classification recorded them where it ranked the site.
        const SiteCandidate* first = nullptr;
        const SiteCandidate* second = nullptr;
        if (reads.dominant[site->index] != OxyspinelReads::kNotRanked) {
            first = &site->candidates[reads.highest[site->index]];
            second = &site->candidates[reads.next[site->index]];
        } else {
            double top = 0, next = 0;
            for (const SiteCandidate& candidate : site->candidates) {
                const double v = f.apfu[candidate.cation];
                if (first == nullptr || v > top) {
                    second = first;
                    next = top;
                    first = &candidate;
                    top = v;
                } else if (second == nullptr || v > next) {
                    second = &candidate;
                    next = v;
                }
            }
        }
        const double top = f.apfu[first->cation];
        const double next = f.apfu[second->cation];
        if (top <= 0) continue;  // nothing on the site
        const QuantitySet pairSet = quantityOf(first->cation) | quantityOf(second->cation);
        if ((read & pairSet) == 0) continue;
        // The same two cations on another list (Fe2+ and Mg are on both A
        // lists) make the same decision.
        const std::pair<int, int> pair{first->cation, second->cation};
        if (std::find(swapped.begin(), swapped.begin() + swaps, pair) != swapped.begin() + swaps)
            continue;
        swapped[swaps++] = pair;
        const bool tie = top == next;
        if (tie) {
            scratch.apfu[first->cation] += kNudge;
        } else {
            std::swap(scratch.apfu[first->cation], scratch.apfu[second->cation]);
        }
        if (const auto other = turns(pairSet)) {
            keepNearestFirst(decisions, {site->name, first->label, second->label, tie, top, next,
                                         top - next, orNoSpecies(other->species)});
        }
        scratch.apfu[first->cation] = f.apfu[first->cation];
        scratch.apfu[second->cation] = f.apfu[second->cation];
    }
    for (std::size_t i = 0; i < std::size(kThresholds); ++i) {
        const Threshold& t = kThresholds[i];
        const QuantitySet quantity = kThresholdQuantities[i];
        if ((reads.compared & quantity) == 0) continue;
        const double v = t.total != nullptr ? f.*t.total : f.apfu[t.cation];
        double& target = t.total != nullptr ? scratch.*t.total : scratch.apfu[t.cation];
        const auto decide = [&](double moved, double margin) {
            target = moved;
            // Moving an apfu value that far may make another cation dominant
            // on a site that ranks it: that is the site's decision, counted
            // above with its own margin.
            bool own = true;
            if (t.total == nullptr) {
                for (std::size_t s = 0; own && s < kSites.size(); ++s) {
                    if ((kSites[s]->quantities & quantity) == 0) continue;
                    own = dominantCation(scratch, *kSites[s]) == dominantCation(f, *kSites[s]);
                }
            }
            // A total is no site's candidate: every site keeps its dominant.
            const QuantitySet changed = t.total != nullptr ? 0 : quantity;
            const std::optional<Outcome> other = own ? turns(changed) : std::nullopt;
            target = v;
            if (!other) return;
            keepNearestFirst(
                decisions,
                {t.name, {}, {}, false, v, t.value, margin, orNoSpecies(other->species)});
        };
        if (v == t.value) {
            // Exactly on it: either side may turn the name.
            decide(t.value + kNudge, 0);
            decide(t.value - kNudge, 0);
        } else {
            decide(v > t.value ? t.value - kNudge : t.value + kNudge, std::abs(v - t.value));
        }
    }
}

// Why an analysed, shown oxyspinel block has no species.
std::string oxyspinelReason(const OxyspinelFormula& f, const SpinelClassification& c,
                            double monovalent) {
    if (c.subgroup.empty()) {
        std::string r = "no subgroup: Total R3+ " + fixed(f.totalR3, 2) +
                        " not above 1 and Total R2+ " + fixed(f.totalR2, 2) +
                        " not above 1.5 (Total R4+ " + fixed(f.totalR4, 2);
        if (monovalent > 0) r += " with " + fixed(monovalent, 2) + " monovalent cations";
        return r + ")";
    }
    const bool spinel23 = c.subgroup == "Spinel subgroup (2-3)";
    std::string r = "no species: ";
    const auto siteText = [&](const OxyspinelSite& site, std::string_view shown) {
        if (!shown.empty()) return std::string(shown);
        return "no dominant cation (" + std::string(site.name) + " tie)";
    };
    if (spinel23) {
        r += "B = " + siteText(kSiteB23, c.dominantB) + ", A = " + siteText(kSiteA23, c.dominantA) +
             " name no species of the spinel subgroup (2-3)";
    } else {
        r += "A = " + siteText(kSiteA42, c.dominantA) + " with no (4-2) species rule met (Mg " +
             fixed(f.apfu[Mg], 2) + ", Sb5+ " + fixed(f.apfu[Sb], 2) + ")";
    }
    return r;
}

void oxyspinelChecks(const RowResults& row, BlockChecks& b) {
    b.block = CheckBlock::Oxyspinel;
    const OxyspinelFormula& f = row.oxy;
    b.analysed = std::any_of(f.oxides.begin(), f.oxides.end(), [](double v) { return v != 0; });
    if (!b.analysed) return;
    b.total = f.oxideTotal;
    b.blanked = oxyspinelBlockBlanked(f.oxideTotal);
    b.cationSumOn4Oxygens = f.cationSumOn4Oxygens;
    b.unplacedCharge = f.unplacedCharge;
    b.monovalent = f.apfu[Na] + f.apfu[K] + f.apfu[Li];
    b.mgNumber = f.mgOverMgFe2;
    b.fe3OverFeTotal = f.fe3OverFe3Fe2;
    const auto raise = [&](CheckFlag flag) { b.flags[static_cast<int>(flag)] = true; };
    if (b.blanked) {
        b.reason = "total " + fixed(f.oxideTotal, 1) + " < 80 wt%: the block is not shown";
        raise(CheckFlag::Blanked);
        return;
    }
    b.species = row.oxyName.species;
    if (f.oxideTotal < kPlausibleTotalLow || f.oxideTotal > kPlausibleTotalHigh)
        raise(CheckFlag::TotalOutsideWindow);
    if (std::abs(f.unplacedCharge) > kUnplacedChargeApfu) raise(CheckFlag::UnplacedCharge);
    if (b.monovalent > kMonovalentApfu) raise(CheckFlag::MonovalentCations);
    // The name's record, from the calculation where it made one.
    if (row.oxyReads.recorded) {
        oxyspinelDecisions(f, row.oxyName, row.oxyReads, b.decisions);
    } else {
        OxyspinelReads reads;
        const SpinelClassification name = classifyOxyspinel(f, reads);
        oxyspinelDecisions(f, name, reads, b.decisions);
    }
    if (!b.decisions.empty()) {
        b.margin = b.decisions.front().margin;
        b.runnerUp = b.decisions.front().otherway;
    }
    if (b.species.empty()) {
        raise(CheckFlag::NoSpecies);
        b.reason = oxyspinelReason(f, row.oxyName, b.monovalent);
    } else if (b.margin < kNearThresholdApfu) {
        raise(CheckFlag::NearThreshold);
    }
}

template <typename Analysis, typename Formula>
void chalcogenideChecks(CheckBlock block, const Analysis& input,
                        const std::optional<Formula>& formula, const SpinelClassification& name,
                        std::string_view anion, BlockChecks& b) {
    b.block = block;
    b.analysed = std::any_of(input.wt.begin(), input.wt.end(), [](double v) { return v != 0; });
    if (!b.analysed) return;
    const auto raise = [&](CheckFlag flag) { b.flags[static_cast<int>(flag)] = true; };
    if (!formula) {
        b.blanked = true;
        b.reason = std::string(anion) + " is 0: the block is calculated only with " +
                   std::string(anion) + ", and is not shown";
        raise(CheckFlag::Blanked);
        return;
    }
    b.total = formula->wtTotal;
    b.species = name.species;
    if (b.total < kPlausibleTotalLow || b.total > kPlausibleTotalHigh)
        raise(CheckFlag::TotalOutsideWindow);
    if (b.species.empty()) {
        raise(CheckFlag::NoSpecies);
        b.reason = "no species: A = " +
                   (name.dominantA.empty() ? std::string("no dominant cation")
                                           : std::string(name.dominantA)) +
                   ", B = " +
                   (name.dominantB.empty() ? std::string("no dominant cation")
                                           : std::string(name.dominantB)) +
                   " name no species";
    }
}

constexpr std::array<std::string_view, kCheckFlagCount> kFlagSummaries = {
    "totals outside 97-103 wt%", "with charge the estimate could not place",
    "with monovalent cations",   "names within 0.01 apfu of a threshold",
    "without a species",         "blocks not shown (total below 80 wt%, or no S or Se)"};
constexpr std::array<std::string_view, kCheckFlagCount> kFlagNames = {
    "total", "charge", "monovalent", "near threshold", "no species", "not shown"};

}  // namespace

constexpr EnumEntry<CheckBlock, std::string_view> kCheckBlockNames[] = {
    {CheckBlock::Oxyspinel, "oxyspinel"},
    {CheckBlock::Thiospinel, "thiospinel"},
    {CheckBlock::Selenospinel, "selenospinel"}};
static_assert(coversInOrder(kCheckBlockNames, CheckBlock::Selenospinel));

std::string_view checkBlockName(CheckBlock block) {
    return lookup(kCheckBlockNames, block);
}

std::string_view checkFlagSummary(CheckFlag flag) {
    return kFlagSummaries[static_cast<int>(flag)];
}
std::string_view checkFlagName(CheckFlag flag) {
    return kFlagNames[static_cast<int>(flag)];
}

bool BlockChecks::flagged() const {
    return std::any_of(flags.begin(), flags.end(), [](bool f) { return f; });
}

void BlockChecks::clear() {
    // Field by field: a whole new record would cost more than the checks.
    analysed = false;
    blanked = false;
    total = cationSumOn4Oxygens = unplacedCharge = monovalent = 0;
    species = {};
    decisions.clear();
    margin = std::numeric_limits<double>::infinity();
    runnerUp = {};
    reason.clear();
    mgNumber = fe3OverFeTotal = 0;
    flags = {};
}

std::string BlockChecks::flagNames() const {
    std::string out;
    appendFlagNames(out);
    return out;
}

namespace {

template <typename Text>
void appendFlagNamesTo(Text& out, const std::array<bool, kCheckFlagCount>& flags) {
    bool first = true;
    for (int i = 0; i < kCheckFlagCount; ++i) {
        if (!flags[i]) continue;
        if (!first) out += ", ";
        out += kFlagNames[i];
        first = false;
    }
}

}  // namespace

void BlockChecks::appendFlagNames(std::string& out) const {
    appendFlagNamesTo(out, flags);
}
void BlockChecks::appendFlagNames(TextBuffer& out) const {
    appendFlagNamesTo(out, flags);
}

namespace {

template <typename Text>
void appendDecisionText(Text& out, const Decision& d) {
    out += d.subject;
    if (d.first.empty()) {
        out += ' ';
        appendFixedText(out, d.value, 4);
        out += d.value > d.against ? " > " : (d.value < d.against ? " < " : " = ");
        appendFixedText(out, d.against, 2);
        return;
    }
    out += ": ";
    out += d.first;
    if (d.tie) {
        out += " and ";
        out += d.second;
        out += " tie at ";
        appendFixedText(out, d.value, 4);
    } else {
        out += ' ';
        appendFixedText(out, d.value, 4);
        out += " over ";
        out += d.second;
        out += ' ';
        appendFixedText(out, d.against, 4);
    }
}

}  // namespace

void Decision::appendText(std::string& out) const {
    appendDecisionText(out, *this);
}
void Decision::appendText(TextBuffer& out) const {
    appendDecisionText(out, *this);
}

std::string Decision::text() const {
    std::string out;
    appendText(out);
    return out;
}

bool RowChecks::flagged() const {
    return std::any_of(blocks.begin(), blocks.end(),
                       [](const BlockChecks& b) { return b.flagged(); });
}

void checkRow(const RowResults& row, RowChecks& out) {
    // Everything starts again but the room the texts and decisions had.
    for (BlockChecks& b : out.blocks) b.clear();
    oxyspinelChecks(row, out.blocks[0]);
    chalcogenideChecks(CheckBlock::Thiospinel, row.thioInput, row.thio, row.thioName, "S",
                       out.blocks[1]);
    chalcogenideChecks(CheckBlock::Selenospinel, row.selenoInput, row.seleno, row.selenoName, "Se",
                       out.blocks[2]);
}

RowChecks checkRow(const RowResults& row) {
    RowChecks checks;
    checkRow(row, checks);
    return checks;
}

bool RowChecks::analysed() const {
    return std::any_of(blocks.begin(), blocks.end(),
                       [](const BlockChecks& b) { return b.analysed; });
}

void ChecksSummary::add(const RowChecks& checks) {
    if (!checks.analysed()) return;
    ++analyses;
    // A flag counts once for the row, whichever blocks raised it.
    bool any = false;
    for (int i = 0; i < kCheckFlagCount; ++i) {
        bool raised = false;
        for (const BlockChecks& b : checks.blocks) raised = raised || b.flags[i];
        if (raised) ++byFlag[i];
        any = any || raised;
    }
    if (any) ++flagged;
}

std::string ChecksSummary::text() const {
    std::string out = std::to_string(flagged) + " of " + std::to_string(analyses) +
                      (analyses == 1 ? " analysis" : " analyses") + " flagged";
    std::string parts;
    for (int i = 0; i < kCheckFlagCount; ++i) {
        if (byFlag[i] == 0) continue;
        parts += parts.empty() ? ": " : ", ";
        parts += std::to_string(byFlag[i]) + " " + std::string(kFlagSummaries[i]);
    }
    return out + parts;
}

std::string checksFileHeader() {
    return "row\tsample\tblock\tflags\ttotal_wt\tcation_sum_4O\tunplaced_charge\tmonovalent\t"
           "species\tdecided_by\trunner_up\tmargin\tmg_number\tfe3_over_fe_total\treason\t"
           "fe3_source\n";
}

template <typename Text>
void appendChecksLines(Text& out, long rowNumber, const RowResults& row, const RowChecks& checks) {
    const std::string_view names[] = {row.oxySampleName, row.thioInput.sampleName,
                                      row.selenoInput.sampleName};
    for (int i = 0; i < 3; ++i) {
        const BlockChecks& b = checks.blocks[i];
        if (!b.analysed) continue;
        const bool oxy = b.block == CheckBlock::Oxyspinel;
        const auto tab = [&out] { out.push_back('\t'); };
        char number[24];
        const char* const numberEnd = std::to_chars(number, number + sizeof number, rowNumber).ptr;
        for (const char* c = number; c < numberEnd; ++c) out.push_back(*c);
        tab();
        appendTsvTextCell(out, names[i]);
        tab();
        out += checkBlockName(b.block);
        tab();
        b.appendFlagNames(out);
        tab();
        if (!b.blanked || oxy) appendShortest(out, b.total);
        tab();
        if (oxy) appendShortest(out, b.cationSumOn4Oxygens);
        tab();
        if (oxy) appendShortest(out, b.unplacedCharge);
        tab();
        if (oxy) appendShortest(out, b.monovalent);
        tab();
        out += b.species;
        tab();
        for (std::size_t d = 0; d < b.decisions.size(); ++d) {
            if (d > 0) out += "; ";
            b.decisions[d].appendText(out);
        }
        tab();
        out += b.runnerUp;
        tab();
        appendShortest(out, b.margin);
        tab();
        if (oxy && !b.blanked) appendShortest(out, b.mgNumber);
        tab();
        if (oxy && !b.blanked) appendShortest(out, b.fe3OverFeTotal);
        tab();
        out += b.reason;
        tab();
        if (oxy) out += ferricSourceWord(row.fe3Source);
        out.push_back('\n');
    }
}

template void appendChecksLines(std::string&, long, const RowResults&, const RowChecks&);
template void appendChecksLines(TextBuffer&, long, const RowResults&, const RowChecks&);

bool ChecksFileWriter::open(const std::filesystem::path& path) {
    if (!file_.open(path)) return false;
    file_.write(checksFileHeader());
    return true;
}

void ChecksFileWriter::writeRow(long rowNumber, const RowResults& row) {
    checkRow(row, checks_);
    summary_.add(checks_);
    appendChecksLines(file_.buffer(), rowNumber, row, checks_);
    file_.written();
}

std::uint64_t ChecksFileWriter::reserveRows(std::span<const RowChecks> rows, std::size_t bytes) {
    for (const RowChecks& checks : rows) summary_.add(checks);
    return file_.reserve(bytes);
}

}  // namespace qarv
