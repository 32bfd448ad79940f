// A drawing surface: a 32-bit bitmap in memory, the stand-in for the target's device
// contexts with device-independent bitmaps. Pixels are 4 bytes in memory order blue, green,
// red and a fourth byte that copies ignore; rows top-down; row length = width. Every
// operation clips to the surface (negative positions included) and never touches memory
// outside it. Not thread-safe: callers hold the mutex that guards the surface.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace plat {

// The pixel value of a colour in a surface (bytes B, G, R, 0).
constexpr uint32_t PixelFromColor(COLORREF c) {
    return uint32_t(GetB(c)) | (uint32_t(GetG(c)) << 8) | (uint32_t(GetR(c)) << 16);
}
constexpr COLORREF ColorFromPixel(uint32_t p) {
    return Rgb(uint8_t((p >> 16) & 0xFF), uint8_t((p >> 8) & 0xFF), uint8_t(p & 0xFF));
}

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, COLORREF fill = 0) { Create(width, height, fill); }

    // Allocates width x height pixels filled with `fill`. Refuses non-positive or absurd sizes
    // (more than 8192 a side) and leaves the surface empty.
    bool Create(int width, int height, COLORREF fill = 0);
    void Release();
    bool IsValid() const { return !m_pixels.empty(); }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    Rect Bounds() const { return {0, 0, m_nWidth, m_nHeight}; }
    uint32_t* Pixels() { return m_pixels.data(); }
    const uint32_t* Pixels() const { return m_pixels.data(); }
    uint32_t* Row(int y) { return m_pixels.data() + size_t(y) * size_t(m_nWidth); }
    const uint32_t* Row(int y) const { return m_pixels.data() + size_t(y) * size_t(m_nWidth); }
    uint32_t PixelAt(int x, int y) const { return Row(y)[x]; }
    size_t ByteSize() const { return m_pixels.size() * 4; }
    // Which allocation of pixels this is: a new one at every Create and Release, never the same
    // twice in a process, so a painter can tell a surface remade since it last drew there
    // (its pixels start over) from one that still holds what it drew. A copy shares it.
    uint64_t Generation() const { return m_nGeneration; }

    void FillRect(const Rect& rect, COLORREF color);
    // Source copy of w x h pixels from (sx, sy) of `src` to (x, y).
    void BitBlt(int x, int y, int w, int h, const Surface& src, int sx, int sy);
    // Nearest-neighbour stretch of `srcRect` of `src` into `dst`. Source pixels outside `src`
    // read as `outside`. An empty source or destination draws nothing. The overload with
    // `clip` writes only the pixels of `dst` inside `clip`, exactly as the full stretch would
    // (a paint of an invalid rectangle). Neither allocates once a thread has stretched to the
    // widest destination it uses.
    void StretchBlt(const Rect& dst, const Surface& src, const Rect& srcRect, COLORREF outside);
    void StretchBlt(const Rect& dst, const Surface& src, const Rect& srcRect, COLORREF outside,
                    const Rect& clip);

private:
    int m_nWidth = 0, m_nHeight = 0;
    uint64_t m_nGeneration = 0;
    std::vector<uint32_t> m_pixels;
};

}  // namespace plat
