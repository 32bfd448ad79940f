#include "ui/RectSurface.h"

#include <algorithm>

namespace ui {

namespace {
constexpr int kMaxSide = 8192;  // the largest side a surface takes
}

bool CRectSurface::Create(int width, int height, std::span<const plat::Rect> rects,
                          plat::COLORREF fill) {
    Release();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    m_nWidth = width;
    m_nHeight = height;
    for (const plat::Rect& rect : rects) {
        const plat::Rect kept = plat::Intersect(rect, {0, 0, width, height});
        if (kept.IsEmpty() || Find(rect)) continue;
        Piece& piece = m_pieces.emplace_back();
        piece.rc = rect;
        piece.kept = kept;
        piece.pixels.Create(kept.Width(), kept.Height(), fill);
    }
    return true;
}

void CRectSurface::Release() {
    m_pieces.clear();
    m_pieces.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
}

const CRectSurface::Piece* CRectSurface::Find(const plat::Rect& rc) const {
    const auto it = std::find_if(m_pieces.begin(), m_pieces.end(),
                                 [&](const Piece& piece) { return piece.rc == rc; });
    return it == m_pieces.end() ? nullptr : &*it;
}

size_t CRectSurface::ByteSize() const {
    size_t bytes = 0;
    for (const Piece& piece : m_pieces) bytes += piece.pixels.ByteSize();
    return bytes;
}

}  // namespace ui
