#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace skingen {
namespace {

uint8_t ToByte(float v) {
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, float t) {
    return {ToByte(a.r + (b.r - a.r) * t), ToByte(a.g + (b.g - a.g) * t),
            ToByte(a.b + (b.b - a.b) * t)};
}

Rgb Scale(Rgb c, float f) {
    return {ToByte(c.r * f), ToByte(c.g * f), ToByte(c.b * f)};
}

Canvas::Canvas(int nWidth, int nHeight, uint32_t fill)
    : m_nWidth(std::max(nWidth, 0)),
      m_nHeight(std::max(nHeight, 0)),
      m_pixels(size_t(m_nWidth) * m_nHeight, fill) {}

bool Canvas::IsOpaque() const {
    return std::all_of(m_pixels.begin(), m_pixels.end(), [](uint32_t p) { return p >> 24 == 255; });
}

void Canvas::Fill(const plat::Rect& rc, uint32_t pixel) {
    plat::Rect r = plat::Intersect(rc, Bounds());
    for (int y = r.top; y < r.bottom; ++y) std::fill_n(Row(y) + r.left, r.Width(), pixel);
}

void Canvas::FillGradient(const plat::Rect& rc, Rgb top, Rgb bottom) {
    plat::Rect r = plat::Intersect(rc, Bounds());
    float h = float(std::max(rc.Height(), 1));
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t p = Pixel(Mix(top, bottom, (y + 0.5f - rc.top) / h));
        std::fill_n(Row(y) + r.left, r.Width(), p);
    }
}

void Canvas::Blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || a <= 0.0f) return;
    a = std::min(a, 1.0f);
    uint32_t& d = At(x, y);
    float da = float(d >> 24) / 255.0f;
    float oa = a + da * (1.0f - a);
    auto channel = [&](int shift, uint8_t s) {
        float dc = float((d >> shift) & 0xFF);
        return ToByte((s * a + dc * da * (1.0f - a)) / oa);
    };
    Rgb out{channel(16, c.r), channel(8, c.g), channel(0, c.b)};
    d = Pixel(out, ToByte(oa * 255.0f));
}

Canvas Canvas::Crop(const plat::Rect& rc) const {
    Canvas out(rc.Width(), rc.Height());
    plat::Rect r = plat::Intersect(rc, Bounds());
    for (int y = r.top; y < r.bottom; ++y)
        std::copy_n(Row(y) + r.left, r.Width(), out.Row(y - rc.top) + (r.left - rc.left));
    return out;
}

void Canvas::Paste(const Canvas& src, int x, int y) {
    plat::Rect r = plat::Intersect({x, y, x + src.Width(), y + src.Height()}, Bounds());
    for (int yy = r.top; yy < r.bottom; ++yy)
        std::copy_n(src.Row(yy - y) + (r.left - x), r.Width(), Row(yy) + r.left);
}

void Canvas::DrawImage(const Canvas& src, int x, int y) {
    plat::Rect r = plat::Intersect({x, y, x + src.Width(), y + src.Height()}, Bounds());
    for (int yy = r.top; yy < r.bottom; ++yy) {
        for (int xx = r.left; xx < r.right; ++xx) {
            uint32_t s = src.At(xx - x, yy - y);
            uint32_t a = s >> 24;
            if (a == 0) continue;
            uint32_t& d = At(xx, yy);
            uint32_t out = d & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
                out |= (((255 - a) * dc + sc * a) / 255) << shift;
            }
            d = out;
        }
    }
}

void Canvas::ClearOutside(const plat::Rect& rc) {
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            if (!rc.Contains(x, y)) At(x, y) = 0;
}

Canvas Canvas::Downscale(int nFactor) const {
    nFactor = std::max(nFactor, 1);
    Canvas out(m_nWidth / nFactor, m_nHeight / nFactor);
    int n = nFactor * nFactor;
    for (int y = 0; y < out.Height(); ++y) {
        for (int x = 0; x < out.Width(); ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < nFactor; ++j)
                for (int i = 0; i < nFactor; ++i) {
                    uint32_t p = At(x * nFactor + i, y * nFactor + j);
                    for (int k = 0; k < 4; ++k) sum[k] += (p >> (8 * k)) & 0xFF;
                }
            uint32_t p = 0;
            for (int k = 0; k < 4; ++k) p |= ((sum[k] + n / 2) / n) << (8 * k);
            out.At(x, y) = p;
        }
    }
    return out;
}

}  // namespace skingen
