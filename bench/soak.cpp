// Soak: many consecutive calculation runs of a full 200-row sheet, through
// the desktop program's run (the data-entry window's Calculate with the
// results window open and every platform service faked) and through the
// command line's run, printing time per run and resident memory in batches.
// Time per run and memory per appended row must stay flat; a leak shows as
// memory growing faster than the appended rows. At the end it times
// scrolling the grown results table and Select All on it.
//
//   qarvelion-soak [--runs N] [--batch N] [--desktop-only | --cli-only]

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "common/read_number.h"
#include "full_sheet.h"
#include "results/results_layout.h"
#include "sheet/analysis_file.h"
#include "sheet/sheet_layout.h"
#include "ui/data_entry_window.h"
#include "ui/grid_view.h"
#include "ui/results_window.h"
#include "ui/text_grid_model.h"

namespace qarv {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Reads the second /proc/self/statm field (resident pages) and converts it to MiB by the page
// size; if the file cannot be read, both fields stay 0 and so does the result.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Creates a randomly named temporary folder and makes it the working directory for its lifetime,
// so anything written by relative path lands inside it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device device;
        path_ = fs::temp_directory_path() / ("qarvelion-soak-" + std::to_string(device()));
        fs::create_directories(path_);
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~ScratchFolder() {
        // The old working directory is restored before the removal, so the process is never left
        // inside a deleted folder.
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_, previous_;
};

// Platform services that answer nothing and show nothing.
class QuietDialogs : public ui::FileDialogs {
  public:
    // Both dialogs return an empty name.
    QString openFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }
};
class QuietClipboard : public ui::Clipboard {
  public:
    bool clear() override { return true; }
    // Keeps the last text so the soak can measure how much a Copy produced.
    bool setText(const QString& t) override {
        text_ = t;
        return true;
    }
    std::optional<QString> text() override { return text_; }

  private:
    QString text_;
};
class QuietShell : public ui::Shell {
  public:
    bool open(const QString&, const QString&) override { return true; }
    bool hasProgramFor(const QString&) override { return true; }
};
class QuietPrograms : public ui::Programs {
  public:
    bool start(const QString&, const QStringList&, const QString&) override { return true; }
};
// Counts every message shown. Save prompts answer Discard, confirmations answer yes, and text
// prompts answer nothing.
class CountingMessages : public ui::MessageBoxes {
  public:
    int shown = 0;
    void show(QWidget*, const QString&, const QString&) override { ++shown; }
    ui::SaveChoice askSaveChanges(QWidget*, const QString&, const QString&) override {
        return ui::SaveChoice::Discard;
    }
    bool confirm(QWidget*, const QString&, const QString&) override { return true; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&,
                                   const QString&) override {
        return std::nullopt;
    }
};

struct Batch {
    int firstRun, lastRun;
    double msPerRun;
    double residentMb;
    // Change in resident MB since the previous batch, scaled to 1000 appended result rows.
    double mbPerThousandRows;  // growth since the previous batch, per 1000 appended rows
};

void printBatch(const char* path, const Batch& b) {
    std::printf("%-8s runs %5d-%-5d  %8.2f ms/run  RSS %8.1f MB  growth %6.2f MB per 1000 rows\n",
                path, b.firstRun, b.lastRun, b.msPerRun, b.residentMb, b.mbPerThousandRows);
    std::fflush(stdout);
}

