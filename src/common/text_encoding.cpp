#include "common/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace qarv {
namespace {

// Unicode code points of the bytes 0x80 to 0x9F; the undefined ones map to
// the C1 control character of the same number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t codePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

// The byte for a code point, or '?' when Windows-1252 has none.
char byteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    std::size_t end = maxBytes;
    // Back from a continuation byte to the start of its character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

std::string decodeWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            appendUtf8(out, codePointOf(byte));
        }
    }
    return out;
}

std::string encodeWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.push_back(byteOf(cp));
            i += len;
        }
    }
    return out;
}

bool fitsWindows1252(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) return false;
        if (byteOf(cp) == '?' && cp != U'?') return false;
        i += len;
    }
    return true;
}

namespace {

// Bytes of the head looked at for zero bytes.
constexpr std::size_t kSniffBytes = 256;

// Whether, in the first whole units of `width` bytes, the bytes at the
// positions marked in zeroMask are zero and the unit is not all zero: ASCII
// text in a wide encoding. Most units must fit; one unit that does not (a
// character beyond ASCII and Latin-1) is allowed per eight.
bool looksWide(std::string_view head, std::size_t width, unsigned zeroMask) {
    const std::size_t units = std::min(head.size(), kSniffBytes) / width;
    if (units < 2) return false;
    std::size_t fitting = 0;
    for (std::size_t u = 0; u < units; ++u) {
        bool fits = false;
        for (std::size_t b = 0; b < width; ++b) {
            const bool zero = head[u * width + b] == '\0';
            const bool mustBeZero = (zeroMask >> b) & 1u;
            if (mustBeZero && !zero) {
                fits = false;
                break;
            }
            if (!mustBeZero && !zero) fits = true;
        }
        fitting += fits;
    }
    return fitting * 8 >= units * 7;
}

}  // namespace

std::string wideEncodingOf(std::string_view head) {
    // UTF-32 first: its little-endian byte-order mark starts like UTF-16's.
    if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32 (little-endian)";
    if (head.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32 (big-endian)";
    if (head.starts_with("\xFF\xFE")) return "UTF-16 (little-endian)";
    if (head.starts_with("\xFE\xFF")) return "UTF-16 (big-endian)";
    if (looksWide(head, 4, 0b1110)) return "UTF-32 (little-endian, without a byte-order mark)";
    if (looksWide(head, 4, 0b0111)) return "UTF-32 (big-endian, without a byte-order mark)";
    if (looksWide(head, 2, 0b10)) return "UTF-16 (little-endian, without a byte-order mark)";
    if (looksWide(head, 2, 0b01)) return "UTF-16 (big-endian, without a byte-order mark)";
    return {};
}

std::string wideEncodingMessage(std::string_view encoding) {
    std::string message = "the file is ";
    message += encoding;
    message += " text, which is not read: save it as UTF-8 (or Windows-1252)";
    return message;
}

bool isInvisibleCharacter(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xA0 || cp == 0xAD ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
           (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF;
}

namespace {

std::string escapeOf(char32_t cp) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
    return buf;
}

std::string_view invisibleName(char32_t cp) {
    switch (cp) {
        case 0xFEFF:
            return "byte-order mark";
        case 0xA0:
            return "no-break space";
        case 0x202F:
            return "narrow no-break space";
        case 0xAD:
            return "soft hyphen";
        case 0x200B:
            return "zero-width space";
        case 0x200C:
            return "zero-width non-joiner";
        case 0x200D:
            return "zero-width joiner";
        case 0x2060:
            return "word joiner";
        default:
            return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ? "control character"
                                                           : "invisible formatting character";
    }
}

// Calls visible(bytes) for each run of visible text (and bytes that are no
// valid UTF-8) and invisible(cp) for each invisible character.
template <typename Visible, typename Invisible>
void splitInvisibles(std::string_view utf8, Visible visible, Invisible invisible) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        if (len > 0 && isInvisibleCharacter(cp)) {
            visible(utf8.substr(runStart, i - runStart));
            invisible(cp);
            i += len;
            runStart = i;
        } else {
            i += len > 0 ? len : 1;
        }
    }
    visible(utf8.substr(runStart));
}

}  // namespace

std::string escapedInvisibles(std::string_view utf8) {
    std::string out;
    splitInvisibles(
        utf8, [&](std::string_view run) { out += run; }, [&](char32_t cp) { out += escapeOf(cp); });
    return out;
}

std::string withoutInvisibles(std::string_view utf8, std::vector<std::string>* removed) {
    std::string out;
    splitInvisibles(
        utf8, [&](std::string_view run) { out += run; },
        [&](char32_t cp) {
            if (removed == nullptr) return;
            std::string entry = escapeOf(cp) + " (" + std::string(invisibleName(cp)) + ")";
            if (std::find(removed->begin(), removed->end(), entry) == removed->end()) {
                removed->push_back(std::move(entry));
            }
        });
    return out;
}

}  // namespace qarv
