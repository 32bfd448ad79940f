#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ui/Blend.h"

namespace {

constexpr uint32_t Pixel(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16) | (uint32_t(a) << 24);
}

// Values worked out by hand from d = ((255 - a) * d + s * a) / 255, truncating.
TEST(Blend, HandWorkedValues) {
    struct Case {
        uint8_t a, s, d, expected;
    };
    const Case cases[] = {
        {0, 200, 17, 17},     // alpha 0 leaves the destination
        {128, 255, 0, 128},   // 128 * 255 / 255
        {128, 0, 255, 127},   // 127 * 255 / 255
        {255, 9, 250, 9},     // alpha 255 copies the source
        {1, 255, 0, 1},       // 255 / 255
        {254, 0, 255, 1},     // 255 / 255
        {100, 10, 20, 16},    // 4100 / 255 = 16.08
        {1, 128, 0, 0},       // 128 / 255 = 0.502: truncated, not rounded
        {64, 255, 100, 138},  // (191 * 100 + 255 * 64) / 255 = 35420 / 255 = 138.9
    };
    for (const Case& c : cases) {
        // The same value in all three colour bytes; a fourth destination byte to keep.
        uint32_t dst = Pixel(c.d, c.d, c.d, 0x5A);
        const uint32_t src = Pixel(c.s, c.s, c.s, c.a);
        BlendRow(&dst, &src, 1);
        EXPECT_EQ(dst, Pixel(c.expected, c.expected, c.expected, 0x5A))
            << "a=" << int(c.a) << " s=" << int(c.s) << " d=" << int(c.d);
    }
}

// Every (alpha, source byte, destination byte) triple, 16.7 million, against the formula. Each
// pixel carries three (source, destination) pairs, one per colour byte; one call per alpha
// covers all 65,536 pairs, so long rows run through whole blocks and the pixels after them.
TEST(Blend, ExactForEveryAlphaSourceAndDestination) {
    constexpr int kPairs = 256 * 256;
    constexpr int kPixels = (kPairs + 2) / 3;
    std::vector<uint32_t> src(kPixels), dst(kPixels);
    long mismatches = 0;
    for (int a = 0; a < 256; ++a) {
        for (int k = 0; k < kPixels; ++k) {
            uint32_t s = uint32_t(a) << 24, d = uint32_t(k & 0xFF) << 24;  // d's fourth byte
            for (int c = 0; c < 3; ++c) {
                const int pair = (3 * k + c) % kPairs;
                s |= uint32_t(pair >> 8) << (8 * c);
                d |= uint32_t(pair & 0xFF) << (8 * c);
            }
            src[size_t(k)] = s;
            dst[size_t(k)] = d;
        }
        BlendRow(dst.data(), src.data(), kPixels);
        for (int k = 0; k < kPixels; ++k) {
            const uint32_t got = dst[size_t(k)];
            bool ok = (got >> 24) == uint32_t(k & 0xFF);
            for (int c = 0; c < 3; ++c) {
                const int pair = (3 * k + c) % kPairs;
                const int s = pair >> 8, d = pair & 0xFF;
                const int want = a == 0 ? d : ((255 - a) * d + s * a) / 255;
                ok = ok && int((got >> (8 * c)) & 0xFF) == want;
            }
            if (!ok && ++mismatches <= 5)
                ADD_FAILURE() << "alpha " << a << " pixel " << k << " got " << std::hex << got;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Rows where alpha changes from pixel to pixel, with runs of 0 and 255 of every length that
// may straddle block edges, at every start offset and many lengths: the fast row must equal
// the plain loop, byte for byte.
TEST(Blend, MixedRowsMatchThePlainLoop) {
    std::mt19937 random(12345);
    const int kLength = 300;
    std::vector<uint32_t> src(kLength), dst(kLength);
    for (int trial = 0; trial < 400; ++trial) {
        int k = 0;
        while (k < kLength) {
            const int kind = int(random() % 4);  // clear run, opaque run, mixed run, one pixel
            const int run = kind == 3 ? 1 : 1 + int(random() % 70);
            for (int i = 0; i < run && k < kLength; ++i, ++k) {
                const uint32_t colour = random() & 0x00FFFFFFu;
                const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : random() & 0xFF;
                src[size_t(k)] = colour | (alpha << 24);
            }
        }
        for (uint32_t& d : dst) d = random();
        const int start = int(random() % 40);
        const int count = int(random() % (kLength - start + 1));
        std::vector<uint32_t> fast = dst, plain = dst;
        BlendRow(fast.data() + start, src.data() + start, count);
        BlendRowReference(plain.data() + start, src.data() + start, count);
        ASSERT_EQ(fast, plain) << "trial " << trial << " start " << start << " count " << count;
    }
}

// One pixel that is nearly clear or nearly opaque among clear or opaque ones, at every place
// of rows long enough for whole blocks and a tail: the row must not be skipped or copied as
// if that pixel were like its neighbours.
TEST(Blend, ALonePixelOfAnotherAlphaIsBlended) {
    std::mt19937 random(99);
    for (const uint32_t background : {0u, 255u})
        for (const uint32_t odd : {1u, 128u, 254u})
            for (const int length : {8, 16, 37})
                for (int at = 0; at < length; ++at) {
                    std::vector<uint32_t> src(static_cast<size_t>(length)), fast(src.size());
                    for (int k = 0; k < length; ++k) {
                        const uint32_t alpha = k == at ? odd : background;
                        src[size_t(k)] = (random() & 0x00FFFFFFu) | alpha << 24;
                        fast[size_t(k)] = random();
                    }
                    std::vector<uint32_t> plain = fast;
                    BlendRow(fast.data(), src.data(), length);
                    BlendRowReference(plain.data(), src.data(), length);
                    ASSERT_EQ(fast, plain) << "background alpha " << background << ", alpha " << odd
                                           << " at " << at << " of " << length;
                }
}

}  // namespace
