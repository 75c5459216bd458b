/*
 * Turns the rows of a batch table into RowInput values for the calculations. detectLayout reads
 * the header once. If the first title matches the analysis sheet's row-number or sample column, it
 * maps columns by position. Otherwise it normalises each title and matches it to an oxide, an
 * oxide error, a total-iron column, a ferric ratio, an element, the sample name or the block. It
 * also fills the layout's used, ignored and warnings texts. buildRowInput then reads each record
 * through that layout, adding CellNotes for cells it cannot read or does not use.
 */
#include "batch/batch_input.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

#include "calc/ferric_ratio.h"
#include "common/read_number.h"
#include "common/text_encoding.h"
#include "spreadsheet/workbook_import.h"

namespace qarv {
namespace {

// Only ASCII A–Z change, so the bytes of multibyte UTF-8 characters such as σ pass through
// untouched.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// Only spaces and tabs are trimmed; any other whitespace stays part of the text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Units that mean weight percent, as they stand after lower-casing and
// removing blanks.
constexpr std::array<std::string_view, 8> kPercentUnits = {"wt%",   "wt.%",   "wt",    "%",
                                                           "wtpct", "wt.pct", "mass%", "weight%"};

// The comparison is exact, so the unit must already be lower-cased and free of blanks, as
// normalisedTitle leaves it.
bool isPercentUnit(std::string_view u) {
    return std::find(kPercentUnits.begin(), kPercentUnits.end(), u) != kPercentUnits.end();
}

// Titles of a total-iron column given as FeO, normalised.
constexpr std::array<std::string_view, 10> kFeOTotalTitles = {
    "feot",     "feo*",       "feo(t)", "feotot",    "feo(tot)",
    "feototal", "feo(total)", "feo*t",  "feo(tot.)", "feotot."};

// Titles of a total-iron column given as Fe2O3 (as laser-ablation data and
// many databases give it), normalised.
constexpr std::array<std::string_view, 9> kFe2O3TotalTitles = {
    "fe2o3t",     "fe2o3(t)",     "fe2o3*",    "fe2o3tot",   "fe2o3(tot)",
    "fe2o3total", "fe2o3(total)", "fe2o3tot.", "fe2o3(tot.)"};

// Sample-name titles, normalised, in order of preference.
constexpr std::array<std::string_view, 13> kSampleTitles = {
    "sample",    "sampleno", "sampleno.", "samplename", "sampleid", "samplenumber", "sample#",
    "samplenr.", "name",     "comment",   "comments",   "label",    "samplelabel"};

constexpr std::array<std::string_view, 3> kBlockTitles = {"block", "aniongroup", "spinelgroup"};

// The key must already be normalised (lower-cased, no blanks); the first oxide whose lower-cased
// name equals it wins.
std::optional<int> oxideNamed(std::string_view key) {
    for (int i = 0; i < kOxideCount; ++i) {
        if (lowered(kOxides[i].name) == key) return i;
    }
    return std::nullopt;
}

// The oxide whose error a normalised title names: the oxide's name, then an
// error suffix, bare or in brackets ("sio21s", "sio2(1s)").
std::optional<int> oxideErrorNamed(std::string_view key) {
    for (std::string_view suffix : kOxideErrorSuffixes) {
        for (const auto& [open, close] : {std::pair{"", ""}, {"(", ")"}, {"[", "]"}}) {
            const std::string ending = std::string(open) + std::string(suffix) + close;
            // The strict size test leaves a non-empty remainder, so a title made only of an error
            // suffix names no oxide; the remainder must then be exactly an oxide name.
            if (key.size() > ending.size() && key.ends_with(ending)) {
                if (const auto oxide = oxideNamed(key.substr(0, key.size() - ending.size())))
                    return oxide;
            }
        }
    }
    return std::nullopt;
}

// Compares lower-cased element symbols with an already normalised key, as oxideNamed does for
// oxides.
std::optional<int> elementNamed(std::string_view key) {
    for (int i = 0; i < kThioElementCount; ++i) {
        if (lowered(kThioElements[i].symbol) == key) return i;
    }
    return std::nullopt;
}

// Maps a thiospinel element index to the selenospinel list by equal symbol; nullopt means the
// element has no place in a selenospinel row.
std::optional<int> selenoIndexOf(int thioElement) {
    for (int i = 0; i < kSelenoElementCount; ++i) {
        if (kSelenoElements[i].symbol == kThioElements[thioElement].symbol) return i;
    }
    return std::nullopt;
}

// The position in the list is the title's rank, lower being preferred; -1 means the key is not in
// the list.
template <std::size_t N>
int rankIn(const std::array<std::string_view, N>& list, std::string_view key) {
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i] == key) return static_cast<int>(i);
    }
    return -1;
}

