// Makes the workbooks installed in the application folder: Output.xlsx, the
// empty workbook the results are sent to, and DuVaruri.xlsx, a workbook laid
// out like the analysis sheet (titles in row 1, row numbers in column A) in
// which analyses can be typed and then loaded into the sheet unchanged. Its
// .xls twin, DuVaruri.xls, is a file of the repository (made once from
// DuVaruri.xlsx with LibreOffice, as data/workbooks/README.md says): it is
// read back here, checked cell by cell against the sheet's layout, and
// copied beside the others; a file that no longer matches stops the build.

#include <cstdio>
#include <filesystem>
#include <string>

#include "sheet/analysis_sheet.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/workbook_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qarvelion-make-workbooks FOLDER DUVARURI_XLS\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path xlsTwin = argv[2];

    qarv::Workbook output;
    output.addSheet("Sheet1");

    qarv::AnalysisSheet sheet;
    sheet.capCell();
    qarv::Workbook entry;
    qarv::Worksheet& analyses = entry.addSheet("Analyses");
    for (int r = 0; r < sheet.rowCount(); ++r) {
        for (int c = 0; c < qarv::kLastDataColumn; ++c) {
            qarv::setCellText(analyses, r + 1, c + 1, sheet.text(r, c));
        }
    }

    using Writer = int (*)(const qarv::Workbook&, const std::filesystem::path&, std::string*);
    struct Made {
        const char* name;
        const qarv::Workbook* book;
        Writer write;
    };
    for (const auto& [name, book, write] : {Made{"Output.xlsx", &output, qarv::writeXlsxFile},
                                            Made{"DuVaruri.xlsx", &entry, qarv::writeXlsxFile}}) {
        std::string message;
        if (write(*book, folder / name, &message) != 0) {
            std::fprintf(stderr, "qarvelion-make-workbooks: cannot write %s: %s\n", name,
                         message.c_str());
            return 2;
        }
    }

    const qarv::WorkbookReadResult twin = qarv::readXlsFile(xlsTwin);
    if (!twin.ok()) {
        std::fprintf(stderr, "qarvelion-make-workbooks: cannot read %s: %s\n", xlsTwin.c_str(),
                     twin.message.c_str());
        return 2;
    }
    const qarv::Worksheet& read = twin.book.sheets[twin.book.activeSheet];
    for (int r = 1; r <= sheet.rowCount() + 1; ++r) {
        for (int c = 1; c <= qarv::kLastDataColumn + 1; ++c) {
            const std::string want = qarv::cellText(analyses, r, c);
            const std::string got = qarv::cellText(read, r, c);
            if (got != want) {
                std::fprintf(stderr,
                             "qarvelion-make-workbooks: %s is not laid out like the sheet: row "
                             "%d, column %d holds \"%s\" instead of \"%s\"\n",
                             xlsTwin.c_str(), r, c, got.c_str(), want.c_str());
                return 2;
            }
        }
    }
    std::error_code ec;
    std::filesystem::copy_file(xlsTwin, folder / "DuVaruri.xls",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "qarvelion-make-workbooks: cannot copy %s: %s\n", xlsTwin.c_str(),
                     ec.message().c_str());
        return 2;
    }
    return 0;
}
