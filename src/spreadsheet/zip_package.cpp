#include "spreadsheet/zip_package.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qarv::detail {
namespace {

std::string folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

ZipPackage::ZipPackage(const std::filesystem::path& path, const WorkbookReadLimits& limits)
    : zip_(unzOpen64(path.c_str())), budget_(limits.maxTotalBytes) {
    if (!zip_) return;
    // The directory is indexed once: finding a part is then one lookup,
    // however many files the package holds.
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip_, &global) != UNZ_OK ||
        global.number_entry > limits.maxPackageEntries) {
        tooManyEntries_ = global.number_entry > limits.maxPackageEntries;
        unzClose(zip_);
        zip_ = nullptr;
        return;
    }
    std::vector<char> name(1024);
    for (int rc = unzGoToFirstFile(zip_); rc == UNZ_OK; rc = unzGoToNextFile(zip_)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, name.data(), static_cast<uLong>(name.size()),
                                    nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        unz64_file_pos at{};
        if (unzGetFilePos64(zip_, &at) != UNZ_OK) break;
        const std::string entry(name.data(),
                                std::min<std::size_t>(info.size_filename, name.size() - 1));
        exact_.emplace(entry, at);
        folded_.emplace(folded(entry), at);
        if (exact_.size() > limits.maxPackageEntries) break;
    }
}

ZipPackage::~ZipPackage() {
    if (zip_ && partOpen_) unzCloseCurrentFile(zip_);
    if (zip_) unzClose(zip_);
}

const unz64_file_pos* ZipPackage::find(const std::string& name) const {
    if (const auto exact = exact_.find(name); exact != exact_.end()) return &exact->second;
    if (const auto any = folded_.find(folded(name)); any != folded_.end()) return &any->second;
    return nullptr;
}

bool ZipPackage::has(const std::string& name) const {
    return find(name) != nullptr;
}

ZipPackage::Status ZipPackage::read(const std::string& name, std::uint64_t maxBytes,
                                    std::string& out) {
    out.clear();
    const unz64_file_pos* found = find(name);
    if (!found) return Status::Missing;
    unz64_file_pos position = *found;
    if (unzGoToFilePos64(zip_, &position) != UNZ_OK) return Status::Corrupt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Status::Corrupt;
    maxBytes = std::min(maxBytes, budget_);
    if (info.uncompressed_size > maxBytes) return Status::TooLarge;
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return Status::Corrupt;
    std::vector<char> chunk(64 * 1024);
    Status status = Status::Ok;
    for (;;) {
        const int got = unzReadCurrentFile(zip_, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (got < 0) {
            status = Status::Corrupt;
            break;
        }
        if (got == 0) break;
        if (out.size() + static_cast<std::size_t>(got) > maxBytes) {
            status = Status::TooLarge;
            break;
        }
        out.append(chunk.data(), static_cast<std::size_t>(got));
    }
    // Closing after the whole part was read checks its CRC.
    const int closed = unzCloseCurrentFile(zip_);
    if (status == Status::Ok && closed != UNZ_OK) status = Status::Corrupt;
    budget_ -= std::min<std::uint64_t>(budget_, out.size());
    if (status != Status::Ok) out.clear();
    return status;
}

ZipPackage::Status ZipPackage::openPart(const std::string& name) {
    const unz64_file_pos* found = find(name);
    if (!found) return Status::Missing;
    unz64_file_pos position = *found;
    if (unzGoToFilePos64(zip_, &position) != UNZ_OK) return Status::Corrupt;
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return Status::Corrupt;
    partOpen_ = true;
    return Status::Ok;
}

int ZipPackage::readPart(char* buffer, unsigned size) {
    return partOpen_ ? unzReadCurrentFile(zip_, buffer, size) : -1;
}

ZipPackage::Status ZipPackage::closePart() {
    if (!partOpen_) return Status::Ok;
    partOpen_ = false;
    return unzCloseCurrentFile(zip_) == UNZ_OK ? Status::Ok : Status::Corrupt;
}

ZipPackage::Status ZipPackage::readXml(const std::string& name, const WorkbookReadLimits& limits,
                                       bool required, std::string& out, std::string& why) {
    const Status status = read(name, limits.maxPartBytes, out);
    switch (status) {
        case Status::Ok:
            if (markupCount(out) > limits.maxXmlElements) {
                out.clear();
                why = "part " + name + " holds more elements than the reader accepts";
                return Status::TooLarge;
            }
            break;
        case Status::Missing:
            if (required) why = "part " + name + " is missing";
            break;
        case Status::TooLarge:
            why = "part " + name + " is larger than the reader accepts";
            break;
        case Status::Corrupt:
            why = "part " + name + " is damaged";
            break;
    }
    return status;
}

std::string openDocumentMediaType(ZipPackage& zip) {
    std::string type;
    if (zip.read("mimetype", 256, type) != ZipPackage::Status::Ok) return {};
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r' || type.back() == ' '))
        type.pop_back();
    return type;
}

std::string openDocumentMismatch(std::string_view mediaType, std::string_view expected) {
    struct Kind {
        std::string_view suffix;
        std::string_view words;
    };
    static constexpr Kind kKinds[] = {
        {"spreadsheet", "an OpenDocument spreadsheet (.ods)"},
        {"spreadsheet-template", "an OpenDocument spreadsheet template (.ots)"},
        {"text", "an OpenDocument text document"},
        {"text-template", "an OpenDocument text template"},
        {"presentation", "an OpenDocument presentation"},
        {"graphics", "an OpenDocument drawing"},
        {"chart", "an OpenDocument chart"},
        {"formula", "an OpenDocument formula"},
        {"database", "an OpenDocument database"},
    };
    constexpr std::string_view kOdf = kOpenDocumentTypePrefix;
    std::string words = "a package of type " + std::string(mediaType);
    if (mediaType.substr(0, kOdf.size()) == kOdf) {
        words = "an OpenDocument document of type " + std::string(mediaType);
        for (const Kind& kind : kKinds)
            if (mediaType.substr(kOdf.size()) == kind.suffix) words = kind.words;
    }
    return "this is " + words + ", not " + std::string(expected);
}

std::string_view localName(const char* name) {
    std::string_view s(name);
    const std::size_t colon = s.find(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

pugi::xml_node childNamed(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && localName(child.name()) == name) return child;
    return {};
}

pugi::xml_attribute attributeNamed(pugi::xml_node node, std::string_view name, bool wantPrefixed) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view full(a.name());
        if (localName(a.name()) != name) continue;
        if (wantPrefixed && full.find(':') == std::string_view::npos) continue;
        return a;
    }
    return {};
}

std::size_t markupCount(const std::string& bytes) {
    std::size_t n = 0;
    for (const char* p = bytes.data();
         (p = static_cast<const char*>(std::memchr(p, '<', bytes.size() - (p - bytes.data())))) !=
         nullptr;
         ++p)
        ++n;
    return n;
}

bool parseXml(std::string& bytes, pugi::xml_document& doc, bool keepWhiteSpace) {
    const unsigned options = pugi::parse_default | (keepWhiteSpace ? pugi::parse_ws_pcdata
                                                                   : pugi::parse_ws_pcdata_single);
    return doc.load_buffer_inplace(bytes.data(), bytes.size(), options, pugi::encoding_auto);
}

}  // namespace qarv::detail
