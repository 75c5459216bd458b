// The results window's Graph menu and its generic template command: every
// item found in the window's menus starts the diagram viewer on its
// template, in the working folder where the run writes the data files; the
// template is looked for in the working folder, then among the installed
// templates; where the viewer cannot start, the desktop opens the template,
// and where that fails too the user is told. The sub-menus are laid out as
// the catalogue groups them, and the generic command starts the viewer on
// what its dialog returns, or does nothing when it is cancelled.

#include <QDir>
#include <QMenuBar>
#include <QtTest>
#include <set>

#include "diagrams/diagram_catalogue.h"
#include "ui/data_entry_window.h"
#include "ui/handoffs.h"
#include "ui/results_window.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace {

// The UTF-8 text is converted with its explicit length, so the string_view need not end in a null.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// Every item of the Graph menu's sub-menus, in menu order.
QList<QAction*> graphItems(ResultsWindow& results) {
    QList<QAction*> items;
    QMenu* graph = results.menuAction(QStringLiteral("mnuGraph"))->menu();
    for (QAction* sub : graph->actions()) {
        if (sub->menu() == nullptr) continue;
        for (QAction* action : sub->menu()->actions()) {
            if (!action->isSeparator()) items << action;
        }
    }
    return items;
}

// Looks items up by object name, returning nullptr when no Graph item has that name.
QAction* itemNamed(ResultsWindow& results, const QString& name) {
    for (QAction* action : graphItems(results)) {
        if (action->objectName() == name) return action;
    }
    return nullptr;
}

// Only the file's presence matters to the launcher; "template" is just filler content.
void touch(const QString& path) {
    qarv::test::writeFile(path.toStdString(), "template");
}

}  // namespace

// Each test starts with a results window, no run made, and an empty templates folder under the
// application folder. The fake desktop records started programs, shell requests, dialogs and
// messages.
class DiagramLauncherTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    // QtTest calls init before every test function, so each one gets a fresh application folder,
    // templates folder and window.
    void init() {
        makeApplicationFolder();
        QDir().mkpath(templatesFolder());
        openWindow(applicationFolder());
        // No calculation has run: the window comes from Display Next Screen.
        window_->pressToolbarButton(22);
        results_ = window_->resultsWindow();
        QVERIFY(results_);
    }

    void everyGraphItemStartsTheViewerOnItsTemplate();
    void subMenusFollowTheCatalogueGroups();
    void itemsFoundByTheirCaption_data();
    void itemsFoundByTheirCaption();
    void templateLookedForInTheWorkingFolderThenAmongTheInstalled_data();
    void templateLookedForInTheWorkingFolderThenAmongTheInstalled();
    void viewerThatCannotStart_data();
    void viewerThatCannotStart();
    void genericCommandStartsTheViewerOnWhatTheDialogReturns_data();
    void genericCommandStartsTheViewerOnWhatTheDialogReturns();

  private:
    // The viewer is expected at a fixed name inside the application folder.
    QString viewer() const {
        return desk_->context.applicationFolder + QStringLiteral("/qarvelion-grapher");
    }
    QString templatesFolder() const { return applicationFolder() + QStringLiteral("/templates"); }
    // The one start the command made: the viewer, on `templatePath`, in the
    // working folder.
    void verifyViewerStartedOn(const QString& templatePath) {
        QCOMPARE(desk_->programs.started.size(), std::size_t{1});
        QCOMPARE(desk_->programs.started[0].program, viewer());
        QCOMPARE(desk_->programs.started[0].arguments, QStringList{templatePath});
        QCOMPARE(desk_->programs.started[0].workingFolder, QDir::currentPath());
    }

    // The results window that init obtains, used by every test function.
    ResultsWindow* results_ = nullptr;
};

