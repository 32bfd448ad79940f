#include "ui/MirrorScale.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ui {
namespace {

using plat::Rect;

constexpr int64_t kMaxSourceSide = 8192;

// The source pixels one destination row or column takes, with their weights. A shrinking
// axis splits the source into equal shares (weights sum to the source length); any other axis
// takes the nearest pixel, as the platform's stretch does (weight 1). Every destination index
// has nStride weights, the unused ones 0, so the sums run without a count per pixel.
struct AxisTaps {
    std::vector<int> first;   // by destination index: first source index (absolute)
    std::vector<int> weight;  // nStride by destination index
    int nStride = 1;
    int64_t nTotal = 1;        // the sum of one destination pixel's weights
    int nLow = 0, nHigh = 0;   // the source indices the weights reach, [nLow, nHigh)
    uint64_t nGeneration = 0;  // counts the builds that changed the taps

    // Destination indices [from, to) of a destination of length nDst starting at source
    // index nSrcStart with length nSrc.
    void Build(int64_t nSrcStart, int64_t nSrc, int64_t nDst, int from, int to) {
        // A paint of the same view asks for the same taps again.
        const std::array<int64_t, 5> key{nSrcStart, nSrc, nDst, from, to};
        if (key == m_key) return;
        m_key = key;
        ++nGeneration;
        const size_t n = size_t(to - from);
        const bool shrink = nSrc > nDst;
        nTotal = shrink ? nSrc : 1;
        // Destination i covers [i * nSrc, (i + 1) * nSrc) in units where source j covers
        // [j * nDst, (j + 1) * nDst): at most nSrc / nDst + 2 source pixels.
        nStride = shrink ? int(std::min<int64_t>(nSrc / nDst + 2, nSrc)) : 1;
        first.resize(n);
        weight.assign(n * size_t(nStride), 0);
        nLow = INT32_MAX;
        nHigh = INT32_MIN;
        for (int i = from; i < to; ++i) {
            const size_t k = size_t(i - from);
            int* w = weight.data() + k * size_t(nStride);
            if (shrink) {
                const int64_t lo = int64_t(i) * nSrc, hi = lo + nSrc;
                const int64_t j0 = lo / nDst, j1 = (hi - 1) / nDst;
                for (int64_t j = j0; j <= j1; ++j)
                    w[j - j0] = int(std::min(hi, (j + 1) * nDst) - std::max(lo, j * nDst));
                first[k] = int(nSrcStart + j0);
            } else {
                w[0] = 1;
                first[k] = int(nSrcStart + int64_t(i) * nSrc / nDst);
            }
            nLow = std::min(nLow, first[k]);
            nHigh = std::max(nHigh, first[k] + nStride);
        }
    }

private:
    std::array<int64_t, 5> m_key{0, -1, -1, 0, 0};
};

// How lit each canvas pixel is, 0 (m_crBack) to 255 (m_crText).
class LitMeasure {
public:
    LitMeasure(plat::COLORREF crBack, plat::COLORREF crText)
        : m_back(plat::PixelFromColor(crBack)), m_text(plat::PixelFromColor(crText)) {
        for (int c = 0; c < 3; ++c) {
            m_base[c] = Channel(m_back, c);
            m_span[c] = Channel(m_text, c) - m_base[c];
            m_nSpan2 += m_span[c] * m_span[c];
        }
    }
    // The two colours of the skin without a branch that depends on the picture; any other
    // colour, which a plain canvas never holds, through the projection.
    int operator()(uint32_t pixel) const {
        pixel &= 0xFFFFFF;
        const int level = pixel == m_back ? 0 : 255;
        if (pixel != m_back && pixel != m_text) [[unlikely]]
            return Project(pixel);
        return level;
    }
    // A canvas row as levels: a pass without a branch for the skin's two colours, and one
    // through operator() only when the row holds another colour.
    void MeasureRow(const uint32_t* in, int32_t* out, int from, int to) const {
        // In locals: the levels written could alias the colours for all the compiler knows.
        const uint32_t back = m_back, text = m_text;
        uint32_t other = 0;
        for (int x = from; x < to; ++x) {
            const uint32_t pixel = in[x] & 0xFFFFFF;
            out[x] = pixel == back ? 0 : 255;
            other |= uint32_t(pixel != back) & uint32_t(pixel != text);
        }
        if (other) [[unlikely]]
            for (int x = from; x < to; ++x) out[x] = (*this)(in[x]);
    }

private:
    int Project(uint32_t pixel) const {
        if (m_nSpan2 == 0) return 255;
        int dot = 0;
        for (int c = 0; c < 3; ++c) dot += (Channel(pixel, c) - m_base[c]) * m_span[c];
        return std::clamp((dot * 255 + m_nSpan2 / 2) / m_nSpan2, 0, 255);
    }
    static int Channel(uint32_t pixel, int c) { return int((pixel >> (8 * c)) & 0xFF); }
    uint32_t m_back, m_text;
    int m_base[3] = {}, m_span[3] = {}, m_nSpan2 = 0;
};

// The pixel of each lit level: m_crBack and m_crText mixed, rounded.
std::array<uint32_t, 256> MixTable(plat::COLORREF crBack, plat::COLORREF crText) {
    const uint32_t back = plat::PixelFromColor(crBack), text = plat::PixelFromColor(crText);
    std::array<uint32_t, 256> table{};
    for (int a = 0; a < 256; ++a) {
        uint32_t p = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int b = int((back >> shift) & 0xFF), t = int((text >> shift) & 0xFF);
            p |= uint32_t((b * (255 - a) + t * a + 127) / 255) << shift;
        }
        table[size_t(a)] = p;
    }
    return table;
}

