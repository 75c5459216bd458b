/*
 * Paints a plot scene with QPainter and writes it out as PNG, SVG or PDF. paintScene draws in a
 * fixed order, each layer over the last: a white background, straight lines grouped by role, field
 * contour polylines, texts, the legend, and sample markers last. exportScene picks the format from
 * the file extension and writes into a QSaveFile that replaces the target only on commit. SVG
 * comes from writeSvg with embedded fonts. PNG and PDF are painted by paintScene under a scale
 * chosen from the scene's printed width. fieldLayerPen turns SVG dash lengths into Qt's pen-width
 * units, so painted dashes match the SVG ones.
 */
#include "scene_painter.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

#include "diagrams/svg_fonts.h"

namespace qarv::grapher {
namespace {

QPointF toQt(const ScenePoint& p) {
    return {p.x, p.y};
}

// One fixed pen per stroke role; the final return covers any value outside the four cases.
QPen penFor(StrokeRole role) {
    switch (role) {
        case StrokeRole::Frame:
            return QPen(QColor(0, 0, 0), 1.3, Qt::SolidLine, Qt::SquareCap);
        case StrokeRole::Grid:
            return QPen(QColor(200, 200, 200), 0.7);
        case StrokeRole::Tick:
            return QPen(QColor(0, 0, 0), 1.0);
        case StrokeRole::Field:
            return QPen(QColor(31, 78, 156), 1.4);
    }
    return QPen(Qt::black);
}

// A field layer's colour; the first colour for an outline without a layer.
QColor layerColour(const PlotScene& scene, int layer) {
    // A negative layer, or one past the end of scene.layers, falls back to colour 0.
    const int colour = layer >= 0 && static_cast<std::size_t>(layer) < scene.layers.size()
                           ? scene.layers[static_cast<std::size_t>(layer)].colour
                           : 0;
    // fieldColour gives a string_view, so its length is passed explicitly rather than relying on a
    // terminator.
    return QColor(QString::fromLatin1(fieldColour(colour).data(),
                                      static_cast<qsizetype>(fieldColour(colour).size())));
}

// As the SVG draws them: the outer (90 %) contours dashed and thinner.
QPen fieldPen(const PlotScene& scene, int layer, int contour) {
    // Same out-of-range fallback to colour 0 as layerColour.
    const int colour = layer >= 0 && static_cast<std::size_t>(layer) < scene.layers.size()
                           ? scene.layers[static_cast<std::size_t>(layer)].colour
                           : 0;
    QPen pen = fieldLayerPen(colour, 1.4);
    pen.setJoinStyle(Qt::RoundJoin);
    // This replaces any dash pattern fieldLayerPen set, so every outer contour uses the same 5-3
    // dashes whatever its layer.
    if (contour >= 90) {
        pen.setWidthF(1.0);
        pen.setDashPattern({5, 3});  // in pen widths: 5 and 3 units at width 1
    }
    return pen;
}

QFont fontFor(const SceneText& t) {
    QFont font(QString::fromLatin1(kPictureFontFamily));
    font.setStyleHint(QFont::SansSerif);
    // Rounds the size to the nearest pixel, with a minimum of 1: 9.4 gives 9, and 0.3 gives 0,
    // which becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(t.size + 0.5)));
    font.setBold(textFace(t.role) == TextFace::Bold);
    font.setItalic(textFace(t.role) == TextFace::Italic);
    return font;
}

// Every role not listed here is drawn black.
QColor textColour(TextRole role) {
    switch (role) {
        case TextRole::FieldLabel:
            return QColor(31, 78, 156);
        case TextRole::Message:
            return QColor(139, 0, 0);
        case TextRole::SampleName:
            return QColor(51, 51, 51);
        default:
            return QColor(0, 0, 0);
    }
}

void paintText(QPainter& painter, const PlotScene& scene, const SceneText& t) {
    const QFont font = fontFor(t);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromStdString(t.text);
    // The measured advance sets the anchor offset: with width 40, Middle starts at -20 and End at
    // -40.
    const double width = metrics.horizontalAdvance(text);
    double dx = 0;
    if (t.anchor == TextAnchor::Middle) dx = -width / 2;
    if (t.anchor == TextAnchor::End) dx = -width;
    // Puts the text's vertical centre on the anchor: with ascent 10 and descent 2 the baseline
    // sits 4 below, so the glyphs span -6 to +6.
    const double baseline = (metrics.ascent() - metrics.descent()) / 2;
    // The save/restore pair keeps this text's font, pen, translation and rotation from leaking
    // into later items.
    painter.save();
    painter.setFont(font);
    painter.setPen(t.role == TextRole::FieldLabel ? layerColour(scene, t.layer)
                                                  : textColour(t.role));
    // Translating before rotating makes the rotation turn about the anchor point, and dx then runs
    // along the rotated text direction.
    painter.translate(t.at.x, t.at.y);
    if (t.angle != 0) painter.rotate(t.angle);
    painter.drawText(QPointF(dx, baseline), text);
    painter.restore();
}

// A sample's marker: filled, or hollow where it cannot be placed.
void paintMarker(QPainter& painter, const ScenePoint& at, bool hollow) {
    // Hollow markers get a red outline and no fill; the others get a red fill with a thin black
    // rim.
    if (hollow) {
        painter.setPen(QPen(QColor(192, 57, 43), 1.5));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(QPen(Qt::black, 0.8));
        painter.setBrush(QColor(192, 57, 43));
    }
    painter.drawEllipse(toQt(at), kMarkerRadius, kMarkerRadius);
}

}  // namespace

QPen fieldLayerPen(int colour, qreal width) {
    const std::string_view hex = fieldColour(colour);
    // Flat ends, as SVG draws them: square ones would close the gaps.
    QPen pen(QColor(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size()))), width,
             Qt::SolidLine, Qt::FlatCap);
    const QString dashes = QString::fromLatin1(fieldDashes(colour));
    // An empty dash string leaves the pen solid.
    if (!dashes.isEmpty()) {
        // Qt counts dashes in pen widths, SVG in drawing units.
        QList<qreal> pattern;
        // Each space-separated length is divided by the width: "6 3" at width 1.4 becomes about
        // 4.29 and 2.14 pen widths, i.e. 6 and 3 drawing units.
        for (const QString& length : dashes.split(QLatin1Char(' ')))
            pattern.push_back(length.toDouble() / width);
        pen.setDashPattern(pattern);
    }
    return pen;
}

