// The parts of image decoding that every backend shares: the format told by its signature and
// the pixel buffer a decoder fills.
#include <cstring>

#include "imaging/Codecs.h"
#include "platform/Imaging.h"

namespace plat {

namespace detail {

void AllocateImage(int width, int height, DecodedImage& out) {
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * size_t(height), 0);
}

}  // namespace detail

ImageFormat DetectImageFormat(const void* data, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr) return ImageFormat::Unknown;
    if (size >= sizeof kPng && std::memcmp(bytes, kPng, sizeof kPng) == 0) return ImageFormat::Png;
    if (size >= sizeof kJpeg && std::memcmp(bytes, kJpeg, sizeof kJpeg) == 0)
        return ImageFormat::Jpeg;
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageFormat::Bmp;
    if (size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0))
        return ImageFormat::Gif;
    return ImageFormat::Unknown;
}

}  // namespace plat
