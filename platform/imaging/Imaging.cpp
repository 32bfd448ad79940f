// Image decoding, the same code on every backend: the format is told by its signature and
// handed to its decoder (libpng, libjpeg-turbo, giflib, and a BMP reader of our own). PNG
// goes through libpng's simplified interface, which does the colour conversion itself, except
// for the plain 8-bit pictures skins are made of, which take a direct path to the same pixels.
#include "platform/Imaging.h"

#include <png.h>

#include <cstring>

#include "imaging/Codecs.h"

namespace plat {

namespace detail {

namespace {

// Whether every chunk up to IEND lies inside the file. libpng allocates a chunk's declared
// length before it reads the chunk, and its simplified read takes a length beyond its limits
// as a warning: a few damaged bytes would cost gigabytes. A file that ends inside a chunk is
// refused by libpng anyway, so this refuses nothing it would draw.
bool PngChunksFit(const uint8_t* data, size_t size) {
    for (size_t at = 8; size - at >= 8;) {  // a whole chunk header: libpng would read it
        const size_t length = (size_t(data[at]) << 24) | (size_t(data[at + 1]) << 16) |
                              (size_t(data[at + 2]) << 8) | data[at + 3];
        if (size - at < 12 || length > size - at - 12) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += length + 12;
    }
    return true;  // libpng decides about a file without its end
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out) {
    if (!PngChunksFit(data, size)) return false;
    if (DecodePngDirect(data, size, out)) return true;
    std::string flat;
    if (IsInterlacedWidePng(data, size)) {
        if (!FlattenInterlacedPng(data, size, flat)) return false;
        data = reinterpret_cast<const uint8_t*>(flat.data());
        size = flat.size();
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (!ImageSizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    // 8-bit BGRA from the simplified interface is not premultiplied; images without alpha
    // come out with alpha 255.
    image.format = PNG_FORMAT_BGRA;
    AllocateImage(int(image.width), int(image.height), out);
    const png_int_32 rowStride = png_int_32(PNG_IMAGE_ROW_STRIDE(image));
    // Frees the image's state whether it succeeds or not.
    return png_image_finish_read(&image, nullptr, out.pixels.data(), rowStride, nullptr) != 0;
}

}  // namespace detail

bool DecodeImage(const void* data, size_t size, DecodedImage& out) {
    out = DecodedImage{};
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool ok = false;
    switch (DetectImageFormat(data, size)) {
        case ImageFormat::Png:
            ok = detail::DecodePng(bytes, size, out);
            break;
        case ImageFormat::Jpeg:
            ok = detail::DecodeJpeg(bytes, size, out);
            break;
        case ImageFormat::Bmp:
            ok = detail::DecodeBmp(bytes, size, out);
            break;
        case ImageFormat::Gif:
            ok = detail::DecodeGif(bytes, size, out);
            break;
        case ImageFormat::Unknown:
            break;
    }
    if (!ok) out = DecodedImage{};
    return ok;
}

bool EncodePng(const uint32_t* pixels, int width, int height, std::string& out) {
    out.clear();
    if (pixels == nullptr || !detail::ImageSizeAllowed(width, height)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_BGRA;
    const png_int_32 rowStride = png_int_32(width) * 4;
    png_alloc_size_t bytes = 0;
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels, rowStride, nullptr))
        return false;
    out.resize(bytes);
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, pixels, rowStride, nullptr)) {
        out.clear();
        return false;
    }
    out.resize(bytes);
    return true;
}

}  // namespace plat