// Texts joined by appending (a literal in front of a temporary string
// makes GCC 12 warn falsely at -O3).
std::string joinedText(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out += p;
    return out;
}

// Invisible characters are escaped so that a warning shows a user what the title really holds.
std::string quoted(std::string_view title) {
    return joinedText({"\"", escapedInvisibles(title), "\""});
}

// A title as it is compared with the sheet's titles.
std::string visibleLowered(std::string_view title) {
    // Unlike normalisedTitle, inner blanks and underscores are kept, so "Sample No" does not equal
    // "sampleno".
    return lowered(trimmed(withoutInvisibles(title)));
}

// The texts go into layout.used to say what each column is read as; an index of 1 on a ratio
// column marks a percent column, and kinds with no text give an empty string.
std::string describeTarget(const ColumnTarget& t) {
    switch (t.kind) {
        case ColumnTarget::Kind::Oxide:
            return std::string(kOxides[t.index].name);
        case ColumnTarget::Kind::FeOTotal:
            return "FeO (total iron, where FeO and Fe2O3 are empty)";
        case ColumnTarget::Kind::Fe2O3Total:
            return "FeO (total iron given as Fe2O3, divided by 1.1113, where FeO and Fe2O3 are "
                   "empty)";
        case ColumnTarget::Kind::Element:
            return std::string(kThioElements[t.index].symbol);
        case ColumnTarget::Kind::SampleName:
            return "sample name";
        case ColumnTarget::Kind::Block:
            return "block";
        case ColumnTarget::Kind::OxideError:
            return "1σ of " + std::string(kOxides[t.index].name) +
                   " (wt%, for the uncertainty's draws)";
        case ColumnTarget::Kind::Fe3Ratio:
            return t.index == 1 ? "Fe3+/ΣFe measured, in percent (splits FeO and Fe2O3; empty: "
                                  "the charge balance)"
                                : "Fe3+/ΣFe measured (splits FeO and Fe2O3; empty: the charge "
                                  "balance)";
        default:
            return "";
    }
}

// A warning for each column used although its title holds invisible
// characters, which a user cannot see in the file.
void warnOfInvisibles(BatchLayout& layout) {
    // Ignored columns raise no warning; the removed characters' names are joined with commas into
    // one message per column.
    for (std::size_t i = 0; i < layout.titles.size() && i < layout.columns.size(); ++i) {
        if (layout.columns[i].kind == ColumnTarget::Kind::Ignored) continue;
        std::vector<std::string> removed;
        const std::string visible = withoutInvisibles(layout.titles[i], &removed);
        if (removed.empty()) continue;
        std::string names;
        for (const std::string& r : removed) names += (names.empty() ? "" : ", ") + r;
        layout.warnings.push_back(
            joinedText({"column ", std::to_string(i + 1), " is titled ", quoted(layout.titles[i]),
                        ": read as ", quoted(trimmed(visible)),
                        ", without the invisible characters ", names}));
    }
}

