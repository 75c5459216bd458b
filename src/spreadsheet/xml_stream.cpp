#include "spreadsheet/xml_stream.h"

#include <expat.h>

namespace qarv::detail {

XmlStream::XmlStream(XmlHandler& handler) : parser_(XML_ParserCreate("UTF-8")) {
    XML_SetUserData(parser_, &handler);
    XML_SetElementHandler(
        parser_,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            static_cast<XmlHandler*>(data)->start(localName(name), attributes);
        },
        [](void* data, const XML_Char* name) {
            static_cast<XmlHandler*>(data)->end(localName(name));
        });
    XML_SetCharacterDataHandler(parser_, [](void* data, const XML_Char* chars, int length) {
        static_cast<XmlHandler*>(data)->text(
            std::string_view(chars, static_cast<std::size_t>(length)));
    });
}

XmlStream::~XmlStream() {
    XML_ParserFree(parser_);
}

bool XmlStream::feed(const char* bytes, std::size_t size, bool last) {
    return XML_Parse(parser_, bytes, static_cast<int>(size), last ? 1 : 0) == XML_STATUS_OK;
}

void XmlStream::stop() {
    XML_StopParser(parser_, XML_FALSE);
}

bool XmlStream::stopped() const {
    return XML_GetErrorCode(parser_) == XML_ERROR_ABORTED;
}

const char* attributeValue(const char** attributes, std::string_view name) {
    for (const char** a = attributes; a && *a; a += 2) {
        if (localName(a[0]) == name) return a[1];
    }
    return nullptr;
}

XmlPartStream::XmlPartStream(ZipPackage& zip, XmlHandler& handler, std::uint64_t maxBytes,
                             bool chargeBudget)
    : zip_(zip), xml_(handler), maxBytes_(maxBytes), chargeBudget_(chargeBudget) {}

XmlPartStream::~XmlPartStream() {
    if (open_) zip_.closePart();
}

ZipPackage::Status XmlPartStream::open(const std::string& part) {
    part_ = part;
    const ZipPackage::Status opened = zip_.openPart(part);
    if (opened == ZipPackage::Status::Ok) {
        open_ = true;
        chunk_.resize(64 * 1024);
        return opened;
    }
    return opened == ZipPackage::Status::Missing ? opened : ZipPackage::Status::Corrupt;
}

bool XmlPartStream::step() {
    if (!open_) return false;
    const int got = zip_.readPart(chunk_.data(), static_cast<unsigned>(chunk_.size()));
    if (got < 0) return finish("part " + part_ + " is damaged");
    total_ += static_cast<std::uint64_t>(got);
    if (total_ > maxBytes_ || (chargeBudget_ && total_ > zip_.budget()))
        return finish("part " + part_ + " is larger than the reader accepts");
    if (!xml_.feed(chunk_.data(), static_cast<std::size_t>(got), got == 0)) {
        if (!stopReason_.empty()) return finish(stopReason_);
        return finish(xml_.stopped() ? std::string() : "part " + part_ + " is not XML");
    }
    if (got == 0) return finish({});
    return true;
}

bool XmlPartStream::readToEnd() {
    while (step()) {
    }
    return why_.empty();
}

void XmlPartStream::stop(const std::string& why) {
    if (stopReason_.empty()) stopReason_ = why;
    xml_.stop();
}

bool XmlPartStream::finish(std::string why) {
    open_ = false;
    if (chargeBudget_) zip_.spend(total_);
    // A part read to its end is checked whole; one left early is not.
    const bool whole = why.empty() && !xml_.stopped();
    if (zip_.closePart() != ZipPackage::Status::Ok && whole) why = "part " + part_ + " is damaged";
    why_ = std::move(why);
    return false;
}

}  // namespace qarv::detail
