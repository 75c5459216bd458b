// Takes a picture of each window in a typical session: the start-up screen,
// the data-entry screen with the bundled example, the results window after
// a calculation and scrolled down and right after a few more, the About and
// citation windows; then the data-entry and results windows again under a
// dark desktop palette. Used by scripts/screenshots.sh; the pictures show
// what a user sees.

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>

#include "results/results_layout.h"
#include "ui/about_window.h"
#include "ui/data_entry_window.h"
#include "ui/grid_view.h"
#include "ui/results_window.h"

namespace {

using namespace qarv::ui;

// Dialogs answer with a fixed file; nothing else is shown or opened.
class ScriptedDialogs : public FileDialogs {
  public:
    QString file;
    QString openFile(QWidget*, const QString&, const QString&) override { return file; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }
};
class SilentShell : public Shell {
  public:
    bool open(const QString&, const QString&) override { return true; }
    bool hasProgramFor(const QString&) override { return true; }
};
class SilentMessages : public MessageBoxes {
  public:
    void show(QWidget*, const QString&, const QString&) override {}
    SaveChoice askSaveChanges(QWidget*, const QString&, const QString&) override {
        return SaveChoice::Discard;
    }
    bool confirm(QWidget*, const QString&, const QString&) override { return true; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&,
                                   const QString&) override {
        return std::nullopt;
    }
};

void save(QWidget* window, const QString& path) {
    window->show();
    window->raise();
    QApplication::processEvents();
    QApplication::processEvents();
    QPixmap picture = window->grab();
    if (!picture.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

// A dark desktop theme's colours, as a desktop hands them to its programs.
QPalette darkPalette() {
    QPalette p;
    const QColor window(49, 54, 59), base(35, 38, 41), text(239, 240, 241);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, text.darker(150));
    p.setColor(QPalette::Highlight, QColor(61, 174, 233));
    p.setColor(QPalette::HighlightedText, base);
    p.setColor(QPalette::Link, QColor(41, 128, 185));
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(130));
    p.setColor(QPalette::Dark, window.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, text.darker(180));
    return p;
}

// Scrolls the results table to its last rows, with `column` at the left.
void scrollResults(ResultsWindow* results, int column) {
    GridView* table = results->tableView();
    QApplication::processEvents();
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    table->horizontalScrollBar()->setValue(column - 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: qarvelion-screenshots EXAMPLE.dor OUTDIR\n");
        return 2;
    }
    // The path as given: run in a folder of its own with the file's bare
    // name, the pictures show no folder of the machine that took them.
    const QString example = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    ScriptedDialogs dialogs;
    SilentShell shell;
    SilentMessages messages;
    Platform platform = systemPlatform();
    platform.dialogs = &dialogs;
    platform.shell = &shell;
    platform.messages = &messages;
    AppContext context{platform, QApplication::applicationDirPath(), {}, {}};

    DataEntryWindow window(context);
    window.resize(1280, 760);
    save(&window, out + QStringLiteral("/start-up-screen.png"));

    dialogs.file = example;
    window.openFile();
    save(&window, out + QStringLiteral("/data-entry-screen.png"));

    window.calculate();
    ResultsWindow* results = window.resultsWindow();
    results->resize(1280, 640);
    save(results, out + QStringLiteral("/results-window.png"));

    // Two more runs append their rows; down at the last of them and right in
    // the thiospinel block, the titles and the block's sample names stay.
    window.calculate();
    window.calculate();
    scrollResults(results, qarv::rc::kThioWt + 2);
    save(results, out + QStringLiteral("/results-table-scrolled.png"));

    AboutWindow about(context);
    save(&about, out + QStringLiteral("/about-window.png"));
    about.showCitation();
    save(about.citationWindow(), out + QStringLiteral("/citation-window.png"));
    about.citationWindow()->close();
    about.close();

    // The same session under a dark desktop theme.
    results->close();
    window.close();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
    DataEntryWindow dark(context);
    dark.resize(1280, 760);
    dark.openFile();
    // A click on the first cell, so that the sheet's own colours show.
    dark.sheet().setCurrentCell({1, 1});
    dark.sheet().setSelectionCorner({1, 1});
    dark.sheetView()->showGridSelection();
    save(&dark, out + QStringLiteral("/data-entry-screen-dark.png"));
    dark.calculate();
    dark.calculate();
    dark.calculate();
    ResultsWindow* darkResults = dark.resultsWindow();
    darkResults->resize(1280, 640);
    scrollResults(darkResults, qarv::rc::kSelenoSample + 1);
    save(darkResults, out + QStringLiteral("/results-window-dark.png"));
    return 0;
}
