// A picture being drawn by the skin generator: width x height pixels of 0xAARRGGBB (bytes
// blue, green, red, alpha in memory, not premultiplied; rows top-down), the layout of the
// program's decoded skin images. Drawing clips to the canvas. One canvas belongs to one
// thread at a time; nothing blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace skingen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
constexpr Rgb RgbOf(plat::COLORREF c) {
    return {plat::GetR(c), plat::GetG(c), plat::GetB(c)};
}
Rgb Mix(Rgb a, Rgb b, float t);  // a + (b - a) * t
Rgb Scale(Rgb c, float f);       // each channel times f, clamped

constexpr uint32_t Pixel(Rgb c, uint8_t a = 255) {
    return (uint32_t(a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

class Canvas {
public:
    Canvas() = default;
    Canvas(int nWidth, int nHeight, uint32_t fill = 0);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    plat::Rect Bounds() const { return {0, 0, m_nWidth, m_nHeight}; }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    uint32_t At(int x, int y) const { return m_pixels[size_t(y) * m_nWidth + x]; }
    uint32_t& At(int x, int y) { return m_pixels[size_t(y) * m_nWidth + x]; }
    const uint32_t* Row(int y) const { return m_pixels.data() + size_t(y) * m_nWidth; }
    uint32_t* Row(int y) { return m_pixels.data() + size_t(y) * m_nWidth; }
    bool IsOpaque() const;

    void Fill(const plat::Rect& rc, uint32_t pixel);
    // Vertical gradient from `top` at rc.top to `bottom` at rc.bottom, opaque.
    void FillGradient(const plat::Rect& rc, Rgb top, Rgb bottom);
    // Source-over of colour `c` at coverage `a` (0..1) onto pixel (x, y); clipped.
    void Blend(int x, int y, Rgb c, float a);
    // A copy of `rc` (clipped to the canvas; outside pixels transparent).
    Canvas Crop(const plat::Rect& rc) const;
    // Copies `src` with its top-left at (x, y), replacing pixels (clipped).
    void Paste(const Canvas& src, int x, int y);
    // Blends `src` at (x, y) exactly as the program draws skin images: per colour byte
    // d = ((255 - a) * d + s * a) / 255, alpha 0 leaves the pixel (clipped).
    void DrawImage(const Canvas& src, int x, int y);
    // Makes every pixel outside `rc` transparent.
    void ClearOutside(const plat::Rect& rc);
    // A smaller copy, each output pixel the mean of a factor x factor block.
    Canvas Downscale(int nFactor) const;

private:
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<uint32_t> m_pixels;
};

}  // namespace skingen