// An empty text counts as blank.
bool isBlank(std::string_view s) {
    for (char c : s) {
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

// A value cell: its number by readNumber, noting text that is no number.
double readCell(const BatchRecord& record, std::size_t column, std::vector<CellNote>& notes) {
    // An empty cell reads as 0 with no note. Otherwise the cell is noted as no number unless the
    // scan covers it up to trailing spaces: "12.5 " gives scan.length 4 and end 4, so no note;
    // "12.5x" gives 4 against 5, so it is noted. Either way the scanned value is returned.
    const std::string_view raw = record.raw(column);
    if (raw.empty()) return 0;
    const NumberScan scan = scanNumber(raw, record.decimal());
    std::size_t end = raw.size();
    while (end > scan.length && raw[end - 1] == ' ') --end;
    if (scan.length == 0 || scan.length != end) {
        if (!isBlank(raw)) notes.push_back({CellNote::Kind::NotANumber, column});
    }
    return scan.value;
}

bool sheetRowInput(const BatchLayout& layout, const BatchRecord& record, RowInput& in,
                   std::vector<CellNote>& notes) {
    // With row numbers, field i is sheet column i; without them, field 0 holds column 1, so the
    // offset is 1.
    const int offset = layout.kind == BatchLayoutKind::SheetWithRowNumbers ? 0 : 1;
    bool any = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const int column = static_cast<int>(i) + offset;
        // The row counts only if a cell within columns 1 to kLastDataColumn holds something;
        // otherwise false is returned and `in` is left as it was.
        if (column >= 1 && column <= kLastDataColumn && !isBlank(record.raw(i))) any = true;
    }
    if (!any) return false;
    const auto fieldOf = [&](int column) -> std::size_t { return column - offset; };
    const auto name = [&](int column) {
        const std::size_t f = fieldOf(column);
        // Fields beyond the record's end read as an empty name or a 0 value, with no note.
        return f < record.size() ? sheetCellText(record.text(f)) : std::string();
    };
    const auto value = [&](int column) {
        const std::size_t f = fieldOf(column);
        return f < record.size() ? readCell(record, f, notes) : 0.0;
    };
    in = RowInput{};
    in.oxySampleName = name(kOxySampleColumn);
    for (int i = 0; i < kOxyValueCount; ++i) in.oxides[i] = value(kOxyFirstValueColumn + i);
    in.thio.sampleName = name(kThioSampleColumn);
    for (int i = 0; i < kThioValueCount; ++i) in.thio.wt[i] = value(kThioFirstValueColumn + i);
    in.seleno.sampleName = name(kSelenoSampleColumn);
    for (int i = 0; i < kSelenoValueCount; ++i) {
        in.seleno.wt[i] = value(kSelenoFirstValueColumn + i);
    }
    return true;
}

bool namedRowInput(const BatchLayout& layout, const BatchRecord& record,
                   std::string_view defaultName, RowInput& in, std::vector<CellNote>& notes) {
    bool any = false;
    // Blank cells and cells of ignored columns do not make a row; a row with text only in ignored
    // columns is skipped.
    for (std::size_t i = 0; i < record.size() && !any; ++i) {
        if (i < layout.columns.size() && layout.columns[i].kind != ColumnTarget::Kind::Ignored &&
            !isBlank(record.raw(i))) {
            any = true;
        }
    }
    if (!any) return false;

    OxideValues oxides{};
    std::array<double, kThioElementCount> elements{};
    // Kept apart from the values because a cell holding "0" still counts as given iron.
    std::array<bool, kOxideCount> oxideGiven{};
    std::string name(defaultName);
    RowBlock named = RowBlock::None;
    std::optional<std::size_t> feOTotalColumn;
    std::optional<std::size_t> fe2O3TotalColumn;
    std::optional<std::size_t> ratioColumn;
    std::optional<OxideValues> errors;
    // Notes from earlier rows come before this index, so leftOut searches only this row's notes.
    const std::size_t firstNote = notes.size();
    // Cells beyond the layout's columns, or columns beyond the record's end, are not read.
    const std::size_t n = std::min(record.size(), layout.columns.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ColumnTarget& t = layout.columns[i];
        switch (t.kind) {
            case ColumnTarget::Kind::Oxide:
                oxides[t.index] = readCell(record, i, notes);
                oxideGiven[t.index] = !isBlank(record.raw(i));
                break;
            case ColumnTarget::Kind::FeOTotal:
                feOTotalColumn = i;
                break;
            case ColumnTarget::Kind::Fe2O3Total:
                fe2O3TotalColumn = i;
                break;
            case ColumnTarget::Kind::Fe3Ratio:
                ratioColumn = i;
                break;
            case ColumnTarget::Kind::OxideError:
                if (!isBlank(record.raw(i))) {
                    // The error array appears only with the first non-blank error cell and starts
                    // as NaN, so oxides with no error cell stay NaN rather than 0; a row with no
                    // error cell keeps errors empty.
                    if (!errors) errors.emplace().fill(std::numeric_limits<double>::quiet_NaN());
                    // An error is a size: a negative one is read as its size.
                    (*errors)[t.index] = std::abs(readCell(record, i, notes));
                }
                break;
            case ColumnTarget::Kind::Element:
                elements[t.index] = readCell(record, i, notes);
                break;
            case ColumnTarget::Kind::SampleName:
                // A sample-name column replaces defaultName with whatever sheetCellText makes of
                // its cell.
                name = sheetCellText(record.text(i));
                break;
            case ColumnTarget::Kind::Block:
                // An unknown block word is noted and leaves named as None, so the block is then
                // inferred from the values.
                named = blockNamed(trimmed(record.text(i)));
                if (named == RowBlock::None && !isBlank(record.raw(i))) {
                    notes.push_back({CellNote::Kind::UnknownBlock, i});
                }
                break;
            default:
                break;
        }
    }
    // Total iron stands in for FeO where neither FeO nor Fe2O3 is given:
    // total iron as FeO where the row has it, else total iron as Fe2O3
    // turned into FeO. The charge balance then splits it as it splits FeO.
    const bool ironGiven = oxideGiven[FeO] || oxideGiven[Fe2O3];
    // A blank FeO-total cell lets a Fe2O3-total cell take its place.
    const bool feOTotalGiven = feOTotalColumn && !isBlank(record.raw(*feOTotalColumn));
    std::vector<CellNote> unused;  // a cell not used is checked all the same
    if (feOTotalColumn) {
        // When FeO or Fe2O3 is given, the total cell is still read, but its notes go to the
        // discarded list, so unusable text there raises no note.
        const double v = readCell(record, *feOTotalColumn, ironGiven ? unused : notes);
        if (!ironGiven) oxides[FeO] = v;
    }
    if (fe2O3TotalColumn) {
        const bool use = !ironGiven && !feOTotalGiven;
        const double v = readCell(record, *fe2O3TotalColumn, use ? notes : unused);
        // Fe2O3 total becomes FeO through the factor the column text gives as 1.1113; 11.113 wt%
        // Fe2O3T gives 10.0 wt% FeO.
        if (use) oxides[FeO] = v / kFeOToFe2O3;
    }

    // FeO filled from a total-iron column counts here, so a row with only total iron is an
    // oxyspinel row.
    const bool anyOxide =
        std::any_of(oxides.begin(), oxides.end(), [](double v) { return v != 0; });
    // A named block wins; otherwise oxides, then S, then Se decide. A row with SiO2 and S is
    // therefore an oxyspinel row.
    const RowBlock block = blockOfRow(anyOxide, elements[tS], elements[tSe], named);

    in = RowInput{};
    const auto leftOut = [&](std::size_t i) {
        // A value note already stands for this cell when it is no number.
        for (std::size_t k = firstNote; k < notes.size(); ++k) {
            if (notes[k].column == i) return;
        }
        notes.push_back({CellNote::Kind::LeftOut, i});
    };
    for (std::size_t i = 0; i < n; ++i) {
        const ColumnTarget& t = layout.columns[i];
        const bool oxideColumn =
            t.kind == ColumnTarget::Kind::Oxide || t.kind == ColumnTarget::Kind::FeOTotal ||
            t.kind == ColumnTarget::Kind::Fe2O3Total || t.kind == ColumnTarget::Kind::Fe3Ratio ||
            t.kind == ColumnTarget::Kind::OxideError;
        // Oxide, total-iron, ratio and error cells holding a non-zero number are noted as left out
        // in thiospinel and selenospinel rows. readNumber is used here so that no second
        // NotANumber note arises.
        if (oxideColumn && block != RowBlock::Oxyspinel && block != RowBlock::None &&
            readNumber(record.raw(i), record.decimal()) != 0) {
            leftOut(i);
        }
        // Element values are used only in thiospinel rows, or in selenospinel rows for elements on
        // that list. A row with only Cu gets block None, so its Cu cell is noted as left out.
        if (t.kind == ColumnTarget::Kind::Element && elements[t.index] != 0) {
            const bool used = block == RowBlock::Thiospinel ||
                              (block == RowBlock::Selenospinel && selenoIndexOf(t.index));
            if (!used) leftOut(i);
        }
    }

    switch (block) {
        case RowBlock::Oxyspinel:
            in.oxySampleName = std::move(name);
            in.oxides = oxides;
            in.oxideErrors = errors;
            if (ratioColumn) {
                double ratio = 0;
                // The ratio column's index, set by detectLayout, is 1 when the ratio is in
                // percent.
                const bool percent = layout.columns[*ratioColumn].index == 1;
                // Only a readable in-range value sets a measured ratio; an empty cell leaves fe3
                // unset, so the charge balance splits the iron.
                switch (
                    readFerricRatio(record.raw(*ratioColumn), record.decimal(), percent, ratio)) {
                    case RatioRead::Value:
                        in.fe3 = FerricRatio{ratio, FerricSource::Measured};
                        break;
                    case RatioRead::NotANumber:
                        notes.push_back({CellNote::Kind::RatioNotANumber, *ratioColumn});
                        break;
                    case RatioRead::OutOfRange:
                        notes.push_back({CellNote::Kind::RatioOutOfRange, *ratioColumn});
                        break;
                    case RatioRead::Empty:
                        break;
                }
            }
            break;
        case RowBlock::Thiospinel:
            in.thio.sampleName = std::move(name);
            in.thio.wt = elements;
            break;
        case RowBlock::Selenospinel:
            in.seleno.sampleName = std::move(name);
            // Values are moved from thiospinel to selenospinel indices by symbol; elements without
            // a selenospinel slot are dropped, having already been noted as left out.
            for (int e = 0; e < kThioElementCount; ++e) {
                if (const auto s = selenoIndexOf(e)) in.seleno.wt[*s] = elements[e];
            }
            break;
        // A row with no values still counts, but carries only its name.
        case RowBlock::None:
            in.oxySampleName = std::move(name);
            break;
    }
    return true;
}

}  // namespace