void paintScene(QPainter& painter, const PlotScene& scene) {
    // Saving here keeps the render hints and the final brush and pen from reaching the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(0, 0, scene.width, scene.height), Qt::white);
    // Grid goes first, so ticks and then the frame are drawn over it; each pass scans every line
    // for its role.
    for (StrokeRole role : {StrokeRole::Grid, StrokeRole::Tick, StrokeRole::Frame}) {
        painter.setPen(penFor(role));
        for (const SceneLine& l : scene.lines)
            if (l.role == role) painter.drawLine(toQt(l.from), toQt(l.to));
    }
    // Contour polylines are outlines only.
    painter.setBrush(Qt::NoBrush);
    for (const ScenePolyline& p : scene.polylines) {
        painter.setPen(fieldPen(scene, p.layer, p.contour));
        QPolygonF poly;
        for (const ScenePoint& pt : p.points) poly << toQt(pt);
        painter.drawPolyline(poly);
    }
    for (const SceneText& t : scene.texts) paintText(painter, scene, t);
    // Layer entries draw a solid swatch (the inner-contour pen) and, when the layer has contours,
    // a second, dashed swatch one gap to the right. More entries draw text only; the other symbols
    // draw a marker.
    for (const LegendEntry& e : scene.legend) {
        if (e.symbol == LegendSymbol::Layer) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(fieldPen(scene, e.layer, 50));
            painter.drawLine(QPointF(e.at.x, e.at.y), QPointF(e.at.x + kLegendSwatch, e.at.y));
            if (e.contours) {
                const double x = e.at.x + kLegendSwatch + kLegendSwatchGap;
                painter.setPen(fieldPen(scene, e.layer, 90));
                painter.drawLine(QPointF(x, e.at.y), QPointF(x + kLegendSwatch, e.at.y));
            }
        } else if (e.symbol != LegendSymbol::More) {
            // Centres the marker one unit plus its radius right of the entry point, so its left
            // edge sits just past e.at.x.
            paintMarker(painter, {e.at.x + kMarkerRadius + 1, e.at.y},
                        e.symbol == LegendSymbol::HollowMarker);
        }
        SceneText text{e.textAt, e.text, TextRole::Legend, TextAnchor::Start, kLegendTextSize};
        paintText(painter, scene, text);
    }
    // Markers are drawn last so no line or text covers them; off-scale samples are hollow.
    for (const SceneMarker& m : scene.markers) paintMarker(painter, m.at, m.offScale);
    painter.restore();
}