void DiagramLauncherTest::everyGraphItemStartsTheViewerOnItsTemplate() {
    const QList<QAction*> items = graphItems(*results_);
    // The Graph sub-menus hold 76 items in all.
    QCOMPARE(items.size(), 76);
    for (QAction* action : items) {
        const DiagramEntry* entry = findDiagramEntry(action->objectName().toStdString());
        QVERIFY2(entry, qPrintable(action->objectName()));
        // Every item's template is created in the working folder first, so each lookup below finds
        // it there.
        touch(folder_->file(qs(entry->templateFile)));
    }
    std::set<QString> templates;
    for (QAction* action : items) {
        const DiagramEntry* entry = findDiagramEntry(action->objectName().toStdString());
        QCOMPARE(action->text(), qs(entry->caption));
        desk_->programs.started.clear();
        // "before" is overwritten by each trigger with the template's file name, not its full
        // path.
        desk_->context.currentFileName = "before";

        action->trigger();

        verifyViewerStartedOn(folder_->file(qs(entry->templateFile)));
        QCOMPARE(QString::fromStdString(desk_->context.currentFileName), qs(entry->templateFile));
        templates.insert(desk_->programs.started[0].arguments[0]);
    }
    QCOMPARE(templates.size(), std::size_t{76});  // no two items open the same template
    QVERIFY(desk_->shell.requests.empty());
    QVERIFY(desk_->messages.shown.empty());
    QVERIFY(desk_->dialogs.calls.empty());
}

void DiagramLauncherTest::subMenusFollowTheCatalogueGroups() {
    QMenu* graph = results_->menuAction(QStringLiteral("mnuGraph"))->menu();
    QStringList got;
    // describeMenu flattens the menu into lines. The expected lines built below read "item|caption
    // >" for a sub-menu, "  item|caption|" for an item, and "  -" for a separator, following the
    // catalogue's order.
    qarv::test::describeMenu(graph, got);
    QStringList want;
    for (int s = 0; s < kDiagramSubmenuCount; ++s) {
        const DiagramSubmenu& sub = diagramSubmenus()[s];
        want << qs(sub.item) + QLatin1Char('|') + qs(sub.caption) + QStringLiteral(" >");
        for (const DiagramMenuLine& line : diagramSubmenuLines(s)) {
            want << (line.isSeparator()
                         ? QStringLiteral("  -")
                         : QStringLiteral("  ") + qs(line.entry->item) + QLatin1Char('|') +
                               qs(line.entry->caption) + QLatin1Char('|'));
        }
    }
    const QString differences = qarv::test::lineDifferences(got, want);
    // lineDifferences is empty only when the two line lists agree, and otherwise holds the text
    // printed on failure.
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void DiagramLauncherTest::itemsFoundByTheirCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("templateFile");

    // Each caption must match exactly one item, including brackets, runs of blanks, trailing
    // blanks and non-ASCII letters, and that item must open the listed template.
    QTest::newRow("the chromite diagram of the typical session")
        << "[9]  100Mg/(Mg+Fe2+) - 100Cr/(Cr+Al) [Irvine and Findlay (1972)]"
        << "mnuMgMgFeCrCrAl8"
        << "MgFeCrAl100_1.grf";
    QTest::newRow("item 8 whose name ends in 8a")
        << "[8]  Mg/(Mg+Fe2+) - Cr/(Cr+Al) [Lee (1999; see references therein for discrimination "
           "fields)]"
        << "mnuMgMgFeCrCrAl8a"
        << "MgMgFeCrCrAl_8.grf";
    QTest::newRow("Ghn - Spl - Hc (1)")
        << "[4]  Ghn - Spl - Hc Diagram   [Heimann and Spry (2005)]   (1)"
        << "mnuZnMgFe2"
        << "ZnMgFe2.grf";
    QTest::newRow("Ghn - Spl - Hc (2)")
        << "[5]  Ghn - Spl - Hc Diagram   [Heimann and Spry (2005)]   (2)"
        << "mnuZnMgFe3"
        << "ZnMgFe3.grf";
    QTest::newRow("the first Fe3+ - Cr - Al item") << "[1]  Fe3+ - Cr - Al Diagram [Stevens (1944)]"
                                                   << "mnFe3CrAl1"
                                                   << "Fe3CrAl_3.grf";
    QTest::newRow("a caption with trailing blanks") << "[1]  Ni - Fe - Co Diagram  "
                                                    << "mnuNiFe2Cots1"
                                                    << "NiFe2Cots1.grf";
    QTest::newRow("a caption with a non-ASCII letter")
        << "[1]  Cu - Co - Ni Diagram [F\u00f6rster et al. (2019)]"
        << "mnuCuCoNiss"
        << "CuCoNiss.grf";
    QTest::newRow("Al2O3 - TiO2 [3]") << "[3] Al2O3 - TiO2 [Kamenetsky et al. (2001)]"
                                      << "mnuAl2O3TiO23"
                                      << "Al2O3TiO2_3.grf";
    QTest::newRow("a caption with runs of blanks")
        << "[3]  Mn - Mg - Co Diagram      [B3+ = Cr]    (Manganochromite, Magnesiochromite, "
           "Cochromite)"
        << "mnuMnMgCo"
        << "MnMgCo.grf";
    QTest::newRow("the last Fe3+ - Cr - Al item") << "[6]  Fe3+ - Cr - Al [Harstad et al. (2020)]"
                                                  << "mnuFe3CrAl6"
                                                  << "Fe3CrAl_6.grf";
}