int soakDesktop(int runs, int batch) {
    ScratchFolder folder;
    QuietDialogs dialogs;
    QuietClipboard clipboard;
    QuietShell shell;
    CountingMessages messages;
    QuietPrograms programs;
    // Every platform service is a fake from above, and the scratch folder is passed as the
    // program's folder.
    ui::AppContext context{ui::Platform{&dialogs, &clipboard, &shell, &messages, &programs},
                           QString::fromStdString(folder.path().string()),
                           {},
                           {}};
    ui::DataEntryWindow window(context);
    window.show();
    window.newFile();
    if (!bench::fillFullSheet(window.sheet())) {
        std::fprintf(stderr, "soak: cannot read %s\n", QARVELION_EXAMPLE_FILE);
        return 1;
    }
    // As after an Open File: the run calculates the sheet without a dialog.
    window.menuAction(QStringLiteral("mnuOpen"))->setChecked(true);

    // The baseline for the first batch's growth.
    double lastRss = residentMegabytes();
    int lastRows = 0;
    auto start = Clock::now();
    for (int run = 1; run <= runs; ++run) {
        window.calculate();
        QApplication::processEvents();
        // Reports at each multiple of batch and at the last run. With batch 100, run 250 gives
        // firstRun 201 and run 200 gives firstRun 101.
        if (run % batch == 0 || run == runs) {
            // Counts result rows, not heading rows, because each run appends its rows to the same
            // table.
            const int rows = window.resultsWindow()->table().rowCount() - kResultsHeadingRows;
            const double rss = residentMegabytes();
            const int firstRun = run - (run % batch == 0 ? batch : run % batch) + 1;
            printBatch("desktop", {firstRun, run, millisecondsSince(start) / (run - firstRun + 1),
                                   rss, (rss - lastRss) * 1000.0 / std::max(1, rows - lastRows)});
            lastRss = rss;
            lastRows = rows;
            // The clock restarts after the memory read and the print, so neither is counted in the
            // next batch's time.
            start = Clock::now();
        }
    }
    ui::ResultsWindow* results = window.resultsWindow();
    const int rows = results->table().rowCount() - kResultsHeadingRows;
    std::printf("desktop  %d rows in the results table, %d messages shown\n", rows, messages.shown);

    // Responsiveness of the grown table: scrolling through it and Select All.
    results->show();
    // Processing events once lets the shown window lay itself out before timing starts.
    QApplication::processEvents();
    ui::GridView* view = results->tableView();
    QScrollBar* bar = view->verticalScrollBar();
    QElapsedTimer timer;
    timer.start();
    constexpr int kScrolls = 50;
    // 51 positions from the top (i = 0) to the maximum (i = 50); repaint() paints at once, so each
    // step's paint is inside the timing.
    for (int i = 0; i <= kScrolls; ++i) {
        bar->setValue(bar->maximum() * i / kScrolls);
        view->viewport()->repaint();
    }
    std::printf("desktop  scrolling: %.2f ms per step over %d steps, top to bottom\n",
                static_cast<double>(timer.nsecsElapsed()) / 1e6 / (kScrolls + 1), kScrolls + 1);
    timer.restart();
    results->selectAllCells();
    view->viewport()->repaint();
    QApplication::processEvents();
    std::printf("desktop  Select All and repaint: %.2f ms\n",
                static_cast<double>(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    // The copy goes to QuietClipboard, whose stored text gives the character count.
    results->copy();
    std::printf("desktop  Copy of the whole table: %.2f ms (%lld characters)\n",
                static_cast<double>(timer.nsecsElapsed()) / 1e6,
                static_cast<long long>(clipboard.text()->size()));
    return 0;
}

int soakCli(int runs, int batch) {
    ScratchFolder folder;
    AnalysisSheet sheet;
    if (!bench::fillFullSheet(sheet)) {
        std::fprintf(stderr, "soak: cannot read %s\n", QARVELION_EXAMPLE_FILE);
        return 1;
    }
    const fs::path input = folder.path() / "full.dor";
    // The sheet is saved to a file because the command line reads its input from disk.
    if (!writeAnalysisFile(input, sheet)) return 1;
    const std::vector<std::string> args = {"calc", input.string(), "--out",
                                           (folder.path() / "out").string()};
    double lastRss = residentMegabytes();
    auto start = Clock::now();
    for (int run = 1; run <= runs; ++run) {
        // Fresh streams each run keep earlier output from piling up.
        std::ostringstream out, err;
        if (runCli(args, out, err, NumberFormatSettings{}) != kExitOk) {
            std::fprintf(stderr, "soak: run %d failed: %s", run, err.str().c_str());
            return 1;
        }
        if (run % batch == 0 || run == runs) {
            const double rss = residentMegabytes();
            const int firstRun = run - (run % batch == 0 ? batch : run % batch) + 1;
            // Each command-line run counts as kLastDataRow appended rows: a batch of 100 runs
            // counts 100 × kLastDataRow.
            const int appended = (run - firstRun + 1) * kLastDataRow;
            printBatch("cli", {firstRun, run, millisecondsSince(start) / (run - firstRun + 1), rss,
                               (rss - lastRss) * 1000.0 / appended});
            lastRss = rss;
            start = Clock::now();
        }
    }
    return 0;
}

}  // namespace
}  // namespace qarv

int main(int argc, char** argv) {
    int runs = 1000, batch = 100;
    bool desktop = true, cli = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            // A non-numeric value reads as 0 and is raised to 1.
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--batch" && i + 1 < argc) {
            batch = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--desktop-only") {
            cli = false;
        } else if (a == "--cli-only") {
            // Giving both --desktop-only and --cli-only runs neither soak, and the exit status is
            // 0.
            desktop = false;
        } else {
            std::fprintf(
                stderr,
                "usage: qarvelion-soak [--runs N] [--batch N] [--desktop-only | --cli-only]\n");
            return 2;
        }
    }
    // Uses the offscreen platform unless one is already set; this must happen before QApplication
    // is constructed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int status = 0;
    // The command-line soak runs first. Each soak returns 0 or 1, so the OR is 1 if either failed.
    if (cli) status |= qarv::soakCli(runs, batch);
    if (desktop) status |= qarv::soakDesktop(runs, batch);
    return status;
}