// The lit level of a destination pixel from its weighted sum of levels (the pixel's area,
// weights summing to 1 / scale, times 255 when all lit): the one rounding of both paths.
template <typename Acc>
size_t LevelOf(Acc sum, double scale) {
    return size_t(int64_t(double(sum) * scale + 0.5));
}

// The column taps of a shrinking axis as tables by nibble of source columns, for blocks of
// kLanes destination columns: for each of the (at most kMaxNibbles) nibbles a block's columns
// reach and each of the 16 patterns of four lit or unlit source columns, what they add to the
// block. A row of a two-colour canvas then shrinks four source pixels per lookup, and each
// block is summed whole before it is stored.
struct NibbleTaps {
    static constexpr int kLanes = 8;
    static constexpr int kMaxNibbles = 16;
    using Lanes = std::array<uint16_t, kLanes>;
    static_assert(sizeof(Lanes) == 2 * sizeof(uint64_t));
    uint64_t nGeneration = UINT64_MAX;  // of the column taps they were made from
    bool bUsable = false;
    int nNibbles = 0, nBlocks = 0, nPerBlock = 0;
    std::vector<int> nFirst;   // by block: the first nibble it reaches
    std::vector<Lanes> lanes;  // by block, nibble of the block and pattern

    void Build(const AxisTaps& taps, int width) {
        if (taps.nGeneration == nGeneration) return;
        nGeneration = taps.nGeneration;
        nNibbles = (taps.nHigh - taps.nLow + 3) / 4;
        nBlocks = (width + kLanes - 1) / kLanes;
        // Weights below 2^16: each is at most a destination length, and one destination
        // column's add up to the source length, both within kMaxSourceSide.
        bUsable = taps.nTotal > 1 && width > 0;
        if (!bUsable) return;
        nFirst.assign(size_t(nBlocks), INT32_MAX);
        std::vector<int> last(size_t(nBlocks), 0);
        ForEachTap(taps, width, [&](int i, int j, int) {
            int& first = nFirst[size_t(i / kLanes)];
            first = std::min(first, j / 4);
            last[size_t(i / kLanes)] = std::max(last[size_t(i / kLanes)], j / 4);
        });
        nPerBlock = 1;
        for (int d = 0; d < nBlocks; ++d) {
            if (nFirst[size_t(d)] == INT32_MAX) nFirst[size_t(d)] = last[size_t(d)] = 0;
            nPerBlock = std::max(nPerBlock, last[size_t(d)] - nFirst[size_t(d)] + 1);
        }
        bUsable = nPerBlock <= kMaxNibbles;
        if (!bUsable) return;
        lanes.assign(size_t(nBlocks) * size_t(nPerBlock) * 16, Lanes{});
        ForEachTap(taps, width, [&](int i, int j, int w) {
            const int d = i / kLanes, m = j / 4 - nFirst[size_t(d)];
            Lanes* block = lanes.data() + (size_t(d) * size_t(nPerBlock) + size_t(m)) * 16;
            for (int pattern = 0; pattern < 16; ++pattern)
                if (pattern & (1 << (j % 4))) block[pattern][size_t(i % kLanes)] += uint16_t(w);
        });
    }

private:
    // f(destination column, source column from taps.nLow, weight) for every weight above 0.
    template <typename F>
    static void ForEachTap(const AxisTaps& taps, int width, F f) {
        for (int i = 0; i < width; ++i)
            for (int t = 0; t < taps.nStride; ++t) {
                const int w = taps.weight[size_t(i) * size_t(taps.nStride) + size_t(t)];
                if (w > 0) f(i, taps.first[size_t(i)] - taps.nLow + t, w);
            }
    }
};

