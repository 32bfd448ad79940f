// The direct PNG path: skins are 8-bit RGB or RGBA pictures without interlacing, and for them
// libpng's simplified read passes the samples through unchanged (no gamma other than sRGB's,
// no transparency chunk), so they are inflated here in one call of libdeflate, unfiltered in
// place and swizzled to BGRA. Inflating row by row through zlib is most of libpng's time.
//
// Whatever is not plainly such a picture goes back to libpng, which decides: another depth,
// colour type or interlacing, a chunk that may change the pixels (gAMA other than sRGB's,
// cHRM, iCCP, sBIT, tRNS, PLTE, an unknown critical chunk), a bad checksum, a stream that does
// not inflate to exactly the rows, a filter type libpng refuses.
#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/Codecs.h"

namespace plat::detail {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kSrgbGamma = 45455;  // 1/2.2 in the gAMA chunk's units

uint32_t ReadU32Be(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct Header {
    uint32_t width = 0, height = 0;
    int channels = 0;  // 3 RGB, 4 RGBA
};

bool ChunkIs(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// A chunk that leaves the simplified read's 8-bit output as the samples are.
bool ChunkKeepsSamples(const uint8_t* type, const uint8_t* body, size_t length) {
    if (ChunkIs(type, "gAMA")) return length == 4 && ReadU32Be(body) == kSrgbGamma;
    if (ChunkIs(type, "cHRM") || ChunkIs(type, "iCCP") || ChunkIs(type, "sBIT") ||
        ChunkIs(type, "tRNS"))
        return false;
    return (type[0] & 0x20) != 0;  // ancillary: text, time, sRGB, pHYs, private chunks
}

bool ChecksumRight(const uint8_t* chunk, size_t length) {
    const uint32_t stored = ReadU32Be(chunk + 8 + length);
    return uint32_t(libdeflate_crc32(0, chunk + 4, length + 4)) == stored;
}

bool ReadHeader(const uint8_t* data, size_t size, Header& h) {
    if (size < 33 || std::memcmp(data, kSignature, 8) != 0 || ReadU32Be(data + 8) != 13 ||
        !ChunkIs(data + 12, "IHDR") || !ChecksumRight(data + 8, 13))
        return false;
    const uint8_t* f = data + 16;
    h.width = ReadU32Be(f);
    h.height = ReadU32Be(f + 4);
    const uint8_t depth = f[8], colourType = f[9];
    if (depth != 8 || (colourType != 2 && colourType != 6) || f[10] != 0 || f[11] != 0 ||
        f[12] != 0 || !ImageSizeAllowed(h.width, h.height))
        return false;
    h.channels = colourType == 6 ? 4 : 3;
    return true;
}

// The compressed stream: the IDAT chunks' bodies, joined only when there are several.
bool CollectData(const uint8_t* data, size_t size, std::vector<const uint8_t*>& parts,
                 std::vector<size_t>& lengths) {
    bool bEnded = false, bDataEnded = false;  // the IDATs stand together
    for (size_t at = 33; !bEnded;) {
        if (size - at < 12) return false;
        const size_t length = ReadU32Be(data + at);
        if (length > size - at - 12) return false;
        const uint8_t* type = data + at + 4;
        const uint8_t* body = data + at + 8;
        if (ChunkIs(type, "IDAT")) {
            if (bDataEnded || !ChecksumRight(data + at, length)) return false;
            parts.push_back(body);
            lengths.push_back(length);
        } else if (ChunkIs(type, "IEND")) {
            bEnded = true;
        } else if (!ChunkKeepsSamples(type, body, length)) {
            return false;
        } else {
            bDataEnded = !parts.empty();
        }
        at += length + 12;
    }
    return !parts.empty();
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

bool Inflate(const std::vector<const uint8_t*>& parts, const std::vector<size_t>& lengths,
             uint8_t* rows, size_t rowsSize) {
    std::vector<uint8_t> joined;
    const uint8_t* stream = parts[0];
    size_t streamSize = lengths[0];
    if (parts.size() > 1) {
        for (size_t i = 0; i < parts.size(); ++i)
            joined.insert(joined.end(), parts[i], parts[i] + lengths[i]);
        stream = joined.data();
        streamSize = joined.size();
    }
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
    size_t written = 0;
    return d &&
           libdeflate_zlib_decompress(d.get(), stream, streamSize, rows, rowsSize, &written) ==
               LIBDEFLATE_SUCCESS &&
           written == rowsSize;
}

// The Paeth predictor as two comparisons against 3c - (a + b) with lo and hi the smaller and
// larger of a and b: no branch, and the same choice as the distances to p = a + b - c for
// every a, b and c, ties included (checked over all 2^24 of them).
uint8_t Paeth(int a, int b, int c) {
    const int threshold = c * 3 - (a + b);
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    const int t0 = hi <= threshold ? lo : c;
    return uint8_t(threshold <= lo ? hi : t0);
}

// Undoes one row's filter in place; `prior` is the row above, unfiltered (zeros for the
// first). False for a filter type PNG does not have.
bool Unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t bytes, int bpp) {
    const size_t n = size_t(bpp);
    switch (type) {
        case 0:
            return true;
        case 1:
            for (size_t i = n; i < bytes; ++i) row[i] = uint8_t(row[i] + row[i - n]);
            return true;
        case 2:
            for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(row[i] + prior[i]);
            return true;
        case 3:
            for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i] / 2);
            for (size_t i = n; i < bytes; ++i)
                row[i] = uint8_t(row[i] + (unsigned(row[i - n]) + prior[i]) / 2);
            return true;
        case 4:
            for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
            for (size_t i = n; i < bytes; ++i)
                row[i] = uint8_t(row[i] + Paeth(row[i - n], prior[i], prior[i - n]));
            return true;
        default:
            return false;
    }
}

void ToBgra(const uint8_t* in, int channels, uint32_t width, uint32_t* out) {
    if (channels == 4) {
        for (uint32_t x = 0; x < width; ++x, in += 4)
            out[x] =
                (uint32_t(in[3]) << 24) | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
        return;
    }
    for (uint32_t x = 0; x < width; ++x, in += 3)
        out[x] = 0xFF000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
}

}  // namespace

bool DecodePngDirect(const uint8_t* data, size_t size, DecodedImage& out) {
    Header h;
    std::vector<const uint8_t*> parts;
    std::vector<size_t> lengths;
    if (!data || !ReadHeader(data, size, h) || !CollectData(data, size, parts, lengths))
        return false;
    const size_t rowBytes = size_t(h.width) * size_t(h.channels);
    // Not cleared first: inflating fills every byte or fails.
    const size_t rowsSize = size_t(h.height) * (rowBytes + 1);
    const std::unique_ptr<uint8_t[]> rows(new uint8_t[rowsSize]);
    if (!Inflate(parts, lengths, rows.get(), rowsSize)) return false;
    AllocateImage(int(h.width), int(h.height), out);
    const std::vector<uint8_t> zeros(rowBytes, 0);
    const uint8_t* prior = zeros.data();
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* row = rows.get() + size_t(y) * (rowBytes + 1);
        if (!Unfilter(row[0], row + 1, prior, rowBytes, h.channels)) {
            out = DecodedImage{};
            return false;
        }
        ToBgra(row + 1, h.channels, h.width, out.pixels.data() + size_t(y) * h.width);
        prior = row + 1;
    }
    return true;
}

}  // namespace plat::detail
