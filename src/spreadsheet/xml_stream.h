#pragma once
// XML parts parsed with expat as they are unpacked (not part of the
// module's interface): the .xlsx sheets and shared strings and the .ods
// content, in flat memory whatever their size. Entities are never fetched
// from outside the part.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/zip_package.h"

typedef struct XML_ParserStruct* XML_Parser;

namespace qarv::detail {

// What the parse hands on as it goes: each element's start (local name,
// attributes as name/value pairs ending in null), its text and its end, in
// order.
class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void text(std::string_view chars) = 0;
    virtual void end(std::string_view name) = 0;
};

class XmlStream {
  public:
    explicit XmlStream(XmlHandler& handler);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // False when the bytes are not well-formed XML (or the reading was stopped).
    bool feed(const char* bytes, std::size_t size, bool last);
    // Ends the parse from inside a handler: what follows is not read.
    void stop();
    bool stopped() const;

  private:
    XML_Parser parser_;
};

// The value of the attribute with this local name, or null.
const char* attributeValue(const char** attributes, std::string_view name);

// One part of a package unpacked a piece at a time and parsed as it comes.
class XmlPartStream {
  public:
    // At most maxBytes of the part are unpacked; with chargeBudget they are
    // also counted against the whole package's budget.
    XmlPartStream(ZipPackage& zip, XmlHandler& handler, std::uint64_t maxBytes, bool chargeBudget);
    ~XmlPartStream();
    XmlPartStream(const XmlPartStream&) = delete;
    XmlPartStream& operator=(const XmlPartStream&) = delete;

    // Ok, Missing, or Corrupt for a part that cannot be unpacked.
    ZipPackage::Status open(const std::string& part);
    // Unpacks and parses the next piece. False once the part is done: read
    // to its end (and then checked whole), stopped early by a handler, or
    // failed, and then why() says why in words naming the part.
    bool step();
    // Runs step() to the end; false when the part failed.
    bool readToEnd();
    // From inside a handler: the parse ends here, and fails with the reason
    // when one is given.
    void stop(const std::string& why = {});
    const std::string& why() const { return why_; }
    const std::string& part() const { return part_; }

  private:
    bool finish(std::string why);

    ZipPackage& zip_;
    XmlStream xml_;
    std::uint64_t maxBytes_;
    bool chargeBudget_;
    std::string part_;
    bool open_ = false;
    std::uint64_t total_ = 0;
    std::string stopReason_;
    std::string why_;
    std::vector<char> chunk_;
};

}  // namespace qarv::detail
