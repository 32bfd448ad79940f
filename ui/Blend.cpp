// The blend works on blocks of kBlock pixels. A block whose pixels all have alpha 0 is skipped,
// one whose pixels all have alpha 255 is copied (keeping the destination's fourth bytes), and
// any other block goes through the full formula in 16-bit lanes, written as fixed-length loops
// over plain arrays so that the compiler turns them into vector code. Blocks are short (8
// pixels) so that the soft edges of skin pictures cost few formula pixels; the look at a
// block's alphas is plain 64-bit integer work, cheaper than gathering them across vector lanes.
//
// The pixels after the last whole block are blended as part of the block that ends with the
// row, worked out on a copy of the destination, so that short rows (buttons are 70 to 230
// pixels wide) stay on the vector path instead of taking the formula pixel by pixel at their
// ends. Only rows shorter than a block do that.
//
// Why 16-bit lanes are exact: a pixel read as two 16-bit words holds blue | green << 8 and
// red | alpha << 8. Each channel c (a byte) gives x = (255 - a) * d + s * a, at most
// 255 * 255 = 65025, so x fits a 16-bit lane and x / 255 (done by the compiler as a multiply
// and shift, exact for every 16-bit value) is the truncating division itself. For the fourth
// byte the weights are 255 and 0, so x = 255 * d and the byte comes back unchanged.
#include "ui/Blend.h"

#include <bit>
#include <cstring>

// The lanes and the reference loop both read a pixel's bytes in memory order.
static_assert(std::endian::native == std::endian::little, "pixels are little-endian words");

namespace {

constexpr int kBlock = 8;

// The pixel words seen as 16-bit lanes. may_alias lets the lanes be read from uint32_t storage.
#if defined(__GNUC__)
typedef uint16_t Lane __attribute__((may_alias));
#else
typedef uint16_t Lane;
#endif

// Where the compiler can, the row blend is also built for AVX2 and the better one is picked
// when the program loads. A build may define TRIP_BLEND_CLONES empty to keep the base one only.
// Not under the thread sanitizer: the picking runs before its runtime is ready and crashes.
// GCC only: clang makes the clones, but its resolver does not link in this build.
#if !defined(TRIP_BLEND_CLONES)
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__)
#define TRIP_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TRIP_BLEND_CLONES
#endif
#endif

// The helpers are inlined into each clone of the row blend, so that they get its instructions.
#if defined(__GNUC__)
#define TRIP_INLINE __attribute__((always_inline))
#else
#define TRIP_INLINE
#endif

enum class BlockKind { Clear, Opaque, Mixed };

// Two pixels at a time in 64-bit words: plain integer work, no reduction across vector lanes.
template <int N>
TRIP_INLINE inline BlockKind Classify(const uint32_t* src) {
    constexpr uint64_t kAlphas = 0xFF000000FF000000u;
    uint64_t all = ~uint64_t(0), any = 0;
    for (int k = 0; k < N; k += 2) {
        uint64_t pair;
        std::memcpy(&pair, src + k, sizeof pair);
        all &= pair;
        any |= pair;
    }
    if ((any & kAlphas) == 0) return BlockKind::Clear;
    if ((all & kAlphas) == kAlphas) return BlockKind::Opaque;
    return BlockKind::Mixed;
}

template <int N>
TRIP_INLINE inline void CopyOpaque(uint32_t* __restrict dst, const uint32_t* __restrict src) {
    for (int k = 0; k < N; ++k) dst[k] = (src[k] & 0x00FFFFFFu) | (dst[k] & 0xFF000000u);
}

TRIP_INLINE inline void BlendMixedBlock(uint32_t* __restrict dst, const uint32_t* __restrict src) {
    // Weights per lane: the low lane (blue, green) uses a for both bytes, the high lane (red,
    // alpha) a for red and 0 for alpha.
    uint32_t lowWeights[kBlock], highWeights[kBlock];
    for (int k = 0; k < kBlock; ++k) {
        const uint32_t a = src[k] >> 24;
        lowWeights[k] = a | (a << 16);
        highWeights[k] = a;
    }
    const Lane* aLow = reinterpret_cast<const Lane*>(lowWeights);
    const Lane* aHigh = reinterpret_cast<const Lane*>(highWeights);
    const Lane* s = reinterpret_cast<const Lane*>(src);
    Lane* d = reinterpret_cast<Lane*>(dst);
    for (int j = 0; j < kBlock * 2; ++j) {
        const uint16_t sj = s[j], dj = d[j], a1 = aLow[j], a2 = aHigh[j];
        const uint16_t x1 = uint16_t((dj & 0xFFu) * uint16_t(255u - a1) + (sj & 0xFFu) * a1);
        const uint16_t x2 = uint16_t((dj >> 8) * uint16_t(255u - a2) + (sj >> 8) * a2);
        d[j] = uint16_t(x1 / 255u | (x2 / 255u) << 8);
    }
}

TRIP_INLINE inline uint32_t BlendPixel(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dc = (d >> shift) & 0xFFu, sc = (s >> shift) & 0xFFu;
        out |= (((255u - a) * dc + sc * a) / 255u) << shift;
    }
    return out;
}

TRIP_INLINE inline void BlendBlock(uint32_t* __restrict dst, const uint32_t* __restrict src) {
    switch (Classify<kBlock>(src)) {
        case BlockKind::Clear:
            break;
        case BlockKind::Opaque:
            CopyOpaque<kBlock>(dst, src);
            break;
        case BlockKind::Mixed:
            BlendMixedBlock(dst, src);
            break;
    }
}

// The pixels from `whole` to the end of a row at least a block long: the last kBlock pixels
// of the row are blended on a copy of the destination and only those after `whole` are
// taken from it. Called after the whole blocks are drawn; every pixel of the copy that is
// taken was not touched by them (the blend of a pixel depends on that pixel alone).
TRIP_INLINE inline void BlendTail(uint32_t* __restrict dst, const uint32_t* __restrict src,
                                  int count, int whole) {
    const int last = count - kBlock;
    uint32_t lastBlock[kBlock];
    for (int k = 0; k < kBlock; ++k) lastBlock[k] = dst[last + k];
    BlendBlock(lastBlock, src + last);
    for (int k = 0; k < kBlock; ++k)
        if (last + k >= whole) dst[last + k] = lastBlock[k];
}

}  // namespace

TRIP_BLEND_CLONES
void BlendRow(uint32_t* dst, const uint32_t* src, int count) {
    if (count < kBlock) {
        for (int k = 0; k < count; ++k) dst[k] = BlendPixel(dst[k], src[k]);
        return;
    }
    const int whole = count - count % kBlock;
    for (int i = 0; i < whole; i += kBlock) BlendBlock(dst + i, src + i);
    if (whole < count) BlendTail(dst, src, count, whole);
}

void BlendRowReference(uint32_t* dst, const uint32_t* src, int count) {
    for (int k = 0; k < count; ++k) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(src + k);
        uint8_t* d = reinterpret_cast<uint8_t*>(dst + k);
        const int a = s[3];
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(((255 - a) * d[c] + s[c] * a) / 255);
    }
}
