#include "ui/platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qarv::ui {
namespace {

class QtFileDialogs : public FileDialogs {
  public:
    QString openFile(QWidget* parent, const QString& filter, const QString& proposed) override {
        return QFileDialog::getOpenFileName(parent, QString(), proposed, qtFilter(filter));
    }
    QString saveFile(QWidget* parent, const QString& filter, const QString& proposed) override {
        // The name is taken as typed: no extension is appended.
        QFileDialog dialog(parent, QString(), proposed, qtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QString());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().front();
    }
};

class QtClipboard : public Clipboard {
  public:
    bool clear() override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) return false;
        clipboard->clear();
        return true;
    }
    bool setText(const QString& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) return false;
        clipboard->setText(text);
        return true;
    }
    std::optional<QString> text() override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) return std::nullopt;
        return clipboard->text();
    }
};

// The address scheme of a target ("mailto"), or an empty text for a file.
QString addressScheme(const QString& target) {
    const qsizetype colon = target.indexOf(QLatin1Char(':'));
    if (colon < 2) return {};  // a file name, or a drive letter
    const QString scheme = target.left(colon);
    for (const QChar c : scheme) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('+') && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            return {};
    }
    return scheme.toLower();
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// How long the desktop may take to name its program for a type.
constexpr int kQueryMilliseconds = 3000;

// The desktop's program for a MIME type, as xdg-mime names it: its desktop
// file, an empty text when there is none, or nothing when it cannot be told
// (no xdg-mime, or no answer in time).
std::optional<QString> defaultProgramFor(const QString& mimeType) {
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForStarted(kQueryMilliseconds)) return std::nullopt;
    if (!query.waitForFinished(kQueryMilliseconds)) {
        query.kill();
        query.waitForFinished(kQueryMilliseconds);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return std::nullopt;
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// xdg-open hands web pages and addresses without a program of their own to
// a web browser: the one in $BROWSER, or the system's x-www-browser.
bool hasWebBrowser() {
    if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
    return !QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty();
}
#endif

class QtShell : public Shell {
  public:
    bool open(const QString& target, const QString&) override {
        // Nothing to open: the request fails, as it does for a missing file.
        if (target.isEmpty()) return false;
        // A file name goes as a file URL, never through a command line.
        const QUrl url = addressScheme(target).isEmpty()
                             ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                             : QUrl(target);
        return QDesktopServices::openUrl(url);
    }

    bool hasProgramFor(const QString& target) override {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        QStringList types;
        const QString scheme = addressScheme(target);
        if (!scheme.isEmpty()) {
            types << QStringLiteral("x-scheme-handler/") + scheme;
        } else {
            // By the name alone: a file of a type the desktop does not know
            // (a template where the package's types are not installed) is
            // no text file to hand to a text editor.
            const QMimeType type =
                QMimeDatabase().mimeTypeForFile(target, QMimeDatabase::MatchExtension);
            types << type.name() << type.aliases();
        }
        for (const QString& type : types) {
            const std::optional<QString> program = defaultProgramFor(type);
            // A program named, or no answer: yes.
            if (!program || !program->isEmpty()) return true;
        }
        if (types.contains(QLatin1String("text/html")) || scheme == QLatin1String("http") ||
            scheme == QLatin1String("https"))
            return hasWebBrowser();
        return false;
#else
        Q_UNUSED(target);
        return true;
#endif
    }
};

class QtPrograms : public Programs {
  public:
    bool start(const QString& program, const QStringList& arguments,
               const QString& workingFolder) override {
        return QProcess::startDetached(program, arguments, workingFolder);
    }
};

class QtMessageBoxes : public MessageBoxes {
  public:
    void show(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        box.exec();
    }
    SaveChoice askSaveChanges(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Warning, title, text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
            case QMessageBox::Save:
                return SaveChoice::Save;
            case QMessageBox::Discard:
                return SaveChoice::Discard;
            default:
                return SaveChoice::Cancel;
        }
    }
    bool confirm(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                        parent);
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& proposed) override {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, title, label, QLineEdit::Normal, proposed, &ok);
        if (!ok) return std::nullopt;
        return text;
    }
};

}  // namespace

Platform systemPlatform() {
    static QtFileDialogs dialogs;
    static QtClipboard clipboard;
    static QtShell shell;
    static QtMessageBoxes messages;
    static QtPrograms programs;
    return {&dialogs, &clipboard, &shell, &messages, &programs};
}

QString qtFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0) return filter;
    const QString description = filter.left(bar).trimmed();
    const QString pattern = filter.mid(bar + 1).trimmed();
    return description + QLatin1String(" (") + pattern + QLatin1Char(')');
}

}  // namespace qarv::ui