void DiagramLauncherTest::itemsFoundByTheirCaption() {
    QFETCH(QString, caption);
    QFETCH(QString, item);
    QFETCH(QString, templateFile);

    QList<QAction*> found;
    for (QAction* action : graphItems(*results_)) {
        if (action->text() == caption) found << action;
    }
    // Exactly one action must carry the caption, so two items sharing one caption would fail here.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0]->objectName(), item);
    touch(folder_->file(templateFile));
    found[0]->trigger();
    verifyViewerStartedOn(folder_->file(templateFile));
    QCOMPARE(QString::fromStdString(desk_->context.currentFileName), templateFile);
}

void DiagramLauncherTest::templateLookedForInTheWorkingFolderThenAmongTheInstalled_data() {
    QTest::addColumn<bool>("inWorkingFolder");
    QTest::addColumn<bool>("installed");
    QTest::newRow("in the working folder only") << true << false;
    // A program started from any folder still shows the diagram, with the
    // data files of the working folder.
    QTest::newRow("installed only") << false << true;
    QTest::newRow("in both: the working folder's, which the user may have changed") << true << true;
    QTest::newRow("in neither") << false << false;
}

// The template's name and the lookup order are fixed: first the working folder, then the templates
// folder.
void DiagramLauncherTest::templateLookedForInTheWorkingFolderThenAmongTheInstalled() {
    QFETCH(bool, inWorkingFolder);
    QFETCH(bool, installed);
    const QString name = QStringLiteral("MgFeCrAl100_1.grf");
    const QString working = folder_->file(name);
    const QString fromInstallation = templatesFolder() + QLatin1Char('/') + name;
    if (inWorkingFolder) touch(working);
    if (installed) touch(fromInstallation);

    itemNamed(*results_, QStringLiteral("mnuMgMgFeCrCrAl8"))->trigger();

    QCOMPARE(QString::fromStdString(desk_->context.currentFileName), name);
    QVERIFY(desk_->shell.requests.empty());
    if (inWorkingFolder || installed) {
        // When both copies exist, the working folder's copy wins.
        verifyViewerStartedOn(inWorkingFolder ? working : fromInstallation);
        QVERIFY(desk_->messages.shown.empty());
        return;
    }
    // With neither copy present, nothing is started, and a single message names the template and
    // both folders searched.
    QVERIFY(desk_->programs.started.empty());
    QCOMPARE(desk_->messages.shown.size(), std::size_t{1});
    const QString text = desk_->messages.shown[0].text;
    QCOMPARE(desk_->messages.shown[0].title, QStringLiteral("Qarvelion"));
    QCOMPARE(text, handoffText(handoff::kTemplateMissing,
                               {name, QDir::currentPath(), templatesFolder()}));
    // The user learns which template and both places it was looked for.
    for (const QString& part : {name, QDir::currentPath(), templatesFolder()}) {
        QVERIFY2(text.contains(part), qPrintable(part));
    }
}

void DiagramLauncherTest::viewerThatCannotStart_data() {
    QTest::addColumn<bool>("fromButton");
    QTest::addColumn<bool>("desktopHasProgram");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<bool>("told");  // a message instead of a diagram

    QTest::newRow("menu item, the desktop opens the template") << false << true << true << false;
    QTest::newRow("menu item, no program for .grf") << false << false << true << true;
    QTest::newRow("menu item, the desktop's request fails") << false << true << false << true;
    QTest::newRow("button 13, the desktop opens the template") << true << true << true << false;
    QTest::newRow("button 13, no program for .grf") << true << false << true << true;
}

