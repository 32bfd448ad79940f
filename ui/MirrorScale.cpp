#include "ui/MirrorScale.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
    int64_t nTotal = 1;       // the sum of one destination pixel's weights
    int nLow = 0, nHigh = 0;  // the source indices the weights reach, [nLow, nHigh)

    // Destination indices [from, to) of a destination of length nDst starting at source
    // index nSrcStart with length nSrc.
    void Build(int64_t nSrcStart, int64_t nSrc, int64_t nDst, int from, int to) {
        // A paint of the same view asks for the same taps again.
        const std::array<int64_t, 5> key{nSrcStart, nSrc, nDst, from, to};
        if (key == m_key) return;
        m_key = key;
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

struct Buffers {
    AxisTaps columns, rows;
    std::vector<int32_t> lit;  // by source row the row taps reach, then source column
    // One destination row: the rows' weighted sums by source column, in 32 or 64 bits.
    std::vector<int32_t> sums32;
    std::vector<int64_t> sums64;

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
        row[i] = mix[size_t(int64_t(double(sum) * scale + 0.5))];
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
    MeasureRows(b, canvas, LitMeasure(crBack, crText));
    const std::array<uint32_t, 256> mix = MixTable(crBack, crText);
    // A destination pixel's sum reaches 255 * nTotal of both axes when its area is all lit;
    // 32 bits hold it for every crop of the 320 x 120 canvas.
    const int64_t nTotal = b.columns.nTotal * b.rows.nTotal;
    const double scale = 1.0 / double(nTotal);
    if (nTotal <= INT32_MAX / 255)
        ShrinkRows<int32_t>(b, area, out, scale, mix);
    else
        ShrinkRows<int64_t>(b, area, out, scale, mix);
}

}  // namespace ui
