// Scaling of the mirror canvas into the window: the car model's crop of the 320 x 120 canvas
// onto the status rectangle of the full view or the mirror frame of the picture-in-picture box.
//
// The canvas holds two colours only, the skin's m_crBack and its lit colour (m_crText), drawn
// from the glyph strip. Enlarging keeps it that way: nearest neighbour, so the car's pixels stay
// hard-edged blocks. Most crops are wider than the box's mirror frame, though, and a nearest
// shrink there drops whole source columns (a quarter of them at worst), which cuts strokes out
// of small text. An axis that shrinks therefore takes coverage instead: each destination pixel
// covers an area of source pixels, and its colour is m_crBack and m_crText mixed by the lit
// fraction of that area, an anti-aliased shrink in the skin's two colours. An axis that does
// not shrink still takes the nearest source row or column, so a shrink in one direction and an
// enlargement in the other stays sharp along the enlarged one.
//
// How lit a source pixel is: its position between m_crBack and m_crText (projected, clamped),
// so a glyph strip whose lit pixels are not exactly m_crText still reads as lit; pixels outside
// the canvas read as m_crBack.
//
// A canvas of the skin's two colours only (as the glyph strip draws it) is shrunk from its lit
// pixels four at a time, through tables of the column weights made once per size; any other
// canvas through the levels. Both give the same pixels.
//
// Writes only the pixels of `dst` inside `clip` and gives there exactly what a draw of the
// whole of `dst` gives (a paint of an invalid rectangle). An empty source or destination draws
// nothing. Not thread-safe for the surfaces (the caller holds their mutexes); the work buffers
// are per thread and only ever grow, so repeated draws allocate nothing.
#pragma once

#include "platform/Surface.h"
#include "platform/Types.h"

namespace ui {

// Whether DrawMirror writes every pixel of `dst` inside the clip and the surface, whatever the
// canvas holds (pixels outside it read as m_crBack): a background under it would not show.
bool DrawMirrorCovers(const plat::Rect& dst, const plat::Rect& srcRect);

void DrawMirror(plat::Surface& out, const plat::Rect& dst, const plat::Surface& canvas,
                const plat::Rect& srcRect, plat::COLORREF crBack, plat::COLORREF crText,
                const plat::Rect& clip);

}  // namespace ui
