// Text drawing: Korean glyphs really render, the target's format flags place the text, the
// background stays where there is no ink, and nothing is written outside the rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "host/FontEngine.h"
#include "platform/Font.h"
#include "platform/Registry.h"
#include "platform/Surface.h"
#include "support/TempDeviceRoot.h"

using namespace plat;

namespace {

constexpr COLORREF kBack = Rgb(20, 40, 60);
constexpr COLORREF kInk = Rgb(255, 255, 255);
constexpr char16_t kConnecting[] = u"통신 포트 2 에 연결중.";

struct Ink {
    int count = 0;
    Rect box;  // bounding box of the changed pixels
};

Ink InkOf(const Surface& s, uint32_t background) {
    Ink ink;
    ink.box = {s.Width(), s.Height(), 0, 0};
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.PixelAt(x, y) != background) {
                ++ink.count;
                ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y),
                           std::max(ink.box.right, x + 1), std::max(ink.box.bottom, y + 1)};
            }
    return ink;
}

Surface Render(const Font& font, WStringView text, int w, int h, UINT format = 37) {
    Surface s(w, h, kBack);
    DrawText(s, font, text, s.Bounds(), format, kInk);
    return s;
}

bool SamePixels(const Surface& a, const Surface& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Pixels(), a.Pixels() + a.Width() * a.Height(), b.Pixels());
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(font.Create(30, FW_SEMIBOLD, u"굴림")); }
    testsupport::TempDeviceRoot device;  // no font settings of the developer's registry
    Font font;
};

TEST_F(FontTest, KoreanTextRendersRealGlyphs) {
    const Surface line = Render(font, kConnecting, 400, 60);
    EXPECT_GT(InkOf(line, PixelFromColor(kBack)).count, 800);

    // Two different syllables give different pictures, and neither is the missing-glyph box
    // or a question mark that a font without Hangul would show.
    const Surface tong = Render(font, u"통", 40, 40);
    const Surface sin = Render(font, u"신", 40, 40);
    const Surface box = Render(font, u"\uE000", 40, 40);
    const Surface question = Render(font, u"?", 40, 40);
    EXPECT_GT(InkOf(tong, PixelFromColor(kBack)).count, 100);
    EXPECT_FALSE(SamePixels(tong, sin));
    EXPECT_FALSE(SamePixels(tong, box));
    EXPECT_FALSE(SamePixels(sin, box));
    EXPECT_FALSE(SamePixels(tong, question));
}

TEST_F(FontTest, PositiveHeightIsTheLineHeight) {
    for (int height : {12, 14, 19, 30, 70, 90}) {
        Font f;
        ASSERT_TRUE(f.Create(height, FW_SEMIBOLD, u"굴림")) << height;
        EXPECT_EQ(f.Metrics().height, height);
        const Ink ink = InkOf(Render(f, u"통신", height * 3, height), PixelFromColor(kBack));
        EXPECT_LE(ink.box.Height(), height) << height;
        EXPECT_GT(ink.box.Height(), height / 2) << height;
    }
}

TEST_F(FontTest, BoldWeightsDrawHeavierStrokes) {
    Font regular;
    ASSERT_TRUE(regular.Create(30, FW_NORMAL, u"굴림"));
    const int light = InkOf(Render(regular, kConnecting, 400, 60), PixelFromColor(kBack)).count;
    const int bold = InkOf(Render(font, kConnecting, 400, 60), PixelFromColor(kBack)).count;
    EXPECT_GT(bold, light * 11 / 10);
}

// Format 37 centres the line both ways, 33 centres it across and keeps it at the top.
TEST_F(FontTest, FormatsPlaceTheTextInTheRectangle) {
    struct Case {
        Rect rect;
        UINT format;
    };
    const Case cases[] = {
        {{0, 0, 300, 100}, 37},  {{40, 30, 261, 97}, 37}, {{63, 8, 342, 132}, 37},
        {{10, 20, 211, 60}, 33}, {{0, 0, 301, 140}, 33},
    };
    for (const Case& c : cases) {
        Surface s(360, 160, kBack);
        DrawText(s, font, u"통신 포트", c.rect, c.format, kInk);
        const Ink ink = InkOf(s, PixelFromColor(kBack));
        const double inkX = (ink.box.left + ink.box.right) / 2.0;
        const double rectX = (c.rect.left + c.rect.right) / 2.0;
        EXPECT_NEAR(inkX, rectX, 2.0) << c.rect.left << "," << c.rect.top;
        if (c.format == 37) {
            const double inkY = (ink.box.top + ink.box.bottom) / 2.0;
            EXPECT_NEAR(inkY, (c.rect.top + c.rect.bottom) / 2.0, 2.0) << c.rect.top;
        } else {
            EXPECT_GE(ink.box.top, c.rect.top);
            EXPECT_LE(ink.box.bottom, c.rect.top + font.Metrics().height);
        }
    }
}

