#include "platform/Surface.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace plat {

namespace {

constexpr int kMaxSide = 8192;

// The source column of each destination column of a stretch. Kept per thread and only ever
// grown, so that repeated stretches (every paint) allocate nothing.
std::vector<int>& ColumnMap(size_t count) {
    thread_local std::vector<int> map;
    if (map.size() < count) map.resize(count);
    return map;
}

uint64_t NextGeneration() {
    static std::atomic<uint64_t> generation{0};
    return ++generation;
}

// The runs of equal source columns of an enlarging row (source index, destination start from
// the first column inside the source), and how many of them leave room for a four-pixel store
// before the row's end. Per thread, grown.
struct ColumnRuns {
    std::vector<std::pair<int, int>> runs;
    int nEnd = 0;       // where the last run ends
    size_t nWide = 0;   // runs [0, nWide) may store four pixels
    bool bFit = false;  // every run is 1 to 4 pixels long
};

ColumnRuns& RunsOf(const std::vector<int>& srcX, int first, int last) {
    thread_local ColumnRuns r;
    r.runs.clear();
    r.bFit = true;
    for (int i = first; i < last;) {
        int j = i + 1;
        while (j < last && srcX[size_t(j)] == srcX[size_t(i)]) ++j;
        r.runs.emplace_back(srcX[size_t(i)], i - first);
        r.bFit = r.bFit && j - i <= 4;
        i = j;
    }
    r.nEnd = last - first;
    r.nWide = 0;
    while (r.nWide < r.runs.size() && r.runs[r.nWide].second + 4 <= r.nEnd) ++r.nWide;
    return r;
}

// One sampled row of an enlargement in runs of at most four pixels: each source pixel is
// stored four times at its run's start and the next run writes over the excess, so a row
// takes one store a source pixel instead of one load and store a destination pixel.
void FillRuns(uint32_t* out, const uint32_t* in, const ColumnRuns& r) {
    size_t k = 0;
    for (; k < r.nWide; ++k) {
        const uint32_t v = in[r.runs[k].first];
        const uint32_t four[4] = {v, v, v, v};
        std::memcpy(out + r.runs[k].second, four, sizeof four);
    }
    for (; k < r.runs.size(); ++k) {
        const int end = k + 1 < r.runs.size() ? r.runs[k + 1].second : r.nEnd;
        std::fill(out + r.runs[k].second, out + end, in[r.runs[k].first]);
    }
}

}  // namespace

bool Surface::Create(int width, int height, COLORREF fill) {
    Release();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    m_nWidth = width;
    m_nHeight = height;
    m_pixels.assign(size_t(width) * size_t(height), PixelFromColor(fill));
    m_nGeneration = NextGeneration();
    return true;
}

void Surface::Release() {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
    m_nGeneration = NextGeneration();
}

void Surface::FillRect(const Rect& rect, COLORREF color) {
    const Rect r = Intersect(rect, Bounds());
    if (r.IsEmpty()) return;
    const uint32_t p = PixelFromColor(color);
    for (int y = r.top; y < r.bottom; ++y) std::fill(Row(y) + r.left, Row(y) + r.right, p);
}

void Surface::BitBlt(int x, int y, int w, int h, const Surface& src, int sx, int sy) {
    if (w <= 0 || h <= 0 || !src.IsValid() || !IsValid()) return;
    // Clip the source rectangle, shifting the destination alike, then clip the destination.
    int dx0 = x, dy0 = y, sx0 = sx, sy0 = sy, cw = w, ch = h;
    if (sx0 < 0) dx0 -= sx0, cw += sx0, sx0 = 0;
    if (sy0 < 0) dy0 -= sy0, ch += sy0, sy0 = 0;
    cw = std::min(cw, src.Width() - sx0);
    ch = std::min(ch, src.Height() - sy0);
    if (dx0 < 0) sx0 -= dx0, cw += dx0, dx0 = 0;
    if (dy0 < 0) sy0 -= dy0, ch += dy0, dy0 = 0;
    cw = std::min(cw, Width() - dx0);
    ch = std::min(ch, Height() - dy0);
    if (cw <= 0 || ch <= 0) return;
    const bool overlapping = &src == this;
    // Whole rows of surfaces of one width lie in one block: one copy for all of them.
    if (!overlapping && cw == Width() && cw == src.Width()) {
        std::memcpy(Row(dy0), src.Row(sy0), size_t(cw) * size_t(ch) * 4);
        return;
    }
    for (int r = 0; r < ch; ++r) {
        const int row = overlapping && dy0 > sy0 ? ch - 1 - r : r;
        std::memmove(Row(dy0 + row) + dx0, src.Row(sy0 + row) + sx0, size_t(cw) * 4);
    }
}

void Surface::StretchBlt(const Rect& dst, const Surface& src, const Rect& srcRect,
                         COLORREF outside) {
    StretchBlt(dst, src, srcRect, outside, Bounds());
}

void Surface::StretchBlt(const Rect& dst, const Surface& src, const Rect& srcRect, COLORREF outside,
                         const Rect& clip) {
    if (dst.IsEmpty() || srcRect.IsEmpty() || !IsValid()) return;
    const Rect out = Intersect(Intersect(dst, clip), Bounds());
    if (out.IsEmpty()) return;
    const uint32_t outsidePixel = PixelFromColor(outside);
    const int64_t dw = dst.Width(), dh = dst.Height();
    const int64_t sw = srcRect.Width(), sh = srcRect.Height();
    const int width = out.Width();
    const int srcWidth = src.IsValid() ? src.Width() : 0;
    const int srcHeight = src.IsValid() ? src.Height() : 0;
    // Nearest neighbour: destination pixel i samples source pixel floor(i * sw / dw), the
    // target's default stretch mode, so the enlarged picture keeps hard pixel edges. The
    // source columns grow with the destination columns, so the ones inside the source are
    // one run [first, last); the columns before and after it read as `outside`.
    std::vector<int>& srcX = ColumnMap(size_t(width));
    int first = width, last = 0;
    for (int i = 0; i < width; ++i) {
        const int64_t sx = srcRect.left + (int64_t(out.left + i - dst.left) * sw) / dw;
        srcX[size_t(i)] = int(sx);
        if (sx >= 0 && sx < srcWidth) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    if (first >= last) first = last = width;
    const ColumnRuns& runs = RunsOf(srcX, first, last);
    int64_t previousSy = -1;
    for (int y = out.top; y < out.bottom; ++y) {
        const int64_t sy = srcRect.top + (int64_t(y - dst.top) * sh) / dh;
        uint32_t* row = Row(y) + out.left;
        // An enlarged row repeats the one above it: copy it instead of sampling again.
        if (y > out.top && sy == previousSy && &src != this) {
            std::memcpy(row, Row(y - 1) + out.left, size_t(width) * 4);
            continue;
        }
        previousSy = sy;
        if (sy < 0 || sy >= srcHeight) {
            std::fill(row, row + width, outsidePixel);
            continue;
        }
        const uint32_t* in = src.Row(int(sy));
        std::fill(row, row + first, outsidePixel);
        if (runs.bFit)
            FillRuns(row + first, in, runs);
        else
            for (int i = first; i < last; ++i) row[i] = in[srcX[size_t(i)]];
        std::fill(row + last, row + width, outsidePixel);
    }
}

}  // namespace plat