// The key drops invisibles, edge blanks and every inner space, underscore and tab, and is
// lower-cased. A bracketed percent unit is dropped silently, while other listed units are reported
// through `unit`. Unknown bracket contents stay, so "FeO(t)" keeps "feo(t)" for the total-iron
// titles.
std::string normalisedTitle(std::string_view title, std::string* unit) {
    std::string key;
    // The visible title lives here while its trimmed view is read.
    const std::string visible = withoutInvisibles(title);
    for (char c : trimmed(visible)) {
        if (c == ' ' || c == '_' || c == '\t') continue;
        key.push_back(lower(c));
    }
    // A bracketed unit at the end: "sio2(wt%)", "cr2o3[wt.%]".
    if (!key.empty() && (key.back() == ')' || key.back() == ']')) {
        const char open = key.back() == ')' ? '(' : '[';
        const std::size_t at = key.rfind(open);
        // The bracket must follow some name. For "sio2(wt%)", size 9 and at 4 give inner "wt%",
        // and the key becomes "sio2".
        if (at != std::string::npos && at > 0) {
            const std::string inner = key.substr(at + 1, key.size() - at - 2);
            if (isPercentUnit(inner)) {
                key.erase(at);
            } else if (inner == "ppm" || inner == "ppb" || inner == "mol%" || inner == "apfu" ||
                       inner == "at%" || inner == "at.%" || inner == "cps" || inner == "ppmw") {
                if (unit != nullptr) *unit = inner;
                key.erase(at);
            }
        }
    }
    // A unit written after the name: "sio2wt%", "sio2%".
    for (std::string_view suffix : {"wt.%", "wt%", "%"}) {
        if (key.size() > suffix.size() && key.ends_with(suffix)) {
            key.erase(key.size() - suffix.size());
            break;
        }
    }
    return key;
}

