// Help and the About window's E-mail button never fail silently. Help opens
// the help file where the desktop has a viewer for it; otherwise the help
// pages in the web browser, the installed ones before those of a build
// tree; without a browser it says where the pages are, and without any help
// that none was found. The E-mail button shows the address where there is
// no e-mail program. The texts of the hand-off table name each of their
// places and are filled without disturbing the names filled in.

#include <QDir>
#include <QPushButton>
#include <QtTest>

#include "ui/about_window.h"
#include "ui/data_entry_window.h"
#include "ui/handoffs.h"
#include "ui/results_window.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace {

// The places help can be, in an installation or a build tree: the
// application folder ROOT/x/bin with the help file, the installed pages in
// ROOT/share/doc/qarvelion/html, a build tree's in ROOT/x/help/html.
struct HelpLayout {
    TempDir root;
    QString path(const char* relative) const {
        return QDir::cleanPath(QString::fromStdString(root.path().string()) + QLatin1Char('/') +
                               QLatin1String(relative));
    }
    QString application() const { return path("x/bin"); }
    QString helpFile() const { return path("x/bin/qarvelion.chm"); }
    QString installedPages() const { return path("share/doc/qarvelion/html"); }
    QString buildPages() const { return path("x/help/html"); }

    void put(const QString& file) const {
        QDir().mkpath(QFileInfo(file).path());
        qarv::test::writeFile(file.toStdString(), "help");
    }
};

}  // namespace

class HelpAndMailTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    void init() {
        layout_ = std::make_unique<HelpLayout>();
        QDir().mkpath(layout_->application());
        openWindow(layout_->application());
        results_ = window_->ensureResultsWindow();
    }
    void cleanup() {
        closeWindow();
        layout_.reset();
    }

    void handoffTextsNameTheirPlacesAndFillThemOnce();
    void helpFolderCandidates();
    void helpNeverFailsSilently_data();
    void helpNeverFailsSilently();
    void emailShowsTheAddressWithoutAMailProgram_data();
    void emailShowsTheAddressWithoutAMailProgram();

  private:
    void runHelp(const QString& from);

    std::unique_ptr<HelpLayout> layout_;
    ResultsWindow* results_ = nullptr;
};

// Help from a window ("kkj" the data-entry window, "Form10" the results
// window) through a toolbar button, the Help menu's item or F1.
void HelpAndMailTest::runHelp(const QString& from) {
    const bool dataEntry = from.startsWith(QLatin1String("kkj"));
    QMainWindow* window = dataEntry ? static_cast<QMainWindow*>(window_.get()) : results_;
    if (from.endsWith(QLatin1String("F1"))) {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F1);
    } else if (from.endsWith(QLatin1String("item"))) {
        (dataEntry ? window_->menuAction(QStringLiteral("mnuHelpContents"))
                   : results_->menuAction(QStringLiteral("mnuHelpContents")))
            ->trigger();
    } else if (dataEntry) {
        window_->pressToolbarButton(21);
    } else {
        results_->pressToolbarButton(14);
    }
}

void HelpAndMailTest::handoffTextsNameTheirPlacesAndFillThemOnce() {
    for (const HandoffText* entry : handoff::kAll) {
        const QString text = QString::fromUtf8(entry->text.data(), qsizetype(entry->text.size()));
        const QString fills =
            QString::fromUtf8(entry->fills.data(), qsizetype(entry->fills.size()));
        const qsizetype names = fills.isEmpty() ? 0 : fills.count(QLatin1Char('|')) + 1;
        // %1 to %n each stand in the text, and nothing beyond them.
        for (qsizetype n = 1; n <= 9; ++n) {
            QVERIFY2(text.contains(QStringLiteral("%") + QString::number(n)) == (n <= names),
                     qPrintable(text));
        }
        QVERIFY2(!entry->remedy.empty(), qPrintable(text));
    }
    // A folder whose name holds "%2" or "%1" stays as it is.
    QCOMPARE(handoffText(handoff::kTemplateMissing, {"A.grf", "/data/50%2x", "/opt/%1/templates"}),
             QStringLiteral(
                 "The diagram template A.grf was not found: it is neither in the working folder "
                 "/data/50%2x nor in the program's templates folder /opt/%1/templates."));
}

void HelpAndMailTest::helpFolderCandidates() {
    // Installed: the application folder /usr/lib/qarvelion, the pages where
    // the package puts them.
    QCOMPARE(helpPageFolders(QStringLiteral("/usr/lib/qarvelion")).value(0),
             QStringLiteral("/usr/share/doc/qarvelion/html"));
    // This build tree: the tests run from the application folder build/bin,
    // and the build makes the pages.
    const QStringList here = helpPageFolders(QCoreApplication::applicationDirPath());
    QVERIFY2(QFileInfo::exists(here.value(1) + QStringLiteral("/index.html")),
             qPrintable(here.join(", ")));
}

