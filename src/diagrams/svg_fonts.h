#pragma once
// The font of a diagram's SVG picture carried inside the picture, so that it
// looks the same on a machine without the font: each face its texts use
// (regular, bold, italic) is cut down to the characters it draws, and to the
// printable ASCII ones so that a label can be edited, and written as an
// @font-face rule with the font file inline.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "diagrams/diagram_plot.h"

namespace qarv {

// The family the pictures are drawn in (as the window, PNG and PDF draw
// them), and the first one the SVG names.
inline constexpr const char* kPictureFontFamily = "DejaVu Sans";

// A family's font files, one for each face (in TextFace order); a face
// whose file was not found is empty.
struct FontFiles {
    std::string family;
    std::array<std::filesystem::path, kTextFaceCount> files;
};

// The files of the family's faces as the system's font configuration finds
// them. A face is left empty where the best match is another family, or
// the regular face standing in for a bold or italic one.
FontFiles findFontFiles(const std::string& family);

struct EmbeddedFonts {
    std::string style;  // a <style> element for writeSvg, or empty
    // For each face the texts use that could not be embedded, why, in
    // words: "DejaVu Sans Bold: no font file found (the bold texts use ...)".
    std::vector<std::string> problems;
};

// The @font-face rules of the faces the scene's texts use.
EmbeddedFonts embedFonts(const PlotScene& scene, const FontFiles& files);

}  // namespace qarv
