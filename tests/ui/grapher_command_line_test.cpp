// The grapher's command line: --fields chooses the field sets by name (an
// unknown one is answered with the names there are), --export writes
// pictures and the field-membership table, more than one in a call, and
// --size and --dpi give a printed picture with its resolution recorded.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include "diagrams/diagram_catalogue.h"
#include "diagrams/diagram_template.h"
#include "grapher_fixtures.h"
#include "test_config.h"
#include "test_support.h"

using namespace qarv;

class GrapherCommandLineTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row is one call of the grapher. run() appends the template's name after these
    // arguments, so a row gives only the options and the expected exit code, error text and file
    // contents.
    void run_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("saysPart");   // of the standard error
        QTest::addColumn<QString>("file");       // written (empty: none is)
        QTest::addColumn<QString>("filePart");   // a part of it ("" for a PNG)
        QTest::addColumn<QString>("notInFile");  // as a word, outside the fonts it carries
        QTest::addColumn<bool>("noFonts");       // the system's font configuration finds none

        QTest::newRow("a picture and the table of a chosen set")
            << QStringList{"--fields", "KOMATIITES", "--export", "out.png", "--export", "out.tsv"}
            << 0 << "out.tsv: the fields of 3 samples"
            << "out.tsv"
            << "Fe3CrAl_3.grf\t2\tinside\tF\tKomatiites\n"
            << "Stevens" << false;
        // A name that matches no set ends with exit code 2 and writes nothing. The message lists
        // the template's sets in order, followed by the two special names.
        QTest::newRow("an unknown set lists the names there are")
            << QStringList{"--fields", "Komati", "--export", "out.png"} << 2
            << "no field set \"Komati\" in Fe3CrAl_3.grf; its field sets are (or \"all\", "
               "\"none\"):\n  Stevens\n  Komatiites\n"
            << ""
            << ""
            << "" << false;
        // With no sets chosen, the CSV ends its lines with CRLF. The huge sample is reported as
        // unplaceable instead of being written as a number, so the word nan must not appear.
        QTest::newRow("no sets: every sample outside, the huge one unplaceable")
            << QStringList{"--fields", "none", "--export", "out.csv"} << 0 << "out.csv"
            << "out.csv"
            << "Fe3CrAl_3.grf,3,huge,cannot be placed,\r\nFe3CrAl_3.grf,4,outside,outside all "
               "fields,\r\n"
            << "nan" << false;
        // "all" draws Komatiites too, although the template hides it on opening.
        QTest::newRow("all sets in the SVG, with the unplaceable sample reported")
            << QStringList{"--fields", "all", "--export", "out.svg"} << 0
            << "1 sample cannot be placed"
            << "out.svg"
            << "data-name=\"Komatiites\""
            << "nan" << false;
        // Without --fields, only the sets marked as shown on opening are drawn, so Komatiites must
        // be absent.
        QTest::newRow("the default sets only")
            << QStringList{"--export", "out.svg"} << 0 << "3 samples of Fe3CrAl.dat"
            << "out.svg"
            << "data-name=\"Stevens\""
            << "Komatiites" << false;
        // --size takes width x height in centimetres, written into the SVG with two decimals.
        QTest::newRow("a printed SVG is sized in cm")
            << QStringList{"--size", "12x9", "--export", "out.svg"} << 0 << ""
            << "out.svg"
            << "width=\"12.00cm\" height=\"9.00cm\""
            << "" << false;
        // The font is embedded as base64 data inside the SVG's style block; run() strips that
        // block before the word check.
        QTest::newRow("the SVG carries the faces of its font")
            << QStringList{"--export", "out.svg"} << 0 << "3 samples of Fe3CrAl.dat"
            << "out.svg"
            << "@font-face{font-family:\"DejaVu Sans\";font-weight:bold;font-style:normal;src:url("
               "data:font/ttf;base64,"
            << "" << false;
        // With no font found, the export still succeeds with exit code 0 and warns on standard
        // error. No @font-face may be written.
        QTest::newRow("without the font the SVG is written and the export says so")
            << QStringList{"--export", "out.svg"} << 0
            << "out.svg: DejaVu Sans: no font file found; the SVG names the font without "
               "carrying it"
            << "out.svg"
            << "data-name=\"Stevens\""
            << "font-face" << true;
        // A single number is not a size. The error cites the named sizes, such as single at 8.4
        // cm.
        QTest::newRow("a size that is none") << QStringList{"--size", "3", "--export", "out.png"}
                                             << 2 << "is not \"single\" (8.4 cm)"
                                             << ""
                                             << ""
                                             << "" << false;
        // 50 is below the accepted 72 to 1200 dpi, so the call fails with exit code 2.
        QTest::newRow("a resolution out of range")
            << QStringList{"--dpi", "50", "--export", "out.png"} << 2 << "from 72 to 1200"
            << ""
            << ""
            << "" << false;
        // One unknown extension rejects the whole call, so even the valid out.png must not be
        // written, as the check in run() confirms.
        QTest::newRow("a file of no known kind")
            << QStringList{"--export", "out.png", "--export", "out.txt"} << 2
            << ".png, .svg, .pdf, .tsv or .csv: 'out.txt'"
            << ""
            << ""
            << "" << false;
    }

    void run() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, saysPart);
        QFETCH(QString, file);
        QFETCH(QString, filePart);
        QFETCH(QString, notInFile);
        QFETCH(bool, noFonts);
        // A fresh folder for each row, so no file left by another row can satisfy a check.
        test::TempDir work;
        writeFixture(work.path());
        QProcess grapher;
        grapher.setWorkingDirectory(QString::fromStdString(work.path().string()));
        // Points FONTCONFIG_FILE at a configuration whose only font folder and cache folder are an
        // empty directory, so the grapher's font lookup finds no file.
        if (noFonts) {
            // A font configuration whose only folder is empty.
            std::filesystem::create_directory(work.path() / "no-fonts");
            std::ofstream(work.path() / "fonts.conf")
                << "<?xml version=\"1.0\"?>\n<fontconfig><dir>"
                << (work.path() / "no-fonts").string() << "</dir><cachedir>"
                << (work.path() / "no-fonts").string() << "</cachedir></fontconfig>\n";
            // Starts from the full system environment so that only this one variable differs.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("FONTCONFIG_FILE"),
                               QString::fromStdString((work.path() / "fonts.conf").string()));
            grapher.setProcessEnvironment(environment);
        }
        grapher.start(QStringLiteral(QARVELION_BIN_DIR "/qarvelion-grapher"),
                      args << QStringLiteral("Fe3CrAl_3.grf"));
        // A hang fails after 60 seconds instead of blocking the test run.
        QVERIFY(grapher.waitForFinished(60000));
        const QString says = QString::fromUtf8(grapher.readAllStandardError());
        QCOMPARE(grapher.exitCode(), exitCode);
        QVERIFY2(says.contains(saysPart), qPrintable(says));
        // An empty file column marks an error row. Only out.png is checked, the one file every
        // error row names.
        if (file.isEmpty()) {
            // Nothing is written when the arguments are wrong.
            QVERIFY(!std::filesystem::exists(work.path() / "out.png"));
            return;
        }
        std::string text = test::readFile(work.path() / file.toStdString());
        QVERIFY2(text.find(filePart.toStdString()) != std::string::npos, text.c_str());
        // The fonts' data is no text of the picture's.
        const std::size_t style = text.find("<style>");
        // Cuts the style block through its closing tag ("</style>" is 8 characters), so base64
        // font data cannot match the word check by chance.
        if (style != std::string::npos) text.erase(style, text.find("</style>") + 8 - style);
        if (!notInFile.isEmpty())
            QVERIFY2(!hasWord(text, notInFile.toStdString()), qPrintable(notInFile));
    }

    // At a journal's column width and a chosen resolution, the PNG is as
    // many pixels wide as the print needs and says its resolution.
    void printedPngsRecordTheirResolution_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("width");
        // 8.4 cm at 300 dpi: 8.4 / 2.54 × 300 = 992.1, rounded to 992 pixels.
        QTest::newRow("single column at 300 dpi") << "single" << 300 << 992;
        // 17.4 cm at 600 dpi: 17.4 / 2.54 × 600 = 4110.2, rounded to 4110.
        QTest::newRow("double column at 600 dpi") << "double" << 600 << 4110;
        // With --dpi alone the width is the double column's: 17.4 / 2.54 × 300 = 2055.1, rounded
        // to 2055.
        QTest::newRow("a resolution alone: double column") << "" << 300 << 2055;
    }
    void printedPngsRecordTheirResolution() {
        QFETCH(QString, size);
        QFETCH(int, dpi);
        QFETCH(int, width);
        test::TempDir work;
        writeFixture(work.path());
        QStringList args{"--dpi", QString::number(dpi), "--export", "out.png", "Fe3CrAl_3.grf"};
        // --size goes in front so the template name stays the last argument.
        if (!size.isEmpty()) args = QStringList{"--size", size} + args;
        QProcess grapher;
        grapher.setWorkingDirectory(QString::fromStdString(work.path().string()));
        grapher.start(QStringLiteral(QARVELION_BIN_DIR "/qarvelion-grapher"), args);
        QVERIFY(grapher.waitForFinished(60000));
        QCOMPARE(grapher.exitCode(), 0);
        const QImage png(QString::fromStdString((work.path() / "out.png").string()));
        QCOMPARE(png.width(), width);
        // PNG stores dots per metre; multiplying by 0.0254 gives dots per inch. For example, 300
        // dpi is stored as 11811, and 11811 × 0.0254 = 299.99, which rounds to 300.
        QCOMPARE(qRound(png.dotsPerMeterX() * 0.0254), dpi);
        QCOMPARE(qRound(png.dotsPerMeterY() * 0.0254), dpi);
    }

  private:
    // A word not inside a longer one ("nan", but not "dominant-baseline").
    static bool hasWord(const std::string& text, const std::string& word) {
        // Only ASCII letters count as joining, so a digit, hyphen, quote or space next to the
        // match still leaves it a whole word.
        auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        // Each search resumes one past the previous hit, so every occurrence is tried, overlapping
        // ones included.
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + 1)) {
            const bool before = at > 0 && letter(text[at - 1]);
            const bool after = at + word.size() < text.size() && letter(text[at + word.size()]);
            // For example, "nan" inside "dominant" has 'i' before it and is skipped, while ">nan<"
            // counts.
            if (!before && !after) return true;
        }
        return false;
    }

    // A Fe3+ - Cr - Al template with two field sets (Stevens shown as it
    // opens, Komatiites hidden), and three samples: one inside the field,
    // one of three values of 1e308, one outside.
    static void writeFixture(const std::filesystem::path& folder) {
        test::writeTemplateWithTwoSets(folder);
        test::writeFile(folder / "Fe3CrAl.dat",
                        "SampleNo      Fe3+          Cr            Al\r\n"
                        "inside        0.9           0.05          0.05\r\n"
                        "huge          1e308         1e308         1e308\r\n"
                        "outside       0.0           1.0           0.5\r\n");
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(GrapherCommandLineTest)
#include "grapher_command_line_test.moc"
