// The simulated MCU's encoding: screen frames decoded by the head unit's own run decoder give
// back the picture, status frames carry their fields where the receiver reads them, the bit
// order of the page format, and the diff that decides what is sent.
#include <gtest/gtest.h>

#include <random>

#include "mcu/RunDecoder.h"
#include "mcusim/McuFrames.h"
#include "mcusim/PagePicture.h"
#include "mcusim/PictureDiff.h"

namespace {

using mcusim::Bytes;
using mcusim::CPagePicture;
using mcusim::PageRect;

CPagePicture RandomPicture(uint32_t seed, int distinctValues) {
    std::mt19937 rng(seed);
    CPagePicture p;
    for (int i = 0; i < CPagePicture::kSize; ++i) p.SetAt(i, uint8_t(rng() % distinctValues));
    return p;
}

// Long runs of one value with a few odd bytes: counts of 255 and more appear.
CPagePicture StripedPicture() {
    CPagePicture p;
    for (int page = 0; page < CPagePicture::kPages; ++page)
        for (int column = 0; column < CPagePicture::kWidth; ++column)
            p.SetByte(page, column, column == 255 || column == 300 ? 0x81 : uint8_t(page));
    return p;
}

CPagePicture OneByteAt(int column) {
    CPagePicture p;
    p.SetByte(0, column, 0x42);
    return p;
}

// Decodes a screen payload with the receiver's decoder into a zeroed plane.
int Decode(const Bytes& payload, std::array<uint8_t, mcu::kPlaneBytes>& plane) {
    const PageRect r = mcusim::ScreenPayloadRect(payload);
    return mcu::DecodeRuns(payload, {r.left, r.top, r.right, r.bottom}, plane);
}

struct RoundTripCase {
    const char* name;
    PageRect rect;
    CPagePicture picture;
};

TEST(McuFramesTest, ScreenFramesDecodeToThePictureInsideTheirRectangle) {
    const RoundTripCase cases[] = {
        {"one byte", {7, 3, 7, 3}, RandomPicture(1, 256)},
        {"whole display, every value", CPagePicture::kWhole, RandomPicture(2, 256)},
        {"whole display, two values", CPagePicture::kWhole, RandomPicture(3, 2)},
        {"blank display", CPagePicture::kWhole, CPagePicture()},
        {"runs of 255 and longer", CPagePicture::kWhole, StripedPicture()},
        {"run of exactly 255", {0, 2, 254, 2}, StripedPicture()},
        {"run of 255 then one byte", {0, 2, 255, 4}, StripedPicture()},
        {"run of 256", {0, 0, 319, 0}, OneByteAt(256)},
        {"one column, all pages", {319, 0, 319, 14}, RandomPicture(4, 3)},
        {"inner block", {100, 5, 219, 9}, RandomPicture(5, 4)},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes payload = mcusim::BuildScreenPayload({10, 2, 1, 0}, c.picture, c.rect);
        ASSERT_GE(payload.size(), 19u);
        EXPECT_EQ(payload[0] * 256 + payload[1], int(payload.size()));
        std::array<uint8_t, mcu::kPlaneBytes> plane{};
        EXPECT_EQ(Decode(payload, plane), c.rect.ByteCount());
        for (int page = 0; page < CPagePicture::kPages; ++page) {
            for (int column = 0; column < CPagePicture::kWidth; ++column) {
                const uint8_t expected =
                    c.rect.Contains(page, column) ? c.picture.Byte(page, column) : 0;
                ASSERT_EQ(plane[size_t(page * 320 + column)], expected)
                    << "page " << page << " column " << column;
            }
        }
    }
}

TEST(McuFramesTest, FramesCarryMarkersHeaderAndStatusFieldsWhereTheReceiverReadsThem) {
    const Bytes status = mcusim::BuildStatusPayload({12, 7, 1, 6, 1, 9});
    EXPECT_EQ(status, (Bytes{0, 10, 12, 7, 1, 6, 0, 1, 9, 0}));

    const Bytes frame = mcusim::WrapFrame(status);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), Bytes(4, 0xCB));
    EXPECT_EQ(Bytes(frame.end() - 4, frame.end()), Bytes(4, 0xBC));
    EXPECT_EQ(Bytes(frame.begin() + 4, frame.end() - 4), status);

    CPagePicture p;
    const Bytes screen = mcusim::BuildScreenPayload({33, 44, 1, 1}, p, {258, 1, 300, 14});
    EXPECT_EQ(Bytes(screen.begin() + 2, screen.begin() + 18),
              (Bytes{33, 44, 0, 0, 0, 1, 1, 0, 1, 2, 0, 1, 1, 44, 0, 14}));
}

