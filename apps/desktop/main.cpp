// The desktop program: starts on the data-entry window, and opens the
// analysis file named on its command line (as the desktop names the file
// the user double-clicked).
//
// --help and --version are answered before the application object is made,
// so that they need no display.
//
// With the option --exit-when-shown it quits as soon as that window has been
// painted for the first time; the start-up benchmark times the whole process
// run that way, from launch to first shown window (and the exit after it).

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "ui/app_context.h"
#include "ui/data_entry_window.h"

namespace {

constexpr char kExitWhenShown[] = "--exit-when-shown";

constexpr const char* kUsage =
    "Usage: qarvelion [FILE.dor]\n"
    "       qarvelion --help | --version\n"
    "\n"
    "Starts Qarvelion on its data-entry window and opens the analysis file\n"
    "FILE.dor when one is given. The command qarvelion runs the program in the\n"
    "work folder ~/Qarvelion (or the folder named by QARVELION_WORK_DIR), which\n"
    "it makes when missing and fills with the diagram templates; the diagram\n"
    "data files of every calculation are written there.\n"
    "\n"
    "  --help     show this text and quit\n"
    "  --version  show the program's version and quit\n"
    "\n"
    "Qt's own options (such as -platform NAME) are accepted as well. The\n"
    "command line program qarvelion-cli calculates files without a window.\n";

// Answers --help and --version; false when the program is to start.
bool answeredAboutItself(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("qarvelion " QARVELION_VERSION "\n", stdout);
            return true;
        }
    }
    return false;
}

// Quits the application once the watched window has painted itself.
class ExitWhenPainted : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !quitting_) {
            quitting_ = true;
            // After the paint has been handled and the frame handed on.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool quitting_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (answeredAboutItself(argc, argv)) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qarvelion"));
    const bool exitWhenShown =
        QApplication::arguments().contains(QString::fromLatin1(kExitWhenShown));
    qarv::ui::AppContext context{
        qarv::ui::systemPlatform(), QApplication::applicationDirPath(), {}, {}};
    qarv::ui::DataEntryWindow window(context);
    ExitWhenPainted exitWhenPainted;
    if (exitWhenShown) window.installEventFilter(&exitWhenPainted);
    window.show();
    QStringList files;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        if (!argument.startsWith(QLatin1Char('-'))) files << argument;
    }
    if (!files.isEmpty()) {
        // Once the window is up, so that a message about the file has a
        // window to stand over.
        QTimer::singleShot(0, &window, [&window, files] { window.openPath(files.front()); });
        for (const QString& other : files.mid(1)) {
            std::fprintf(stderr, "qarvelion: one file is opened at a time; %s is not opened\n",
                         qPrintable(other));
        }
    }
    return QApplication::exec();
}
