// The decoders behind platform/Imaging.h, one per format, and the checks they share. Each
// decoder fills `out` only on success and never reads outside [data, data + size).
// Threads: any; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Imaging.h"

namespace plat::detail {

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out);
// The skins' PNGs (8-bit RGB or RGBA, not interlaced, nothing that changes the samples)
// without libpng; false for every other file, which libpng then reads (see PngDirect.cpp).
bool DecodePngDirect(const uint8_t* data, size_t size, DecodedImage& out);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out);
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out);
bool DecodeGif(const uint8_t* data, size_t size, DecodedImage& out);

// Interlaced PNGs with 16-bit samples, which libpng's simplified read draws wrong here (see
// PngFlatten.cpp), and the same picture stored without interlacing.
bool IsInterlacedWidePng(const uint8_t* data, size_t size);
bool FlattenInterlacedPng(const uint8_t* data, size_t size, std::string& out);

// Sizes every decoder accepts: 1 to kMaxImageSide on each side. Wide types so that a header's
// raw field can be checked before it is narrowed.
constexpr bool ImageSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// Sets the size and makes room for width * height pixels (the size must be allowed).
void AllocateImage(int width, int height, DecodedImage& out);

}  // namespace plat::detail
