#include "ui/handoffs.h"

#include <QDir>
#include <QFileInfo>

namespace qarv::ui {
namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

const QString kOpenVerb = QStringLiteral("open");

bool isFile(const QString& path) {
    return QFileInfo(path).isFile();
}

// "a, b or c": the folders a search went through.
QString folderList(const QStringList& folders) {
    if (folders.size() < 2) return folders.join(QString());
    return folders.mid(0, folders.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           folders.back();
}

}  // namespace

QString handoffText(const HandoffText& text, const QStringList& fills) {
    QString out = qs(text.text);
    // Filled in one pass, so that a name holding "%2" stays as it is.
    for (qsizetype i = out.size() - 2; i >= 0; --i) {
        if (out[i] != QLatin1Char('%') || !out[i + 1].isDigit()) continue;
        const int n = out[i + 1].digitValue();
        if (n >= 1 && n <= fills.size()) out.replace(i, 2, fills[n - 1]);
    }
    return out;
}

void tellUser(AppContext& context, QWidget* parent, const HandoffText& text,
              const QStringList& fills) {
    context.platform.messages->show(parent, kProgramTitle, handoffText(text, fills));
}

QString installedTemplatesFolder(const QString& applicationFolder) {
    return QDir::cleanPath(applicationFolder + QStringLiteral("/templates"));
}

QString findDiagramTemplate(const QString& name, const QString& applicationFolder) {
    // The working folder first: templates the user changed there win.
    const QString working = QDir::current().absoluteFilePath(name);
    if (isFile(working)) return working;
    const QString installed = installedTemplatesFolder(applicationFolder) + QLatin1Char('/') + name;
    if (isFile(installed)) return installed;
    return {};
}

void showDiagramTemplate(AppContext& context, QWidget* parent, const QString& templatePath) {
    // The viewer reads the run's data files from its working folder, which is
    // where the run wrote them: this program's working folder.
    const QString viewer = context.applicationFile(kGrapherProgram);
    if (context.platform.programs->start(viewer, {templatePath}, QDir::currentPath())) return;
    if (context.platform.shell->hasProgramFor(templatePath) &&
        context.platform.shell->open(templatePath, kOpenVerb))
        return;
    tellUser(context, parent, handoff::kViewerNotStarted, {templatePath, viewer});
}

void openInSpreadsheetProgram(AppContext& context, QWidget* parent, const QString& path,
                              const HandoffText& withoutProgram) {
    Shell& shell = *context.platform.shell;
    if (shell.hasProgramFor(path) && shell.open(path, kOpenVerb)) return;
    tellUser(context, parent, withoutProgram,
             {QDir::toNativeSeparators(path), QLatin1Char('.') + QFileInfo(path).suffix()});
}

QStringList helpPageFolders(const QString& applicationFolder) {
    return {
        // Installed: <prefix>/lib/qarvelion and <prefix>/share/doc/qarvelion/html.
        QDir::cleanPath(applicationFolder + QStringLiteral("/../../share/doc/qarvelion/html")),
        // A build tree: build/bin and build/help/html.
        QDir::cleanPath(applicationFolder + QStringLiteral("/../help/html")),
    };
}

void showHelp(AppContext& context, QWidget* parent) {
    Shell& shell = *context.platform.shell;
    const QString helpFile = context.applicationFile(kHelpFileName);
    const bool helpFileThere = isFile(helpFile);
    if (helpFileThere && shell.hasProgramFor(helpFile) && shell.open(helpFile, kOpenVerb)) return;

    const QStringList folders = helpPageFolders(context.applicationFolder);
    for (const QString& folder : folders) {
        const QString index = folder + QStringLiteral("/index.html");
        if (!isFile(index)) continue;
        if (shell.hasProgramFor(index) && shell.open(index, kOpenVerb)) return;
        tellUser(context, parent, handoff::kHelpPagesWithoutBrowser,
                 {QDir::toNativeSeparators(folder)});
        return;
    }
    tellUser(context, parent, helpFileThere ? handoff::kHelpFileWithoutViewer : handoff::kNoHelp,
             {QDir::toNativeSeparators(helpFile), folderList(folders)});
}

}  // namespace qarv::ui
