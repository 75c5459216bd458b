#include "diagrams/diagram_data_files.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>

#include "common/copy_bytes.h"
#include "common/text_encoding.h"
#include "results/results_layout.h"

namespace qarv {
namespace {

int speciesColumnOf(SheetBlock block) {
    switch (block) {
        case SheetBlock::Thiospinel:
            return rc::kThioSpecies;
        case SheetBlock::Selenospinel:
            return rc::kSelenoSpecies;
        default:
            return rc::kOxySpecies;
    }
}

constexpr std::size_t kZoneWidth = 14;

double valueAsWritten(const DiagramValue& value, const SampleRow& row, const RowResults& results,
                      const NumberFormatSettings& settings) {
    if (value.plain != nullptr) return value.plain(results);
    return readFormatted(row[value.resultColumn], settings);
}

bool isAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Whether every range of the file holds, each value read by valueOf.
template <typename ValueOf>
bool rangesHoldFor(const DiagramDataFile& file, const ValueOf& valueOf) {
    for (const DiagramRange& range : file.ranges) {
        const double v = valueOf(file.values[range.valueIndex]);
        if (range.min && !(v >= *range.min)) return false;
        if (range.max && !(v <= *range.max)) return false;
    }
    return true;
}

bool rangesHold(const DiagramDataFile& file, const SampleRow& row, const RowResults& results,
                const NumberFormatSettings& settings) {
    return rangesHoldFor(file, [&](const DiagramValue& value) {
        return valueAsWritten(value, row, results, settings);
    });
}

// Every species name that some file accepts, and for each the files that
// accept it, so a row's species is looked up once per row and only the
// files that may take it are looked at. Any number of names.
struct SpeciesIndex {
    std::vector<std::string_view> names;
    // For each name, the files that accept it, in channel order.
    std::vector<std::vector<std::size_t>> filesOf;

    // The position of a species name; -1 for a name no file accepts.
    int find(std::string_view species) const {
        if (species.empty()) return -1;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == species) return static_cast<int>(i);
        }
        return -1;
    }
};

const SpeciesIndex& speciesIndex() {
    static const SpeciesIndex index = [] {
        SpeciesIndex ix;
        const auto& files = diagramDataFiles();
        for (const DiagramDataFile& file : files) {
            for (Species s : file.species) {
                const std::string_view name = speciesName(s);
                if (std::find(ix.names.begin(), ix.names.end(), name) == ix.names.end())
                    ix.names.push_back(name);
            }
        }
        ix.filesOf.resize(ix.names.size());
        for (std::size_t f = 0; f < files.size(); ++f) {
            for (Species s : files[f].species) {
                ix.filesOf[static_cast<std::size_t>(ix.find(speciesName(s)))].push_back(f);
            }
        }
        return ix;
    }();
    return index;
}

constexpr std::size_t kFlushBytes = 16u << 10;

int blockIndex(SheetBlock block) {
    switch (block) {
        case SheetBlock::Thiospinel:
            return 1;
        case SheetBlock::Selenospinel:
            return 2;
        default:
            return 0;
    }
}

// A plain value's text, formatted once per row.
struct PlainText {
    double (*plain)(const RowResults&) = nullptr;
    std::string text;
    bool negative = false;
};

// Writes one line in print zones at the end of a text, item by item: every
// item but the first starts at the next zone start that leaves at least one
// blank; a plain number is " 1.5 " or "-1.5 "; finish() ends the line with
// CR LF. Texts are written as they are (in Windows-1252 already).
class ZonedLine {
  public:
    explicit ZonedLine(TextBuffer& out) : out_(out), lineStart_(out.size()) {}

    void add(std::string_view text, bool plainNumber = false, bool negative = false) {
        // The room an item can take at the most: the blanks up to its zone
        // (at most 14, put down in one fixed store of 16), its text and a
        // plain number's two blanks.
        char* p = out_.room(text.size() + 16 + 2);
        if (!first_) {
            const std::size_t used = out_.size() - lineStart_;
            const std::size_t pad = (used / kZoneWidth + 1) * kZoneWidth - used;
            std::memcpy(p, "                ", 16);
            p += pad;
        }
        first_ = false;
        if (plainNumber && !negative) *p++ = ' ';
        copyBytes(p, text.data(), text.size());
        p += text.size();
        if (plainNumber) *p++ = ' ';
        out_.advance(p);
    }
    void finish() {
        char* p = out_.room(2);
        *p++ = '\r';
        *p++ = '\n';
        out_.advance(p);
    }

  private:
    TextBuffer& out_;
    std::size_t lineStart_;
    bool first_ = true;
};

}  // namespace

