#include "Icons.h"

#include <algorithm>

namespace skingen {
namespace {

// A triangle pointing left (dir -1) or right (dir +1) with its tip at x = cx + dir * s.
void Triangle(Canvas& c, float cx, float cy, float s, int dir, Rgb color) {
    float back = cx - dir * s;
    FillPolygon(c, {{cx + dir * s, cy}, {back, cy - s}, {back, cy + s}}, color);
}

}  // namespace

void DrawIcon(Canvas& c, Icon icon, PointF p, float s, Rgb color, float fScale) {
    float w = std::max(2.2f * fScale, s * 0.22f);
    switch (icon) {
        case Icon::None:
            break;
        case Icon::Up:
        case Icon::Down: {
            float dy = icon == Icon::Up ? -s * 0.35f : s * 0.35f;
            StrokeLine(c, {p.x - s * 0.7f, p.y - dy}, {p.x, p.y + dy}, w, color);
            StrokeLine(c, {p.x, p.y + dy}, {p.x + s * 0.7f, p.y - dy}, w, color);
            break;
        }
        case Icon::SeekBack:
        case Icon::SeekForward: {
            int dir = icon == Icon::SeekForward ? 1 : -1;
            float t = s * 0.42f;
            Triangle(c, p.x - dir * t * 0.1f, p.y, t, dir, color);
            Triangle(c, p.x + dir * t * 1.7f, p.y, t, dir, color);
            break;
        }
        case Icon::Previous:
        case Icon::Next: {
            int dir = icon == Icon::Next ? 1 : -1;
            float t = s * 0.5f;
            Triangle(c, p.x - dir * t * 0.25f, p.y, t, dir, color);
            float bx = p.x + dir * t * 0.95f;
            StrokeLine(c, {bx, p.y - t}, {bx, p.y + t}, w * 0.9f, color);
            break;
        }
        case Icon::Close: {
            float d = s * 0.55f;
            StrokeLine(c, {p.x - d, p.y - d}, {p.x + d, p.y + d}, w, color);
            StrokeLine(c, {p.x - d, p.y + d}, {p.x + d, p.y - d}, w, color);
            break;
        }
        case Icon::Clock: {
            float lw = std::max(1.5f, s * 0.16f);
            StrokeRing(c, p, s * 0.85f, lw, color);
            StrokeLine(c, p, {p.x, p.y - s * 0.55f}, lw, color);
            StrokeLine(c, p, {p.x + s * 0.4f, p.y}, lw, color);
            break;
        }
    }
}

}  // namespace skingen
