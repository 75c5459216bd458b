// Windows-1252 on disk, UTF-8 in memory: analysis files and diagram data
// files must survive a load and a save byte for byte, and text that the code
// page cannot hold must turn into "?" without disturbing its neighbours.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "common/text_encoding.h"
#include "test_support.h"

namespace qarv {
namespace {

std::string byteString(int byte) {
    return std::string(1, static_cast<char>(byte));
}

TEST(Windows1252, EveryByteSurvivesDecodeAndEncode) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string decoded = decodeWindows1252(all);
    EXPECT_EQ(encodeWindows1252(decoded), all);

    // Byte by byte as well, so that one byte that happens to swallow its
    // neighbour in the long string cannot hide behind another.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(encodeWindows1252(decodeWindows1252(byteString(b))), byteString(b));
    }
}

TEST(Windows1252, AsciiAndLatin1BytesDecodeToTheirOwnCodePoints) {
    // Below 0x80 the bytes are the text itself, control characters included.
    std::string ascii;
    for (int b = 0; b < 0x80; ++b) ascii.push_back(static_cast<char>(b));
    EXPECT_EQ(decodeWindows1252(ascii), ascii);

    // 0xA0 to 0xFF are U+00A0 to U+00FF, two UTF-8 bytes each.
    for (int b = 0xA0; b <= 0xFF; ++b) {
        SCOPED_TRACE(b);
        const std::string want = {static_cast<char>(0xC0 | (b >> 6)),
                                  static_cast<char>(0x80 | (b & 0x3F))};
        EXPECT_EQ(decodeWindows1252(byteString(b)), want);
    }
    EXPECT_EQ(decodeWindows1252("M\xFCller \xE9t\xE9"), "Müller été");
}

// The block 0x80 to 0x9F, where Windows-1252 differs from Latin-1; the five
// undefined bytes keep the C1 control character of the same number.
struct HighByte {
    int byte;
    const char* utf8;
};

class Windows1252HighBlock : public ::testing::TestWithParam<HighByte> {};

TEST_P(Windows1252HighBlock, DecodesToTheCodePageCharacterAndBack) {
    const HighByte& c = GetParam();
    EXPECT_EQ(decodeWindows1252(byteString(c.byte)), c.utf8);
    EXPECT_EQ(encodeWindows1252(c.utf8), byteString(c.byte));
}

INSTANTIATE_TEST_SUITE_P(
    AllThirtyTwo, Windows1252HighBlock,
    ::testing::Values(HighByte{0x80, "€"}, HighByte{0x81, "\xC2\x81"}, HighByte{0x82, "‚"},
                      HighByte{0x83, "ƒ"}, HighByte{0x84, "„"}, HighByte{0x85, "…"},
                      HighByte{0x86, "†"}, HighByte{0x87, "‡"}, HighByte{0x88, "ˆ"},
                      HighByte{0x89, "‰"}, HighByte{0x8A, "Š"}, HighByte{0x8B, "‹"},
                      HighByte{0x8C, "Œ"}, HighByte{0x8D, "\xC2\x8D"}, HighByte{0x8E, "Ž"},
                      HighByte{0x8F, "\xC2\x8F"}, HighByte{0x90, "\xC2\x90"}, HighByte{0x91, "‘"},
                      HighByte{0x92, "’"}, HighByte{0x93, "“"}, HighByte{0x94, "”"},
                      HighByte{0x95, "•"}, HighByte{0x96, "–"}, HighByte{0x97, "—"},
                      HighByte{0x98, "˜"}, HighByte{0x99, "™"}, HighByte{0x9A, "š"},
                      HighByte{0x9B, "›"}, HighByte{0x9C, "œ"}, HighByte{0x9D, "\xC2\x9D"},
                      HighByte{0x9E, "ž"}, HighByte{0x9F, "Ÿ"}));

// Text going to disk: what the code page cannot hold becomes one "?" per
// character, and bytes that are not UTF-8 become one "?" per byte; the
// characters around them are written unchanged.
struct EncodeCase : qarv::test::NamedCase {
    std::string utf8;
    std::string bytes;
};

class Windows1252Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Windows1252Encode, WritesTheExpectedBytes) {
    EXPECT_EQ(encodeWindows1252(GetParam().utf8), GetParam().bytes);
}

