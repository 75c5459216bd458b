// The compound file that holds a BIFF8 workbook stream as its only stream:
// what the .xls reader hands FreeXL instead of the original file.

#include <cstdint>
#include <string>

#include "spreadsheet/xls_format.h"

namespace qarv::detail {

std::string compoundDirectoryEntry(std::u16string_view name, unsigned type, std::uint32_t child,
                                   std::uint32_t start, std::uint32_t size) {
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    BiffBytes e;
    for (char16_t c : name) e.u16(c);
    // The name field is 64 bytes, so the UTF-16 name is zero-padded to fill it.
    e.raw(std::string(64 - 2 * name.size(), '\0'));
    // The name length is in bytes and counts the two-byte terminator: "Workbook" gives 8 * 2 + 2 =
    // 18. An unused entry records 0.
    e.u16(name.empty() ? 0 : static_cast<unsigned>(2 * name.size() + 2));
    e.u8(type);
    e.u8(1);  // black
    // Left and right siblings are both none, so each entry stands alone under its parent.
    e.u32(kNone);
    e.u32(kNone);
    e.u32(child);
    // The class id (16 bytes), state bits (4) and two timestamps (16) are zeros.
    e.raw(std::string(16 + 4 + 16, '\0'));
    e.u32(start);
    e.u32(size);
    // The size's high 32 bits are always 0 in a version-3 file.
    e.u32(0);
    return e.data;
}

std::string compoundFileWithWorkbook(std::string stream) {
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD,
                            kDifatSector = 0xFFFFFFFC, kNone = 0xFFFFFFFF;
    constexpr std::size_t kSector = 512, kIdsPerSector = kSector / 4, kHeaderFatIds = 109;
    if (stream.size() < 4096) stream.resize(4096, '\0');
    const std::size_t streamBytes = stream.size();
    // A 5000-byte stream takes 10 sectors and is padded to 5120 bytes, while the directory keeps
    // 5000 as its size.
    const std::size_t streamSectors = (streamBytes + kSector - 1) / kSector;
    stream.resize(streamSectors * kSector, '\0');

    // FAT sectors enough for every sector, themselves and the DIFAT included.
    std::size_t fatSectors = 1, difatSectors = 0;
    // Grows the FAT until it can number every sector. The header lists 109 FAT sectors; each DIFAT
    // sector lists 127 more plus a link. A 10-sector stream stops at one FAT sector: 0 + 1 + 1 +
    // 10 = 12 ids fit in 128.
    for (;;) {
        difatSectors = fatSectors > kHeaderFatIds
                           ? (fatSectors - kHeaderFatIds + kIdsPerSector - 2) / (kIdsPerSector - 1)
                           : 0;
        const std::size_t total = difatSectors + fatSectors + 1 + streamSectors;
        if (fatSectors * kIdsPerSector >= total) break;
        ++fatSectors;
    }
    // Layout: DIFAT sectors, FAT sectors, the directory, the stream.
    const auto firstFat = static_cast<std::uint32_t>(difatSectors);
    const auto directorySector = static_cast<std::uint32_t>(difatSectors + fatSectors);
    const std::uint32_t firstStreamSector = directorySector + 1;

    BiffBytes h;
    h.raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    h.raw(std::string(16, '\0'));
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);  // 512-byte sectors
    h.u16(6);  // 64-byte mini sectors
    h.raw(std::string(6, '\0'));
    h.u32(0);  // directory sectors (always 0 in version 3)
    h.u32(static_cast<std::uint32_t>(fatSectors));
    h.u32(directorySector);
    h.u32(0);     // transaction
    h.u32(4096);  // mini-stream cutoff
    h.u32(kEnd);  // no mini FAT
    h.u32(0);
    // The DIFAT comes first in the layout, so its first sector, when there is one, is sector 0.
    h.u32(difatSectors ? 0 : kEnd);
    h.u32(static_cast<std::uint32_t>(difatSectors));
    for (std::size_t i = 0; i < kHeaderFatIds; ++i)
        h.u32(i < fatSectors ? firstFat + static_cast<std::uint32_t>(i) : kFree);

    BiffBytes difat;
    for (std::size_t d = 0; d < difatSectors; ++d) {
        for (std::size_t k = 0; k < kIdsPerSector - 1; ++k) {
            const std::size_t fat = kHeaderFatIds + d * (kIdsPerSector - 1) + k;
            difat.u32(fat < fatSectors ? firstFat + static_cast<std::uint32_t>(fat) : kFree);
        }
        // DIFAT sector d sits at sector d, so the link to the next one is d + 1.
        difat.u32(d + 1 < difatSectors ? static_cast<std::uint32_t>(d + 1) : kEnd);
    }

    BiffBytes fat;
    // FAT entries follow the layout order: DIFAT, FAT, directory, then the stream sectors chained
    // one after the next.
    for (std::size_t d = 0; d < difatSectors; ++d) fat.u32(kDifatSector);
    for (std::size_t f = 0; f < fatSectors; ++f) fat.u32(kFatSector);
    fat.u32(kEnd);  // the directory
    for (std::size_t i = 0; i < streamSectors; ++i)
        fat.u32(i + 1 == streamSectors ? kEnd
                                       : firstStreamSector + static_cast<std::uint32_t>(i) + 1);
    while (fat.data.size() < fatSectors * kSector) fat.u32(kFree);

    // The root's child is entry 1, the Workbook stream. The root's chain is empty because there is
    // no mini stream. Two unused entries fill out the 512-byte directory sector.
    const std::string directory = compoundDirectoryEntry(u"Root Entry", 5, 1, kEnd, 0) +
                                  compoundDirectoryEntry(u"Workbook", 2, kNone, firstStreamSector,
                                                         static_cast<std::uint32_t>(streamBytes)) +
                                  compoundDirectoryEntry(u"", 0, kNone, 0, 0) +
                                  compoundDirectoryEntry(u"", 0, kNone, 0, 0);
    // Sector n begins at byte 512 * (n + 1), behind the header.
    return h.data + difat.data + fat.data + directory + stream;
}

}  // namespace qarv::detail