struct Buffers {
    AxisTaps columns, rows;
    std::vector<int32_t> lit;  // by source row the row taps reach, then source column
    // One destination row: the rows' weighted sums by source column, in 32 or 64 bits.
    std::vector<int32_t> sums32;
    std::vector<int64_t> sums64;
    // The two-colour path: the column taps by nibble, one canvas row as 0 and 1 by column
    // (padded to whole nibbles), the rows' column sums (nWidth + kLanes by source row), one
    // destination row's sums, and the level of every sum for the total it was made for.
    NibbleTaps nibbles;
    std::vector<uint8_t> lit01;
    std::vector<uint8_t> patterns;  // by nibble of one row
    std::vector<uint16_t> rowSums;
    std::vector<uint16_t> sums16;
    std::vector<uint32_t> pixels;  // by count of lit source pixels
    int64_t nPixelsTotal = -1;
    plat::COLORREF crPixelsBack = 0, crPixelsText = 0;

    template <typename Acc>
    Acc* Sums() {
        auto& sums = [this]() -> std::vector<Acc>& {
            if constexpr (sizeof(Acc) == 4)
                return sums32;
            else
                return sums64;
        }();
        sums.resize(size_t(columns.nHigh - columns.nLow));
        return sums.data();
    }
};

Buffers& ThreadBuffers() {
    thread_local Buffers buffers;
    return buffers;
}

// b.lit: the lit levels of the source rows [rows.nLow, rows.nHigh) over the source columns
// [columns.nLow, columns.nHigh); 0 outside the canvas.
void MeasureRows(Buffers& b, const plat::Surface& canvas, const LitMeasure& measure) {
    const int nLow = b.columns.nLow, nWidth = b.columns.nHigh - nLow;
    b.lit.assign(size_t(b.rows.nHigh - b.rows.nLow) * size_t(nWidth), 0);
    if (!canvas.IsValid()) return;
    const int from = std::max(0, nLow), to = std::min(canvas.Width(), nLow + nWidth);
    for (int y = std::max(0, b.rows.nLow); y < std::min(canvas.Height(), b.rows.nHigh); ++y) {
        int32_t* out = b.lit.data() + size_t(y - b.rows.nLow) * size_t(nWidth) - nLow;
        measure.MeasureRow(canvas.Row(y), out, from, to);
    }
}

