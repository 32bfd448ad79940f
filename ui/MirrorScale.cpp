#include "ui/MirrorScale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace ui {
namespace {

using plat::Rect;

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
    std::vector<int> lit;         // one source row, columns [columns.nLow, columns.nHigh)
    std::vector<int> horizontal;  // by source row, then destination column
    std::vector<int64_t> sums;    // one destination row
};

Buffers& ThreadBuffers() {
    thread_local Buffers buffers;
    return buffers;
}

// The lit levels of source row y over the columns the taps reach; 0 outside the canvas.
void MeasureRow(const plat::Surface& canvas, int y, const LitMeasure& measure, int nLow,
                std::vector<int>& lit) {
    std::fill(lit.begin(), lit.end(), 0);
    if (!canvas.IsValid() || y < 0 || y >= canvas.Height()) return;
    const int from = std::max(0, nLow), to = std::min(canvas.Width(), nLow + int(lit.size()));
    const uint32_t* row = canvas.Row(y);
    for (int x = from; x < to; ++x) lit[size_t(x - nLow)] = measure(row[x]);
}

template <int N>
void SumRow(const int* lit, const AxisTaps& c, int nWidth, int* out) {
    const int nStride = N > 0 ? N : c.nStride;
    for (int i = 0; i < nWidth; ++i) {
        const int* l = lit + (c.first[size_t(i)] - c.nLow);
        const int* w = c.weight.data() + size_t(i) * size_t(nStride);
        int sum = 0;
        for (int t = 0; t < nStride; ++t) sum += w[t] * l[t];
        out[i] = sum;
    }
}

// Fills b.horizontal: for each source row the row taps reach, each destination column's
// weighted sum of lit levels.
void SumColumns(Buffers& b, const plat::Surface& canvas, const LitMeasure& measure, int nWidth) {
    const int nRows = b.rows.nHigh - b.rows.nLow;
    b.lit.resize(size_t(b.columns.nHigh - b.columns.nLow));
    b.horizontal.resize(size_t(nRows) * size_t(nWidth));
    for (int r = 0; r < nRows; ++r) {
        MeasureRow(canvas, b.rows.nLow + r, measure, b.columns.nLow, b.lit);
        int* out = b.horizontal.data() + size_t(r) * size_t(nWidth);
        switch (b.columns.nStride) {
            case 1: SumRow<1>(b.lit.data(), b.columns, nWidth, out); break;
            case 2: SumRow<2>(b.lit.data(), b.columns, nWidth, out); break;
            case 3: SumRow<3>(b.lit.data(), b.columns, nWidth, out); break;
            case 4: SumRow<4>(b.lit.data(), b.columns, nWidth, out); break;
            default: SumRow<0>(b.lit.data(), b.columns, nWidth, out); break;
        }
    }
}

// One destination row from the horizontal sums of its source rows.
void MixRow(Buffers& b, size_t k, int nWidth, double scale, const std::array<uint32_t, 256>& mix,
            uint32_t* row) {
    const int* w = b.rows.weight.data() + k * size_t(b.rows.nStride);
    const int nFirst = b.rows.first[k] - b.rows.nLow;
    if (b.rows.nStride == 1) {  // the rows are not shrunk: one source row, weight 1
        const int* h = b.horizontal.data() + size_t(nFirst) * size_t(nWidth);
        for (int i = 0; i < nWidth; ++i) row[i] = mix[size_t(double(h[i]) * scale + 0.5)];
        return;
    }
    std::fill(b.sums.begin(), b.sums.end(), 0);
    for (int t = 0; t < b.rows.nStride; ++t) {
        if (w[t] == 0 || nFirst + t >= b.rows.nHigh - b.rows.nLow) continue;
        const int* h = b.horizontal.data() + size_t(nFirst + t) * size_t(nWidth);
        const int64_t weight = w[t];
        for (int i = 0; i < nWidth; ++i) b.sums[size_t(i)] += weight * h[i];
    }
    for (int i = 0; i < nWidth; ++i) row[i] = mix[size_t(double(b.sums[size_t(i)]) * scale + 0.5)];
}

}  // namespace

void DrawMirror(plat::Surface& out, const Rect& dst, const plat::Surface& canvas,
                const Rect& srcRect, plat::COLORREF crBack, plat::COLORREF crText,
                const Rect& clip) {
    if (dst.IsEmpty() || srcRect.IsEmpty() || !out.IsValid()) return;
    if (dst.Width() >= srcRect.Width() && dst.Height() >= srcRect.Height()) {
        out.StretchBlt(dst, canvas, srcRect, crBack, clip);
        return;
    }
    const Rect area = plat::Intersect(plat::Intersect(dst, clip), out.Bounds());
    if (area.IsEmpty()) return;
    Buffers& b = ThreadBuffers();
    const int nWidth = area.Width();
    b.columns.Build(srcRect.left, srcRect.Width(), dst.Width(), area.left - dst.left,
                    area.right - dst.left);
    b.rows.Build(srcRect.top, srcRect.Height(), dst.Height(), area.top - dst.top,
                 area.bottom - dst.top);
    SumColumns(b, canvas, LitMeasure(crBack, crText), nWidth);
    const std::array<uint32_t, 256> mix = MixTable(crBack, crText);
    // A destination pixel's sum reaches 255 * nTotal of both axes when its area is all lit.
    const double scale = 1.0 / double(b.columns.nTotal * b.rows.nTotal);
    b.sums.resize(size_t(nWidth));
    for (int y = area.top; y < area.bottom; ++y)
        MixRow(b, size_t(y - area.top), nWidth, scale, mix, out.Row(y) + area.left);
}

}  // namespace ui
