// The grapher's window: it draws the template's points, names a point in
// its tooltip, reads the next run's data on Reload, exports PNG, SVG and
// PDF through the file dialog, and says inside the window what is missing.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolTip>
#include <QtTest>

#include "diagrams/diagram_catalogue.h"
#include "diagrams/diagram_template.h"
#include "export_size_dialog.h"
#include "grapher_fixtures.h"
#include "grapher_window.h"
#include "ui_fakes.h"

using namespace qarv;
using qarv::test::FakeDesktop;

namespace {

// Column headers of the two data files. The data lines written after them use the same fixed-width
// columns and CRLF ends.
constexpr const char* kHeader = "SampleNo      Mg/(Mg+Fe2)   Cr/(Cr+Al)\r\n";
constexpr const char* kTernaryHeader = "SampleNo      Fe3+          Cr            Al\r\n";

// Writes the catalogue's template for that file name. A name missing from the catalogue writes
// nothing, which leaves the window without a template.
void writeTemplateFor(const std::filesystem::path& folder, std::string_view templateFile) {
    for (const DiagramEntry& e : diagramCatalogue()) {
        if (e.templateFile == templateFile)
            test::writeFile(folder / e.templateFile, writeTemplate(templateForEntry(e)));
    }
}

// The Mg/(Mg+Fe2+) - Cr/(Cr+Al) diagram in a folder, its data file holding
// these lines after the header.
void writeMgCrDiagram(const std::filesystem::path& folder, const std::string& lines) {
    writeTemplateFor(folder, "MgFeCrAl100_1.grf");
    // The template MgFeCrAl100_1.grf reads MgFeCrAl100.dat, without the _1 suffix, as the tests
    // below rely on.
    test::writeFile(folder / "MgFeCrAl100.dat", std::string(kHeader) + lines);
}

// Stevens' Fe3+ - Cr - Al triangle in a folder, its data file holding these
// lines after the header.
void writeStevensDiagram(const std::filesystem::path& folder, const std::string& lines) {
    writeTemplateFor(folder, "Fe3CrAl_3.grf");
    test::writeFile(folder / "Fe3CrAl.dat", std::string(kTernaryHeader) + lines);
}

// Matches only texts in the Message role, so the same words in a title or axis label do not count.
bool sceneSays(const PlotScene& scene, const std::string& part) {
    for (const SceneText& t : scene.texts)
        if (t.role == TextRole::Message && t.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// Every window is built with the fake desktop's platform: file dialogs take their paths from
// desk.dialogs.answers, and message boxes are recorded in desk.messages.shown instead of being
// shown.
class GrapherWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void drawsPointsNamesThemOnHoverAndReloads() {
        test::TempDir work;
        // The values use decimal commas, 42,5 and 77,6, and must still give exactly one marker.
        writeMgCrDiagram(work.path(), "CHR 01 core   42,5          77,6\r\n");
        FakeDesktop desk;
        grapher::GrapherWindow window(work.path() / "MgFeCrAl100_1.grf", work.path(),
                                      desk.context.platform);
        window.resize(900, 760);
        window.show();
        // Waits until the window is exposed, so the plot has been laid out and marker positions
        // are in widget pixels.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("100Mg/(Mg+Fe2+)")));

        const PlotScene& scene = window.plot()->scene();
        QCOMPARE(scene.markers.size(), std::size_t{1});
        const ScenePoint at = scene.markers[0].at;
        // A point 3 right and 2 up from the marker still finds it; 30 to the right finds nothing.
        QCOMPARE(QString::fromStdString(window.plot()->markerAt({at.x + 3, at.y - 2})->name),
                 QStringLiteral("CHR 01 core"));
        QVERIFY(window.plot()->markerAt({at.x + 30, at.y}) == nullptr);

        // Hovering over the point shows its name.
        const QPoint local(static_cast<int>(at.x), static_cast<int>(at.y));
        // A synthetic tooltip event at the marker. QTRY_VERIFY polls because the tooltip appears
        // through the event loop.
        QHelpEvent help(QEvent::ToolTip, local, window.plot()->mapToGlobal(local));
        QApplication::sendEvent(window.plot(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // The name is followed by a newline, so it forms the tooltip's first line.
        QVERIFY(QToolTip::text().startsWith(QStringLiteral("CHR 01 core\n")));

        // The next run rewrites the file; Reload shows its lines.
        test::writeFile(work.path() / "MgFeCrAl100.dat",
                        std::string(kHeader) + "A  10  20\r\nB  30  40\r\nC  50  60\r\n");
        // Reload rereads the rewritten file, giving three markers; it is bound to F5.
        window.reloadAction()->trigger();
        QCOMPARE(window.plot()->scene().markers.size(), std::size_t{3});
        QCOMPARE(window.reloadAction()->shortcut(), QKeySequence(Qt::Key_F5));

        // Sample names on request.
        window.sampleNamesAction()->setChecked(true);
        int names = 0;
        for (const SceneText& t : window.plot()->scene().texts)
            names += t.role == TextRole::SampleName;
        QCOMPARE(names, 3);
    }

    void exportsThroughTheFileDialog() {
        test::TempDir work;
        writeStevensDiagram(work.path(),
                            "x             0.1           1.4           0.4\r\n"
                            "y             2.0           0.0           0.0\r\n");
        FakeDesktop desk;
        grapher::GrapherWindow window(work.path() / "Fe3CrAl_3.grf", work.path(),
                                      desk.context.platform);
        const QString base = QString::fromStdString(work.path().string()) + QStringLiteral("/out");
        // The fake dialog returns one answer per call, in order: an SVG path, a path without
        // extension, a PDF path, then a path in a folder that does not exist.
        desk.dialogs.answers = {base + QStringLiteral(".svg"), base, base + QStringLiteral(".pdf"),
                                QStringLiteral("/nonexistent-folder/x.png")};
        window.exportAs(grapher::ExportFormat::Svg);
        // The answer has no extension, so the file is read back as base + ".png".
        window.exportAs(grapher::ExportFormat::Png);  // the extension is added
        window.exportAs(grapher::ExportFormat::Pdf);
        // Three exports made three dialog calls. The first proposed the template's base name with
        // the format's extension.
        QCOMPARE(desk.dialogs.calls.size(), std::size_t{3});
        QCOMPARE(desk.dialogs.calls[0].proposed, QStringLiteral("Fe3CrAl_3.svg"));
        QVERIFY(desk.dialogs.calls[1].filter.contains(QStringLiteral("*.png")));

        const std::string svg = test::readFile(work.path() / "out.svg");
        int markers = 0;
        // Counts every class="marker" in the SVG. Both data lines give a marker, so 2.
        for (std::size_t p = svg.find("class=\"marker\""); p != std::string::npos;
             p = svg.find("class=\"marker\"", p + 1))
            ++markers;
        QCOMPARE(markers, 2);
        const QImage png(base + QStringLiteral(".png"));
        QVERIFY(!png.isNull());
        QVERIFY(png.width() > 1000);
        // rfind at position 0 tests that the file begins with %PDF.
        QVERIFY(test::readFile(work.path() / "out.pdf").rfind("%PDF", 0) == 0);
        QVERIFY(desk.messages.shown.empty());

        // A file that cannot be written: a message, nothing else.
        window.exportAs(grapher::ExportFormat::Png);
        QCOMPARE(desk.messages.shown.size(), std::size_t{1});
        QVERIFY(desk.messages.shown[0].text.contains(QStringLiteral("x.png")));

        // A cancelled dialog writes nothing.
        window.exportAs(grapher::ExportFormat::Svg);
        QCOMPARE(desk.messages.shown.size(), std::size_t{1});
    }

    void saysInsideTheWindowWhatIsMissing() {
        test::TempDir work;
        FakeDesktop desk;
        grapher::GrapherWindow noTemplate(work.path() / "Nothing.grf", work.path(),
                                          desk.context.platform);
        noTemplate.resize(800, 600);
        // A missing template is reported as text in the plot's scene.
        QVERIFY(sceneSays(noTemplate.plot()->scene(), "'Nothing.grf' not found"));

        writeTemplateFor(work.path(), "MgFeCrAl100_1.grf");
        grapher::GrapherWindow noData(work.path() / "MgFeCrAl100_1.grf", work.path(),
                                      desk.context.platform);
        noData.resize(800, 600);
        // A template without its data file is also reported in the scene.
        QVERIFY(sceneSays(noData.plot()->scene(), "is neither in the working folder"));

        // A file holding only the header: the scene says there are no samples and draws no
        // markers.
        test::writeFile(work.path() / "MgFeCrAl100.dat", kHeader);
        noData.reload();
        QVERIFY(sceneSays(noData.plot()->scene(), "No samples in MgFeCrAl100.dat"));
        QVERIFY(noData.plot()->scene().markers.empty());
        // None of the three cases opened a message box.
        QVERIFY(desk.messages.shown.empty());
    }

    // The legend panel lists every field set once, grouped by origin, the
    // user's own as theirs; its check boxes choose the layers drawn.
    void legendCheckBoxesChooseTheLayersDrawn() {
        test::TempDir work;
        // Two published sets, one shown as the diagram opens.
        test::writeTemplateWithTwoSets(work.path());
        test::writeFile(
            work.path() / "Fe3CrAl.dat",
            std::string(kTernaryHeader) + "x             0.1           1.4           0.4\r\n");
        // The user's field file has the template's base name with .fields. It holds one set, "My
        // pods", with one field of four points, the last repeating the first, as in the fixture's
        // field.
        test::writeFile(work.path() / "Fe3CrAl_3.fields",
                        "qarvelion-fields 1\n"
                        "fieldset \"My pods\"\n"
                        "source \"my own notes\"\n"
                        "field \"Pod\" at 1 1 1 points 2 0 0 0 2 0 0 0 2 2 0 0\n"
                        "end\n");
        FakeDesktop desk;
        grapher::GrapherWindow window(work.path() / "Fe3CrAl_3.grf", work.path(),
                                      desk.context.platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // On failure the message shows the first remark. None is expected, so the fields file must
        // have raised no remark.
        QVERIFY2(window.document().remarks.empty(),
                 window.document().remarks.empty() ? "" : window.document().remarks[0].c_str());

        const auto& boxes = window.fieldSetBoxes();
        // Three boxes: the two published sets, then the user's set.
        QCOMPARE(boxes.size(), std::size_t{3});
        QCOMPARE(boxes[0]->text(), QStringLiteral("Stevens"));
        QVERIFY(boxes[0]->isChecked());
        QVERIFY(!boxes[1]->isChecked());  // hidden until asked for
        // Komatiites sits in the "Published fields" group, unchecked as the template opens it.
        QCOMPARE(qobject_cast<QGroupBox*>(boxes[1]->parentWidget())->title(),
                 QStringLiteral("Published fields"));
        QCheckBox* mine = nullptr;
        for (QCheckBox* box : boxes)
            if (box->text() == QStringLiteral("My pods (yours)")) mine = box;
        QVERIFY(mine != nullptr);
        auto* group = qobject_cast<QGroupBox*>(mine->parentWidget());
        QVERIFY(group != nullptr);
        QCOMPARE(group->title(), QStringLiteral("Your fields"));
        QVERIFY(mine->isChecked());

        // Reads the scene afresh on each call, since every change of the boxes redraws it.
        auto layerNames = [&] {
            QStringList names;
            for (const SceneLayer& l : window.plot()->scene().layers)
                names << QString::fromStdString(l.name);
            return names;
        };
        const QStringList before = layerNames();
        QVERIFY(before.contains(QStringLiteral("My pods")));
        bool legendHasMine = false;
        for (const LegendEntry& e : window.plot()->scene().legend)
            legendHasMine = legendHasMine || e.text == "My pods (yours)";
        QVERIFY(legendHasMine);

        // A click on the box hides the layer, another shows it again.
        QTest::mouseClick(mine, Qt::LeftButton, {}, QPoint(8, mine->height() / 2));
        QVERIFY(!mine->isChecked());
        QVERIFY(!layerNames().contains(QStringLiteral("My pods")));
        // Hiding one set removes exactly one layer and leaves the rest.
        QCOMPARE(layerNames().size(), before.size() - 1);
        mine->click();
        QVERIFY(layerNames().contains(QStringLiteral("My pods")));

        // With every set off there are no layers at all, so each layer here is a field set.
        window.showAllFieldSets(false);
        QVERIFY(layerNames().isEmpty());
        window.showAllFieldSets(true);
        // All sets on: the published ones in template order, then the user's.
        QCOMPARE(layerNames(), QStringList({QStringLiteral("Stevens"), QStringLiteral("Komatiites"),
                                            QStringLiteral("My pods")}));

        // Reload keeps what the user chose.
        mine->click();
        window.reloadAction()->trigger();
        QVERIFY(!layerNames().contains(QStringLiteral("My pods")));
        bool stillOff = false;
        // The boxes are fetched again, since Reload may rebuild them.
        for (QCheckBox* box : window.fieldSetBoxes())
            if (box->text() == QStringLiteral("My pods (yours)")) stillOff = !box->isChecked();
        QVERIFY(stillOff);
    }

    // A diagram without the fields its caption cites says so in the window,
    // not only in the status bar.
    void saysWhichFieldsItDoesNotDraw() {
        test::TempDir work;
        writeMgCrDiagram(work.path(), "CHR 01 core   42,5          77,6\r\n");
        FakeDesktop desk;
        grapher::GrapherWindow window(work.path() / "MgFeCrAl100_1.grf", work.path(),
                                      desk.context.platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The Mg-Cr template draws no fields. A visible label names the source its caption cites,
        // and there are no field-set boxes.
        QVERIFY(window.fieldsNoteLabel()->isVisible());
        QVERIFY(window.fieldsNoteLabel()->text().contains(QStringLiteral("Irvine and Findlay")));
        QVERIFY(window.fieldSetBoxes().empty());
    }

    // The window opens within a 1366 x 768 screen and can be made no larger.
    void fitsASmallScreen() {
        test::TempDir work;
        writeTemplateFor(work.path(), "CuNiCoFets.grf");
        FakeDesktop desk;
        grapher::GrapherWindow window(work.path() / "CuNiCoFets.grf", work.path(),
                                      desk.context.platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Takes the larger of the hint and the set minimum in each dimension. Both must fit within
        // 1366 by 700.
        const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize());
        QVERIFY2(minimum.width() <= 1366 && minimum.height() <= 700,
                 qPrintable(QStringLiteral("%1 x %2").arg(minimum.width()).arg(minimum.height())));
        QVERIFY(window.width() <= 1366 && window.height() <= 700);
        // Even at that size the plot keeps at least 600 pixels of width.
        QVERIFY(window.plot()->width() >= 600);
    }

    // The Export Size menu: a journal's column at 300 or 600 dpi gives a
    // PNG of that width with the resolution recorded, an SVG sized in cm.
    void exportsAtPrintSizes_data() {
        // An index into the checkable size actions: 1 is the single column (8.4 cm), 2 the double
        // column (17.4 cm).
        QTest::addColumn<int>("choice");  // index of the size in the menu
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("widthCm");
        QTest::newRow("single column, 300 dpi") << 1 << 300 << 8.4;
        QTest::newRow("double column, 600 dpi") << 2 << 600 << 17.4;
    }
    void exportsAtPrintSizes() {
        QFETCH(int, choice);
        QFETCH(int, dpi);
        QFETCH(double, widthCm);
        test::TempDir work;
        // Three values of 1e308: a point that cannot be placed, reported.
        writeStevensDiagram(work.path(),
                            "x             0.1           1.4           0.4\r\n"
                            "huge          1e308         1e308         1e308\r\n");
        FakeDesktop desk;
        grapher::GrapherWindow window(work.path() / "Fe3CrAl_3.grf", work.path(),
                                      desk.context.platform);
        QList<QAction*> sizes;
        QAction* dpiAction = nullptr;
        // Checkable actions are split by their "dpi" property into resolutions and sizes. The
        // resolution whose data equals the row's dpi is kept, and non-checkable entries are
        // skipped.
        for (QAction* a : window.exportSizeMenu()->actions()) {
            if (!a->isCheckable()) continue;
            if (a->property("dpi").toBool()) {
                if (a->data().toInt() == dpi) dpiAction = a;
            } else {
                sizes << a;
            }
        }
        QVERIFY(sizes.size() >= 3 && dpiAction != nullptr);
        // A resolution is disabled until a print size is chosen, and choosing one enables it.
        QVERIFY(!dpiAction->isEnabled());  // not for a picture of the window's size
        sizes[choice]->trigger();
        QVERIFY(dpiAction->isEnabled());
        dpiAction->trigger();
        // Choosing a resolution leaves the chosen size checked.
        QVERIFY(sizes[choice]->isChecked());
        QCOMPARE(window.exportSize().widthCm, widthCm);

        const QString base = QString::fromStdString(work.path().string()) + QStringLiteral("/out");
        // One answer for each of the two exports that follow.
        desk.dialogs.answers = {base + QStringLiteral(".png"), base + QStringLiteral(".svg")};
        window.exportAs(grapher::ExportFormat::Png);
        window.exportAs(grapher::ExportFormat::Svg);
        QVERIFY(desk.messages.shown.empty());
        const QImage png(base + QStringLiteral(".png"));
        QVERIFY(!png.isNull());
        // For example, 8.4 / 2.54 × 300 = 992.1 → 992 pixels, and 17.4 / 2.54 × 600 = 4110.2 →
        // 4110.
        QCOMPARE(png.width(), qRound(widthCm / 2.54 * dpi));
        QCOMPARE(qRound(png.dotsPerMeterX() * 0.0254), dpi);
        QCOMPARE(qRound(png.dotsPerMeterY() * 0.0254), dpi);
        const std::string svg = test::readFile(work.path() / "out.svg");
        // The width is formatted with two decimals, e.g. width="8.40cm".
        QVERIFY(svg.find(QStringLiteral("width=\"%1cm\"").arg(widthCm, 0, 'f', 2).toStdString()) !=
                std::string::npos);
        // The huge sample is reported in the SVG's text.
        QVERIFY(svg.find("1 sample cannot be placed") != std::string::npos);
        // No nan or inf may start an attribute value, follow a space, begin element text, or
        // appear as -nan.
        for (const char* bad : {"\"nan", " nan", ">nan", "\"inf", " inf", ">inf", "-nan"})
            QVERIFY2(svg.find(bad) == std::string::npos, bad);
    }

    // The Export Size dialog: a custom width and height and a resolution;
    // cancelled, it changes nothing.
    void exportSizeDialogTakesACustomSize() {
        test::TempDir work;
        writeStevensDiagram(work.path(), "x             0.1           1.4           0.4\r\n");
        FakeDesktop desk;
        grapher::GrapherWindow window(work.path() / "Fe3CrAl_3.grf", work.path(),
                                      desk.context.platform);
        window.show();
        QAction* custom = nullptr;
        for (QAction* a : window.exportSizeMenu()->actions())
            if (a->text().contains(QStringLiteral("Custom"))) custom = a;
        QVERIFY(custom != nullptr);

        // Schedules a zero-delay timer before trigger(). It fires inside the modal dialog's event
        // loop, fills in 12 by 9 cm at 600 dpi, then accepts or rejects.
        auto answer = [](bool accept) {
            QTimer::singleShot(0, [accept] {
                auto* dialog =
                    qobject_cast<grapher::ExportSizeDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                // Custom Size... opens on the user's own size.
                QCOMPARE(dialog->sizeBox()->currentIndex(), dialog->sizeBox()->count() - 1);
                QVERIFY(dialog->widthBox()->isEnabled());
                dialog->widthBox()->setValue(12);
                dialog->heightBox()->setValue(9);
                // findData(600) selects the resolution entry whose data is 600.
                dialog->dpiBox()->setCurrentIndex(dialog->dpiBox()->findData(600));
                accept ? dialog->accept() : dialog->reject();
            });
        };
        answer(false);
        custom->trigger();
        // Rejected: the width stays 0.0, the size chosen before any change, and Custom stays
        // unchecked.
        QCOMPARE(window.exportSize().widthCm, 0.0);
        QVERIFY(!custom->isChecked());

        answer(true);
        custom->trigger();
        QCOMPARE(window.exportSize().widthCm, 12.0);
        QCOMPARE(window.exportSize().heightCm, 9.0);
        QCOMPARE(window.exportDpi(), 600);
        QVERIFY(custom->isChecked());

        const QString png = QString::fromStdString((work.path() / "out.png").string());
        desk.dialogs.answers = {png};
        window.exportAs(grapher::ExportFormat::Png);
        const QImage image(png);
        // 12 / 2.54 × 600 = 2834.6 → 2835 pixels wide, and 9 / 2.54 × 600 = 2126.0 → 2126 high.
        QCOMPARE(image.width(), qRound(12 / 2.54 * 600));
        QCOMPARE(image.height(), qRound(9 / 2.54 * 600));

        // Opened again, the dialog shows the size chosen.
        grapher::ExportSizeDialog again(window.exportSize(), window.exportDpi());
        QCOMPARE(again.sizeBox()->currentIndex(), again.sizeBox()->count() - 1);
        QCOMPARE(again.widthBox()->value(), 12.0);
        QCOMPARE(again.size().heightCm, 9.0);
        QCOMPARE(again.dpi(), 600);
    }
};

// The .moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(GrapherWindowTest)
#include "grapher_window_test.moc"