// One destination row: first the source rows' weighted sums by source column (rows of the
// canvas are contiguous, so this runs wide), then the column taps over them.
template <typename Acc, int N>
void ShrinkRow(Buffers& b, size_t k, int nWidth, double scale, const std::array<uint32_t, 256>& mix,
               uint32_t* row) {
    const int nLitWidth = b.columns.nHigh - b.columns.nLow;
    const int nStride = b.rows.nStride;
    const int* wy = b.rows.weight.data() + k * size_t(nStride);
    const int32_t* first = b.lit.data() + size_t(b.rows.first[k] - b.rows.nLow) * size_t(nLitWidth);
    Acc* __restrict sums = b.Sums<Acc>();
    const size_t nRow = size_t(nLitWidth);
    if (nStride == 1) {
        for (int x = 0; x < nLitWidth; ++x) sums[x] = Acc(first[x]);
    } else if (nStride <= 3) {  // every shrink to more than half the rows: one pass
        const int32_t* __restrict l0 = first;
        const int32_t* __restrict l1 = first + nRow;
        const int32_t* __restrict l2 = nStride == 3 ? first + 2 * nRow : first;
        const Acc w0 = wy[0], w1 = wy[1], w2 = nStride == 3 ? wy[2] : 0;
        for (int x = 0; x < nLitWidth; ++x)
            sums[x] = w0 * Acc(l0[x]) + w1 * Acc(l1[x]) + w2 * Acc(l2[x]);
    } else {
        std::fill(sums, sums + nLitWidth, Acc(0));
        for (int t = 0; t < nStride; ++t) {
            const Acc w = Acc(wy[t]);
            const int32_t* __restrict lit = first + size_t(t) * nRow;
            for (int x = 0; x < nLitWidth; ++x) sums[x] += w * Acc(lit[x]);
        }
    }
    // The column taps in locals: the row written could alias the per-thread buffers for all
    // the compiler knows, which would reload them at every pixel.
    const int nColumns = N > 0 ? N : b.columns.nStride;
    const int* __restrict firstColumn = b.columns.first.data();
    const int* __restrict weights = b.columns.weight.data();
    const int nLowColumn = b.columns.nLow;
    for (int i = 0; i < nWidth; ++i) {
        const Acc* s = sums + (firstColumn[i] - nLowColumn);
        const int* wx = weights + size_t(i) * size_t(nColumns);
        Acc sum = 0;
        for (int t = 0; t < nColumns; ++t) sum += Acc(wx[t]) * s[t];
        row[i] = mix[LevelOf(sum, scale)];
    }
}

template <typename Acc>
void ShrinkRows(Buffers& b, const Rect& area, plat::Surface& out, double scale,
                const std::array<uint32_t, 256>& mix) {
    const int nWidth = area.Width();
    for (int y = area.top; y < area.bottom; ++y) {
        const size_t k = size_t(y - area.top);
        uint32_t* row = out.Row(y) + area.left;
        switch (b.columns.nStride) {
            case 1:
                ShrinkRow<Acc, 1>(b, k, nWidth, scale, mix, row);
                break;
            case 2:
                ShrinkRow<Acc, 2>(b, k, nWidth, scale, mix, row);
                break;
            case 3:
                ShrinkRow<Acc, 3>(b, k, nWidth, scale, mix, row);
                break;
            default:
                ShrinkRow<Acc, 0>(b, k, nWidth, scale, mix, row);
                break;
        }
    }
}

// The first of four bytes loaded as one word weighs 1, the last 8, in the multiply's top byte.
constexpr uint32_t kGatherBits =
    std::endian::native == std::endian::little ? 0x01020408u : 0x08040201u;

