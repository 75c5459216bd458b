// Writes the batch benchmark's workbook: ROWS header-named chromite analyses
// (as probe software exports them, total iron as FeOT) on one sheet of an
// .xlsx, row by row in flat memory. The values follow a fixed sequence, so
// every run of the benchmark reads the same file.
//
//   qarvelion-bench-workbook OUT.xlsx ROWS

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "spreadsheet/xlsx_stream_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qarvelion-bench-workbook OUT.xlsx ROWS\n");
        return 2;
    }
    const long rows = std::strtol(argv[2], nullptr, 10);
    if (rows < 1 || rows >= qarv::XlsxStreamWriter::kMaxRows) {
        std::fprintf(stderr, "qarvelion-bench-workbook: ROWS must be 1 to %d\n",
                     qarv::XlsxStreamWriter::kMaxRows - 1);
        return 2;
    }
    qarv::XlsxStreamWriter out;
    if (!out.open(argv[1], "Chromites")) {
        std::fprintf(stderr, "qarvelion-bench-workbook: %s\n", out.error().c_str());
        return 1;
    }
    const char* titles[] = {"Sample", "SiO2", "TiO2", "Al2O3", "Cr2O3", "FeOT",
                            "MnO",    "MgO",  "CaO",  "NiO",   "ZnO"};
    for (int c = 0; c < 11; ++c) out.text(0, c, titles[c]);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    const double low[] = {0, 0, 8, 30, 15, 0.1, 5, 0, 0, 0};
    const double span[] = {0.3, 1.5, 22, 30, 15, 0.4, 10, 0.1, 0.3, 0.3};
    for (long r = 1; r <= rows; ++r) {
        const int row = static_cast<int>(r);
        out.text(row, 0, "chr-" + std::to_string(r));
        for (int c = 0; c < 10; ++c) out.number(row, c + 1, low[c] + unit(random) * span[c], "");
    }
    if (!out.commit()) {
        std::fprintf(stderr, "qarvelion-bench-workbook: %s\n", out.error().c_str());
        return 1;
    }
    return 0;
}
