#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace skingen {
namespace {

float Coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Signed distance from p to a rounded rectangle (negative inside).
float RoundRectDistance(const RectF& rc, float radius, float px, float py) {
    float cx = (rc.left + rc.right) * 0.5f, cy = (rc.top + rc.bottom) * 0.5f;
    float hx = (rc.right - rc.left) * 0.5f - radius, hy = (rc.bottom - rc.top) * 0.5f - radius;
    float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SegmentDistance(PointF a, PointF b, float px, float py) {
    float vx = b.x - a.x, vy = b.y - a.y, wx = px - a.x, wy = py - a.y;
    float len2 = vx * vx + vy * vy;
    float t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0f, 1.0f) : 0.0f;
    float dx = wx - vx * t, dy = wy - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}

// Runs `shade(px, py)` -> coverage over the pixels of `box` (clipped to the canvas).
template <typename Shade>
void Paint(Canvas& c, const RectF& box, Shade shade) {
    int x0 = std::max(int(std::floor(box.left)) - 1, 0);
    int y0 = std::max(int(std::floor(box.top)) - 1, 0);
    int x1 = std::min(int(std::ceil(box.right)) + 1, c.Width());
    int y1 = std::min(int(std::ceil(box.bottom)) + 1, c.Height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) shade(x, y, x + 0.5f, y + 0.5f);
}

}  // namespace

RectF ToRectF(const plat::Rect& rc) {
    return {float(rc.left), float(rc.top), float(rc.right), float(rc.bottom)};
}

RectF Inset(const RectF& rc, float d) {
    return {rc.left + d, rc.top + d, rc.right - d, rc.bottom - d};
}

void FillRoundRect(Canvas& c, const RectF& rc, float radius, Rgb top, Rgb bottom, float alpha) {
    float h = std::max(rc.bottom - rc.top, 1.0f);
    Paint(c, rc, [&](int x, int y, float px, float py) {
        float cov = Coverage(RoundRectDistance(rc, radius, px, py));
        if (cov > 0)
            c.Blend(x, y, Mix(top, bottom, std::clamp((py - rc.top) / h, 0.0f, 1.0f)), cov * alpha);
    });
}

void StrokeRoundRect(Canvas& c, const RectF& rc, float radius, float width, Rgb color,
                     float alpha) {
    Paint(c, rc, [&](int x, int y, float px, float py) {
        float d = RoundRectDistance(rc, radius, px, py);
        float cov = std::clamp(width * 0.5f + 0.5f - std::fabs(d + width * 0.5f), 0.0f, 1.0f);
        if (cov > 0) c.Blend(x, y, color, cov * alpha);
    });
}

void FillPolygon(Canvas& c, std::initializer_list<PointF> points, Rgb color, float alpha) {
    std::vector<PointF> pts(points);
    if (pts.size() < 3) return;
    // Winding: make edge normals point outwards.
    float area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const PointF &a = pts[i], &b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - b.x * a.y;
    }
    float sign = area > 0 ? 1.0f : -1.0f;
    RectF box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const PointF& p : pts) {
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
               std::max(box.bottom, p.y)};
    }
    Paint(c, box, [&](int x, int y, float px, float py) {
        float d = -1e9f;
        for (size_t i = 0; i < pts.size(); ++i) {
            const PointF &a = pts[i], &b = pts[(i + 1) % pts.size()];
            float ex = b.x - a.x, ey = b.y - a.y, len = std::sqrt(ex * ex + ey * ey);
            if (len <= 0) continue;
            // Outward normal of a counter-clockwise (in y-down, area > 0) edge is (ey, -ex).
            float nx = sign * ey / len, ny = -sign * ex / len;
            d = std::max(d, (px - a.x) * nx + (py - a.y) * ny);
        }
        float cov = Coverage(d);
        if (cov > 0) c.Blend(x, y, color, cov * alpha);
    });
}

void StrokeLine(Canvas& c, PointF a, PointF b, float width, Rgb color, float alpha) {
    float r = width * 0.5f;
    RectF box{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
              std::max(a.y, b.y) + r};
    Paint(c, box, [&](int x, int y, float px, float py) {
        float cov = Coverage(SegmentDistance(a, b, px, py) - r);
        if (cov > 0) c.Blend(x, y, color, cov * alpha);
    });
}

void StrokeRing(Canvas& c, PointF centre, float radius, float width, Rgb color, float alpha) {
    float outer = radius + width;
    RectF box{centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer};
    Paint(c, box, [&](int x, int y, float px, float py) {
        float dist = std::hypot(px - centre.x, py - centre.y);
        float cov = Coverage(std::fabs(dist - radius) - width * 0.5f);
        if (cov > 0) c.Blend(x, y, color, cov * alpha);
    });
}

void Glow(Canvas& c, PointF centre, float rx, float ry, Rgb color, float alpha,
          const plat::Rect& clip) {
    plat::Rect r = plat::Intersect(clip, c.Bounds());
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            float dx = (x + 0.5f - centre.x) / rx, dy = (y + 0.5f - centre.y) / ry;
            float t = 1.0f - std::sqrt(dx * dx + dy * dy);
            if (t > 0) c.Blend(x, y, color, alpha * t * t);
        }
    }
}

}  // namespace skingen
