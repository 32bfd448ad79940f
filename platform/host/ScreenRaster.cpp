#include "host/ScreenRaster.h"

#include <algorithm>
#include <cmath>

namespace plat::detail {

namespace {
constexpr int kCircleSegments = 40;
}

Canvas::Canvas(int width, int height, int scale) : m_nScale(scale) {
    m_big.Create(width * scale, height * scale);
}

void Canvas::Fill(COLORREF color) {
    m_big.FillRect(m_big.Bounds(), color);
}

void Canvas::Span(int y, float x0, float x1, uint32_t pixel) {
    // Pixels whose centre lies in [x0, x1).
    const int from = std::max(0, int(std::ceil(x0 - 0.5f)));
    const int to = std::min(m_big.Width(), int(std::ceil(x1 - 0.5f)));
    uint32_t* row = m_big.Row(y);
    for (int x = from; x < to; ++x) row[x] = pixel;
}

void Canvas::Polygon(const std::vector<PointF>& points, COLORREF color) {
    if (points.size() < 3) return;
    const float s = float(m_nScale);
    float top = points[0].y, bottom = points[0].y;
    for (const PointF& p : points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    const int yFrom = std::max(0, int(top * s)),
              yTo = std::min(m_big.Height(), int(bottom * s) + 1);
    const uint32_t pixel = PixelFromColor(color);
    std::vector<float> xs;
    for (int y = yFrom; y < yTo; ++y) {
        const float cy = (float(y) + 0.5f) / s;
        xs.clear();
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const PointF &a = points[i], &b = points[j];
            if ((a.y > cy) == (b.y > cy)) continue;
            xs.push_back((a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x)) * s);
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) Span(y, xs[k], xs[k + 1], pixel);
    }
}

void Canvas::Circle(PointF c, float radius, COLORREF color) {
    std::vector<PointF> points;
    for (int i = 0; i < kCircleSegments; ++i) {
        const float a = float(i) * 6.2831853f / kCircleSegments;
        points.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
    Polygon(points, color);
}

void Canvas::Polyline(const std::vector<PointF>& points, float width, COLORREF color) {
    const float half = width / 2;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const PointF a = points[i], b = points[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len <= 0) continue;
        const float nx = -dy / len * half, ny = dx / len * half;
        Polygon({{a.x + nx, a.y + ny},
                 {b.x + nx, b.y + ny},
                 {b.x - nx, b.y - ny},
                 {a.x - nx, a.y - ny}},
                color);
    }
    for (const PointF& p : points) Circle(p, half, color);
}

void Canvas::Resolve(Surface& out) const {
    const int s = m_nScale, w = m_big.Width() / s, h = m_big.Height() / s;
    if (!out.Create(w, h)) return;
    const uint32_t n = uint32_t(s * s);
    for (int y = 0; y < h; ++y) {
        uint32_t* dst = out.Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t r = 0, g = 0, b = 0;
            for (int dy = 0; dy < s; ++dy) {
                const uint32_t* src = m_big.Row(y * s + dy) + x * s;
                for (int dx = 0; dx < s; ++dx)
                    r += (src[dx] >> 16) & 0xFF, g += (src[dx] >> 8) & 0xFF, b += src[dx] & 0xFF;
            }
            dst[x] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
        }
    }
}

}  // namespace plat::detail
