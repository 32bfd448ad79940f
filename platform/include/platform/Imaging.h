// Image decoding, the stand-in for the target's imaging component, the same code on every
// backend: encoded bytes in the formats it decodes (PNG, JPEG, GIF, and BMP of 1, 2, 4, 8, 16,
// 24 and 32 bits, plain, with bit fields or run-length coded as RLE4 and RLE8) in, a 32-bit
// picture with per-pixel alpha out. Pixels are 4 bytes in memory order blue, green, red,
// alpha, not premultiplied; rows top-down; row length = width. Read as a uint32_t on a
// little-endian machine a pixel is 0xAARRGGBB, the layout of plat::Surface. Pictures without
// alpha decode with alpha 255; so does a BMP whose header declares no alpha mask, whatever
// its unused bits hold. A BMP channel narrower than 8 bits widens by repeating its bits; the
// pixels a run-length BMP skips are transparent. A PNG gives the pixels of libpng's
// simplified read into 8-bit BGRA. A GIF gives its first picture on its logical screen,
// transparent where the picture or its transparent colour leaves it.
//
// Decoding never reads outside the given bytes and refuses pictures larger than kMaxImageSide
// on either side before allocating anything for them. EncodePng writes pictures for tools and
// tests. Threads: any; no shared state. Calls block only for the CPU work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

constexpr int kMaxImageSide = 4096;

enum class ImageFormat { Unknown, Png, Jpeg, Bmp, Gif };

// The format the leading bytes announce (signature only; the rest is not checked).
ImageFormat DetectImageFormat(const void* data, size_t size);

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, layout as above
};

// Decodes one picture: the one entry point for every format. False (and `out` emptied) for
// empty, unknown, damaged or truncated input and for a size of 0 or beyond kMaxImageSide.
bool DecodeImage(const void* data, size_t size, DecodedImage& out);

// Encodes `width` x `height` pixels (layout as above, rows `width` pixels apart) as an 8-bit
// RGBA PNG. False for an empty or absurd size.
bool EncodePng(const uint32_t* pixels, int width, int height, std::string& out);

}  // namespace plat