std::string printZoneLine(const std::vector<PrintItem>& items) {
    TextBuffer out;
    ZonedLine line(out);
    for (const PrintItem& item : items) {
        if (isAscii(item.text)) {
            line.add(item.text, item.plainNumber, item.negative);
        } else {
            line.add(encodeWindows1252(item.text), item.plainNumber, item.negative);
        }
    }
    line.finish();
    return std::string(out.view());
}

bool passesFilter(const DiagramDataFile& file, const SampleRow& row, const RowResults& results,
                  const NumberFormatSettings& settings) {
    const std::string& species = row[speciesColumnOf(file.block)];
    bool named = false;
    for (Species s : file.species) named = named || species == speciesName(s);
    return named && rangesHold(file, row, results, settings);
}

void openDiagramFiles(DiagramFileSet& set, const std::filesystem::path& folder,
                      const NumberFormatSettings& settings) {
    set.settings = settings;
    set.errors.clear();
    set.files.clear();
    set.pending.clear();
    set.ready.clear();
    set.files.reserve(diagramDataFiles().size());
    for (const DiagramDataFile& file : diagramDataFiles()) {
        AtomicFile& out = set.files.emplace_back();
        // Every run makes these files anew; waiting for the disk at each of
        // them would slow every run for nothing.
        out.setDurable(false);
        if (!out.open(folder / file.fileName)) {
            set.errors.push_back(std::string(file.fileName) + ": " + out.error());
            continue;
        }
        std::vector<PrintItem> items{{"SampleNo"}};
        for (std::string_view title : file.titles) items.push_back({std::string(title)});
        out.write(printZoneLine(items));
    }
}

void DiagramLines::clear() {
    for (TextBuffer& lines : files) lines.clear();
}

template <typename Row>
void composeDiagramLines(DiagramLines& lines, const NumberFormatSettings& settings, const Row& row,
                         const RowResults& results, const RowNumbers* numbers) {
    const auto& files = diagramDataFiles();
    const SpeciesIndex& index = speciesIndex();
    const int oxy = index.find(row[rc::kOxySpecies]);
    const int thio = index.find(row[rc::kThioSpecies]);
    const int seleno = index.find(row[rc::kSelenoSpecies]);
    if (oxy < 0 && thio < 0 && seleno < 0) return;  // a row no file accepts
    lines.files.resize(files.size());
    // Texts in Windows-1252: the sample names once per row; the formatted
    // cells as they are when every character of the number forms is ASCII.
    const bool asciiNumbers =
        isAscii(settings.groupSeparator) && isAscii(settings.decimalSeparator);
    std::array<std::string, 3> encodedNames;
    std::array<std::string_view, 3> names;
    const int nameColumns[3] = {rc::kOxySample, rc::kThioSample, rc::kSelenoSample};
    for (int b = 0; b < 3; ++b) {
        const std::string_view name = row[nameColumns[b]];
        if (isAscii(name)) {
            names[b] = name;
        } else {
            encodedNames[b] = encodeWindows1252(name);
            names[b] = encodedNames[b];
        }
    }
    // A cell's text for the line, valid until the next cell's: each item is
    // written as soon as it is made.
    std::string encodedCell;
    const auto cellText = [&](std::string_view text) -> std::string_view {
        if (asciiNumbers || isAscii(text)) return text;
        encodedCell = encodeWindows1252(text);
        return encodedCell;
    };
    // Each plain value is formatted once per row, however many files take it,
    // into texts kept from row to row so that their storage is reused; one
    // set per thread, as a batch's jobs compose rows side by side.
    thread_local std::deque<PlainText> plains;  // a deque keeps texts in place as it grows
    std::size_t plainCount = 0;
    const auto plainText = [&](double (*f)(const RowResults&)) -> const PlainText* {
        for (std::size_t k = 0; k < plainCount; ++k) {
            if (plains[k].plain == f) return &plains[k];
        }
        if (plainCount == plains.size()) plains.emplace_back();
        PlainText& p = plains[plainCount++];
        const double v = f(results);
        p.plain = f;
        p.text.clear();
        appendNumber(p.text, v, NumberForm::Plain, settings);
        if (!asciiNumbers) p.text = encodeWindows1252(p.text);
        p.negative = v < 0;
        return &p;
    };
    // A cell's value as the table shows it is found once per row, however
    // many files test it: from the number behind it where that is at hand,
    // else read from its text.
    std::array<double, kFormattedCellCount> shownValues;
    std::bitset<kFormattedCellCount> shownRead;
    const std::optional<ShownNumbers> shown =
        numbers != nullptr ? std::optional<ShownNumbers>(settings) : std::nullopt;
    const auto valueOf = [&](const DiagramValue& value) -> double {
        if (value.plain != nullptr) return value.plain(results);
        const auto column = static_cast<std::size_t>(value.resultColumn);
        if (!shownRead[column]) {
            const std::string_view text = row[column];
            double& v = shownValues[column];
            if (!shown) {
                v = readFormatted(text, settings);
            } else if (text.empty()) {
                v = 0;  // a blanked cell shows no number
            } else {
                v = (*shown)((*numbers)[column], resultColumns()[column].form);
            }
            shownRead[column] = true;
        }
        return shownValues[column];
    };
    // Only the files that take one of the row's species are looked at: for
    // each block's species, the files of that block that accept it.
    const int species[3] = {oxy, thio, seleno};
    for (int b = 0; b < 3; ++b) {
        if (species[b] < 0) continue;
        for (const std::size_t i : index.filesOf[static_cast<std::size_t>(species[b])]) {
            const DiagramDataFile& file = files[i];
            if (blockIndex(file.block) != b || !rangesHoldFor(file, valueOf)) continue;
            ZonedLine line(lines.files[i]);
            line.add(names[b]);
            for (const DiagramValue& value : file.values) {
                if (value.plain != nullptr) {
                    const PlainText* p = plainText(value.plain);
                    line.add(p->text, true, p->negative);
                } else {
                    line.add(cellText(row[value.resultColumn]));
                }
            }
            line.finish();
        }
    }
}

