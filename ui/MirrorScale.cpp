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
// takes the nearest pixel, as the platform's stretch does (weight 1).
struct AxisTaps {
    std::vector<int> first;   // by destination index: first source index (absolute)
    std::vector<int> count;   // how many source pixels follow
    std::vector<int> offset;  // where its weights start in `weight`
    std::vector<int> weight;
    int64_t nTotal = 1;       // the sum of one destination pixel's weights
    int nLow = 0, nHigh = 0;  // the source indices used, [nLow, nHigh)

    // Destination indices [from, to) of a destination of length nDst starting at source
    // index nSrcStart with length nSrc.
    void Build(int64_t nSrcStart, int64_t nSrc, int64_t nDst, int from, int to) {
        const size_t n = size_t(to - from);
        first.resize(n);
        count.resize(n);
        offset.resize(n);
        weight.clear();
        nTotal = nSrc > nDst ? nSrc : 1;
        nLow = INT32_MAX;
        nHigh = INT32_MIN;
        for (int i = from; i < to; ++i) {
            const size_t k = size_t(i - from);
            offset[k] = int(weight.size());
            if (nSrc > nDst) {
                // Destination i covers [i * nSrc, (i + 1) * nSrc) in units where source j
                // covers [j * nDst, (j + 1) * nDst).
                const int64_t lo = int64_t(i) * nSrc, hi = lo + nSrc;
                const int64_t j0 = lo / nDst, j1 = (hi - 1) / nDst;
                for (int64_t j = j0; j <= j1; ++j)
                    weight.push_back(int(std::min(hi, (j + 1) * nDst) - std::max(lo, j * nDst)));
                first[k] = int(nSrcStart + j0);
                count[k] = int(j1 - j0 + 1);
            } else {
                weight.push_back(1);
                first[k] = int(nSrcStart + int64_t(i) * nSrc / nDst);
                count[k] = 1;
            }
            nLow = std::min(nLow, first[k]);
            nHigh = std::max(nHigh, first[k] + count[k]);
        }
    }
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
    int operator()(uint32_t pixel) const {
        pixel &= 0xFFFFFF;
        if (pixel == m_back) return 0;
        if (pixel == m_text || m_nSpan2 == 0) return 255;
        int dot = 0;
        for (int c = 0; c < 3; ++c) dot += (Channel(pixel, c) - m_base[c]) * m_span[c];
        return std::clamp((dot * 255 + m_nSpan2 / 2) / m_nSpan2, 0, 255);
    }

private:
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
};

Buffers& ThreadBuffers() {
    thread_local Buffers buffers;
    return buffers;
}

// Fills b.horizontal: for each source row the column taps apply to, each destination column's
// weighted sum of lit levels.
void SumColumns(Buffers& b, const plat::Surface& canvas, const LitMeasure& measure, int nWidth) {
    const int nLitWidth = b.columns.nHigh - b.columns.nLow;
    const int nRows = b.rows.nHigh - b.rows.nLow;
    b.lit.resize(size_t(nLitWidth));
    b.horizontal.resize(size_t(nRows) * size_t(nWidth));
    for (int r = 0; r < nRows; ++r) {
        const int y = b.rows.nLow + r;
        const bool rowInside = canvas.IsValid() && y >= 0 && y < canvas.Height();
        for (int k = 0; k < nLitWidth; ++k) {
            const int x = b.columns.nLow + k;
            b.lit[size_t(k)] =
                rowInside && x >= 0 && x < canvas.Width() ? measure(canvas.PixelAt(x, y)) : 0;
        }
        int* out = b.horizontal.data() + size_t(r) * size_t(nWidth);
        for (int i = 0; i < nWidth; ++i) {
            const int* lit = b.lit.data() + (b.columns.first[size_t(i)] - b.columns.nLow);
            const int* w = b.columns.weight.data() + b.columns.offset[size_t(i)];
            int sum = 0;
            for (int t = 0; t < b.columns.count[size_t(i)]; ++t) sum += w[t] * lit[t];
            out[i] = sum;
        }
    }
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
    const int64_t nTotal = b.columns.nTotal * b.rows.nTotal;
    for (int y = area.top; y < area.bottom; ++y) {
        const size_t k = size_t(y - area.top);
        const int nFirstRow = b.rows.first[k] - b.rows.nLow;
        const int* w = b.rows.weight.data() + b.rows.offset[k];
        uint32_t* row = out.Row(y) + area.left;
        for (int i = 0; i < nWidth; ++i) {
            int64_t sum = 0;
            for (int t = 0; t < b.rows.count[k]; ++t)
                sum += int64_t(w[t]) *
                       b.horizontal[size_t(nFirstRow + t) * size_t(nWidth) + size_t(i)];
            row[i] = mix[size_t((sum + nTotal / 2) / nTotal)];
        }
    }
}

}  // namespace ui