// Saving warns about exactly the texts that would not come back as typed.
TEST_P(Windows1252Encode, FitsWhenNoCharacterBecomesAQuestionMark) {
    const EncodeCase& c = GetParam();
    const auto marks = [](const std::string& s) { return std::count(s.begin(), s.end(), '?'); };
    EXPECT_EQ(fitsWindows1252(c.utf8), marks(c.bytes) == marks(c.utf8));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1252Encode,
    ::testing::Values(EncodeCase{"Empty", "", ""},
                      EncodeCase{"QuestionMarkOfItsOwn", "Spl-2?", "Spl-2?"},
                      EncodeCase{"AsciiWithTabsAndBreaks", "Sample 1\t12,5\r\n",
                                 "Sample 1\t12,5\r\n"},
                      EncodeCase{"NulInsideText", std::string("a\0b", 3), std::string("a\0b", 3)},
                      EncodeCase{"Latin1Letters", "Trüstedtite ß", "Tr\xFCstedtite \xDF"},
                      EncodeCase{"NoBreakSpace", "1\u00A0234",
                                 "1\xA0"
                                 "234"},
                      EncodeCase{"GreekOutsideCodePage", "Ωx", "?x"},
                      EncodeCase{"LatinExtendedOutsideCodePage", "Ā", "?"},
                      EncodeCase{"NarrowNoBreakSpaceOutsideCodePage", "1\u202F234", "1?234"},
                      EncodeCase{"ArrowOutsideCodePage", "Fe→Mg", "Fe?Mg"},
                      EncodeCase{"FourByteCharacterIsOneQuestionMark", "a😀b", "a?b"},
                      EncodeCase{"CjkCharacters", "尖晶石", "???"},
                      EncodeCase{"LoneContinuationByte",
                                 "a\x80"
                                 "b",
                                 "a?b"},
                      EncodeCase{"TruncatedTwoByteSequenceKeepsTheNextCharacter", "\xC3(", "?("},
                      EncodeCase{"TruncatedAtTheEnd", "ab\xE2\x82", "ab??"},
                      EncodeCase{"OverlongSlash", "\xC0\xAF", "??"},
                      EncodeCase{"EncodedSurrogate", "\xED\xA0\x80", "???"},
                      EncodeCase{"BeyondU10FFFF", "\xF4\x90\x80\x80", "????"},
                      EncodeCase{"BytesNeverInUtf8", "\xFE\xFFok", "??ok"}),
    [](const ::testing::TestParamInfo<EncodeCase>& testCase) { return testCase.param.name; });

// Characters a title shows nothing of are written as escapes in messages
// and removed where titles are compared; visible text, including letters
// beyond ASCII and bytes that are no UTF-8, is left alone.
TEST(Invisibles, AreEscapedOrRemovedAndNamed) {
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
        std::string visible;
        std::vector<std::string> removed;
    };
    const std::vector<Case> cases = {
        {"second byte-order mark",
         "\xEF\xBB\xBFSiO2",
         "\\uFEFFSiO2",
         "SiO2",
         {"\\uFEFF (byte-order mark)"}},
        {"zero-width space inside",
         "Al2\xE2\x80\x8BO3",
         "Al2\\u200BO3",
         "Al2O3",
         {"\\u200B (zero-width space)"}},
        {"no-break spaces, named once",
         "\xC2\xA0MgO\xC2\xA0",
         "\\u00A0MgO\\u00A0",
         "MgO",
         {"\\u00A0 (no-break space)"}},
        {"control characters",
         std::string("Fe\x01O\x7F", 5),
         "Fe\\u0001O\\u007F",
         "FeO",
         {"\\u0001 (control character)", "\\u007F (control character)"}},
        {"letters beyond ASCII stay",
         "M\xC3\xBCller \xE2\x82\xAC",
         "M\xC3\xBCller \xE2\x82\xAC",
         "M\xC3\xBCller \xE2\x82\xAC",
         {}},
        {"bytes that are no UTF-8 stay",
         "a\xFF"
         "b",
         "a\xFF"
         "b",
         "a\xFF"
         "b",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapedInvisibles(c.text), c.escaped);
        std::vector<std::string> removed;
        EXPECT_EQ(withoutInvisibles(c.text, &removed), c.visible);
        EXPECT_EQ(removed, c.removed);
    }
}

// Only text that is clearly 16- or 32-bit is named so: a byte-order mark,
// or the zero bytes of ASCII characters throughout the first bytes.
TEST(WideEncoding, IsToldFromTheFirstBytes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string("\xFF\xFE\0\0S\0\0\0", 8), "UTF-32 (little-endian)"},
        {std::string("\0\0\xFE\xFF\0\0\0S", 8), "UTF-32 (big-endian)"},
        {"\xFF\xFES\0", "UTF-16 (little-endian)"},
        {"\xFE\xFF\0S", "UTF-16 (big-endian)"},
        {std::string("S\0\0\0i\0\0\0", 8), "UTF-32 (little-endian, without a byte-order mark)"},
        {std::string("S\0i\0O\0\xE9\0", 8), "UTF-16 (little-endian, without a byte-order mark)"},
        {std::string("\0S\0i", 4), "UTF-16 (big-endian, without a byte-order mark)"},
        {"", ""},
        {std::string("S\0", 2), ""},  // too little to tell
        {"\xEF\xBB\xBFSample,SiO2\n", ""},
        {"Sample,SiO2\nM\xFCller,1\n", ""},
        {std::string("a,b\n\0\0\0\0", 8), ""},  // a few zero bytes are no encoding
    };
    for (const auto& [bytes, encoding] : cases) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(wideEncodingOf(bytes), encoding);
    }
}

// Each length of UTF-8 sequence at the first and last code point it holds.
TEST(Utf8, CodePointsBecomeTheirBytes) {
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},  // the euro sign
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F9EA, "\xF0\x9F\xA7\xAA"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [cp, bytes] : cases) {
        SCOPED_TRACE(static_cast<unsigned>(cp));
        std::string out = "x";
        appendUtf8(out, cp);
        EXPECT_EQ(out, "x" + bytes);
    }
}

// A text is cut before the character that does not fit whole, never inside
// one: "aé€𝄞" holds characters of 1, 2, 3 and 4 bytes.
TEST(Utf8, TextsAreCutBetweenCharacters) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
    const std::vector<std::pair<std::size_t, std::size_t>> cases = {
        {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}, {100, 10},
    };
    for (const auto& [maxBytes, length] : cases) {
        SCOPED_TRACE(maxBytes);
        EXPECT_EQ(utf8PrefixLength(text, maxBytes), length);
    }
}

}  // namespace
}  // namespace qarv
