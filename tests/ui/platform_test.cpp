// The real platform services the hand-offs rely on, on this system: whether
// the desktop has a program for a type comes from xdg-mime, over the user's
// own mimeapps.list set up here (a file's MIME type found by its aliases as
// well; a web page also by a web browser; yes where it cannot be told), and
// our own programs start in the working folder given, or say that they
// could not.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "test_support.h"
#include "ui/platform.h"

using namespace qarv;
using qarv::test::TempDir;

namespace {

// Sets an environment variable (or unsets it, for a null value) while it lives.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

QByteArray bytes(const std::filesystem::path& path) {
    return QByteArray::fromStdString(path.string());
}

}  // namespace

class PlatformTest : public QObject {
    Q_OBJECT

  private slots:
    void desktopProgramForAType_data();
    void desktopProgramForAType();
    void withoutXdgMimeTheAnswerIsYes();
    void ourProgramsStartInTheGivenFolder();

  private:
    TempDir home_;
};

void PlatformTest::desktopProgramForAType_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("browser");  // $BROWSER, or null
    QTest::addColumn<bool>("want");

    QTest::newRow("a scheme with a program") << "qarvelion-test:hello" << QByteArray() << true;
    QTest::newRow("a scheme nobody handles") << "qarvelion-nobody:hello" << QByteArray() << false;
    QTest::newRow("upper-case scheme") << "QARVELION-TEST:hello" << QByteArray() << true;
    // shared-mime-info names .chm files application/vnd.ms-htmlhelp, with
    // the alias application/x-chm that viewers list.
    QTest::newRow("a help file by its type's alias") << "qarvelion.chm" << QByteArray() << true;
    QTest::newRow("a web page with a browser in $BROWSER")
        << "index.html" << QByteArray("qarvelion-test-browser") << true;
    // A text file of a type the desktop does not know (a template where the
    // package's file types are not installed) is not taken for text: the
    // text editor would not show it as a diagram.
    QTest::newRow("an unknown type holding text") << "unknown.grf" << QByteArray() << false;
}

void PlatformTest::desktopProgramForAType() {
    QFETCH(QString, target);
    QFETCH(QByteArray, browser);
    QFETCH(bool, want);
    if (!target.contains(QLatin1Char(':'))) {
        // A file that exists, so that its content could tell its type.
        const auto file = home_.path() / target.toStdString();
        qarv::test::writeFile(file, "Qarvelion diagram template\n");
        target = QString::fromStdString(file.string());
    }
    if (target.endsWith(QLatin1String(".grf"))) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {"query", "default", "application/octet-stream"});
        if (query.waitForFinished(5000) && !query.readAllStandardOutput().trimmed().isEmpty())
            QSKIP("this system opens any file of unknown type with a program");
    }
    // A desktop without a session of its own, whose user's mimeapps.list
    // names the programs.
    const auto config = home_.path() / "config";
    std::filesystem::create_directories(config);
    qarv::test::writeFile(config / "mimeapps.list",
                          "[Added Associations]\n"
                          "x-scheme-handler/qarvelion-nobody=other.desktop;\n"
                          "[Default Applications]\n"
                          "x-scheme-handler/qarvelion-test=qarvelion-test.desktop\n"
                          "application/x-chm=qarvelion-test.desktop\n"
                          "text/plain=qarvelion-test.desktop\n");
    // The program it names: a desktop file whose command exists.
    const auto applications = home_.path() / "data" / "applications";
    std::filesystem::create_directories(applications);
    qarv::test::writeFile(applications / "qarvelion-test.desktop",
                          "[Desktop Entry]\nType=Application\nName=Test\nExec=true %u\n");
    const ScopedEnv noDisplay("DISPLAY", QByteArray());
    const ScopedEnv noSession("XDG_CURRENT_DESKTOP", QByteArray());
    const ScopedEnv noDesktopSession("DESKTOP_SESSION", QByteArray());
    const ScopedEnv home("HOME", bytes(home_.path()));
    const ScopedEnv configHome("XDG_CONFIG_HOME", bytes(config));
    const ScopedEnv configDirs("XDG_CONFIG_DIRS", bytes(home_.path() / "no-config"));
    const ScopedEnv dataHome("XDG_DATA_HOME", bytes(home_.path() / "data"));
    const ScopedEnv browserVariable("BROWSER", browser);

    QCOMPARE(ui::systemPlatform().shell->hasProgramFor(target), want);
}

void PlatformTest::withoutXdgMimeTheAnswerIsYes() {
    // Where it cannot be told, the hand-off is tried.
    const ScopedEnv path("PATH", bytes(home_.path() / "empty"));
    QVERIFY(ui::systemPlatform().shell->hasProgramFor(QStringLiteral("qarvelion-nobody:hello")));
}

void PlatformTest::ourProgramsStartInTheGivenFolder() {
    TempDir folder;
    const QString working = QString::fromStdString(folder.path().string());
    ui::Programs& programs = *ui::systemPlatform().programs;
    QVERIFY(programs.start(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("pwd > started-here")}, working));
    QTRY_VERIFY(QFile(working + QStringLiteral("/started-here")).size() > 0);
    QCOMPARE(QString::fromStdString(qarv::test::readFile(folder.path() / "started-here")).trimmed(),
             QDir(working).canonicalPath());

    QVERIFY(!programs.start(working + QStringLiteral("/qarvelion-grapher"), {}, working));
}

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
