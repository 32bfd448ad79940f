#include "mcusim/PictureDiff.h"

#include <algorithm>

#include "mcusim/McuFrames.h"

namespace mcusim {

namespace {

// What a frame costs besides its bytes: header and both markers.
constexpr int kFrameOverhead = kScreenHeaderLength + 2 * kMarkerLength;

PageRect Union(const PageRect& a, const PageRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

int Cost(const PageRect& r) {
    return r.ByteCount() + kFrameOverhead;
}

int MergeGain(const PageRect& a, const PageRect& b) {
    return Cost(Union(a, b)) - Cost(a) - Cost(b);
}

// One rectangle per page that changed, spanning its first to last changed column.
std::vector<PageRect> ChangedPageSpans(const CPagePicture& before, const CPagePicture& after) {
    std::vector<PageRect> spans;
    for (int page = 0; page < CPagePicture::kPages; ++page) {
        int first = -1, last = -1;
        for (int column = 0; column < CPagePicture::kWidth; ++column) {
            if (before.Byte(page, column) == after.Byte(page, column)) continue;
            if (first < 0) first = column;
            last = column;
        }
        if (first >= 0) spans.push_back({first, page, last, page});
    }
    return spans;
}

// Index of the neighbouring pair (i, i + 1) whose merge adds the least cost.
size_t CheapestMerge(const std::vector<PageRect>& rects) {
    size_t best = 0;
    for (size_t i = 1; i + 1 < rects.size(); ++i) {
        if (MergeGain(rects[i], rects[i + 1]) < MergeGain(rects[best], rects[best + 1])) best = i;
    }
    return best;
}

}  // namespace

std::vector<PageRect> DiffRects(const CPagePicture& before, const CPagePicture& after,
                                int maxRects) {
    std::vector<PageRect> rects = ChangedPageSpans(before, after);
    const size_t limit = size_t(std::max(1, maxRects));
    // The rectangles cover disjoint page ranges in page order, so merging neighbours keeps
    // them disjoint.
    while (rects.size() > 1) {
        const size_t i = CheapestMerge(rects);
        if (rects.size() <= limit && MergeGain(rects[i], rects[i + 1]) > 0) break;
        rects[i] = Union(rects[i], rects[i + 1]);
        rects.erase(rects.begin() + long(i) + 1);
    }
    return rects;
}

}  // namespace mcusim
