// Internal to the host backend: a small supersampling rasteriser for the host screen's
// background. Shapes are filled at `scale` times the size and averaged down, which gives
// smooth edges without any library.
//
// Threads: an object belongs to one thread.
#pragma once

#include <vector>

#include "platform/Surface.h"

namespace plat::detail {

struct PointF {
    float x = 0, y = 0;
};

class Canvas {
public:
    Canvas(int width, int height, int scale);

    void Fill(COLORREF color);
    // Even-odd fill of a polygon given in output pixels.
    void Polygon(const std::vector<PointF>& points, COLORREF color);
    void Circle(PointF centre, float radius, COLORREF color);
    // A line of the given width with round ends and joins.
    void Polyline(const std::vector<PointF>& points, float width, COLORREF color);
    // The averaged picture, of the output size.
    void Resolve(Surface& out) const;

private:
    void Span(int y, float x0, float x1, uint32_t pixel);

    int m_nScale;
    Surface m_big;
};

}  // namespace plat::detail