// The word is lower-cased but not stripped of blanks, so the "… group" forms need exactly one
// space.
RowBlock blockNamed(std::string_view word) {
    const std::string w = lowered(word);
    if (w == "oxyspinel" || w == "oxide" || w == "oxides" || w == "oxyspinel group") {
        return RowBlock::Oxyspinel;
    }
    if (w == "thiospinel" || w == "sulfide" || w == "sulphide" || w == "sulfides" ||
        w == "thiospinel group") {
        return RowBlock::Thiospinel;
    }
    if (w == "selenospinel" || w == "selenide" || w == "selenides" || w == "selenospinel group") {
        return RowBlock::Selenospinel;
    }
    return RowBlock::None;
}

// Example: a row with no oxides, S 0 and Se 12 becomes Selenospinel unless a block cell names
// another block.
RowBlock blockOfRow(bool anyOxide, double sulfur, double selenium, RowBlock named) {
    if (named != RowBlock::None) return named;
    if (anyOxide) return RowBlock::Oxyspinel;
    if (sulfur != 0) return RowBlock::Thiospinel;
    if (selenium != 0) return RowBlock::Selenospinel;
    return RowBlock::None;
}

// The layout has no columns and is not HeaderNamed, so its rows are read by sheet position with an
// offset of 1.
BatchLayout analysisFileLayout() {
    BatchLayout layout;
    layout.kind = BatchLayoutKind::AnalysisFileRows;
    layout.hasSampleColumn = true;
    return layout;
}

