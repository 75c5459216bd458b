// Both grids under a dark desktop palette and under high-contrast palettes:
// every heading and cell is drawn with text that stands out from the
// background actually drawn behind it (the fixed block colours of the
// headings included), selected cells stay readable, and the toolbar icons
// stay visible on the window's background. The windows are painted by the
// Fusion style as on a desktop, and the pictures are what is judged.

#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <utility>

#include "test_config.h"
#include "ui/data_entry_window.h"
#include "ui/frozen_rows.h"
#include "ui/grid_view.h"
#include "ui/results_headings.h"
#include "ui/results_window.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace {

// Text this far from its background reads (the ratio asked of body text).
constexpr double kReadable = 4.5;
// Colours this far apart (RGB distance, 0 to 441) are told apart at a glance.
constexpr double kApart = 64.0;
// The share of an icon's outline that must stand apart from its background.
constexpr double kSeenShare = 0.75;

QPalette paletteOf(const QColor& window, const QColor& text, const QColor& base,
                   const QColor& button, const QColor& highlight, const QColor& highlightedText) {
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, text);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(125));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

enum class Theme { Dark, HighContrastBlack, HighContrastWhite };

QPalette paletteFor(Theme theme) {
    switch (theme) {
        case Theme::Dark:
            return paletteOf(QColor(53, 53, 53), QColor(230, 230, 230), QColor(35, 35, 35),
                             QColor(60, 60, 60), QColor(42, 130, 218), Qt::white);
        case Theme::HighContrastBlack:
            return paletteOf(Qt::black, Qt::white, Qt::black, Qt::black, QColor(26, 235, 255),
                             Qt::black);
        case Theme::HighContrastWhite:
            return paletteOf(Qt::white, Qt::black, Qt::white, Qt::white, QColor(55, 0, 110),
                             Qt::white);
    }
    return {};
}

double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double colourDistance(QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return std::sqrt(double(r * r + g * g + bl * bl));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QHash<QRgb, int> colourCounts(const QImage& picture, const QRect& area) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
    return counts;
}

// The colour that fills most of an area: the background drawn there.
QRgb mostCommon(const QHash<QRgb, int>& counts) {
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    return background;
}

QRgb backgroundOf(const QImage& picture, const QRect& area) {
    return mostCommon(colourCounts(picture, area));
}

// How far what is drawn in an area stands out from it: the contrast between
// the background drawn and the pixel farthest from it (the strongest stroke
// of the text).
double drawnContrast(const QImage& picture, const QRect& area) {
    const QHash<QRgb, int> counts = colourCounts(picture, area);
    const QRgb background = mostCommon(counts);
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), background));
    return best;
}

// Collects the areas whose text does not stand out enough.
struct Findings {
    QStringList faults;
    double weakest = 100.0;
    QString weakestArea;
    void judge(const QString& what, const QImage& picture, const QRect& area, double needed) {
        const double ratio = drawnContrast(picture, area);
        if (ratio < weakest) {
            weakest = ratio;
            weakestArea = what;
        }
        if (ratio < needed) faults << QStringLiteral("%1: %2").arg(what).arg(ratio, 0, 'f', 2);
    }
    void judgeShare(const QString& what, double share, double needed) {
        if (share < needed)
            faults << QStringLiteral("%1: %2% stands apart").arg(what).arg(qRound(share * 100));
    }
};

// The header sections shown whole that show a text, each judged inside its
// borders.
void judgeHeader(Findings& findings, const QString& name, QHeaderView* header) {
    const QImage picture = header->grab().toImage();
    const bool across = header->orientation() == Qt::Horizontal;
    const int extent = across ? header->width() : header->height();
    for (int section = header->logicalIndexAt(0); section >= 0 && section < header->count();
         ++section) {
        const int start = header->sectionViewportPosition(section);
        const int size = header->sectionSize(section);
        if (start + size > extent) break;  // only sections shown whole
        if (start < 0) continue;
        const QString text = header->model()->headerData(section, header->orientation()).toString();
        if (text.trimmed().isEmpty()) continue;
        const QRect area = across ? QRect(start, 0, size, header->height())
                                  : QRect(0, start, header->width(), size);
        findings.judge(QStringLiteral("%1 \"%2\"").arg(name, text), picture,
                       area.adjusted(3, 3, -3, -3), kReadable);
    }
}

// The cells shown whole of a table's first rows in view that show a text.
void judgeCells(Findings& findings, const QString& name, QTableView* view, int rows) {
    const QImage picture = view->viewport()->grab().toImage();
    const int firstRow = std::max(view->rowAt(0), 0);
    for (int row = firstRow; row < firstRow + rows && row < view->model()->rowCount(); ++row) {
        for (int column = std::max(view->columnAt(0), 0); column < view->model()->columnCount();
             ++column) {
            const QRect cell = view->visualRect(view->model()->index(row, column));
            if (cell.right() >= view->viewport()->width()) break;  // only cells shown whole
            if (cell.left() < 0) continue;
            const QModelIndex index = view->model()->index(row, column);
            if (index.data().toString().trimmed().isEmpty()) continue;
            const bool selected = view->selectionModel()->isSelected(index);
            findings.judge(QStringLiteral("%1 cell %2,%3%4 \"%5\"")
                               .arg(name)
                               .arg(row)
                               .arg(column)
                               .arg(selected ? QStringLiteral(" (selected)") : QString())
                               .arg(index.data().toString()),
                           picture, cell.adjusted(2, 2, -2, -2), kReadable);
        }
    }
}

