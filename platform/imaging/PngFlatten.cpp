// Interlaced 16-bit PNGs, rewritten without interlacing before libpng's simplified read.
//
// Debian's libpng 1.6.39 (the security update deb12u6 and later) reads interlaced pictures with
// 16-bit samples into 8-bit output through one row buffer that it copies whole after every
// pass, so each pass overwrites the pixels earlier passes left in the row: such a picture
// comes out wrong in most of its rows. The same rows read with the low-level interface (which
// merges the passes itself) and stored again as a plain PNG with every other chunk unchanged
// give the simplified read the path it takes for every non-interlaced file.
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/Codecs.h"

namespace plat::detail {

namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kIhdrEnd = kSignatureSize + 8 + 13 + 4;  // length, type, fields, checksum

uint32_t ReadU32Be(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutU32Be(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
}

void PutChunk(std::string& out, const char* type, const uint8_t* body, size_t length) {
    PutU32Be(out, uint32_t(length));
    const size_t typeAt = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(body), length);
    const auto* crcFrom = reinterpret_cast<const Bytef*>(out.data() + typeAt);
    PutU32Be(out, uint32_t(crc32(0, crcFrom, uInt(length + 4))));
}

struct PngReader {
    const uint8_t* data;
    size_t size, at;
};

void ReadFromMemory(png_structp png, png_bytep into, size_t count) {
    auto* in = static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > in->size - in->at) png_error(png, "truncated");
    std::memcpy(into, in->data + in->at, count);
    in->at += count;
}

// The picture's rows, each behind a filter byte of 0: the body of one IDAT once deflated.
bool ReadMergedRows(const uint8_t* data, size_t size, std::vector<uint8_t>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngReader reader{data, size, 0};
    std::vector<png_bytep> starts;  // outside the jump: libpng's errors skip destructors
    bool ok = false;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_set_read_fn(png, &reader, ReadFromMemory);
        png_read_info(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        if (ImageSizeAllowed(png_get_image_width(png, info), height)) {
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            const size_t rowBytes = png_get_rowbytes(png, info);
            rows.assign((rowBytes + 1) * height, 0);
            starts.resize(height);
            for (png_uint_32 y = 0; y < height; ++y) starts[y] = &rows[y * (rowBytes + 1) + 1];
            png_read_image(png, starts.data());
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace

bool IsInterlacedWidePng(const uint8_t* data, size_t size) {
    return size >= kIhdrEnd && std::memcmp(data + 12, "IHDR", 4) == 0 && data[24] == 16 &&
           data[28] == 1;
}

bool FlattenInterlacedPng(const uint8_t* data, size_t size, std::string& out) {
    std::vector<uint8_t> rows;
    if (!IsInterlacedWidePng(data, size) || !ReadMergedRows(data, size, rows)) return false;
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 1) != Z_OK)
        return false;
    out.assign(reinterpret_cast<const char*>(data), kSignatureSize);
    uint8_t ihdr[13];
    std::memcpy(ihdr, data + 16, sizeof ihdr);
    ihdr[12] = 0;  // no interlacing
    PutChunk(out, "IHDR", ihdr, sizeof ihdr);
    bool bDataWritten = false;
    // Every other chunk as it was; the IDATs become the one written here. The whole file was
    // read above, so every chunk's length lies inside it.
    for (size_t at = kIhdrEnd; at + 12 <= size;) {
        const size_t length = ReadU32Be(data + at);
        if (length > size - at - 12) return false;
        const bool bData = std::memcmp(data + at + 4, "IDAT", 4) == 0;
        if (bData && !bDataWritten) PutChunk(out, "IDAT", packed.data(), packedSize);
        bDataWritten = bDataWritten || bData;
        if (!bData) out.append(reinterpret_cast<const char*>(data + at), length + 12);
        at += length + 12;
    }
    return bDataWritten;
}

}  // namespace plat::detail
