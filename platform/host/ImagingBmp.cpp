// BMP through SDL2's reader (SDL2 is the host screen's library already): 1, 4, 8, 16, 24 and
// 32 bits, palettes, bit fields, the run-length forms RLE4 and RLE8, the old core header and
// the later long ones, bottom-up and top-down. SDL gives a surface in the file's own pixel
// format; it is converted to 32-bit ARGB, which fills alpha 255 where the format has none.
//
// Two things are settled here before and after SDL: the size from the header is checked
// before SDL allocates anything for it, and a picture is opaque unless its header declares an
// alpha mask. SDL guesses alpha for 32-bit pictures without one (it keeps the fourth bytes
// unless all are 0); such pictures are opaque whatever their fourth bytes hold.
#include <SDL.h>

#include <climits>
#include <cstring>

#include "host/ImagingCodecs.h"

namespace plat::detail {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kAlphaMaskEnd = kInfoHeaderSize + 16;  // a header that holds an alpha mask

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

// The compressions of the target's reader; 4 and 5 (JPEG and PNG inside a BMP) are not.
bool CompressionKnown(uint32_t c) {
    return c == kBiRgb || c == kBiRle8 || c == kBiRle4 || c == kBiBitfields ||
           c == kBiAlphaBitfields;
}

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

struct BmpHeader {
    int64_t width = 0, height = 0;
    bool bTopDown = false;
    int bits = 0;
    uint32_t compression = kBiRgb;
    uint32_t pixelOffset = 0;
    uint32_t alphaMask = 0;  // 0: the header declares none
};

bool ReadHeader(const uint8_t* data, size_t size, BmpHeader& h) {
    if (size < kFileHeaderSize + kCoreHeaderSize) return false;
    h.pixelOffset = ReadU32(data + 10);
    const uint8_t* info = data + kFileHeaderSize;
    const uint32_t headerSize = ReadU32(info);
    if (headerSize == kCoreHeaderSize) {
        h.width = ReadU16(info + 4);
        h.height = ReadU16(info + 6);
        h.bits = ReadU16(info + 10);
        return true;
    }
    if (headerSize < kInfoHeaderSize || size < kFileHeaderSize + kInfoHeaderSize) return false;
    h.width = int32_t(ReadU32(info + 4));
    const int64_t height = int32_t(ReadU32(info + 8));
    h.height = height < 0 ? -height : height;  // 64 bits: no overflow
    h.bTopDown = height < 0;
    h.bits = ReadU16(info + 14);
    h.compression = ReadU32(info + 16);
    if (!CompressionKnown(h.compression)) return false;
    // The alpha mask follows the colour masks: inside a long header, or after the plain one
    // for alpha bit fields.
    const size_t maskAt = kFileHeaderSize + kInfoHeaderSize + 12;
    const bool declared = (h.compression == kBiBitfields && headerSize >= kAlphaMaskEnd) ||
                          h.compression == kBiAlphaBitfields;
    if (declared && maskAt + 4 <= size) h.alphaMask = ReadU32(data + maskAt);
    return true;
}

// SDL reads alpha bit fields as plain bit fields: the alpha comes from the file's pixels here,
// scaled from the mask's bits to 8.
bool TakeAlphaFromMask(const uint8_t* data, size_t size, const BmpHeader& h, DecodedImage& out) {
    const uint64_t rowBytes = uint64_t(h.width) * 4;
    if (h.bits != 32 || uint64_t(h.pixelOffset) + rowBytes * uint64_t(h.height) > size)
        return false;
    int shift = 0;
    while (!((h.alphaMask >> shift) & 1)) ++shift;
    const uint32_t top = h.alphaMask >> shift;
    for (int y = 0; y < out.height; ++y) {
        const int fileRow = h.bTopDown ? y : out.height - 1 - y;
        const uint8_t* in = data + h.pixelOffset + uint64_t(fileRow) * rowBytes;
        uint32_t* row = out.pixels.data() + size_t(y) * size_t(out.width);
        for (int x = 0; x < out.width; ++x) {
            const uint32_t alpha = ((ReadU32(in + 4 * x) & h.alphaMask) >> shift) * 255 / top;
            row[x] = (row[x] & 0x00FFFFFFu) | (alpha << 24);
        }
    }
    return true;
}

void MakeOpaque(DecodedImage& out) {
    for (uint32_t& p : out.pixels) p |= 0xFF000000u;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out) {
    BmpHeader header;
    if (!data || size > size_t(INT_MAX) || !ReadHeader(data, size, header)) return false;
    if (!ImageSizeAllowed(header.width, header.height)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return false;
    SDL_Surface* read = SDL_LoadBMP_RW(rw, 1);  // closes rw
    if (!read) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(read);
    if (!argb) return false;
    const bool ok = ImageSizeAllowed(argb->w, argb->h) && !SDL_LockSurface(argb);
    if (ok) {
        AllocateImage(argb->w, argb->h, out);
        for (int y = 0; y < argb->h; ++y)
            std::memcpy(out.pixels.data() + size_t(y) * size_t(argb->w),
                        static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch),
                        size_t(argb->w) * 4);
        SDL_UnlockSurface(argb);
    }
    SDL_FreeSurface(argb);
    if (!ok) return false;
    if (header.alphaMask == 0) MakeOpaque(out);
    if (header.compression == kBiAlphaBitfields && header.alphaMask != 0)
        return TakeAlphaFromMask(data, size, header, out);
    return true;
}

}  // namespace plat::detail
