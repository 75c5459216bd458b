#pragma once
// The 57 diagram data files that every run rewrites: one header line, then
// one line per analysed row whose name (and values) qualify it. Lines are
// laid out in 14-character print zones, end with CR LF and are written in
// Windows-1252.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/mineral_names.h"
#include "calc/row_calculation.h"
#include "common/atomic_file.h"
#include "common/text_buffer.h"
#include "results/number_format.h"
#include "results/sample_row.h"

namespace qarv {

// A value written to a data file: either a cell of the formatted results row
// (written as the table shows it), or a diagram quantity that the table does
// not show (written as a plain, unrounded number).
struct DiagramValue {
    int resultColumn = -1;
    double (*plain)(const RowResults&) = nullptr;
};

// min <= value <= max on the value as written: a formatted value is read back
// as the number its text shows, a plain one is compared unrounded.
struct DiagramRange {
    int valueIndex;
    std::optional<double> min;
    std::optional<double> max;
};

struct DiagramDataFile {
    int channel;
    std::string_view fileName;
    SheetBlock block;
    std::vector<std::string_view> titles;
    std::vector<DiagramValue> values;
    std::vector<Species> species;  // the species whose rows it takes
    std::vector<DiagramRange> ranges;
};

// The files in channel order.
const std::vector<DiagramDataFile>& diagramDataFiles();

// One line in print zones. Text items are written as they are; a plain
// number item is " 1.5 " or "-1.5 ". Items are UTF-8; the line is returned in
// Windows-1252, where each character takes one position.
struct PrintItem {
    std::string text;
    bool plainNumber = false;
    bool negative = false;
};
std::string printZoneLine(const std::vector<PrintItem>& items);

// The lines of some rows for each file, composed apart from the files: what
// a batch's job makes for a piece of the run, to be written in order.
struct DiagramLines {
    std::vector<TextBuffer> files;  // index = position in diagramDataFiles()
    // Empties every file's lines, keeping their storage.
    void clear();
};

// A piece of a file, given its place but not yet written.
struct DiagramPiece {
    std::size_t file = 0;  // position in diagramDataFiles()
    std::uint64_t offset = 0;
    TextBuffer text;
};

// The open files of one run.
struct DiagramFileSet {
    NumberFormatSettings settings;
    std::vector<AtomicFile> files;    // index = position in diagramDataFiles()
    std::vector<std::string> errors;  // "file: reason" for each file that failed
    // Lines not yet handed to their file, written in larger pieces.
    DiagramLines pending;
    // When set, a piece is not written at once but given its place in its
    // file and left in `ready`, for the caller to write with
    // writeDiagramPieces() from any thread: a batch's jobs write their
    // pieces side by side. `spares` are emptied texts that take the place
    // of the pieces' in `pending`, so that their storage is reused.
    bool deferWrites = false;
    std::vector<DiagramPiece> ready;
    std::vector<TextBuffer> spares;
};

// Creates every file in the folder in channel order and writes its header
// line. A file that cannot be created is skipped and noted in errors.
void openDiagramFiles(DiagramFileSet& set, const std::filesystem::path& folder,
                      const NumberFormatSettings& settings);
// Appends the row's line to the lines of every file whose filter it passes.
// With the numbers behind the row's cells, a range is tested on the number a
// cell shows without reading its text back.
// (Made for both kinds of row: SampleRow and PackedSampleRow.)
template <typename Row>
void composeDiagramLines(DiagramLines& lines, const NumberFormatSettings& settings, const Row& row,
                         const RowResults& results, const RowNumbers* numbers = nullptr);
// Appends the row's line to every file whose filter it passes.
void writeDiagramLines(DiagramFileSet& set, const SampleRow& row, const RowResults& results,
                       const RowNumbers* numbers = nullptr);
// Hands lines composed apart to the set's open files, and empties them.
void writeDiagramLines(DiagramFileSet& set, DiagramLines& lines);
// Writes pieces taken from a set's `ready`, each at its place in its file,
// and empties their texts; from any thread, while others use the set.
void writeDiagramPieces(DiagramFileSet& set, std::vector<DiagramPiece>& pieces);
// Puts every complete file in place, in channel order. False if any file
// failed during the run; the others are in place all the same.
bool closeDiagramFiles(DiagramFileSet& set);
// Drops the run's files; the files of the previous run stay as they were.
void discardDiagramFiles(DiagramFileSet& set);

// Whether a row passes a file's filter (its block's species, then ranges).
bool passesFilter(const DiagramDataFile& file, const SampleRow& row, const RowResults& results,
                  const NumberFormatSettings& settings);

}  // namespace qarv