ExportFormat exportFormatOf(const QString& fileName) {
    // Only the part after the last dot counts, lower-cased: "a.tar.PNG" gives Png.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png")) return ExportFormat::Png;
    if (suffix == QLatin1String("svg")) return ExportFormat::Svg;
    if (suffix == QLatin1String("pdf")) return ExportFormat::Pdf;
    if (suffix == QLatin1String("tsv")) return ExportFormat::Tsv;
    if (suffix == QLatin1String("csv")) return ExportFormat::Csv;
    return ExportFormat::Unknown;
}

bool exportScene(const PlotScene& scene, const QString& fileName, QString* error, int dpi,
                 QStringList* remarks) {
    // Stores the reason when the caller asked for one, and yields false for the return.
    auto failed = [&](const QString& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    const ExportFormat format = exportFormatOf(fileName);
    // Tsv and Csv are recognised by exportFormatOf but cannot be written here.
    if (format != ExportFormat::Png && format != ExportFormat::Svg && format != ExportFormat::Pdf)
        return failed(
            QStringLiteral("'%1': the file name must end in .png, .svg or .pdf").arg(fileName));

    // Written under a temporary name and put in place when complete.
    QSaveFile file(fileName);
    // Any early return below leaves the QSaveFile uncommitted, so an existing file by that name is
    // left untouched.
    if (!file.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("cannot write '%1': %2").arg(fileName, file.errorString()));
    if (format == ExportFormat::Svg) {
        const EmbeddedFonts fonts = embedFonts(scene, findFontFiles(kPictureFontFamily));
        if (remarks != nullptr) {
            for (const std::string& problem : fonts.problems)
                remarks->append(QString::fromStdString(problem));
        }
        const std::string svg = writeSvg(scene, fonts.style);
        // The write result is not checked here; QSaveFile reports write errors when commit is
        // called.
        file.write(svg.data(), static_cast<qint64>(svg.size()));
    } else if (format == ExportFormat::Png) {
        // A screen scene always uses kScreenPngDpi and a scale of 2. A printed scene with dpi 0 or
        // below uses kPrintDpi[0]. For example, 12 cm at 300 dpi over a width of 600 gives 12 /
        // 2.54 * 300 / 600 ≈ 2.362 pixels per unit.
        const bool printed = scene.widthCm > 0;
        if (!printed) dpi = kScreenPngDpi;
        if (dpi <= 0) dpi = kPrintDpi[0];
        const double scale = printed ? scene.widthCm / 2.54 * dpi / scene.width : 2.0;
        // Rounded to the nearest pixel: 600 × 2.362 ≈ 1417.3 gives 1417.
        QImage image(static_cast<int>(scene.width * scale + 0.5),
                     static_cast<int>(scene.height * scale + 0.5), QImage::Format_RGB32);
        // Fails when the image cannot be allocated, for example for a zero or very large size.
        if (image.isNull())
            return failed(QStringLiteral("cannot make a picture of %1 x %2 pixels for '%3'")
                              .arg(static_cast<int>(scene.width * scale + 0.5))
                              .arg(static_cast<int>(scene.height * scale + 0.5))
                              .arg(fileName));
        // Converts dots per inch to dots per metre: 300 dpi gives 11811.
        const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.scale(scale, scale);
            paintScene(painter, scene);
        }
        if (!image.save(&file, "PNG"))
            return failed(QStringLiteral("cannot write '%1' as PNG").arg(fileName));
    } else {
        QPdfWriter pdf(&file);
        // At 72 dpi one device unit is one point, so the page size and the scale below are both in
        // points.
        pdf.setResolution(72);
        // A unit per point, or the printed width.
        const double scale = scene.widthCm > 0 ? scene.widthCm * kPointsPerCm / scene.width : 1.0;
        pdf.setPageSize(
            QPageSize(QSizeF(scene.width * scale, scene.height * scale), QPageSize::Point));
        // Zero margins make the page exactly the scaled scene.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        pdf.setCreator(QStringLiteral("qarvelion-grapher"));
        QPainter painter;
        if (!painter.begin(&pdf))
            return failed(QStringLiteral("cannot write '%1' as PDF").arg(fileName));
        painter.scale(scale, scale);
        paintScene(painter, scene);
        // end() finishes the PDF stream before commit moves the file into place.
        painter.end();
    }
    if (!file.commit())
        return failed(QStringLiteral("cannot write '%1': %2").arg(fileName, file.errorString()));
    return true;
}

}  // namespace qarv::grapher
