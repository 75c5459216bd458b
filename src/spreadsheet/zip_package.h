#pragma once
// The zip packages of .xlsx and .ods workbooks and their XML parts (not part
// of the module's interface): every part is read into a bounded buffer
// before it is parsed.

#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "spreadsheet/workbook_file.h"

namespace qarv::detail {

class ZipPackage {
  public:
    enum class Status { Ok, Missing, TooLarge, Corrupt };

    ZipPackage(const std::filesystem::path& path, const WorkbookReadLimits& limits);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    bool hadTooManyEntries() const { return tooManyEntries_; }
    bool has(const std::string& name) const;

    // Reads the named part whole (its name matched exactly, else without
    // regard to case); never more than maxBytes, nor more than is left of
    // the whole package's budget.
    Status read(const std::string& name, std::uint64_t maxBytes, std::string& out);

    // Reads an XML part within the limits (its bytes and the elements it can
    // hold); anything but Ok leaves a reason in words in why, naming the
    // part, except a missing part that is not required.
    Status readXml(const std::string& name, const WorkbookReadLimits& limits, bool required,
                   std::string& out, std::string& why);

    // A part read piece by piece, for parts of any size read in flat
    // memory: openPart, then readPart until it gives 0 (the end) or less
    // (damaged), then closePart, which checks the part whole when it was
    // read to its end. One part at a time; read() may not come between.
    Status openPart(const std::string& name);
    int readPart(char* buffer, unsigned size);
    Status closePart();
    // What is left of the whole package's budget, and a part read piece by
    // piece counted against it.
    std::uint64_t budget() const { return budget_; }
    void spend(std::uint64_t bytes) { budget_ -= std::min(budget_, bytes); }

  private:
    const unz64_file_pos* find(const std::string& name) const;
    bool partOpen_ = false;

    unzFile zip_;
    std::uint64_t budget_;
    bool tooManyEntries_ = false;
    std::unordered_map<std::string, unz64_file_pos> exact_;
    std::unordered_map<std::string, unz64_file_pos> folded_;
};

// The media type an OpenDocument package names in its "mimetype" part
// ("application/vnd.oasis.opendocument.spreadsheet"); empty when it has none.
std::string openDocumentMediaType(ZipPackage& zip);
inline constexpr std::string_view kOpenDocumentTypePrefix = "application/vnd.oasis.opendocument.";
inline constexpr std::string_view kOpenDocumentSpreadsheetType =
    "application/vnd.oasis.opendocument.spreadsheet";
// Why a package of that media type is not what the reader expected:
// "this is an OpenDocument text document, not a spreadsheet".
std::string openDocumentMismatch(std::string_view mediaType, std::string_view expected);

// Element and attribute names are compared without their namespace prefix.
std::string_view localName(const char* name);
pugi::xml_node childNamed(pugi::xml_node node, std::string_view name);
// The attribute with this local name; with wantPrefixed, only one that has
// a prefix (r:id rather than a plain id).
pugi::xml_attribute attributeNamed(pugi::xml_node node, std::string_view name,
                                   bool wantPrefixed = false);

template <typename F>
void forEachChild(pugi::xml_node node, std::string_view name, F&& f) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && localName(child.name()) == name) f(child);
}

// Elements an XML text can hold at most: each starts with "<".
std::size_t markupCount(const std::string& bytes);
// Parses the bytes in place (the document points into them). White space
// between elements is dropped unless keepWhiteSpace (where it is text).
bool parseXml(std::string& bytes, pugi::xml_document& doc, bool keepWhiteSpace = false);

}  // namespace qarv::detail
