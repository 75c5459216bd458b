/*
 * Supplies the style callbacks and layout helpers that the two grid views use. Each GridStyle
 * lambda answers the background, foreground and alignment roles for a cell given in grid
 * coordinates, reading colours and alignments either from the analysis sheet or from the fixed
 * results column table. A cell that draws its own colour also gets a black or white text colour,
 * chosen by sRGB contrast, so its text reads whatever the desktop palette is. Alignment otherwise
 * falls back to the spreadsheet rule: numbers to the right, text to the left. Column widths are
 * copied into the view in twips, and the number separators come from the current locale.
 */
#include "ui/sheet_style.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFontDatabase>
#include <QLocale>
#include <QPalette>
#include <cmath>

#include "results/results_layout.h"
#include "ui/grid_view.h"

namespace qarv::ui {
namespace {

QColor colourOf(const Rgb& rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

// General gives an empty QVariant, so the view uses its own default alignment for that cell.
QVariant alignmentOf(CellAlignment alignment) {
    switch (alignment) {
        case CellAlignment::Centre:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case CellAlignment::Left:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        case CellAlignment::General:
            break;
    }
    return {};
}

// The grid's general alignment: text to the left, numbers to the right.
QVariant generalAlignment(const std::string& text) {
    bool number = false;
    QString::fromStdString(text).trimmed().toDouble(&number);
    return QVariant::fromValue(
        Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
}

// A fixed background with the text colour that reads on it, for the
// background and foreground roles; nothing for the other roles.
QVariant fixedColourRole(const std::optional<Rgb>& colour, int role) {
    // No fixed colour means neither role is set, so the view's palette applies to both background
    // and text.
    if (!colour) return {};
    const QColor background = colourOf(*colour);
    // Any role other than the background gets the text brush; callers pass only the background and
    // foreground roles.
    if (role == Qt::BackgroundRole) return QBrush(background);
    return QBrush(readableTextOn(background));
}

// Relative luminance of a colour as seen on screen (sRGB).
double luminance(const QColor& colour) {
    // The sRGB transfer curve turns each 0-1 channel into linear light before the channels are
    // weighted.
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

}  // namespace

QColor readableTextOn(const QColor& background) {
    // Contrast ratios (L1 + 0.05) / (L2 + 0.05) against black and white.
    const double l = luminance(background);
    // Ties go to black. For example, mid grey (0.5 on each channel) has a luminance of about
    // 0.214, which gives a contrast of 5.28 against black and 3.98 against white, so its text is
    // black. The switch to white text comes at a luminance of about 0.18.
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

QFont gridFont() {
    // The first installed family in this order wins, at the grid's fixed point size.
    for (const char* family : {"Arial Narrow", "Liberation Sans Narrow"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            QFont font(QString::fromLatin1(family));
            font.setPointSizeF(9.75);
            return font;
        }
    }
    // Neither narrow face is installed: the application font, made semi-condensed, stands in at
    // the same size.
    QFont font = QApplication::font();
    font.setStretch(QFont::SemiCondensed);
    font.setPointSizeF(9.75);
    return font;
}

GridStyle analysisSheetStyle() {
    return [](const TextGrid& grid, int row, int column, int role) -> QVariant {
        // Precondition: the grid this style is given must be an AnalysisSheet, because the cast is
        // not checked.
        const auto& sheet = static_cast<const AnalysisSheet&>(grid);
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole)
            return fixedColourRole(sheet.cellColour(row, column), role);
        if (role == Qt::TextAlignmentRole) {
            // A cell's own alignment comes first, then its column's (for data cells only, and not
            // when it is General), then the general rule by text.
            if (const auto alignment = sheet.cellAlignment(row, column))
                return alignmentOf(*alignment);
            // Row 0 and column 0 are the fixed heading cells, so they skip the column's alignment.
            if (row > 0 && column > 0) {
                if (const auto alignment = sheet.columnAlignment(column)) {
                    if (*alignment != CellAlignment::General) return alignmentOf(*alignment);
                }
            }
            return generalAlignment(sheet.text(row, column));
        }
        return {};
    };
}

GridStyle resultsTableStyle() {
    return [](const TextGrid& grid, int row, int column, int role) -> QVariant {
        // Columns outside the results layout get no style at all.
        if (column < 0 || column >= kResultColumnCount) return {};
        const ResultColumn& layout = resultColumns()[column];
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole)
            return row == 0 ? fixedColourRole(layout.numberColour, role) : QVariant();
        if (role == Qt::TextAlignmentRole) {
            // In the number row, column 0 sits to the left and every other number is centred.
            if (row == 0) {
                return column == 0 ? alignmentOf(CellAlignment::Left)
                                   : alignmentOf(CellAlignment::Centre);
            }
            // Row 1 holds the column titles, which have their own alignment in the layout.
            if (row == 1 && layout.kind != ResultKind::Unused)
                return alignmentOf(layout.titleAlignment);
            if (layout.kind != ResultKind::Unused) return alignmentOf(layout.alignment);
            // Unused columns have no layout alignment, so their text follows the general rule.
            return generalAlignment(grid.text(row, column));
        }
        return {};
    };
}

void applyColumnLayout(GridView& view, const AnalysisSheet& sheet) {
    // The loop starts at column 1, so the fixed column 0 keeps the view's width; columns without a
    // width of their own keep the view's default.
    for (int c = 1; c < sheet.columnCount(); ++c) {
        if (const auto width = sheet.columnWidth(c)) view.setColumnWidthTwips(c, *width);
    }
}

void applyResultsColumnLayout(GridView& view) {
    const auto& columns = resultColumns();
    // Here column 0 is included, and columns with no width in the layout keep the default.
    for (int c = 0; c < kResultColumnCount; ++c) {
        if (columns[c].width) view.setColumnWidthTwips(c, *columns[c].width);
    }
}

NumberFormatSettings regionalNumberSettings() {
    const QLocale locale;
    NumberFormatSettings settings;
    // An empty separator from the locale leaves the default of NumberFormatSettings in place.
    if (!locale.groupSeparator().isEmpty())
        settings.groupSeparator = locale.groupSeparator().toStdString();
    if (!locale.decimalPoint().isEmpty())
        settings.decimalSeparator = locale.decimalPoint().toStdString();
    return settings;
}

}  // namespace qarv::ui