// An icon is seen when its outline or its body stands apart from the
// toolbar behind it: of its rim (solid pixels next to clear ones) or of all
// its solid pixels, the greater share has a colour at least kApart from the
// background drawn there.
void judgeToolbar(Findings& findings, QToolBar* toolbar) {
    for (QAction* action : toolbar->actions()) {
        if (action->isSeparator() || action->icon().isNull()) continue;
        QWidget* button = toolbar->widgetForAction(action);
        const QImage shown = button->grab().toImage();
        const QRgb background = backgroundOf(shown, shown.rect());
        const QImage icon = action->icon()
                                .pixmap(toolbar->iconSize(), toolbar->devicePixelRatio())
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        const auto clear = [&](int x, int y) {
            return !icon.rect().contains(x, y) || qAlpha(icon.pixel(x, y)) < 128;
        };
        int rim = 0, rimApart = 0, solid = 0, solidApart = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QRgb pixel = icon.pixel(x, y);
                if (qAlpha(pixel) < 224) continue;
                const bool apart = colourDistance(pixel, background) >= kApart;
                ++solid;
                solidApart += apart;
                if (clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1)) {
                    ++rim;
                    rimApart += apart;
                }
            }
        }
        const double share =
            std::max(rim ? double(rimApart) / rim : 0.0, solid ? double(solidApart) / solid : 0.0);
        findings.judgeShare(QStringLiteral("icon \"%1\"").arg(action->toolTip()), share,
                            kSeenShare);
    }
}

}  // namespace

Q_DECLARE_METATYPE(Theme)

class ThemeContrastTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        original_ = QApplication::palette();
    }
    void cleanup() { QApplication::setPalette(original_); }

    void gridsReadUnderThePalette_data();
    void gridsReadUnderThePalette();

  private:
    QPalette original_;
};

void ThemeContrastTest::gridsReadUnderThePalette_data() {
    QTest::addColumn<Theme>("theme");
    QTest::addColumn<bool>("results");
    for (const auto& [name, theme] : {std::pair{"dark", Theme::Dark},
                                      std::pair{"high contrast black", Theme::HighContrastBlack},
                                      std::pair{"high contrast white", Theme::HighContrastWhite}}) {
        QTest::addRow("%s, analysis sheet", name) << theme << false;
        QTest::addRow("%s, results table", name) << theme << true;
    }
}

void ThemeContrastTest::gridsReadUnderThePalette() {
    QFETCH(Theme, theme);
    QFETCH(bool, results);
    QApplication::setPalette(paletteFor(theme));
    InTempFolder folder;
    FakeDesktop desk;
    DataEntryWindow entry(desk.context);
    desk.dialogs.answers.push_back(kExample);
    entry.menuAction(QStringLiteral("mnuOpenFile"))->trigger();
    entry.menuAction(QStringLiteral("mnuOpen"))->trigger();
    entry.menuAction(QStringLiteral("mnuOpen"))->trigger();

    QMainWindow* window = &entry;
    GridView* grid = entry.sheetView();
    if (results) {
        window = entry.resultsWindow();
        grid = entry.resultsWindow()->tableView();
    }
    window->resize(1100, 600);
    window->show();
    window->raise();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Part of the table selected, part not.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(2, 1));
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(2, 1), grid->model()->index(4, 6)),
        QItemSelectionModel::ClearAndSelect);
    QCoreApplication::processEvents();

    Findings findings;
    judgeHeader(findings, QStringLiteral("column heading"), grid->horizontalHeader());
    judgeHeader(findings, QStringLiteral("row heading"), grid->verticalHeader());
    judgeCells(findings, QStringLiteral("grid"), grid, 8);
    if (results) {
        // Scrolled into the sulfide block and down: the titles and the
        // corner that names the block, too.
        ResultsHeadings* headings = entry.resultsWindow()->tableHeadings();
        grid->horizontalScrollBar()->setValue(85);
        grid->verticalScrollBar()->setValue(6);
        QCoreApplication::processEvents();
        judgeHeader(findings, QStringLiteral("sulfide column heading"), grid->horizontalHeader());
        judgeHeader(findings, QStringLiteral("sulfide row heading"), grid->verticalHeader());
        judgeCells(findings, QStringLiteral("title row"), headings->titleRow(), 1);
        QLabel* corner = headings->blockCaption();
        QCOMPARE(corner->text(), QStringLiteral("Thiospinel"));
        findings.judge(QStringLiteral("corner"), corner->grab().toImage(),
                       corner->rect().adjusted(3, 3, -3, -3), kReadable);
    }
    judgeToolbar(findings, window->findChild<QToolBar*>());
    qInfo("weakest contrast: %.2f, %s", findings.weakest, qPrintable(findings.weakestArea));
    QVERIFY2(findings.faults.isEmpty(), qPrintable(findings.faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(ThemeContrastTest)
#include "theme_contrast_test.moc"
