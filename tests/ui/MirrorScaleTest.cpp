// Scaling the mirror canvas: enlargement stays the platform's nearest-neighbour stretch; an
// axis that shrinks mixes the skin's two colours by the lit share of the source area, so no
// source column or row of the car's display is dropped; the clip and the canvas edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/Surface.h"
#include "ui/MirrorScale.h"

namespace {

using plat::Rect;
using plat::Surface;

// Grey back and white text make the mix level readable in any channel.
constexpr plat::COLORREF kBack = plat::Rgb(0, 0, 0);
constexpr plat::COLORREF kText = plat::Rgb(255, 255, 255);
constexpr plat::COLORREF kUnpainted = plat::Rgb(255, 0, 255);

int Level(const Surface& s, int x, int y) {
    return int(s.PixelAt(x, y) & 0xFF);
}

Surface Canvas() {
    return Surface(320, 120, kBack);
}

void Lit(Surface& canvas, const Rect& rc) {
    canvas.FillRect(rc, kText);
}

// Both axes at least as large as the crop: exactly the platform's stretch.
TEST(MirrorScale, EnlargementIsTheNearestNeighbourStretch) {
    Surface canvas = Canvas();
    for (int x = 0; x < 320; x += 3) Lit(canvas, {x, x % 7, x + 1, 120 - x % 5});
    const Rect crop{10, 10, 287, 120}, dst{150, 90, 650, 300};
    Surface got(800, 480, kUnpainted), want(800, 480, kUnpainted);
    ui::DrawMirror(got, dst, canvas, crop, kBack, kText, got.Bounds());
    want.StretchBlt(dst, canvas, crop, kBack);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ(got.PixelAt(x, y), want.PixelAt(x, y)) << x << "," << y;
}

// Shrinks of small patterns of the crop (0, 0, 8, 4): every destination pixel shows the lit
// share of its area. A nearest shrink of the stripes would show all of them or none.
TEST(MirrorScale, ShrinkMixesByTheLitShare) {
    struct Case {
        const char* name;
        int nColumnStep, nRowStep;  // lit where x % columns == 0 and y % rows == 0
        Rect dst;
        int nWantLevel;
    } cases[] = {
        {"stripes, half the width", 2, 1, {0, 0, 4, 4}, 128},
        {"stripes, half each way", 2, 1, {0, 0, 4, 2}, 128},
        {"one pixel of four, half each way", 2, 2, {0, 0, 4, 2}, 64},
        {"all lit, a third of the width", 1, 1, {1, 1, 4, 5}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface canvas = Canvas();
        for (int y = 0; y < 4; y += c.nRowStep)
            for (int x = 0; x < 8; x += c.nColumnStep) Lit(canvas, {x, y, x + 1, y + 1});
        Surface out(10, 10, kUnpainted);
        ui::DrawMirror(out, c.dst, canvas, {0, 0, 8, 4}, kBack, kText, out.Bounds());
        for (int y = c.dst.top; y < c.dst.bottom; ++y)
            for (int x = c.dst.left; x < c.dst.right; ++x)
                EXPECT_EQ(Level(out, x, y), c.nWantLevel) << x << "," << y;
        EXPECT_EQ(out.PixelAt(c.dst.right, c.dst.top), plat::PixelFromColor(kUnpainted));
    }
}

// The box's mirror frame of morningC (200 wide) shows a 267-column crop: each lit source
// column alone still leaves at least a third of a lit pixel in some destination column, and
// the ink of the whole row adds up to what was lit. Nearest neighbour drops a quarter of them.
TEST(MirrorScale, NoSourceColumnIsDropped) {
    const Rect crop{5, 8, 272, 120}, dst{102, 15, 302, 122};
    for (int x = crop.left; x < crop.right; ++x) {
        Surface canvas = Canvas();
        Lit(canvas, {x, crop.top, x + 1, crop.bottom});
        Surface out(350, 140, kUnpainted);
        ui::DrawMirror(out, dst, canvas, crop, kBack, kText, out.Bounds());
        int nMax = 0, nSum = 0;
        for (int dx = dst.left; dx < dst.right; ++dx) {
            nMax = std::max(nMax, Level(out, dx, 60));
            nSum += Level(out, dx, 60);
        }
        ASSERT_GE(nMax, 255 / 3) << "source column " << x;
        // One source column is 200 / 267 of a destination column; rounding moves it a little.
        ASSERT_NEAR(nSum, 255 * 200 / 267, 2) << "source column " << x;
    }
}

// A crop wider but lower than its frame: the columns mix, the rows stay the nearest ones.
TEST(MirrorScale, OnlyTheShrinkingAxisMixes) {
    Surface canvas = Canvas();
    Lit(canvas, {0, 0, 320, 1});  // one lit row across the top
    const Rect crop{0, 0, 320, 60}, dst{0, 0, 160, 120};
    Surface out(160, 120, kUnpainted);
    ui::DrawMirror(out, dst, canvas, crop, kBack, kText, out.Bounds());
    for (int y = 0; y < 120; ++y) EXPECT_EQ(Level(out, 80, y), y < 2 ? 255 : 0) << y;
}

// Pixels past the canvas read as m_crBack, a lit colour near m_crText counts as lit, and a
// paint of a clipped part gives exactly the pixels of the whole draw there.
TEST(MirrorScale, CanvasEdgeNearColoursAndClip) {
    const plat::COLORREF back = plat::Rgb(200, 20, 10), text = plat::Rgb(10, 10, 60);
    Surface canvas(320, 120, back);
    canvas.FillRect({300, 0, 320, 120}, plat::Rgb(14, 12, 58));  // nearly m_crText
    const Rect crop{53, 0, 325, 105}, dst{76, 10, 340, 124};
    Surface whole(350, 140, kUnpainted), part(350, 140, kUnpainted);
    ui::DrawMirror(whole, dst, canvas, crop, back, text, whole.Bounds());
    const Rect clip{200, 30, 345, 60};
    ui::DrawMirror(part, dst, canvas, crop, back, text, clip);
    EXPECT_EQ(whole.PixelAt(dst.right - 1, 50), plat::PixelFromColor(back));  // past column 320
    // The lit columns: the near colour counts as almost fully lit.
    const uint32_t lit = whole.PixelAt(dst.left + 240, 50), ink = plat::PixelFromColor(text);
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((lit >> shift) & 0xFF), int((ink >> shift) & 0xFF), 6) << shift;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 350; ++x) {
            const uint32_t want = clip.Contains(x, y) && dst.Contains(x, y)
                                      ? whole.PixelAt(x, y)
                                      : plat::PixelFromColor(kUnpainted);
            ASSERT_EQ(part.PixelAt(x, y), want) << x << "," << y;
        }
}

