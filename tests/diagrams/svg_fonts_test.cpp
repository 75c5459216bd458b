// The fonts an SVG picture carries: each face its texts use, cut down to the
// characters drawn (and printable ASCII), read back as a font that holds
// them; faces no text uses left out; a missing or unreadable font file said
// in words, the picture still written.

#include <gtest/gtest.h>
#include <hb.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "diagrams/svg_fonts.h"

namespace qarv {
namespace {

namespace fs = std::filesystem;

PlotScene sceneWith(const std::vector<std::pair<TextRole, std::string>>& texts) {
    PlotScene s;
    s.width = 400;
    s.height = 300;
    for (const auto& [role, text] : texts) s.texts.push_back({{10, 10}, text, role});
    return s;
}

std::string decodeBase64(std::string_view text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= 'A' && c <= 'Z') digit = c - 'A';
        if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
        if (c >= '0' && c <= '9') digit = c - '0' + 52;
        if (c == '+') digit = 62;
        if (c == '/') digit = 63;
        if (digit < 0) break;
        value = value << 6 | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(value >> bits & 0xFF);
        }
    }
    return out;
}

// The fonts of the style's @font-face rules, by their weight and style
// ("normal normal", "bold normal", "normal italic").
std::map<std::string, std::string> facesOf(const std::string& style) {
    std::map<std::string, std::string> faces;
    for (std::size_t at = 0; (at = style.find("@font-face{", at)) != std::string::npos; ++at) {
        const auto field = [&](const std::string& name) {
            const std::size_t from = style.find(name, at) + name.size();
            return style.substr(from, style.find(';', from) - from);
        };
        const std::size_t data = style.find("base64,", at) + 7;
        faces[field("font-weight:") + " " + field("font-style:")] =
            decodeBase64(std::string_view(style).substr(data, style.find(')', data) - data));
    }
    return faces;
}

// Whether the font maps every character of the text to a glyph.
bool drawsAll(const std::string& font, std::string_view text) {
    hb_blob_t* blob = hb_blob_create(font.data(), static_cast<unsigned>(font.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(face);
    bool all = hb_face_get_glyph_count(face) > 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(text, i, cp);
        hb_codepoint_t glyph = 0;
        all = all && length > 0 && hb_font_get_nominal_glyph(hbFont, cp, &glyph) && glyph != 0;
        i += length > 0 ? length : 1;
    }
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return all;
}

const FontFiles& systemFonts() {
    static const FontFiles files = findFontFiles(kPictureFontFamily);
    return files;
}

TEST(SvgFonts, TheSystemHasThePictureFontsRegularAndBoldFace) {
    // scripts/install-deps.sh installs them; without them no face is carried.
    EXPECT_FALSE(systemFonts().files[0].empty());
    EXPECT_FALSE(systemFonts().files[1].empty());
    EXPECT_EQ(findFontFiles("No Such Family Of Qarvelion").files,
              (std::array<fs::path, kTextFaceCount>{}));
}

TEST(SvgFonts, EachFaceUsedIsCarriedWithTheCharactersItDraws) {
    const std::string title = "Fe³⁺ – Cr – Al Diagram";
    const std::string source = "[Stevens (1944)] Ⅳ";
    const std::string tick = "0.5 ± 1·10⁻³";
    const PlotScene scene = sceneWith(
        {{TextRole::Title, title}, {TextRole::Source, source}, {TextRole::TickLabel, tick}});
    const EmbeddedFonts fonts = embedFonts(scene, systemFonts());
    ASSERT_TRUE(fonts.problems.empty()) << fonts.problems.front();
    const std::map<std::string, std::string> faces = facesOf(fonts.style);
    ASSERT_EQ(faces.size(), systemFonts().files[2].empty() ? 2u : 3u) << fonts.style.substr(0, 200);
    EXPECT_TRUE(drawsAll(faces.at("bold normal"), title + " typed afterwards: ~{}"));
    EXPECT_TRUE(drawsAll(faces.at("normal normal"), tick + " typed afterwards: ~{}"));
    if (faces.count("normal italic") != 0) {
        EXPECT_TRUE(drawsAll(faces.at("normal italic"), source));
    }
    // Cut down: a small part of the font file.
    EXPECT_LT(faces.at("normal normal").size() * 10, fs::file_size(systemFonts().files[0]));
    // Only what was drawn and ASCII: the regular face lacks the title's dash.
    EXPECT_FALSE(drawsAll(faces.at("normal normal"), "–"));

    const std::string svg = writeSvg(scene, fonts.style);
    const std::size_t svgStart = svg.find("<svg ");
    EXPECT_EQ(svg.find("<style>\n@font-face{font-family:\"DejaVu Sans\";"),
              svg.find('>', svgStart) + 2);
}

TEST(SvgFonts, AFaceNoTextUsesIsLeftOut) {
    const EmbeddedFonts fonts = embedFonts(
        sceneWith({{TextRole::AxisTitle, "Cr/(Cr+Al)"}, {TextRole::Legend, "12 samples"}}),
        systemFonts());
    EXPECT_TRUE(fonts.problems.empty());
    const std::map<std::string, std::string> faces = facesOf(fonts.style);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces.begin()->first, "normal normal");
}