TEST_F(FontTest, LeftAndRightAlignToTheEdges) {
    Surface left(300, 40, kBack), right(300, 40, kBack);
    DrawText(left, font, u"연결", left.Bounds(), DT_LEFT | DT_SINGLELINE, kInk);
    DrawText(right, font, u"연결", right.Bounds(), DT_RIGHT | DT_SINGLELINE, kInk);
    EXPECT_LE(InkOf(left, PixelFromColor(kBack)).box.left, 3);
    EXPECT_GE(InkOf(right, PixelFromColor(kBack)).box.right, 297);
}

bool Between(uint32_t v, uint32_t a, uint32_t b) {
    return v + 1 >= std::min(a, b) && v <= std::max(a, b) + 1;
}

// Only the glyphs' pixels change, each a blend of what the surface held and the text colour:
// wherever the text has no coverage the surface keeps what it held, whatever that was.
TEST_F(FontTest, BackgroundStaysWhereThereIsNoInk) {
    constexpr COLORREF kRed = Rgb(250, 10, 10);
    Surface pattern(300, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) pattern.Row(y)[x] = uint32_t(x * 0x010203 + y * 0x0300);
    Surface drawn = pattern;
    DrawText(drawn, font, kConnecting, drawn.Bounds(), 37, kRed);
    Surface coverage(300, 60, 0);
    DrawText(coverage, font, kConnecting, coverage.Bounds(), 37, Rgb(255, 255, 255));
    int changed = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            const uint32_t was = pattern.PixelAt(x, y), now = drawn.PixelAt(x, y);
            if (coverage.PixelAt(x, y) == 0) {
                ASSERT_EQ(now, was) << x << "," << y;
            }
            changed += now != was;
            const uint32_t ink = PixelFromColor(kRed);
            for (int shift : {0, 8, 16})
                ASSERT_TRUE(
                    Between((now >> shift) & 0xFF, (was >> shift) & 0xFF, (ink >> shift) & 0xFF))
                    << x << "," << y;
        }
    EXPECT_GT(changed, 500);
}

TEST_F(FontTest, EdgesAreAntiAliased) {
    const Surface s = Render(font, u"통신", 100, 40);
    int partial = 0;
    for (int i = 0; i < 100 * 40; ++i) {
        const uint32_t p = s.Pixels()[i];
        partial += p != PixelFromColor(kBack) && p != PixelFromColor(kInk);
    }
    EXPECT_GT(partial, 30);
}

// Text larger than its rectangle, rectangles across the surface's edges or outside it: no
// pixel outside the rectangle (and the surface) changes.
TEST_F(FontTest, DrawingNeverLeavesTheRectangle) {
    Font clock;
    ASSERT_TRUE(clock.Create(90, FW_BOLD, u"굴림"));
    const Rect rects[] = {
        {100, 50, 160, 80},   {-40, -20, 60, 30}, {250, 120, 400, 200},
        {-500, 10, -100, 90}, {120, 60, 120, 90}, {0, 0, 300, 160},
    };
    const UINT formats[] = {37, 33, DT_LEFT, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, DT_WORDBREAK};
    for (const Rect& r : rects) {
        for (UINT format : formats) {
            Surface s(300, 160, kBack);
            DrawText(s, clock, u" 12 : 05 통신 포트", r, format, kInk);
            for (int y = 0; y < 160; ++y)
                for (int x = 0; x < 300; ++x) {
                    if (r.Contains(x, y)) continue;
                    ASSERT_EQ(s.PixelAt(x, y), PixelFromColor(kBack))
                        << "rect " << r.left << "," << r.top << " format " << format << " at " << x
                        << "," << y;
                }
        }
    }
}

TEST_F(FontTest, LineFeedsAndWordBreaksMakeMoreLines) {
    const int line = font.Metrics().height;
    Surface s(400, 200, kBack);
    EXPECT_EQ(DrawText(s, font, u"재부팅해\n주십시오.", s.Bounds(), DT_LEFT, kInk), 2 * line);
    EXPECT_EQ(DrawText(s, font, u"재부팅해\n주십시오.", s.Bounds(), 37, kInk), line);
    const char16_t long_text[] = u"통신스위치와 연결선을 다시 확인해주세요";
    EXPECT_EQ(DrawText(s, font, long_text, {0, 0, 400, 200}, DT_LEFT, kInk), line);
    EXPECT_GE(DrawText(s, font, long_text, {0, 0, 160, 200}, DT_LEFT | DT_WORDBREAK, kInk),
              3 * line);
}

TEST_F(FontTest, EmptyFontOrSurfaceDrawsNothing) {
    Surface s(50, 20, kBack);
    EXPECT_EQ(DrawText(s, Font{}, u"통", s.Bounds(), 37, kInk), 0);
    EXPECT_EQ(InkOf(s, PixelFromColor(kBack)).count, 0);
    Surface none;
    EXPECT_EQ(DrawText(none, font, u"통", {0, 0, 50, 20}, 37, kInk), 0);
}