void HelpAndMailTest::helpNeverFailsSilently_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("helpFile");
    QTest::addColumn<QString>("pages");               // "installed", "build", "both" or none
    QTest::addColumn<QStringList>("withoutProgram");  // the types the desktop has no program for
    QTest::addColumn<bool>("requestsFail");
    QTest::addColumn<QStringList>("opened");  // "help file", "installed", "build" in order
    QTest::addColumn<QString>("told");        // the message: "no browser", "no viewer", "no help"

    const QStringList all;
    const QStringList noViewer{".chm"};
    QTest::newRow("the help file in its viewer")
        << "kkj 21" << true << "both" << all << false << QStringList{"help file"} << "";
    QTest::newRow("no viewer for .chm: the installed pages in the browser")
        << "Form10 14" << true << "installed" << noViewer << false << QStringList{"installed"}
        << "";
    QTest::newRow("no help file: the build tree's pages")
        << "kkj item" << false << "build" << all << false << QStringList{"build"} << "";
    QTest::newRow("both page folders: the installed ones first")
        << "Form10 item" << false << "both" << all << false << QStringList{"installed"} << "";
    QTest::newRow("no viewer and no browser: where the pages are")
        << "Form10 F1" << true << "build" << QStringList{".chm", ".html"} << false << QStringList{}
        << "no browser";
    QTest::newRow("the desktop takes no request: where the pages are")
        << "kkj F1" << true << "installed" << all << true << QStringList{"help file", "installed"}
        << "no browser";
    QTest::newRow("a help file without viewer, no pages")
        << "kkj 21" << true << "" << noViewer << false << QStringList{} << "no viewer";
    QTest::newRow("no help at all")
        << "Form10 14" << false << "" << all << false << QStringList{} << "no help";
}

void HelpAndMailTest::helpNeverFailsSilently() {
    QFETCH(QString, from);
    QFETCH(bool, helpFile);
    QFETCH(QString, pages);
    QFETCH(QStringList, withoutProgram);
    QFETCH(bool, requestsFail);
    QFETCH(QStringList, opened);
    QFETCH(QString, told);
    const HelpLayout& at = *layout_;
    const QString installedIndex = at.installedPages() + QStringLiteral("/index.html");
    const QString buildIndex = at.buildPages() + QStringLiteral("/index.html");
    if (helpFile) at.put(at.helpFile());
    if (pages == QLatin1String("installed") || pages == QLatin1String("both"))
        at.put(installedIndex);
    if (pages == QLatin1String("build") || pages == QLatin1String("both")) at.put(buildIndex);
    desk_->shell.withoutProgram = withoutProgram;
    desk_->shell.openFails = requestsFail;

    runHelp(from);

    QStringList got;
    for (const auto& request : desk_->shell.requests) {
        QCOMPARE(request.verb, QStringLiteral("open"));
        got << (request.target == at.helpFile()    ? QStringLiteral("help file")
                : request.target == installedIndex ? QStringLiteral("installed")
                : request.target == buildIndex     ? QStringLiteral("build")
                                                   : request.target);
    }
    QCOMPARE(got, opened);

    if (told.isEmpty()) {
        QVERIFY(desk_->messages.shown.empty());
        return;
    }
    QCOMPARE(desk_->messages.shown.size(), std::size_t{1});
    QCOMPARE(desk_->messages.shown[0].title, QStringLiteral("Qarvelion"));
    const QString text = desk_->messages.shown[0].text;
    const QString folders = at.installedPages() + QStringLiteral(" or ") + at.buildPages();
    if (told == QLatin1String("no browser")) {
        const QString where =
            pages == QLatin1String("build") ? at.buildPages() : at.installedPages();
        QCOMPARE(text, handoffText(handoff::kHelpPagesWithoutBrowser, {where}));
        QVERIFY(text.contains(where));
    } else if (told == QLatin1String("no viewer")) {
        QCOMPARE(text, handoffText(handoff::kHelpFileWithoutViewer, {at.helpFile(), folders}));
        QVERIFY(text.contains(at.helpFile()));
    } else {
        QCOMPARE(text, handoffText(handoff::kNoHelp, {at.helpFile(), folders}));
        QVERIFY(text.contains(at.helpFile()));
        QVERIFY(text.contains(at.installedPages()) && text.contains(at.buildPages()));
    }
}

void HelpAndMailTest::emailShowsTheAddressWithoutAMailProgram_data() {
    QTest::addColumn<bool>("mailProgram");
    QTest::addColumn<bool>("requestFails");
    QTest::newRow("a mail program") << true << false;
    QTest::newRow("no mail program") << false << false;
    QTest::newRow("the desktop takes no request") << true << true;
}

void HelpAndMailTest::emailShowsTheAddressWithoutAMailProgram() {
    QFETCH(bool, mailProgram);
    QFETCH(bool, requestFails);
    if (!mailProgram) desk_->shell.withoutProgram << QStringLiteral("mailto:");
    desk_->shell.openFails = requestFails;
    window_->pressToolbarButton(20);
    QWidget* about = qarv::test::topLevelNamed(QStringLiteral("Form8"));
    QVERIFY(about);
    auto* mail = about->findChild<QPushButton*>(QStringLiteral("Command2"));
    QVERIFY(mail);

    QTest::mouseClick(mail, Qt::LeftButton);

    QCOMPARE(desk_->shell.asked.size(), qsizetype{1});
    QVERIFY(desk_->shell.asked[0].startsWith(QStringLiteral("mailto:") + kAuthorAddress));
    QCOMPARE(desk_->shell.requests.size(), std::size_t{mailProgram ? 1u : 0u});
    if (mailProgram && !requestFails) {
        QCOMPARE(desk_->shell.requests[0].verb, QStringLiteral("Open"));
        QVERIFY(desk_->messages.shown.empty());
        return;
    }
    QCOMPARE(
        desk_->messages.texts(),
        QStringList{handoffText(handoff::kNoMailProgram, {kAuthorAddress, "About Qarvelion"})});
    QVERIFY(desk_->messages.shown[0].text.contains(kAuthorAddress));
}

QTEST_MAIN(HelpAndMailTest)
#include "help_and_mail_test.moc"