// Faces that cannot be carried: each is said, and a bold or italic face
// stands in for itself only where the regular one is carried.
struct MissingFaceCase {
    const char* name;
    bool regularFound;  // the system's regular face, or a file that is no font
    std::vector<std::string> problems;
    std::size_t facesCarried;
};

void PrintTo(const MissingFaceCase& c, std::ostream* os) {
    *os << c.name;
}

class SvgFontsMissing : public ::testing::TestWithParam<MissingFaceCase> {};

TEST_P(SvgFontsMissing, AreSaidAndThePictureIsStillWritten) {
    const MissingFaceCase& c = GetParam();
    const fs::path notAFont = fs::temp_directory_path() / "qarvelion-svg-fonts-not-a-font.ttf";
    std::ofstream(notAFont) << "not a font\n";
    FontFiles files;
    files.family = "DejaVu Sans";
    files.files = {c.regularFound ? systemFonts().files[0] : notAFont, fs::path{},
                   "/no/such/folder/font.ttf"};
    const PlotScene scene =
        sceneWith({{TextRole::TickLabel, "1"}, {TextRole::Title, "T"}, {TextRole::Source, "S"}});
    const EmbeddedFonts fonts = embedFonts(scene, files);
    fs::remove(notAFont);
    std::vector<std::string> expected;
    for (const std::string& p : c.problems) {
        std::string line = p;
        const std::size_t at = line.find("NOT_A_FONT");
        if (at != std::string::npos) line.replace(at, 10, notAFont.string());
        expected.push_back(line);
    }
    EXPECT_EQ(fonts.problems, expected);
    EXPECT_EQ(facesOf(fonts.style).size(), c.facesCarried);
    if (c.facesCarried == 0) {
        EXPECT_EQ(writeSvg(scene, fonts.style), writeSvg(scene));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, SvgFontsMissing,
    ::testing::Values(
        MissingFaceCase{"NoRegularFace",
                        false,
                        {"DejaVu Sans: NOT_A_FONT holds no font that can be embedded; the SVG "
                         "names the font without carrying it",
                         "DejaVu Sans Bold: no font file found; the SVG names the font without "
                         "carrying it",
                         "DejaVu Sans Italic: cannot read /no/such/folder/font.ttf; the SVG names "
                         "the font without carrying it"},
                        0},
        MissingFaceCase{"RegularFaceOnly",
                        true,
                        {"DejaVu Sans Bold: no font file found; its texts are drawn from the "
                         "regular face by the program showing the SVG",
                         "DejaVu Sans Italic: cannot read /no/such/folder/font.ttf; its texts are "
                         "drawn from the regular face by the program showing the SVG"},
                        1}),
    [](const ::testing::TestParamInfo<MissingFaceCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace qarv
