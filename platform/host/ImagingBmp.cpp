// A small BMP reader: uncompressed 24-bit and 32-bit pictures, bottom-up or top-down, with the
// plain info header or a later, longer one. Everything else (palettes, run-length coding,
// 16-bit, colour masks other than the usual byte order, the old 12-byte core header) is
// refused. Every field is checked against the input before it is used.
#include "host/ImagingCodecs.h"

namespace plat::detail {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kMasksOffset = kFileHeaderSize + kInfoHeaderSize;  // red, green, blue, alpha

enum : uint32_t { kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6 };

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
int32_t ReadI32(const uint8_t* p) {
    return int32_t(ReadU32(p));
}

struct BmpLayout {
    int width = 0, height = 0;
    bool bTopDown = false;
    int bitsPerPixel = 0;
    uint64_t pixelOffset = 0, rowBytes = 0;
};

// The colour masks of a 32-bit picture must name the usual byte order (blue lowest); the alpha
// mask, where the header has one, must be the top byte or none.
bool MasksAreStandard(const uint8_t* data, size_t size, uint32_t headerSize, uint32_t compression) {
    if (compression == kBiRgb) return true;
    const bool hasAlphaMask = compression == kBiAlphaBitfields || headerSize >= 56;
    const size_t end = kMasksOffset + (hasAlphaMask ? 16 : 12);
    if (size < end) return false;
    const uint8_t* m = data + kMasksOffset;
    if (ReadU32(m) != 0x00FF0000 || ReadU32(m + 4) != 0x0000FF00 || ReadU32(m + 8) != 0x000000FF)
        return false;
    return !hasAlphaMask || ReadU32(m + 12) == 0xFF000000 || ReadU32(m + 12) == 0;
}

bool ReadLayout(const uint8_t* data, size_t size, BmpLayout& layout) {
    if (size < kMasksOffset) return false;
    const uint32_t headerSize = ReadU32(data + 14);
    const int64_t width = ReadI32(data + 18);
    const int64_t rawHeight = ReadI32(data + 22);
    const int bits = ReadU16(data + 28);
    const uint32_t compression = ReadU32(data + 30);
    if (headerSize < kInfoHeaderSize) return false;
    const int64_t height = rawHeight < 0 ? -rawHeight : rawHeight;  // 64 bits: no overflow
    if (!ImageSizeAllowed(width, height)) return false;
    const bool plain = bits == 24 && compression == kBiRgb;
    const bool wide = bits == 32 && (compression == kBiRgb || compression == kBiBitfields ||
                                     compression == kBiAlphaBitfields);
    if (!plain && !wide) return false;
    if (wide && !MasksAreStandard(data, size, headerSize, compression)) return false;
    layout.width = int(width);
    layout.height = int(height);
    layout.bTopDown = rawHeight < 0;
    layout.bitsPerPixel = bits;
    layout.pixelOffset = ReadU32(data + 10);
    layout.rowBytes = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;  // rows padded to 4
    return layout.pixelOffset + layout.rowBytes * uint64_t(height) <= size;
}

void CopyRows(const uint8_t* data, const BmpLayout& layout, DecodedImage& out) {
    const int bytesPerPixel = layout.bitsPerPixel / 8;
    auto* dst = reinterpret_cast<uint8_t*>(out.pixels.data());
    for (int y = 0; y < layout.height; ++y) {
        const int fileRow = layout.bTopDown ? y : layout.height - 1 - y;
        const uint8_t* src = data + layout.pixelOffset + uint64_t(fileRow) * layout.rowBytes;
        uint8_t* row = dst + size_t(y) * size_t(layout.width) * 4;
        for (int x = 0; x < layout.width; ++x, src += bytesPerPixel, row += 4) {
            row[0] = src[0];
            row[1] = src[1];
            row[2] = src[2];
            row[3] = bytesPerPixel == 4 ? src[3] : 0xFF;
        }
    }
}

// Many writers leave the fourth byte of 32-bit pictures at 0 although the picture is meant to
// be opaque; a picture whose fourth bytes are all 0 is taken as opaque.
void OpaqueWhenAlphaUnused(DecodedImage& out) {
    auto* bytes = reinterpret_cast<uint8_t*>(out.pixels.data());
    const size_t count = out.pixels.size() * 4;
    for (size_t i = 3; i < count; i += 4)
        if (bytes[i] != 0) return;
    for (size_t i = 3; i < count; i += 4) bytes[i] = 0xFF;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out) {
    BmpLayout layout;
    if (data == nullptr || !ReadLayout(data, size, layout)) return false;
    AllocateImage(layout.width, layout.height, out);
    CopyRows(data, layout, out);
    if (layout.bitsPerPixel == 32) OpaqueWhenAlphaUnused(out);
    return true;
}

}  // namespace plat::detail
