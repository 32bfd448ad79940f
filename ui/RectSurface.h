// A screen-size surface kept only inside some rectangles: the pixels of each as composed, and
// nothing elsewhere. The alternate surface of a skin is one: a press copies its look from the
// alternate picture inside the button's own rectangle only, so the rest of a screen-size
// surface (2.4 MB at 1024 x 600) would never be read.
//
// Not thread-safe: the caller holds the mutex that guards the skin's surfaces ("CDC_MUTEX").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Surface.h"
#include "platform/Types.h"

namespace ui {

class CRectSurface {
public:
    // A piece: the rectangle asked for, its part inside the surface and the pixels of that
    // part, pixel (0, 0) at its top-left.
    struct Piece {
        plat::Rect rc;
        plat::Rect kept;
        plat::Surface pixels;
    };

    // One piece for each distinct rectangle that reaches into width x height, filled with
    // `fill`. False, and the surface empty, for a size a surface refuses.
    bool Create(int width, int height, std::span<const plat::Rect> rects, plat::COLORREF fill);
    void Release();
    bool IsValid() const { return m_nWidth > 0; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    std::span<Piece> Pieces() { return m_pieces; }
    std::span<const Piece> Pieces() const { return m_pieces; }
    // The piece made for `rc` (as asked for), or nullptr.
    const Piece* Find(const plat::Rect& rc) const;
    size_t ByteSize() const;

private:
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<Piece> m_pieces;
};

}  // namespace ui
