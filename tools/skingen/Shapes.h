// Anti-aliased shapes for the skin generator, drawn by signed distance: rounded rectangles
// (filled with a vertical gradient, or stroked), convex polygons, thick line segments, rings
// and soft glows. Coordinates are floating-point pixels; pixel (x, y) covers x..x+1. Pure
// functions of their arguments, so every run draws the same bytes. Any thread.
#pragma once

#include <initializer_list>

#include "Canvas.h"

namespace skingen {

struct RectF {
    float left = 0, top = 0, right = 0, bottom = 0;
};
RectF ToRectF(const plat::Rect& rc);
RectF Inset(const RectF& rc, float d);

struct PointF {
    float x = 0, y = 0;
};

void FillRoundRect(Canvas& c, const RectF& rc, float radius, Rgb top, Rgb bottom,
                   float alpha = 1.0f);
// A border of `width` pixels just inside the rounded rectangle's edge.
void StrokeRoundRect(Canvas& c, const RectF& rc, float radius, float width, Rgb color,
                     float alpha = 1.0f);
// A convex polygon, points in either winding order.
void FillPolygon(Canvas& c, std::initializer_list<PointF> points, Rgb color, float alpha = 1.0f);
// A segment with round ends, `width` pixels thick.
void StrokeLine(Canvas& c, PointF a, PointF b, float width, Rgb color, float alpha = 1.0f);
void StrokeRing(Canvas& c, PointF centre, float radius, float width, Rgb color, float alpha = 1.0f);
// A soft elliptical glow fading from `alpha` at the centre to 0 at the radii, inside `clip`.
void Glow(Canvas& c, PointF centre, float rx, float ry, Rgb color, float alpha,
          const plat::Rect& clip);

}  // namespace skingen