TEST(McuFramesTest, BitZeroOfAPageByteIsItsTopPixel) {
    CPagePicture p;
    p.SetPixel(5, 16, true);  // page 2, top row
    p.SetPixel(5, 23, true);  // page 2, bottom row
    EXPECT_EQ(p.Byte(2, 5), 0x81);
    p.SetPixel(6, 17, true);
    EXPECT_EQ(p.At(2 * 320 + 6), 0x02);
    EXPECT_TRUE(p.Pixel(6, 17));
    EXPECT_FALSE(p.Pixel(6, 16));
}

// Applies the rectangles' bytes of `after` onto `before`.
CPagePicture ApplyRects(CPagePicture before, const CPagePicture& after,
                        const std::vector<PageRect>& rects) {
    for (const PageRect& r : rects)
        for (int page = r.top; page <= r.bottom; ++page)
            for (int column = r.left; column <= r.right; ++column)
                before.SetByte(page, column, after.Byte(page, column));
    return before;
}

bool EdgeHoldsChange(const CPagePicture& a, const CPagePicture& b, const PageRect& r, bool row,
                     int at) {
    const int from = row ? r.left : r.top, to = row ? r.right : r.bottom;
    for (int i = from; i <= to; ++i) {
        const int page = row ? at : i, column = row ? i : at;
        if (a.Byte(page, column) != b.Byte(page, column)) return true;
    }
    return false;
}

TEST(McuFramesTest, DiffRectanglesAreTightDisjointAndCoverEveryChangedByte) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        const CPagePicture before = RandomPicture(rng(), 4);
        CPagePicture after = before;
        const int changes = int(rng() % 40);
        for (int i = 0; i < changes; ++i) {
            // Changes cluster in a few places, as text on a display does.
            const int page = int(rng() % 15), column = int(rng() % 320);
            after.SetByte(page, column, uint8_t(after.Byte(page, column) + 1 + rng() % 200));
        }
        const int maxRects = 1 + int(rng() % 5);
        const std::vector<PageRect> rects = mcusim::DiffRects(before, after, maxRects);
        SCOPED_TRACE(round);
        EXPECT_LE(int(rects.size()), maxRects);
        EXPECT_EQ(ApplyRects(before, after, rects), after);
        EXPECT_EQ(rects.empty(), before == after);
        for (size_t i = 0; i < rects.size(); ++i) {
            const PageRect& r = rects[i];
            EXPECT_TRUE(EdgeHoldsChange(before, after, r, true, r.top));
            EXPECT_TRUE(EdgeHoldsChange(before, after, r, true, r.bottom));
            EXPECT_TRUE(EdgeHoldsChange(before, after, r, false, r.left));
            EXPECT_TRUE(EdgeHoldsChange(before, after, r, false, r.right));
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_TRUE(r.bottom < rects[j].top || rects[j].bottom < r.top);
        }
    }
}

TEST(McuFramesTest, DiffOfOneRectangleIsTheBoundingRectangle) {
    CPagePicture before, after;
    after.SetByte(3, 40, 1);
    after.SetByte(9, 12, 1);
    after.SetByte(12, 300, 1);
    EXPECT_EQ(mcusim::DiffRects(before, after, 1), (std::vector<PageRect>{{12, 3, 300, 12}}));
    // Far apart, the same changes are cheaper as separate frames.
    EXPECT_EQ(mcusim::DiffRects(before, after, 4).size(), 3u);
}

}  // namespace
