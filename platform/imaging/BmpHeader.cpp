// BMP headers. The info header's size tells its kind: 12 is the old core header (16-bit sizes,
// 3-byte palette entries), 40, 52 and 56 are the Windows headers with the colour masks after
// them or inside them, 108 and 124 the later Windows ones, and any other size from 16 to 64
// an OS/2 2.x header (the first 40 bytes laid out as the Windows one), where compression 3
// is Huffman coding rather than bit fields.
#include "imaging/BmpHeader.h"

#include <bit>

#include "imaging/Codecs.h"

namespace plat::detail {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

bool IsWindowsHeader(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}
bool IsOs2Header(uint32_t size) {
    return size >= 16 && size <= 64 && !IsWindowsHeader(size);
}

struct RawHeader {
    uint32_t headerSize = 0;
    int64_t width = 0, height = 0;
    uint32_t planes = 0, bits = 0, compression = kBiRgb, colorsUsed = 0;
};

bool ReadRawHeader(const uint8_t* data, size_t size, RawHeader& h) {
    if (size < kFileHeaderSize + 4) return false;
    const uint8_t* info = data + kFileHeaderSize;
    h.headerSize = ReadU32(info);
    if (h.headerSize != kCoreHeaderSize && !IsWindowsHeader(h.headerSize) &&
        !IsOs2Header(h.headerSize))
        return false;
    if (size < kFileHeaderSize + h.headerSize) return false;
    if (h.headerSize == kCoreHeaderSize) {
        h.width = ReadU16(info + 4);
        h.height = ReadU16(info + 6);
        h.planes = ReadU16(info + 8);
        h.bits = ReadU16(info + 10);
        return true;
    }
    h.width = int32_t(ReadU32(info + 4));
    h.height = int32_t(ReadU32(info + 8));
    h.planes = ReadU16(info + 12);
    h.bits = ReadU16(info + 14);
    if (h.headerSize >= 20) h.compression = ReadU32(info + 16);
    if (h.headerSize >= 36) h.colorsUsed = ReadU32(info + 32);
    return true;
}

// A mask is one run of set bits inside the pixel; the four do not overlap.
bool MasksUsable(const BmpMasks& m, int bits) {
    const uint32_t all[4] = {m.red, m.green, m.blue, m.alpha};
    const uint64_t limit = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    uint32_t seen = 0;
    for (uint32_t mask : all) {
        if (mask > limit || (seen & mask) != 0) return false;
        const uint32_t run = mask >> std::countr_zero(mask | 0x80000000u);
        if (mask != 0 && (run & (run + 1)) != 0) return false;  // a gap inside the run
        seen |= mask;
    }
    return (m.red | m.green | m.blue) != 0;
}

// The masks of a bit-field picture and where its palette (if any) would start.
bool ReadMasks(const uint8_t* data, size_t size, const RawHeader& h, BmpLayout& out,
               size_t& paletteAt) {
    const bool withAlpha = h.compression == kBiAlphaBitfields;
    size_t at = kFileHeaderSize + kInfoHeaderSize;  // inside the longer headers, after the 40
    if (h.headerSize == kInfoHeaderSize) paletteAt += withAlpha ? 16 : 12;
    const size_t count = withAlpha || h.headerSize >= 56 ? 4 : 3;
    if (at + 4 * count > size) return false;
    out.masks.red = ReadU32(data + at);
    out.masks.green = ReadU32(data + at + 4);
    out.masks.blue = ReadU32(data + at + 8);
    out.masks.alpha = count == 4 ? ReadU32(data + at + 12) : 0;
    return MasksUsable(out.masks, out.bits);
}

bool ReadCoding(const uint8_t* data, size_t size, const RawHeader& h, BmpLayout& out,
                size_t& paletteAt) {
    const bool os2 = IsOs2Header(h.headerSize);
    switch (h.compression) {
        case kBiRgb:
            out.coding = out.bits == 16 || out.bits == 32 ? BmpCoding::Masks : BmpCoding::Plain;
            if (out.bits == 16) out.masks = {0x7C00, 0x03E0, 0x001F, 0};
            if (out.bits == 32) out.masks = {0xFF0000, 0xFF00, 0xFF, 0};
            return true;
        case kBiRle8:
            out.coding = BmpCoding::Rle8;
            return out.bits == 8 && !out.bTopDown;
        case kBiRle4:
            out.coding = BmpCoding::Rle4;
            return out.bits == 4 && !out.bTopDown;
        case kBiBitfields:
        case kBiAlphaBitfields:
            out.coding = BmpCoding::Masks;
            return !os2 && (out.bits == 16 || out.bits == 32) &&
                   ReadMasks(data, size, h, out, paletteAt);
        default:  // JPEG or PNG inside, OS/2's 24-bit run-length coding, or unknown
            return false;
    }
}

bool ReadPalette(const uint8_t* data, size_t size, const RawHeader& h, size_t paletteAt,
                 BmpLayout& out) {
    for (uint32_t& entry : out.palette) entry = 0xFF000000u;
    if (out.bits > 8) return true;
    const uint32_t maxEntries = 1u << out.bits;
    if (h.colorsUsed > maxEntries) return false;
    uint64_t entries = h.colorsUsed != 0 ? h.colorsUsed : maxEntries;
    const size_t entrySize = h.headerSize == kCoreHeaderSize ? 3 : 4;
    // The palette ends where the pixels begin: the core header has no count of its own.
    if (out.pixelOffset > paletteAt && (out.pixelOffset - paletteAt) / entrySize < entries)
        entries = (out.pixelOffset - paletteAt) / entrySize;
    if (paletteAt + entries * entrySize > size) return false;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* e = data + paletteAt + i * entrySize;
        out.palette[i] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
    }
    return true;
}

}  // namespace

bool ReadBmpLayout(const uint8_t* data, size_t size, BmpLayout& out) {
    out = BmpLayout{};
    RawHeader h;
    if (data == nullptr || !ReadRawHeader(data, size, h) || h.planes != 1) return false;
    const int64_t height = h.height < 0 ? -h.height : h.height;  // 64 bits: no overflow
    if (!ImageSizeAllowed(h.width, height)) return false;
    if (h.bits != 1 && h.bits != 2 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 &&
        h.bits != 32)
        return false;
    out.width = int(h.width);
    out.height = int(height);
    out.bTopDown = h.height < 0;
    out.bits = int(h.bits);
    out.pixelOffset = ReadU32(data + 10);
    size_t paletteAt = kFileHeaderSize + h.headerSize;
    if (out.pixelOffset < paletteAt || out.pixelOffset >= size) return false;
    return ReadCoding(data, size, h, out, paletteAt) && ReadPalette(data, size, h, paletteAt, out);
}

}  // namespace plat::detail