template void composeDiagramLines(DiagramLines&, const NumberFormatSettings&, const SampleRow&,
                                  const RowResults&, const RowNumbers*);
template void composeDiagramLines(DiagramLines&, const NumberFormatSettings&,
                                  const PackedSampleRow&, const RowResults&, const RowNumbers*);

namespace {

// Hands each file its pending lines once they make a larger piece: a write
// per chunk of rows and file would be hundreds of thousands of small writes
// in a long run.
void writeLargePieces(DiagramFileSet& set) {
    for (std::size_t i = 0; i < set.pending.files.size() && i < set.files.size(); ++i) {
        TextBuffer& pending = set.pending.files[i];
        if (pending.size() < kFlushBytes) continue;
        if (!set.files[i].isOpen()) {
            pending.clear();
        } else if (set.deferWrites) {
            DiagramPiece& piece = set.ready.emplace_back();
            piece.file = i;
            piece.offset = set.files[i].reserve(pending.size());
            if (!set.spares.empty()) {
                piece.text = std::move(set.spares.back());
                set.spares.pop_back();
            }
            std::swap(piece.text, pending);
        } else {
            set.files[i].write(pending.view());
            pending.clear();
        }
    }
}

}  // namespace

void writeDiagramLines(DiagramFileSet& set, DiagramLines& lines) {
    if (set.pending.files.size() < lines.files.size()) set.pending.files.resize(lines.files.size());
    for (std::size_t i = 0; i < lines.files.size(); ++i) {
        set.pending.files[i] += lines.files[i].view();
        lines.files[i].clear();
    }
    writeLargePieces(set);
}

void writeDiagramLines(DiagramFileSet& set, const SampleRow& row, const RowResults& results,
                       const RowNumbers* numbers) {
    composeDiagramLines(set.pending, set.settings, row, results, numbers);
    writeLargePieces(set);
}

void writeDiagramPieces(DiagramFileSet& set, std::vector<DiagramPiece>& pieces) {
    for (DiagramPiece& piece : pieces) {
        set.files[piece.file].writeAt(piece.offset, piece.text.view());
        piece.text.clear();
    }
}

bool closeDiagramFiles(DiagramFileSet& set) {
    const auto& files = diagramDataFiles();
    writeDiagramPieces(set, set.ready);  // pieces no one took
    set.ready.clear();
    for (std::size_t i = 0; i < set.files.size(); ++i) {
        AtomicFile& out = set.files[i];
        if (!out.isOpen()) continue;
        if (i < set.pending.files.size() && !set.pending.files[i].empty()) {
            out.write(set.pending.files[i].view());
        }
        if (!out.commit()) {
            set.errors.push_back(std::string(files[i].fileName) + ": " + out.error());
        }
    }
    set.files.clear();
    set.pending.clear();
    set.spares.clear();
    return set.errors.empty();
}

void discardDiagramFiles(DiagramFileSet& set) {
    for (AtomicFile& out : set.files) out.discard();
    set.files.clear();
    set.pending.clear();
    set.ready.clear();
    set.spares.clear();
}

}  // namespace qarv
