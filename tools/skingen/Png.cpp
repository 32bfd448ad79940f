#include "Png.h"

#include <png.h>

#include <vector>

namespace skingen {
namespace {

void WriteToString(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}

void Flush(png_structp) {}

std::vector<uint8_t> Bytes(const Canvas& canvas, bool bAlpha) {
    int nChannels = bAlpha ? 4 : 3;
    std::vector<uint8_t> bytes(size_t(canvas.Width()) * canvas.Height() * nChannels);
    size_t i = 0;
    for (uint32_t p : canvas.Pixels()) {
        bytes[i++] = uint8_t(p >> 16);
        bytes[i++] = uint8_t(p >> 8);
        bytes[i++] = uint8_t(p);
        if (bAlpha) bytes[i++] = uint8_t(p >> 24);
    }
    return bytes;
}

// The libpng calls, in a frame of plain values only, since libpng reports errors by longjmp.
bool Write(png_structp png, png_infop info, int nWidth, int nHeight, bool bAlpha, int nLevel,
           png_bytepp rows, std::string* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, WriteToString, Flush);
    png_set_compression_level(png, nLevel);
    png_set_IHDR(png, info, nWidth, nHeight, 8,
                 bAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool EncodePng(const Canvas& canvas, int nLevel, std::string& out) {
    out.clear();
    if (canvas.Width() <= 0 || canvas.Height() <= 0) return false;
    bool bAlpha = !canvas.IsOpaque();
    std::vector<uint8_t> bytes = Bytes(canvas, bAlpha);
    std::vector<png_bytep> rows(canvas.Height());
    size_t nStride = size_t(canvas.Width()) * (bAlpha ? 4 : 3);
    for (int y = 0; y < canvas.Height(); ++y) rows[y] = bytes.data() + y * nStride;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool bOk = info &&
               Write(png, info, canvas.Width(), canvas.Height(), bAlpha, nLevel, rows.data(), &out);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!bOk) out.clear();
    return bOk;
}

}  // namespace skingen
