// The headers of a BMP file read into one description of its pixels: the file header, one of
// the info headers (the old 12-byte core header, the OS/2 2.x header of 16 to 64 bytes, the
// Windows headers of 40, 52, 56, 108 and 124 bytes), the colour masks and the palette.
// Nothing here allocates; every field is checked against the file's size where it is read.
// Threads: any; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::detail {

enum class BmpCoding { Plain, Rle8, Rle4, Masks };

struct BmpMasks {
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;  // alpha 0: the picture is opaque
};

struct BmpLayout {
    int width = 0, height = 0;
    bool bTopDown = false;
    int bits = 0;
    BmpCoding coding = BmpCoding::Plain;
    BmpMasks masks;
    size_t pixelOffset = 0;
    // Palette entries as 0xAARRGGBB, opaque; entries the file does not give are black, so an
    // index past the file's palette draws black.
    uint32_t palette[256] = {};
};

// Fills `out` from the headers of a BMP of `size` bytes. False for anything the reader does
// not draw: a damaged or truncated header, a size of 0 or beyond kMaxImageSide, bits other
// than 1, 2, 4, 8, 16, 24 or 32, planes other than 1, a palette larger than the bits allow,
// masks that overlap, have gaps or do not fit the pixel, and the JPEG, PNG, Huffman and
// 24-bit run-length codings.
bool ReadBmpLayout(const uint8_t* data, size_t size, BmpLayout& out);

}  // namespace plat::detail