// The column sums of every source row the row taps reach, from a canvas of the skin's two
// colours only: false (nothing drawn) as soon as a pixel of another colour turns up.
bool SumTwoColourRows(Buffers& b, const plat::Surface& canvas, uint32_t back, uint32_t text) {
    const NibbleTaps& nt = b.nibbles;
    const int nLow = b.columns.nLow, nRows = b.rows.nHigh - b.rows.nLow;
    const size_t rowLength = size_t(nt.nBlocks) * NibbleTaps::kLanes;
    b.lit01.assign(size_t(nt.nNibbles) * 4, 0);
    // Patterns past the last nibble are 0, for the blocks that reach less far.
    b.patterns.assign(size_t(nt.nNibbles + nt.nPerBlock), 0);
    // Every block of the rows inside the canvas is written below; the others are 0.
    b.rowSums.resize(size_t(nRows) * rowLength);
    const int top = canvas.IsValid() ? std::clamp(0, b.rows.nLow, b.rows.nHigh) : b.rows.nHigh;
    const int bottom = canvas.IsValid() ? std::clamp(canvas.Height(), top, b.rows.nHigh) : top;
    uint16_t* const allSums = b.rowSums.data();
    std::fill(allSums, allSums + size_t(top - b.rows.nLow) * rowLength, uint16_t(0));
    std::fill(allSums + size_t(bottom - b.rows.nLow) * rowLength,
              allSums + size_t(nRows) * rowLength, uint16_t(0));
    const int from = std::max(0, nLow), to = std::min(canvas.Width(), nLow + nt.nNibbles * 4);
    for (int y = top; y < bottom; ++y) {
        const uint32_t* in = canvas.Row(y);
        uint8_t* __restrict lit = b.lit01.data() - nLow;
        uint32_t other = 0;
        for (int x = from; x < to; ++x) {
            const uint32_t pixel = in[x] & 0xFFFFFF;
            lit[x] = uint8_t(pixel != back);
            other |= uint32_t(pixel != back) & uint32_t(pixel != text);
        }
        if (other) return false;
        const uint8_t* __restrict l = b.lit01.data();
        uint8_t* __restrict patterns = b.patterns.data();
        for (int k = 0; k < nt.nNibbles; ++k) {
            // Four 0-or-1 bytes as bits 0 to 3: the multiply gathers them in its top byte.
            uint32_t four;
            std::memcpy(&four, l + 4 * k, sizeof four);
            patterns[k] = uint8_t((four * kGatherBits) >> 24);
        }
        uint16_t* sums = b.rowSums.data() + size_t(y - b.rows.nLow) * rowLength;
        const NibbleTaps::Lanes* block = nt.lanes.data();
        for (int d = 0; d < nt.nBlocks; ++d, block += size_t(nt.nPerBlock) * 16) {
            const uint8_t* p = patterns + nt.nFirst[size_t(d)];
            // The lanes as two words of four: no lane's sum carries into the next (each stays
            // within a destination column's weights), so a word's sum is the lanes' sums.
            uint64_t sum[2] = {0, 0};
            for (int m = 0; m < nt.nPerBlock; ++m) {
                uint64_t add[2];
                std::memcpy(add, &block[size_t(m) * 16 + p[m]], sizeof add);
                sum[0] += add[0];
                sum[1] += add[1];
            }
            std::memcpy(sums + size_t(d) * NibbleTaps::kLanes, sum, sizeof sum);
        }
    }
    return true;
}

// The pixel of every weighted count of lit source pixels, 0 to nTotal: the mix of the level
// LevelOf gives the count times 255.
void MakePixels(Buffers& b, int64_t nTotal, double scale, const std::array<uint32_t, 256>& mix,
                plat::COLORREF crBack, plat::COLORREF crText) {
    if (b.nPixelsTotal == nTotal && b.crPixelsBack == crBack && b.crPixelsText == crText) return;
    b.nPixelsTotal = nTotal;
    b.crPixelsBack = crBack;
    b.crPixelsText = crText;
    b.pixels.resize(size_t(nTotal) + 1);
    for (int64_t n = 0; n <= nTotal; ++n)
        b.pixels[size_t(n)] = mix[LevelOf(int32_t(255 * n), scale)];
}

