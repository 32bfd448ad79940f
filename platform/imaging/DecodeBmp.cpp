// BMP, a small reader of our own: no kept BMP library builds for the target from Debian, and
// the formats a skin may use are few. It draws palettes of 1, 2, 4 and 8 bits, the run-length
// codings RLE8 and RLE4, 24-bit pixels and 16- and 32-bit pixels with bit fields (the default
// 5-5-5 and 8-8-8 ones, any others the header gives, and an alpha mask where the header
// declares one), bottom-up and top-down. A picture is opaque unless its header declares an
// alpha mask, whatever the unused bits of its pixels hold.
//
// A channel of fewer than 8 bits widens by repeating its bits (5-bit 10110 becomes 10110101),
// which maps 0 to 0 and the largest value to 255; a wider one keeps its top 8 bits. Pixels that a
// run-length picture skips (with a delta or an early end of line) are transparent. A picture whose
// pixels the file does not hold whole is refused, as is a run that leaves its row.
#include <cstring>

#include "imaging/BmpHeader.h"
#include "imaging/Codecs.h"

namespace plat::detail {

namespace {

// One colour channel of a bit-field pixel.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t m) : mask(m) {
        while (m != 0 && !(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m != 0) {
            m >>= 1;
            ++bits;
        }
    }
    uint32_t Widen(uint32_t pixel, uint32_t none) const {
        if (bits == 0) return none;
        const uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return v >> (bits - 8);
        uint32_t out = 0;
        for (int at = 8 - bits; at > -bits; at -= bits) out |= at >= 0 ? v << at : v >> -at;
        return out;
    }
};

uint32_t ReadLe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

uint32_t* OutRow(const BmpLayout& h, int fileRow, DecodedImage& out) {
    const int y = h.bTopDown ? fileRow : h.height - 1 - fileRow;
    return out.pixels.data() + size_t(y) * size_t(h.width);
}

void DrawMaskedRow(const BmpLayout& h, const uint8_t* in, uint32_t* row) {
    const Channel r(h.masks.red), g(h.masks.green), b(h.masks.blue), a(h.masks.alpha);
    const int bytes = h.bits / 8;
    for (int x = 0; x < h.width; ++x, in += bytes) {
        const uint32_t p = ReadLe(in, bytes);
        row[x] =
            (a.Widen(p, 255) << 24) | (r.Widen(p, 0) << 16) | (g.Widen(p, 0) << 8) | b.Widen(p, 0);
    }
}

void DrawPlainRow(const BmpLayout& h, const uint8_t* in, uint32_t* row) {
    if (h.bits == 24) {
        for (int x = 0; x < h.width; ++x, in += 3)
            row[x] = 0xFF000000u | (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
        return;
    }
    const int perByte = 8 / h.bits;
    const uint32_t indexMask = (1u << h.bits) - 1;
    for (int x = 0; x < h.width; ++x) {
        const int shift = 8 - h.bits * (x % perByte + 1);  // the leftmost pixel is the high bits
        row[x] = h.palette[(in[x / perByte] >> shift) & indexMask];
    }
}

bool DrawRows(const uint8_t* data, size_t size, const BmpLayout& h, DecodedImage& out) {
    const uint64_t rowBits = uint64_t(h.width) * uint64_t(h.bits);
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    // The last row need not carry its padding.
    const uint64_t needed = stride * uint64_t(h.height - 1) + (rowBits + 7) / 8;
    if (h.pixelOffset + needed > size) return false;
    for (int fileRow = 0; fileRow < h.height; ++fileRow) {
        const uint8_t* in = data + h.pixelOffset + uint64_t(fileRow) * stride;
        if (h.coding == BmpCoding::Masks)
            DrawMaskedRow(h, in, OutRow(h, fileRow, out));
        else
            DrawPlainRow(h, in, OutRow(h, fileRow, out));
    }
    return true;
}

// Run-length coded pixels, RLE8 or RLE4; the file's rows are bottom-up.
class RleReader {
public:
    RleReader(const uint8_t* data, size_t size, const BmpLayout& h, DecodedImage& out)
        : m_p(data + h.pixelOffset), m_end(data + size), m_h(h), m_out(out) {}

    bool Read() {
        while (m_end - m_p >= 2) {
            const uint8_t count = m_p[0], value = m_p[1];
            m_p += 2;
            if (count > 0) {
                if (!Put(count, [&](int i) { return Nibble(value, i); })) return false;
            } else if (value == 0) {  // end of line
                m_x = 0;
                ++m_y;
            } else if (value == 1) {  // end of the picture
                return true;
            } else if (value == 2) {  // delta
                if (m_end - m_p < 2) return false;
                m_x += m_p[0];
                m_y += m_p[1];
                m_p += 2;
                if (m_x > m_h.width || m_y > m_h.height) return false;
            } else if (!Absolute(value)) {
                return false;
            }
        }
        return m_y >= m_h.height;  // cut short unless every row was ended
    }

private:
    bool Rle4() const { return m_h.coding == BmpCoding::Rle4; }
    // The i-th pixel of a run: RLE4 alternates the byte's high and low nibbles.
    uint8_t Nibble(uint8_t value, int i) const {
        if (!Rle4()) return value;
        return i % 2 == 0 ? value >> 4 : value & 0x0F;
    }

    template <typename IndexOf>
    bool Put(int count, IndexOf indexOf) {
        if (m_y >= m_h.height || m_x + count > m_h.width) return false;
        uint32_t* row = OutRow(m_h, m_y, m_out);
        for (int i = 0; i < count; ++i) row[m_x + i] = m_h.palette[indexOf(i)];
        m_x += count;
        return true;
    }

    // `count` pixels given one by one, padded to a whole 16-bit word.
    bool Absolute(int count) {
        const size_t bytes = Rle4() ? (size_t(count) + 1) / 2 : size_t(count);
        const size_t padded = (bytes + 1) / 2 * 2;
        if (size_t(m_end - m_p) < padded) return false;
        const uint8_t* in = m_p;
        m_p += padded;
        return Put(count, [&](int i) { return Rle4() ? Nibble(in[i / 2], i) : in[i]; });
    }

    const uint8_t* m_p;
    const uint8_t* const m_end;
    const BmpLayout& m_h;
    DecodedImage& m_out;
    int m_x = 0, m_y = 0;
};

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out) {
    BmpLayout layout;
    if (!ReadBmpLayout(data, size, layout)) return false;
    AllocateImage(layout.width, layout.height, out);  // transparent where runs skip
    if (layout.coding == BmpCoding::Rle8 || layout.coding == BmpCoding::Rle4)
        return RleReader(data, size, layout, out).Read();
    return DrawRows(data, size, layout, out);
}

}  // namespace plat::detail