BatchLayout detectLayout(const std::vector<std::string>& header, std::string& error) {
    BatchLayout layout;
    layout.titles = header;
    const auto& sheet = sheetColumns();
    const std::string first = header.empty() ? std::string() : visibleLowered(header[0]);
    // The sheet's column 0 is the row-number column; a header starting with the sample column
    // instead is read one place further on.
    const bool withRowNumbers = first == lowered(sheet[0].header);
    if (withRowNumbers || first == lowered(sheet[kOxySampleColumn].header)) {
        layout.kind =
            withRowNumbers ? BatchLayoutKind::SheetWithRowNumbers : BatchLayoutKind::SheetColumns;
        layout.hasSampleColumn = true;
        const int offset = withRowNumbers ? 0 : 1;
        for (std::size_t i = 0; i < header.size(); ++i) {
            const int column = static_cast<int>(i) + offset;
            ColumnTarget t;
            // Only data columns are mapped; others keep the default, ignored target.
            if (column >= 1 && column <= kLastDataColumn) {
                t = {ColumnTarget::Kind::SheetColumn, column};
                const std::string_view want = sheet[column].header;
                // A title that differs from the sheet's is still read by its position, with a
                // warning.
                if (!want.empty() && visibleLowered(header[i]) != lowered(want)) {
                    layout.warnings.push_back(joinedText(
                        {"column ", std::to_string(i + 1), " is titled ", quoted(header[i]),
                         " where the sheet has ", quoted(want), "; it is read as ", quoted(want)}));
                }
            } else if (column > kLastDataColumn && !isBlank(header[i])) {
                layout.ignored.push_back(quoted(header[i]) + " (beyond the sheet's 60 columns)");
            }
            layout.columns.push_back(t);
        }
        warnOfInvisibles(layout);
        return layout;
    }

    // Every column starts ignored; each loop step below may give it a target, and a non-empty
    // reason in `why` takes it away again.
    layout.kind = BatchLayoutKind::HeaderNamed;
    layout.columns.resize(header.size());
    std::array<bool, kOxideCount> oxideTaken{};
    std::array<bool, kOxideCount> errorTaken{};
    std::array<bool, kThioElementCount> elementTaken{};
    bool feOTotalTaken = false;
    bool ratioTaken = false;
    std::optional<std::size_t> feOTotalAt, fe2O3TotalAt;
    bool blockTaken = false;
    int sampleRank = -1;
    std::size_t sampleColumn = 0;
    std::vector<std::string> why(header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::string unit;
        const std::string key = normalisedTitle(header[i], &unit);
        ColumnTarget& t = layout.columns[i];
        // The first test that matches decides the column's kind, so an oxide name is never read as
        // anything else.
        if (const auto oxide = oxideNamed(key)) {
            t = {ColumnTarget::Kind::Oxide, *oxide};
            // A repeated oxide is ignored while its first column is kept.
            if (oxideTaken[*oxide]) why[i] = joinedText({"a second ", kOxides[*oxide].name});
            oxideTaken[*oxide] = true;
        } else if (const auto errorOf = oxideErrorNamed(key)) {
            t = {ColumnTarget::Kind::OxideError, *errorOf};
            if (errorTaken[*errorOf])
                why[i] = joinedText({"a second error of ", kOxides[*errorOf].name});
            errorTaken[*errorOf] = true;
        } else if (rankIn(kFeOTotalTitles, key) >= 0) {
            t = {ColumnTarget::Kind::FeOTotal, FeO};
            if (feOTotalTaken) why[i] = "a second total-iron column";
            feOTotalTaken = true;
            if (!feOTotalAt) feOTotalAt = i;
        } else if (rankIn(kFe2O3TotalTitles, key) >= 0) {
            t = {ColumnTarget::Kind::Fe2O3Total, FeO};
            // The first Fe2O3-total column is used, and its remembered position also marks later
            // ones as repeats.
            if (fe2O3TotalAt) why[i] = "a second total-iron column given as Fe2O3";
            if (!fe2O3TotalAt) fe2O3TotalAt = i;
        } else if (const auto percent = ferricRatioColumn(header[i], key)) {
            t = {ColumnTarget::Kind::Fe3Ratio, *percent ? 1 : 0};
            if (ratioTaken) why[i] = "a second Fe3+/ΣFe column";
            ratioTaken = true;
        } else if (const auto element = elementNamed(key)) {
            t = {ColumnTarget::Kind::Element, *element};
            if (elementTaken[*element]) {
                why[i] = joinedText({"a second ", kThioElements[*element].symbol});
            }
            elementTaken[*element] = true;
        } else if (const int rank = rankIn(kSampleTitles, key); rank >= 0 && unit.empty()) {
            if (sampleRank < 0 || rank < sampleRank) {
                if (sampleRank >= 0) {
                    layout.columns[sampleColumn] = {};
                    why[sampleColumn] =
                        joinedText({"the sample name is taken from ", quoted(header[i])});
                }
                sampleRank = rank;
                sampleColumn = i;
                t = {ColumnTarget::Kind::SampleName, 0};
            } else {
                why[i] =
                    joinedText({"the sample name is taken from ", quoted(header[sampleColumn])});
            }
        } else if (rankIn(kBlockTitles, key) >= 0 && unit.empty()) {
            t = {ColumnTarget::Kind::Block, 0};
            if (blockTaken) why[i] = "a second block column";
            blockTaken = true;
        }
        // Any value column in a unit other than weight percent is dropped: "Cu (ppm)" is ignored
        // "in ppm, not wt%".
        if (!unit.empty() && t.kind != ColumnTarget::Kind::Ignored &&
            t.kind != ColumnTarget::Kind::SampleName) {
            why[i] = joinedText({"in ", unit, ", not wt%"});
        }
        if (!why[i].empty()) t = {};
    }
    // Only oxide, total-iron and element columns make a header usable; errors, ratios, names and
    // blocks alone do not.
    bool anyValue = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const ColumnTarget& t = layout.columns[i];
        if (t.kind == ColumnTarget::Kind::Ignored) {
            std::string title = header[i].empty()
                                    ? joinedText({"column ", std::to_string(i + 1), " (untitled)"})
                                    : quoted(header[i]);
            if (!why[i].empty()) title += joinedText({" (", why[i], ")"});
            layout.ignored.push_back(std::move(title));
            continue;
        }
        anyValue = anyValue || t.kind == ColumnTarget::Kind::Oxide ||
                   t.kind == ColumnTarget::Kind::FeOTotal ||
                   t.kind == ColumnTarget::Kind::Fe2O3Total ||
                   t.kind == ColumnTarget::Kind::Element;
        layout.used.push_back(quoted(header[i]) + " as " + describeTarget(t));
        if (t.kind == ColumnTarget::Kind::SampleName) layout.hasSampleColumn = true;
    }
    // The warning is given only when both first total-iron columns are actually used.
    if (feOTotalAt && fe2O3TotalAt && why[*feOTotalAt].empty() && why[*fe2O3TotalAt].empty()) {
        layout.warnings.push_back(joinedText(
            {"total iron is given both as FeO (", quoted(header[*feOTotalAt]), ") and as Fe2O3 (",
             quoted(header[*fe2O3TotalAt]),
             "): where a row has FeO and Fe2O3 they are used; else its total iron as FeO; "
             "else its total iron as Fe2O3, divided by 1.1113"}));
    }
    warnOfInvisibles(layout);
    // The layout is still returned with its columns mapped, so a caller must check `error`; only
    // the used list is emptied.
    if (!anyValue) {
        error =
            "no column is titled by an oxide (\"SiO2\", \"Al2O3\" ...) or an element (\"Cu\", "
            "\"S\" ...), and the header is not the analysis sheet's";
        layout.used.clear();
    }
    return layout;
}

bool buildRowInput(const BatchLayout& layout, const BatchRecord& record,
                   std::string_view defaultName, RowInput& in, std::vector<CellNote>& notes) {
    // Every kind but HeaderNamed, the analysis-file rows included, is read by sheet position.
    switch (layout.kind) {
        case BatchLayoutKind::HeaderNamed:
            return namedRowInput(layout, record, defaultName, in, notes);
        default:
            return sheetRowInput(layout, record, in, notes);
    }
}

}  // namespace qarv
