#pragma once
// Conversion between the program's UTF-8 text and the Windows-1252 bytes that
// analysis files and diagram data files hold on disk; what a text file that
// is neither is written in; characters a title shows nothing of.

#include <string>
#include <string_view>
#include <vector>

namespace qarv {

// Appends a code point as UTF-8 (one to four bytes).
void appendUtf8(std::string& out, char32_t cp);

// Decodes the UTF-8 sequence at s[i] into cp; returns its length, or 0 when
// the bytes there do not form a valid, shortest-form sequence.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp);

// The length of the longest start of the text that has at most maxBytes
// bytes and does not cut a UTF-8 character in two: where a text too long
// for a cell or a message is cut.
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes);

// Every byte decodes: the five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// number, so a file survives a load and a save unchanged.
std::string decodeWindows1252(std::string_view bytes);

// Characters that Windows-1252 cannot hold, and bytes that are not valid
// UTF-8, are written as "?".
std::string encodeWindows1252(std::string_view utf8);

// Whether encodeWindows1252 keeps every character of the text.
bool fitsWindows1252(std::string_view utf8);

// The encoding of a text whose first bytes are these, when it is one of the
// 16- or 32-bit encodings that the program does not read: "UTF-32
// (little-endian)", "UTF-16 (big-endian, without a byte-order mark)" ...
// (a text without byte-order mark is told by the zero bytes of its ASCII
// characters). Empty for UTF-8, Windows-1252 and anything else.
std::string wideEncodingOf(std::string_view head);

// The reader's message for such a file: what it is and what to do.
std::string wideEncodingMessage(std::string_view encoding);

// Characters that show nothing or look like a blank: control characters,
// the no-break space, zero-width spaces and joiners, the word joiner and
// the byte-order mark (U+FEFF).
bool isInvisibleCharacter(char32_t cp);

// The UTF-8 text with each invisible character written as an escape
// ("\uFEFF"), so that a message shows it.
std::string escapedInvisibles(std::string_view utf8);

// The text without its invisible characters; removed receives each once,
// in order of appearance, as its escape and name ("\\uFEFF (byte-order
// mark)").
std::string withoutInvisibles(std::string_view utf8, std::vector<std::string>* removed = nullptr);

}  // namespace qarv
