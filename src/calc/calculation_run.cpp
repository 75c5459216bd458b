#include "calc/calculation_run.h"

#include "calc/row_calculation.h"
#include "common/read_number.h"
#include "diagrams/diagram_data_files.h"
#include "results/row_checks.h"
#include "sheet/analysis_file.h"

namespace qarv {
namespace {

// Loads the sheet from the file the user picks, when none was opened.
void loadSheetForRun(AnalysisSheet& sheet, RunHost& host) {
    host.showOpenDialog(kOpenAnalysisFilter);
    const std::string path = host.fileDialogName();
    host.setFilePanel(path);
    sheet.capCell();
    if (path.empty()) {
        // A cancelled dialog is reported; the run then calculates whatever
        // the sheet holds.
        host.reportPendingError();
        return;
    }
    AnalysisFileText file = readAnalysisFile(path);
    if (!file.ok) return;  // a missing or unreadable file leaves the sheet as it was
    sheet.setCurrentCell({1, 1});
    sheet.setSelectionCorner({kLastDataRow, kLastDataColumn});
    const Region region = sheet.selection();
    sheet.setClip(region, "");
    for (int r = region.top; r <= region.bottom; ++r) {
        for (int c = region.left; c <= region.right; ++c) {
            sheet.setCurrentCell({r, c});
            sheet.setCurrentAlignment(CellAlignment::Centre);
        }
    }
    sheet.setCurrentCell({region.top, region.left});
    sheet.setSelectionCorner({region.bottom, region.right});
    sheet.setClip(region, file.blockText);
}

// Whether any value cell of the row's three blocks reads as a number other
// than 0.
bool rowHoldsAValue(const AnalysisSheet& sheet, int row) {
    const auto any = [&](int first, int count) {
        for (int c = first; c < first + count; ++c) {
            if (readNumber(sheet.text(row, c)) != 0) return true;
        }
        return false;
    };
    return any(kOxyFirstValueColumn, kOxyValueCount) ||
           any(kThioFirstValueColumn, kThioValueCount) ||
           any(kSelenoFirstValueColumn, kSelenoValueCount);
}

}  // namespace

int lastRowToProcess(const AnalysisSheet& sheet) {
    int highestPositive = 0;
    for (int r = 1; r <= kLastDataRow; ++r) {
        if (readNumber(sheet.text(r, kAl2O3Column)) > 0) highestPositive = r;
    }
    int last = kLastDataRow;
    if (highestPositive > 0) {
        int zeros = 0;
        for (int r = highestPositive + 1; r <= kLastDataRow; ++r) {
            if (readNumber(sheet.text(r, kAl2O3Column)) == 0) ++zeros;
        }
        last = kLastDataRow - zeros;
    }
    // No analysis is left out: the run reaches at least the last row in
    // which any value cell of the three blocks holds a number other than 0
    // (an oxide analysis without Al2O3, a sulfide or selenide below the
    // oxides).
    for (int r = kLastDataRow; r > last; --r) {
        if (rowHoldsAValue(sheet, r)) {
            last = r;
            break;
        }
    }
    return last;
}

RowInput readRowInput(const AnalysisSheet& sheet, int row) {
    RowInput in;
    in.oxySampleName = sheet.text(row, kOxySampleColumn);
    for (int i = 0; i < kOxyValueCount; ++i) {
        in.oxides[i] = readNumber(sheet.text(row, kOxyFirstValueColumn + i));
    }
    in.thio.sampleName = sheet.text(row, kThioSampleColumn);
    for (int i = 0; i < kThioValueCount; ++i) {
        in.thio.wt[i] = readNumber(sheet.text(row, kThioFirstValueColumn + i));
    }
    in.seleno.sampleName = sheet.text(row, kSelenoSampleColumn);
    for (int i = 0; i < kSelenoValueCount; ++i) {
        in.seleno.wt[i] = readNumber(sheet.text(row, kSelenoFirstValueColumn + i));
    }
    return in;
}

RunReport runCalculation(AnalysisSheet& sheet, RunHost& host) {
    RunReport report;
    host.setScreenTitle(kRunTitle);
    ResultsTable& table = host.resultsTable();
    const std::optional<double> fe3Ratio = host.fixedFerricRatio();
    const std::string method =
        fe3Ratio ? ferricRatioText(*fe3Ratio) : std::string(kFerricMethodPanelText);
    host.setRunConstants(kCationsPanelText, kOxygensPanelText, method);
    if (!host.analysisFileOpened()) loadSheetForRun(sheet, host);
    const std::string sourceFile = host.fileDialogName();
    host.showResultsWindow();

    const NumberFormatSettings settings = host.numberSettings();
    DiagramFileSet diagrams;
    openDiagramFiles(diagrams, host.diagramFolder(), settings);

    report.lastRow = lastRowToProcess(sheet);
    for (int r = 1; r <= report.lastRow; ++r) {
        RowInput in = readRowInput(sheet, r);
        if (fe3Ratio) in.fe3 = FerricRatio{*fe3Ratio, FerricSource::Fixed};
        const RowResults results = calculateRow(in);
        SampleRow row;
        RowNumbers numbers;
        formatSampleRowInto(row, results, settings, &numbers);
        host.showSourceFile(sourceFile);
        table.appendSampleRow(row);
        ++report.rowsAppended;
        host.rowCalculated(r, in, results);
        writeDiagramLines(diagrams, row, results, &numbers);
    }

    closeDiagramFiles(diagrams);
    report.fileErrors = diagrams.errors;
    host.setScreenTitle(kDataEntryTitle);
    return report;
}

std::vector<RunOutput> outputFolderFiles(const std::filesystem::path& folder) {
    std::vector<RunOutput> files;
    for (const DiagramDataFile& f : diagramDataFiles())
        files.push_back({folder / f.fileName, "--out"});
    files.push_back({folder / kChecksFileName, "--out"});
    return files;
}

}  // namespace qarv
