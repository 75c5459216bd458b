// qarvelion-grapher: draws a diagram template with the data of the last
// calculation run, in a window or straight into a picture file.

#include <QApplication>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "diagrams/diagram_export.h"
#include "grapher_window.h"
#include "scene_painter.h"

namespace {

// Printed on --help to stdout, and after every usage error to stderr.
constexpr const char* kUsage =
    "Usage: qarvelion-grapher [--names] [--fields NAME]... TEMPLATE.grf\n"
    "       qarvelion-grapher [OPTIONS] --export FILE [--export FILE]... TEMPLATE.grf\n"
    "\n"
    "Draws a Qarvelion diagram template with the points of its data file (the\n"
    "diagram data files of the last calculation run). The data file is looked\n"
    "for in the working folder first, then beside the template.\n"
    "\n"
    "  --export FILE  write the diagram to a PNG, SVG or PDF file, or the table of\n"
    "                 the field each sample lies in to a .tsv or .csv file, and\n"
    "                 quit without a window (no display needed); give it more\n"
    "                 than once to write a picture and the table in one call\n"
    "  --fields NAME  draw this field set (its exact name, in any case); give it\n"
    "                 once per set; \"all\" draws every set, \"none\" none. Without\n"
    "                 it the diagram's default sets are drawn (for the Barnes &\n"
    "                 Roeder diagrams: Ophiolites, Layered intrusions, Tholeiitic\n"
    "                 basalts). The table lists the fields of the chosen sets.\n"
    "  --size SIZE    the printed width: \"single\" (a journal's single column,\n"
    "                 8.4 cm), \"double\" (17.4 cm), W or WxH in cm (4 to 60 cm);\n"
    "                 texts print at 7 pt and more. Without it a picture has\n"
    "                 the window's proportions (PNG at 144 dpi)\n"
    "  --dpi N        the resolution of a printed PNG: 300 (the default) or 600\n"
    "                 (72 to 1200); recorded in the file. Alone it means\n"
    "                 --size double\n"
    "  --names        write each sample's name beside its point\n"
    "  --screenshot FILE  open the window off screen, save a picture of it as\n"
    "                 PNG and quit\n"
    "\n"
    "PDF and SVG are vector drawings: the PDF embeds its fonts, the SVG keeps its\n"
    "texts as text (font family DejaVu Sans, Arial, Helvetica, sans-serif) and\n"
    "has one group per field layer, the field labels, the labels, the legend and\n"
    "the points.\n"
    "\n"
    "Exit status: 0 on success; 2 when the arguments are wrong (an unknown field\n"
    "set is listed with the names there are), or with --export when the template\n"
    "or its data file cannot be read or a file cannot be written.\n";

// The handler that was installed before quietHandler, so every message quietHandler does not drop
// is passed on to it.
QtMessageHandler previousHandler = nullptr;

// Off screen, Qt's notes that it made up a runtime folder and that the
// off-screen platform cannot do what a window manager does are noise.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Drops only messages that start with these two prefixes; any other message goes to the
    // previous handler or, if there is none, straight to stderr.
    if (message.startsWith(QLatin1String("QStandardPaths:")) ||
        message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

// Returns 2 so that main can return the result directly as its exit status.
int usageError(const std::string& message) {
    std::fprintf(stderr, "qarvelion-grapher: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// An unknown field set: the names there are, without the usage.
int fieldSetError(const std::string& message) {
    std::fprintf(stderr, "qarvelion-grapher: %s\n", message.c_str());
    return 2;
}

// Writes the field-membership table; false with the reason on failure.
bool writeTable(const std::string& path, const std::string& text, std::string& error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so an open,
    // short-write or commit failure leaves any existing file as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        error = "cannot write '" + path + "': " + file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using qarv::grapher::ExportFormat;
    std::string screenshotPath, templateArg;
    std::vector<std::string> exportPaths, fields;
    qarv::PrintSize size;
    // 0 means no --dpi was given.
    int dpi = 0;
    bool names = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Checked before the value test and the other options, so --version prints and exits
        // wherever it stands on the line.
        if (arg == "--version") {
            std::fputs("qarvelion-grapher " QARVELION_VERSION "\n", stdout);
            return 0;
        }
        const bool takesValue = arg == "--export" || arg == "--screenshot" || arg == "--fields" ||
                                arg == "--size" || arg == "--dpi";
        // Every option that takes a value must have a following argument, so "--export" given last
        // fails here with a message naming what is missing.
        if (takesValue && i + 1 >= argc)
            return usageError(arg + (arg == "--fields" ? " needs a field set's name"
                                     : arg == "--size" ? " needs a size"
                                     : arg == "--dpi"  ? " needs a resolution"
                                                       : " needs a file name"));
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--export") {
            // The value is taken as it stands, even if it starts with a dash, because ++i consumes
            // it before the next loop turn.
            exportPaths.emplace_back(argv[++i]);
        } else if (arg == "--screenshot") {
            screenshotPath = argv[++i];
        } else if (arg == "--fields") {
            fields.emplace_back(argv[++i]);
        } else if (arg == "--size") {
            // A later --size replaces an earlier one, and an invalid size stops the program with
            // the parser's own message.
            const qarv::PrintSizeParse parsed = qarv::parsePrintSize(argv[++i]);
            if (!parsed.ok()) return usageError(parsed.error);
            size = parsed.size;
        } else if (arg == "--dpi") {
            const std::string value = argv[++i];
            char* end = nullptr;
            // Every character must be part of the number: "300" passes, while "300dpi" leaves end
            // on 'd' and an empty value is caught by the empty() test; values outside kMinDpi to
            // kMaxDpi fail as well.
            const long v = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || v < qarv::kMinDpi || v > qarv::kMaxDpi)
                return usageError("the resolution \"" + value +
                                  "\" is not a whole number of dots per inch from " +
                                  std::to_string(qarv::kMinDpi) + " to " +
                                  std::to_string(qarv::kMaxDpi) + " (300 or 600 for print)");
            dpi = static_cast<int>(v);
        } else if (arg == "--names") {
            names = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option '" + arg + "'");
        } else if (templateArg.empty()) {
            templateArg = arg;
        } else {
            return usageError("one template at a time");
        }
    }
    if (templateArg.empty()) return usageError("no template given");
    // Every export name is checked before anything is loaded or written, so a bad suffix anywhere
    // fails the whole call with nothing written.
    for (const std::string& path : exportPaths)
        if (qarv::grapher::exportFormatOf(QString::fromStdString(path)) == ExportFormat::Unknown)
            return usageError("the file of --export must end in .png, .svg, .pdf, .tsv or .csv: '" +
                              path + "'");
    // A resolution alone means a printed picture, so the double column width is used; an explicit
    // --size keeps its own width.
    if (dpi > 0 && size.widthCm == 0) size.widthCm = qarv::kDoubleColumnCm;

    // A picture needs no display: draw off screen.
    const bool headless = !exportPaths.empty() || !screenshotPath.empty();
    // The platform must be chosen before QApplication is constructed, because the platform plugin
    // is loaded then.
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        previousHandler = qInstallMessageHandler(quietHandler);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qarvelion Grapher"));

    // The error_code overloads do not throw; a failure is recorded in ec and not checked here.
    std::error_code ec;
    const fs::path working = fs::current_path(ec);
    const fs::path templatePath = fs::absolute(fs::path(templateArg), ec);

    if (!exportPaths.empty()) {
        const qarv::DiagramDocument doc = qarv::loadDiagramDocument(templatePath, working);
        // Exporting needs both the template and its data; the document's message may span lines
        // and is flattened to one stderr line.
        if (!doc.templateOk || !doc.dataOk) {
            std::string message = doc.message;
            for (char& c : message)
                if (c == '\n') c = ' ';
            std::fprintf(stderr, "qarvelion-grapher: %s\n", message.c_str());
            return 2;
        }
        qarv::PlotOptions options = qarv::exportPlotOptions(&doc.diagram, size, names);
        // An unknown field set stops the program before any file is written, and the valid names
        // then become the exact list of sets shown.
        if (!fields.empty()) {
            const qarv::FieldSetChoice choice = qarv::chooseFieldSets(doc.diagram, fields);
            if (!choice.ok()) return fieldSetError(choice.error);
            options.fieldSetsChosen = true;
            options.shownFieldSets = choice.names;
        }
        for (const std::string& remark : doc.remarks)
            std::fprintf(stderr, "qarvelion-grapher: %s\n", remark.c_str());
        // One scene serves every picture in the loop; tables are built from the same options, so a
        // picture and a table list the same sets.
        const qarv::PlotScene scene = qarv::documentScene(doc, options);
        for (const std::string& path : exportPaths) {
            const ExportFormat format = qarv::grapher::exportFormatOf(QString::fromStdString(path));
            // A table is written and reported, then the loop moves on to the next path without
            // drawing anything.
            if (format == ExportFormat::Tsv || format == ExportFormat::Csv) {
                std::string error;
                if (!writeTable(path,
                                qarv::fieldTableFile(doc.diagram, doc.data, options,
                                                     format == ExportFormat::Csv),
                                error)) {
                    std::fprintf(stderr, "qarvelion-grapher: %s\n", error.c_str());
                    // A failure stops at this file, so files written earlier in the loop stay on
                    // disk.
                    return 2;
                }
                std::fprintf(stderr, "qarvelion-grapher: %s: the fields of %s of %s\n",
                             path.c_str(), qarv::sampleCount(doc.data.points.size()).c_str(),
                             doc.diagram.dataFile.c_str());
                continue;
            }
            QString error;
            QStringList remarks;
            if (!qarv::grapher::exportScene(scene, QString::fromStdString(path), &error, dpi,
                                            &remarks)) {
                std::fprintf(stderr, "qarvelion-grapher: %s\n", error.toLocal8Bit().constData());
                return 2;
            }
            // Each export remark is printed with the path it belongs to, followed by a line with
            // the sample count and the data file.
            for (const QString& remark : remarks)
                std::fprintf(stderr, "qarvelion-grapher: %s: %s\n", path.c_str(),
                             remark.toLocal8Bit().constData());
            std::fprintf(stderr, "qarvelion-grapher: %s: %s of %s\n", path.c_str(),
                         qarv::sampleCount(doc.data.points.size()).c_str(),
                         doc.diagram.dataFile.c_str());
            // The text of each legend entry drawn as a hollow marker is also printed to stderr.
            for (const qarv::LegendEntry& e : scene.legend)
                if (e.symbol == qarv::LegendSymbol::HollowMarker)
                    std::fprintf(stderr, "qarvelion-grapher: %s\n", e.text.c_str());
        }
        return 0;
    }

    // The window reads the template and data itself in its constructor through reload().
    qarv::grapher::GrapherWindow window(templatePath, working, qarv::ui::systemPlatform());
    // Checking the action emits toggled, which switches sample names on in the plot.
    if (names) window.sampleNamesAction()->setChecked(true);
    // The names are matched against the diagram the window just loaded; an unknown name exits with
    // status 2 before the window is shown.
    if (!fields.empty()) {
        const qarv::FieldSetChoice choice =
            qarv::chooseFieldSets(window.document().diagram, fields);
        if (!choice.ok()) return fieldSetError(choice.error);
        window.showFieldSets(choice.names);
    }
    if (!screenshotPath.empty()) {
        // A picture of the window as it opens (at its own size, which fits
        // a 1366 x 768 screen), for the documentation.
        window.show();
        // Lets pending layout and paint events run so that grab() captures the window as drawn,
        // not an empty frame.
        QApplication::processEvents();
        if (!window.grab().save(QString::fromStdString(screenshotPath))) {
            std::fprintf(stderr, "qarvelion-grapher: cannot write '%s'\n", screenshotPath.c_str());
            return 2;
        }
        return 0;
    }
    // Without --screenshot the window stays open, and the event loop's result becomes the exit
    // status.
    window.show();
    return app.exec();
}
