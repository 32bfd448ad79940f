// The nearest-neighbour stretch against a plain per-pixel reference: enlarging and shrinking,
// source rectangles reaching outside the source (read as the outside colour), destinations
// reaching outside the surface, and a clip that must give the same pixels as the full stretch
// inside it and leave everything else alone.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Surface.h"

using namespace plat;

namespace {

constexpr COLORREF kOutside = Rgb(1, 2, 3);
constexpr COLORREF kUntouched = Rgb(200, 100, 50);

// A source whose every pixel is distinct, so a wrong column or row shows.
Surface Pattern(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.Row(y)[x] = uint32_t(y) << 12 | uint32_t(x);
    return s;
}

// The stretch as the target defines it, pixel by pixel.
void ReferenceStretch(Surface& out, const Rect& dst, const Surface& src, const Rect& srcRect,
                      COLORREF outside, const Rect& clip) {
    if (dst.IsEmpty() || srcRect.IsEmpty()) return;
    for (int y = dst.top; y < dst.bottom; ++y)
        for (int x = dst.left; x < dst.right; ++x) {
            if (!clip.Contains(x, y) || !out.Bounds().Contains(x, y)) continue;
            const int64_t sx = srcRect.left + int64_t(x - dst.left) * srcRect.Width() / dst.Width();
            const int64_t sy = srcRect.top + int64_t(y - dst.top) * srcRect.Height() / dst.Height();
            const bool inside =
                src.IsValid() && sx >= 0 && sx < src.Width() && sy >= 0 && sy < src.Height();
            out.Row(y)[x] = inside ? src.PixelAt(int(sx), int(sy)) : PixelFromColor(outside);
        }
}

struct StretchCase {
    const char* name;
    Rect dst, srcRect, clip;
};

// clang-format off
const StretchCase kCases[] = {
    // name                       destination             source rectangle     clip
    {"enlarge",                   {10, 20, 250, 140},     {10, 10, 110, 60},   {0, 0, 300, 200}},
    {"shrink",                    {0, 0, 60, 30},         {0, 0, 160, 120},    {0, 0, 300, 200}},
    {"source right of the edge",  {5, 5, 280, 110},       {53, 0, 165, 55},    {0, 0, 300, 200}},
    {"source left and above",     {0, 0, 200, 150},       {-20, -10, 100, 50}, {0, 0, 300, 200}},
    {"source wholly outside",     {0, 0, 50, 50},         {170, 0, 200, 20},   {0, 0, 300, 200}},
    {"destination off the edges", {-40, -30, 340, 230},   {0, 0, 160, 120},    {0, 0, 300, 200}},
    {"clipped to a band",         {10, 20, 250, 140},     {10, 10, 110, 60},   {0, 57, 300, 91}},
    {"clipped to a corner",       {10, 20, 250, 140},     {-5, 10, 170, 60},   {200, 100, 260, 160}},
    {"clip outside",              {10, 20, 250, 140},     {10, 10, 110, 60},   {260, 150, 300, 200}},
    {"empty source",              {10, 20, 250, 140},     {0, 0, 0, 0},        {0, 0, 300, 200}},
    {"empty destination",         {10, 20, 10, 140},      {0, 0, 50, 50},      {0, 0, 300, 200}},
    {"one source pixel",          {0, 0, 300, 200},       {7, 9, 8, 10},       {0, 0, 300, 200}},
    {"enlarge about 3 times",     {0, 0, 297, 190},       {3, 2, 103, 52},     {0, 0, 300, 200}},
    {"enlarge 4 times",           {0, 0, 200, 100},       {0, 0, 50, 25},      {0, 0, 300, 200}},
    {"enlarge past 4 times",      {0, 0, 290, 190},       {0, 0, 50, 40},      {0, 0, 300, 200}},
    {"clipped to the last pixels",{10, 20, 250, 140},     {10, 10, 110, 60},   {246, 20, 250, 140}},
    {"clipped to 3 inner pixels", {10, 20, 250, 140},     {10, 10, 110, 60},   {101, 30, 104, 40}},
};
// clang-format on

TEST(SurfaceStretch, MatchesThePerPixelDefinition) {
    const Surface src = Pattern(160, 120);
    for (const StretchCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Surface got(300, 200, kUntouched), want(300, 200, kUntouched);
        got.StretchBlt(c.dst, src, c.srcRect, kOutside, c.clip);
        ReferenceStretch(want, c.dst, src, c.srcRect, kOutside, c.clip);
        int nDiffer = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) nDiffer += got.PixelAt(x, y) != want.PixelAt(x, y);
        EXPECT_EQ(nDiffer, 0);
    }
}

TEST(SurfaceStretch, ClippedStretchEqualsTheFullOneInsideTheClip) {
    const Surface src = Pattern(160, 120);
    const Rect dst{-3, 4, 297, 190}, srcRect{0, 0, 170, 120}, clip{31, 17, 143, 99};
    Surface full(300, 200, kUntouched), part(300, 200, kUntouched);
    full.StretchBlt(dst, src, srcRect, kOutside);
    part.StretchBlt(dst, src, srcRect, kOutside, clip);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(part.PixelAt(x, y),
                      clip.Contains(x, y) ? full.PixelAt(x, y) : PixelFromColor(kUntouched))
                << x << "," << y;
}

TEST(SurfaceStretch, MissingSourceReadsAsOutside) {
    const Surface none;
    Surface out(40, 40, kUntouched);
    out.StretchBlt({0, 0, 20, 20}, none, {0, 0, 10, 10}, kOutside);
    EXPECT_EQ(out.PixelAt(0, 0), PixelFromColor(kOutside));
    EXPECT_EQ(out.PixelAt(19, 19), PixelFromColor(kOutside));
    EXPECT_EQ(out.PixelAt(20, 20), PixelFromColor(kUntouched));
}

}  // namespace