// The host setting maps a face to another family or to a font file.
TEST_F(FontTest, RegistrySettingMapsTheFace) {
    const Surface standard = Render(font, u"통신", 120, 40);
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, u"Software\\TripHost\\Fonts"));
    ASSERT_TRUE(key.SetString(u"굴림", u"NanumMyeongjo"));
    Font serif;
    ASSERT_TRUE(serif.Create(30, FW_SEMIBOLD, u"굴림"));
    EXPECT_FALSE(SamePixels(standard, Render(serif, u"통신", 120, 40)));

    ASSERT_TRUE(key.SetString(u"굴림", u"/no/such/font.ttf"));
    Font fallback;  // an unreadable file falls back to the default mapping
    ASSERT_TRUE(fallback.Create(30, FW_SEMIBOLD, u"굴림"));
    EXPECT_TRUE(SamePixels(standard, Render(fallback, u"통신", 120, 40)));
}

TEST_F(FontTest, UnknownFacesStillGetKoreanGlyphs) {
    Font other;
    ASSERT_TRUE(other.Create(30, FW_SEMIBOLD, u"MS Sans Serif"));
    const Surface tong = Render(other, u"통", 40, 40);
    EXPECT_FALSE(SamePixels(tong, Render(other, u"\uE000", 40, 40)));
}

// Fonts of one file share its face; each draws at its own size whatever another drew last.
TEST_F(FontTest, FontsOfOneFileShareTheFaceAndKeepTheirSizes) {
    Font small, big;
    ASSERT_TRUE(small.Create(23, FW_NORMAL, u"굴림"));
    ASSERT_TRUE(big.Create(83, FW_NORMAL, u"굴림"));  // made last: its size is the face's now
    EXPECT_EQ(small.Instance()->ftFace, big.Instance()->ftFace);
    EXPECT_NE(small.Instance()->ftSize, big.Instance()->ftSize);
    for (const char16_t* text : {u"힣", u"뷁"}) {
        const Ink inkBig = InkOf(Render(big, text, 200, 90), PixelFromColor(kBack));
        const Ink inkSmall = InkOf(Render(small, text, 200, 90), PixelFromColor(kBack));
        EXPECT_GT(inkBig.box.Height(), 40);
        EXPECT_LE(inkSmall.box.Height(), 23);
        EXPECT_GT(inkSmall.box.Height(), 10);
    }
}

// A large font's glyphs are kilobytes each: the cache starts anew at its byte bound, and what
// is drawn stays right across the restarts.
TEST_F(FontTest, GlyphCacheStaysWithinItsByteBound) {
    Font huge;
    ASSERT_TRUE(huge.Create(190, FW_NORMAL, u"굴림"));
    const detail::FontInstance& instance = *huge.Instance();
    size_t most = 0;
    for (char16_t syllable = u'가'; syllable < u'가' + 120; ++syllable) {
        const char16_t text[] = {syllable, 0};
        const Ink ink = InkOf(Render(huge, text, 200, 200), PixelFromColor(kBack));
        EXPECT_GT(ink.box.Height(), 100) << int(syllable);
        most = std::max(most, instance.glyphBytes);
    }
    EXPECT_LE(most, detail::kMaxGlyphCacheBytes);
    EXPECT_GT(most, detail::kMaxGlyphCacheBytes / 2);  // it did fill up
}

// Once the start-up's fonts are made the lookup's configuration goes; fonts made again ask
// nothing and draw the same, and a face not seen yet is still found.
TEST_F(FontTest, FontsMadeAfterTheLookupsAreReleasedAreTheSame) {
    const Surface before = Render(font, kConnecting, 400, 60);
    ReleaseFontLookups();
    const size_t queries = detail::FaceMatcherQueries();
    Font again;
    ASSERT_TRUE(again.Create(30, FW_SEMIBOLD, u"굴림"));
    EXPECT_TRUE(SamePixels(before, Render(again, kConnecting, 400, 60)));
    EXPECT_EQ(detail::FaceMatcherQueries(), queries);
    Font other;
    ASSERT_TRUE(other.Create(28, FW_NORMAL, u"돋움"));
    EXPECT_GT(InkOf(Render(other, kConnecting, 400, 60), PixelFromColor(kBack)).count, 800);
    ReleaseFontLookups();
}

TEST_F(FontTest, DrawingFromSeveralThreadsGivesTheSamePictures) {
    const Surface want = Render(font, kConnecting, 400, 60);
    std::vector<std::thread> threads;
    std::vector<int> same(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            Font f;  // each thread also makes its own fonts, sharing the cache
            f.Create(30 - t, FW_SEMIBOLD, u"굴림");
            for (int i = 0; i < 20; ++i) {
                Render(f, u"다시 확인해주세요", 300, 40);
                same[size_t(t)] += SamePixels(want, Render(font, kConnecting, 400, 60));
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(same, std::vector<int>(4, 20));
}

}  // namespace