// The destination rows from the rows' column sums: the row taps over them, then the level.
void ShrinkTwoColourRows(Buffers& b, const Rect& area, plat::Surface& out) {
    const int nWidth = area.Width(), nStride = b.rows.nStride;
    const size_t rowLength = size_t(b.nibbles.nBlocks) * NibbleTaps::kLanes;
    b.sums16.resize(size_t(nWidth));
    uint16_t* __restrict sums = b.sums16.data();
    const uint32_t* __restrict pixels = b.pixels.data();
    for (int y = area.top; y < area.bottom; ++y) {
        const size_t k = size_t(y - area.top);
        const int* wy = b.rows.weight.data() + k * size_t(nStride);
        const uint16_t* first =
            b.rowSums.data() + size_t(b.rows.first[k] - b.rows.nLow) * rowLength;
        std::fill(sums, sums + nWidth, uint16_t(0));
        for (int t = 0; t < nStride; ++t) {
            const uint16_t w = uint16_t(wy[t]);
            const uint16_t* __restrict in = first + size_t(t) * rowLength;
            if (w != 0)
                for (int i = 0; i < nWidth; ++i) sums[i] = uint16_t(sums[i] + w * in[i]);
        }
        uint32_t* row = out.Row(y) + area.left;
        for (int i = 0; i < nWidth; ++i) row[i] = pixels[sums[i]];
    }
}

// The shrink of a canvas of the skin's two colours, when the columns shrink and a
// destination pixel's count fits 16 bits: false when it does not apply (nothing drawn).
bool ShrinkTwoColour(Buffers& b, const Rect& area, plat::Surface& out, const plat::Surface& canvas,
                     plat::COLORREF crBack, plat::COLORREF crText,
                     const std::array<uint32_t, 256>& mix, int64_t nTotal, double scale) {
    if (nTotal > UINT16_MAX) return false;
    b.nibbles.Build(b.columns, area.Width());
    if (!b.nibbles.bUsable) return false;
    if (!SumTwoColourRows(b, canvas, plat::PixelFromColor(crBack), plat::PixelFromColor(crText)))
        return false;
    MakePixels(b, nTotal, scale, mix, crBack, crText);
    ShrinkTwoColourRows(b, area, out);
    return true;
}

}  // namespace

bool DrawMirrorCovers(const Rect& dst, const Rect& srcRect) {
    // Wider than any surface: the weights would not fit; the crops of the canvas never are.
    return !dst.IsEmpty() && !srcRect.IsEmpty() && int64_t(srcRect.Width()) <= kMaxSourceSide &&
           int64_t(srcRect.Height()) <= kMaxSourceSide;
}

void DrawMirror(plat::Surface& out, const Rect& dst, const plat::Surface& canvas,
                const Rect& srcRect, plat::COLORREF crBack, plat::COLORREF crText,
                const Rect& clip) {
    if (!DrawMirrorCovers(dst, srcRect) || !out.IsValid()) return;
    if (dst.Width() >= srcRect.Width() && dst.Height() >= srcRect.Height()) {
        out.StretchBlt(dst, canvas, srcRect, crBack, clip);
        return;
    }
    const Rect area = plat::Intersect(plat::Intersect(dst, clip), out.Bounds());
    if (area.IsEmpty()) return;
    Buffers& b = ThreadBuffers();
    b.columns.Build(srcRect.left, srcRect.Width(), dst.Width(), area.left - dst.left,
                    area.right - dst.left);
    b.rows.Build(srcRect.top, srcRect.Height(), dst.Height(), area.top - dst.top,
                 area.bottom - dst.top);
    const std::array<uint32_t, 256> mix = MixTable(crBack, crText);
    // A destination pixel's sum reaches 255 * nTotal of both axes when its area is all lit;
    // 32 bits hold it for every crop of the 320 x 120 canvas.
    const int64_t nTotal = b.columns.nTotal * b.rows.nTotal;
    const double scale = 1.0 / double(nTotal);
    if (ShrinkTwoColour(b, area, out, canvas, crBack, crText, mix, nTotal, scale)) return;
    MeasureRows(b, canvas, LitMeasure(crBack, crText));
    if (nTotal <= INT32_MAX / 255)
        ShrinkRows<int32_t>(b, area, out, scale, mix);
    else
        ShrinkRows<int64_t>(b, area, out, scale, mix);
}

}  // namespace ui
