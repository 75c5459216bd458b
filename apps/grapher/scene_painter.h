#pragma once
// Paints a diagram scene with QPainter, and writes it to PNG, SVG or PDF.

#include <QPen>
#include <QString>
#include <QStringList>

#include "diagrams/diagram_export.h"
#include "diagrams/diagram_plot.h"

class QPainter;

namespace qarv::grapher {

// Paints the scene in its own units; the caller sets up any scaling.
void paintScene(QPainter& painter, const PlotScene& scene);

// A field layer's pen at that width: its colour, and its dash pattern as the
// SVG draws it (fieldDashes, scaled to the pen's width).
QPen fieldLayerPen(int colour, qreal width);

// Pictures, and the field-membership table (written by the command line).
enum class ExportFormat { Png, Svg, Pdf, Tsv, Csv, Unknown };
// From the file name's extension, case-insensitively.
ExportFormat exportFormatOf(const QString& fileName);

// Writes the scene; false with a reason on failure. A printed scene
// (widthCm > 0) is written at that width: PNG at `dpi` (300 when 0), PDF
// on a page of its size, SVG with its size in cm. A screen scene is written
// as PNG at twice its size (recorded as 144 dpi), as PDF with a unit per
// point. The PNG records its resolution; the SVG carries the faces of its
// font it uses, cut down to the characters drawn, and `remarks` (where
// given) receives a line for each face it could not carry.
bool exportScene(const PlotScene& scene, const QString& fileName, QString* error, int dpi = 0,
                 QStringList* remarks = nullptr);

}  // namespace qarv::grapher
