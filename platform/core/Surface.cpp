#include "platform/Surface.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {
constexpr int kMaxSide = 8192;
}

bool Surface::Create(int width, int height, COLORREF fill) {
    Release();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    m_nWidth = width;
    m_nHeight = height;
    m_pixels.assign(size_t(width) * size_t(height), PixelFromColor(fill));
    return true;
}

void Surface::Release() {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
}

void Surface::FillRect(const Rect& rect, COLORREF color) {
    const Rect r = Intersect(rect, Bounds());
    if (r.IsEmpty()) return;
    const uint32_t p = PixelFromColor(color);
    for (int y = r.top; y < r.bottom; ++y) std::fill(Row(y) + r.left, Row(y) + r.right, p);
}

void Surface::BitBlt(int x, int y, int w, int h, const Surface& src, int sx, int sy) {
    if (w <= 0 || h <= 0 || !src.IsValid() || !IsValid()) return;
    // Clip the source rectangle, shifting the destination alike, then clip the destination.
    int dx0 = x, dy0 = y, sx0 = sx, sy0 = sy, cw = w, ch = h;
    if (sx0 < 0) dx0 -= sx0, cw += sx0, sx0 = 0;
    if (sy0 < 0) dy0 -= sy0, ch += sy0, sy0 = 0;
    cw = std::min(cw, src.Width() - sx0);
    ch = std::min(ch, src.Height() - sy0);
    if (dx0 < 0) sx0 -= dx0, cw += dx0, dx0 = 0;
    if (dy0 < 0) sy0 -= dy0, ch += dy0, dy0 = 0;
    cw = std::min(cw, Width() - dx0);
    ch = std::min(ch, Height() - dy0);
    if (cw <= 0 || ch <= 0) return;
    const bool overlapping = &src == this;
    for (int r = 0; r < ch; ++r) {
        const int row = overlapping && dy0 > sy0 ? ch - 1 - r : r;
        std::memmove(Row(dy0 + row) + dx0, src.Row(sy0 + row) + sx0, size_t(cw) * 4);
    }
}

void Surface::StretchBlt(const Rect& dst, const Surface& src, const Rect& srcRect,
                         COLORREF outside) {
    if (dst.IsEmpty() || srcRect.IsEmpty() || !IsValid()) return;
    const Rect clipped = Intersect(dst, Bounds());
    if (clipped.IsEmpty()) return;
    const uint32_t outsidePixel = PixelFromColor(outside);
    const int64_t dw = dst.Width(), dh = dst.Height();
    const int64_t sw = srcRect.Width(), sh = srcRect.Height();
    // Nearest neighbour: destination pixel i samples source pixel floor(i * sw / dw), the
    // target's default stretch mode, so the enlarged picture keeps hard pixel edges.
    std::vector<int> srcX(size_t(clipped.Width()));
    for (int x = clipped.left; x < clipped.right; ++x)
        srcX[size_t(x - clipped.left)] = int(srcRect.left + (int64_t(x - dst.left) * sw) / dw);
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        const int sy = int(srcRect.top + (int64_t(y - dst.top) * sh) / dh);
        uint32_t* out = Row(y);
        const bool rowInside = src.IsValid() && sy >= 0 && sy < src.Height();
        const uint32_t* in = rowInside ? src.Row(sy) : nullptr;
        for (int x = clipped.left; x < clipped.right; ++x) {
            const int sx = srcX[size_t(x - clipped.left)];
            out[x] = rowInside && sx >= 0 && sx < src.Width() ? in[sx] : outsidePixel;
        }
    }
}

}  // namespace plat
