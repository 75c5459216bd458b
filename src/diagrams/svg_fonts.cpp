/*
 * Finds the font files of a family's faces through fontconfig and carries the faces a plot scene
 * uses inside the SVG. findFontFiles comes first: matchFace asks fontconfig for each face and
 * keeps the file only when the best match is that family with the asked weight and slant.
 * embedFonts then collects each used face's code points from the scene's texts and legend, adds
 * printable ASCII, and cuts the file down with HarfBuzz subsetting. It base64-encodes the result
 * into one @font-face rule per face, and reports each face it could not embed in problems instead.
 */
#include "diagrams/svg_fonts.h"

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>

#include "common/text_encoding.h"

namespace qarv {
namespace {

// Both tables are indexed by the TextFace value the loops cast from the index: regular 0, bold 1,
// italic 2. A name is appended to the family, giving for example "DejaVu Sans Bold".
constexpr std::array<std::string_view, kTextFaceCount> kFaceNames = {"", " Bold", " Italic"};
constexpr std::array<std::string_view, kTextFaceCount> kFaceRules = {
    "font-weight:normal;font-style:normal", "font-weight:bold;font-style:normal",
    "font-weight:normal;font-style:italic"};

// The file of one face, or empty where the best match is another family or
// another face.
std::filesystem::path matchFace(const std::string& family, TextFace face) {
    FcPattern* wanted = FcPatternCreate();
    if (wanted == nullptr) return {};
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(wanted, FC_WEIGHT,
                        face == TextFace::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(wanted, FC_SLANT,
                        face == TextFace::Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(wanted, FC_SCALABLE, FcTrue);
    // Substitution fills in the configured defaults so the match is made against a complete
    // pattern; the best match can still be another family or face, which the checks below catch.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    if (match == nullptr) return {};
    std::filesystem::path file;
    bool familyFound = false;
    FcChar8* name = nullptr;
    // A match may list several family names; any one equal to the asked family, ignoring case,
    // counts as found.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        familyFound =
            familyFound ||
            FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // Demibold and heavier count as bold, and any slant but roman counts as slanted. An italic
    // request answered by the regular face therefore leaves faceFound false and the path empty.
    const bool bold = weight >= FC_WEIGHT_DEMIBOLD;
    const bool slanted = slant != FC_SLANT_ROMAN;
    const bool faceFound =
        bold == (face == TextFace::Bold) && slanted == (face == TextFace::Italic);
    FcChar8* path = nullptr;
    if (familyFound && faceFound && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
    return file;
}

std::string base64(const char* data, std::size_t size) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters per started group of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const auto byte = [&](std::size_t k) {
            return k < size ? static_cast<std::uint32_t>(static_cast<unsigned char>(data[k])) : 0u;
        };
        // Bytes past the end read as zero; their digits become '=' below, so a last group of one
        // byte ends in "==".
        const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < size ? kDigits[v >> 6 & 63] : '=';
        out += i + 2 < size ? kDigits[v & 63] : '=';
    }
    return out;
}

template <typename T, void (*Destroy)(T*)>
struct HbDeleter {
    void operator()(T* p) const { Destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using SubsetInput =
    std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;

// The font file cut down to the glyphs of the code points, as the bytes of
// a font file; empty, with `why`, where that cannot be done.
std::string subsetOf(const std::filesystem::path& file, const std::set<char32_t>& codePoints,
                     std::string& why) {
    const Blob blob(hb_blob_create_from_file_or_fail(file.c_str()));
    if (!blob) {
        why = "cannot read " + file.string();
        return {};
    }
    const Face face(hb_face_create(blob.get(), 0));
    // A file HarfBuzz cannot read as a font gives a face without glyphs, which is caught here
    // rather than at subsetting.
    if (hb_face_get_glyph_count(face.get()) == 0) {
        why = file.string() + " holds no font that can be embedded";
        return {};
    }
    const SubsetInput input(hb_subset_input_create_or_fail());
    if (!input) {
        why = "out of memory";
        return {};
    }
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (char32_t cp : codePoints) hb_set_add(unicodes, cp);
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
    const Face subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset) {
        why = "cannot cut " + file.string() + " down to the characters drawn";
        return {};
    }
    // The data belongs to the subset face's blob, so it is copied into the returned string before
    // blob and faces are destroyed on return.
    const Blob bytes(hb_face_reference_blob(subset.get()));
    unsigned int length = 0;
    const char* data = hb_blob_get_data(bytes.get(), &length);
    return std::string(data, length);
}

void addCodePoints(std::set<char32_t>& to, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(text, i, cp);
        // An undecodable byte is skipped on its own so that the loop always advances.
        if (length == 0) {
            ++i;
            continue;
        }
        to.insert(cp);
        i += length;
    }
}

}  // namespace

FontFiles findFontFiles(const std::string& family) {
    FontFiles found;
    found.family = family;
    // Without fontconfig every face stays empty, and embedFonts reports each used face as not
    // found.
    if (FcInit() == FcFalse) return found;
    for (int face = 0; face < kTextFaceCount; ++face)
        found.files[face] = matchFace(family, static_cast<TextFace>(face));
    return found;
}

EmbeddedFonts embedFonts(const PlotScene& scene, const FontFiles& files) {
    // The characters each face draws; a face no text uses is left out.
    std::array<std::set<char32_t>, kTextFaceCount> drawn;
    std::array<bool, kTextFaceCount> used{};
    const auto draw = [&](TextFace face, std::string_view text) {
        const auto f = static_cast<std::size_t>(face);
        used[f] = true;
        addCodePoints(drawn[f], text);
    };
    // Scene texts take the face of their role; legend entries always use the regular face.
    for (const SceneText& t : scene.texts) draw(textFace(t.role), t.text);
    for (const LegendEntry& e : scene.legend) draw(TextFace::Regular, e.text);

    EmbeddedFonts fonts;
    std::string rules;
    for (std::size_t f = 0; f < drawn.size(); ++f) {
        if (!used[f]) continue;
        const std::string face = files.family + std::string(kFaceNames[f]);
        // A bold or italic face stands in for itself only where the regular
        // one is carried.
        const std::string stand =
            f == 0 || rules.empty()
                ? "; the SVG names the font without carrying it"
                : "; its texts are drawn from the regular face by the program showing the SVG";
        if (files.files[f].empty()) {
            fonts.problems.push_back(face + ": no font file found" + stand);
            continue;
        }
        // The printable ASCII characters too, so that a label can be edited.
        for (char32_t cp = 0x20; cp < 0x7F; ++cp) drawn[f].insert(cp);
        std::string why;
        const std::string bytes = subsetOf(files.files[f], drawn[f], why);
        if (bytes.empty()) {
            fonts.problems.push_back(face + ": " + why + stand);
            continue;
        }
        // Subset bytes starting with the "OTTO" tag are an OpenType font with CFF outlines;
        // anything else is labelled TrueType in both the data type and the format hint.
        const bool openType = bytes.compare(0, 4, "OTTO") == 0;
        rules += "@font-face{font-family:\"" + files.family + "\";" + std::string(kFaceRules[f]) +
                 ";src:url(data:font/" + (openType ? "otf" : "ttf") + ";base64," +
                 base64(bytes.data(), bytes.size()) + ") format(\"" +
                 (openType ? "opentype" : "truetype") + "\")}\n";
    }
    // When no face could be embedded, style stays empty and the SVG only names the family.
    if (!rules.empty()) fonts.style = "<style>\n" + rules + "</style>\n";
    return fonts;
}

}  // namespace qarv
