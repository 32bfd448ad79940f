// CPagePicture: the car's 320 x 120 monochrome display in the MCU's page format: 15 pages of
// 320 bytes, the byte of page p and column c at p * 320 + c, each byte the 8 vertical pixels of
// that column in rows 8p to 8p + 7, bit 0 the top row and bit 7 the bottom row (the order the
// receiver's fingerprints are drawn in: their strokes run on across page boundaries only when
// bit 0 is read as the upper pixel).
//
// A plain value; not thread-safe; nothing blocks. Coordinates outside the display are ignored
// by the setters and read as unlit.
#pragma once

#include <array>
#include <cstdint>

namespace mcusim {

// A rectangle of the display in columns and pages, edges included (as screen frames carry it).
struct PageRect {
    int left = 0, top = 0, right = -1, bottom = -1;

    bool Empty() const { return left > right || top > bottom; }
    int Columns() const { return Empty() ? 0 : right - left + 1; }
    int Pages() const { return Empty() ? 0 : bottom - top + 1; }
    int ByteCount() const { return Columns() * Pages(); }
    bool Contains(int page, int column) const {
        return column >= left && column <= right && page >= top && page <= bottom;
    }
    bool operator==(const PageRect&) const = default;
};

class CPagePicture {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 120;
    static constexpr int kPages = 15;
    static constexpr int kSize = kWidth * kPages;  // 4,800 bytes
    static constexpr PageRect kWhole{0, 0, kWidth - 1, kPages - 1};

    CPagePicture() { Clear(); }

    void Clear() { m_bytes.fill(0); }

    uint8_t Byte(int page, int column) const;
    void SetByte(int page, int column, uint8_t value);
    // Byte by its offset page * 320 + column (0 to 4,799), as the receiver's tables name them.
    uint8_t At(int offset) const;
    void SetAt(int offset, uint8_t value);

    bool Pixel(int x, int y) const;
    void SetPixel(int x, int y, bool lit);
    // Lights (or clears) every pixel of a box, x0..x1 and y0..y1 included, clipped.
    void FillBox(int x0, int y0, int x1, int y1, bool lit);

    const uint8_t* Data() const { return m_bytes.data(); }
    bool operator==(const CPagePicture&) const = default;

private:
    std::array<uint8_t, kSize> m_bytes;
};

}  // namespace mcusim