// The coverage shrink of a two-colour canvas worked out pixel by pixel from the areas: the lit
// share of each destination pixel's area, rounded as the shrink rounds it (the sum over the
// area times the reciprocal of its size). Nearest on an axis that does not shrink.
uint32_t CoveragePixel(const Surface& canvas, const Rect& dst, const Rect& crop, int x, int y,
                       plat::COLORREF back, plat::COLORREF text) {
    const int64_t sw = crop.Width(), sh = crop.Height(), dw = dst.Width(), dh = dst.Height();
    const int64_t i = x - dst.left, k = y - dst.top;
    auto overlap = [](int64_t n, int64_t j, int64_t s, int64_t d) -> int64_t {
        if (s <= d) return j == n * s / d ? 1 : 0;  // nearest
        return std::max<int64_t>(0, std::min((n + 1) * s, (j + 1) * d) - std::max(n * s, j * d));
    };
    int64_t sum = 0;
    for (int64_t j = 0; j < sh; ++j) {
        const int64_t wy = overlap(k, j, sh, dh);
        for (int64_t c = 0; wy && c < sw; ++c) {
            const int sx = int(crop.left + c), sy = int(crop.top + j);
            const bool lit = sx >= 0 && sy >= 0 && sx < canvas.Width() && sy < canvas.Height() &&
                             canvas.PixelAt(sx, sy) != plat::PixelFromColor(back);
            if (lit) sum += 255 * wy * overlap(i, c, sw, dw);
        }
    }
    const int64_t total = (sw > dw ? sw : 1) * (sh > dh ? sh : 1);
    const int a = int(int64_t(double(int32_t(sum)) * (1.0 / double(total)) + 0.5));
    const uint32_t b = plat::PixelFromColor(back), t = plat::PixelFromColor(text);
    uint32_t p = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int cb = int((b >> shift) & 0xFF), ct = int((t >> shift) & 0xFF);
        p |= uint32_t((cb * (255 - a) + ct * a + 127) / 255) << shift;
    }
    return p;
}

// Every crop of the box's frames and some odd ones, on a noisy two-colour canvas, whole and
// clipped: each pixel is the one the areas give.
TEST(MirrorScale, ShrinkGivesTheAreasPixelExactly) {
    const plat::COLORREF back = plat::Rgb(30, 40, 50), text = plat::Rgb(250, 200, 100);
    Surface canvas(320, 120, back);
    uint32_t seed = 12345;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0) canvas.FillRect({x, y, x + 1, y + 1}, text);
        }
    const struct {
        Rect crop, dst, clip;
    } cases[] = {
        {{5, 8, 272, 120}, {102, 15, 302, 122}, {0, 0, 350, 140}},
        {{5, 8, 272, 120}, {102, 15, 302, 122}, {150, 40, 203, 48}},
        {{2, 15, 318, 120}, {76, 12, 340, 130}, {0, 0, 350, 140}},
        {{53, 0, 325, 105}, {76, 10, 340, 124}, {0, 0, 350, 140}},
        {{0, 0, 320, 120}, {0, 0, 37, 11}, {0, 0, 350, 140}},
        {{0, 0, 320, 120}, {3, 5, 300, 60}, {10, 0, 350, 33}},
        {{-7, -3, 300, 118}, {0, 0, 299, 130}, {0, 0, 350, 140}},
        {{0, 0, 320, 120}, {0, 0, 319, 119}, {0, 0, 350, 140}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crop.left << "," << c.crop.top << " -> "
                                        << c.dst.Width() << "x" << c.dst.Height());
        Surface out(350, 140, kUnpainted);
        ui::DrawMirror(out, c.dst, canvas, c.crop, back, text, c.clip);
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 350; ++x) {
                const bool drawn = c.dst.Contains(x, y) && c.clip.Contains(x, y);
                const uint32_t want =
                    drawn ? CoveragePixel(canvas, c.dst, c.crop, x, y, back, text)
                          : plat::PixelFromColor(kUnpainted);
                ASSERT_EQ(out.PixelAt(x, y) & 0xFFFFFF, want) << x << "," << y;
            }
    }
}

TEST(MirrorScale, EmptyCropDrawsNothing) {
    Surface canvas = Canvas();
    Surface out(50, 50, kUnpainted);
    ui::DrawMirror(out, {0, 0, 20, 20}, canvas, {0, 0, 0, 0}, kBack, kText, out.Bounds());
    ui::DrawMirror(out, {0, 0, 0, 0}, canvas, {0, 0, 40, 40}, kBack, kText, out.Bounds());
    EXPECT_EQ(out.PixelAt(5, 5), plat::PixelFromColor(kUnpainted));
}

}  // namespace