// The viewer's start is made to fail, so the launcher turns to the desktop's open request. That
// request is skipped when no program handles .grf, and it can also be made to fail. For example,
// "menu item, no program for .grf" sends no request and ends with the message.
void DiagramLauncherTest::viewerThatCannotStart() {
    QFETCH(bool, fromButton);
    QFETCH(bool, desktopHasProgram);
    QFETCH(bool, desktopOpens);
    QFETCH(bool, told);
    const QString path = folder_->file(QStringLiteral("Fe2CoMn.grf"));
    touch(path);
    desk_->programs.startFails = true;
    if (!desktopHasProgram) desk_->shell.withoutProgram << QStringLiteral(".grf");
    desk_->shell.openFails = !desktopOpens;

    if (fromButton) {
        // Button 13 in the results window asks for a template through the dialog, which is
        // answered with the same path.
        desk_->dialogs.answers.push_back(path);
        results_->pressToolbarButton(13);
    } else {
        itemNamed(*results_, QStringLiteral("mnuFe2CoMn"))->trigger();
    }

    // The failed start is still recorded, on the same template and in the working folder.
    verifyViewerStartedOn(path);
    // The desktop is asked only when it has a program for .grf, and then with the verb "open" on
    // the template.
    QCOMPARE(desk_->shell.requests.size(), std::size_t{desktopHasProgram ? 1u : 0u});
    if (desktopHasProgram) {
        QCOMPARE(desk_->shell.requests[0].target, path);
        QCOMPARE(desk_->shell.requests[0].verb, QStringLiteral("open"));
    }
    if (!told) {
        QVERIFY(desk_->messages.shown.empty());
        return;
    }
    // The single message is the viewer-not-started text, naming the template and the viewer path.
    QCOMPARE(desk_->messages.texts(),
             QStringList{handoffText(handoff::kViewerNotStarted, {path, viewer()})});
    QVERIFY(desk_->messages.shown[0].text.contains(path));
    QVERIFY(desk_->messages.shown[0].text.contains(viewer()));
}

void DiagramLauncherTest::genericCommandStartsTheViewerOnWhatTheDialogReturns_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("a chosen template") << "/home/user/plots/My plot.grf";
    // The viewer itself says what is wrong with it.
    QTest::newRow("a file of another kind") << "/home/user/notes.txt";
    // An empty answer stands for a cancelled dialog.
    QTest::newRow("a cancelled dialog") << "";
}

void DiagramLauncherTest::genericCommandStartsTheViewerOnWhatTheDialogReturns() {
    QFETCH(QString, answer);
    desk_->dialogs.answers.push_back(answer);
    desk_->context.currentFileName = "before";

    results_->pressToolbarButton(13);

    QCOMPARE(desk_->dialogs.calls.size(), std::size_t{1});
    QVERIFY(!desk_->dialogs.calls[0].save);
    // The dialog is an open (not save) dialog filtered to .grf files. Neither the shell nor a
    // message comes into play for any answer.
    QCOMPARE(desk_->dialogs.calls[0].filter, QStringLiteral("Grapher files(*.grf) |*.grf"));
    QVERIFY(desk_->shell.requests.empty());
    QVERIFY(desk_->messages.shown.empty());
    if (answer.isEmpty()) {
        // A cancelled dialog does nothing.
        QVERIFY(desk_->programs.started.empty());
        // After a cancel, currentFileName keeps its earlier value.
        QCOMPARE(desk_->context.currentFileName, std::string("before"));
        return;
    }
    verifyViewerStartedOn(answer);
    // Unlike the menu items, the generic command stores the full path it was given.
    QCOMPARE(QString::fromStdString(desk_->context.currentFileName), answer);

    // The next dialog proposes the file chosen last, also after a cancel.
    results_->pressToolbarButton(13);
    results_->pressToolbarButton(13);
    QCOMPARE(desk_->dialogs.calls.size(), std::size_t{3});
    QCOMPARE(desk_->dialogs.calls[2].proposed, answer);
}

QTEST_MAIN(DiagramLauncherTest)
#include "diagram_launcher_test.moc"
