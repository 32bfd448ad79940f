// Where a paint draws: a surface (the window's backing store, a frame buffer) and the part of
// it that may change, the stand-in for a device context clipped to the invalid region. Every
// operation lays out and scales by its full rectangle and then writes only the pixels inside
// the clip, so painting an invalid rectangle gives exactly the pixels that painting the whole
// window gives there. Text whose rectangle the clip cuts is drawn through a scratch surface
// (text blends over what is below it, and below it only the clipped part is fresh).
//
// Not thread-safe: the caller holds the mutex that guards the surfaces ("CDC_MUTEX" for the
// window and the skin's surfaces). Nothing blocks; the scratch surface only ever grows.
#pragma once

#include "platform/Font.h"
#include "platform/Surface.h"
#include "platform/Types.h"

namespace ui {

class CPaintTarget {
public:
    // `rcClip` is cut to the surface. `scratch` may be null; a cut text then uses a
    // scratch surface of its own.
    CPaintTarget(plat::Surface& surface, const plat::Rect& rcClip,
                 plat::Surface* scratch = nullptr);

    plat::Surface& Surface() { return m_surface; }
    const plat::Rect& Clip() const { return m_rcClip; }
    bool Touches(const plat::Rect& rc) const;

    void Fill(const plat::Rect& rc, plat::COLORREF color);
    // Copies `rc` of `src` to the same place (a button, a background).
    void Copy(const plat::Rect& rc, const plat::Surface& src);
    // Copies the whole of `src` with its top-left corner at (x, y).
    void CopyAt(int x, int y, const plat::Surface& src);
    // The mirror canvas's `srcRect` scaled onto `dst` in the skin's two colours (MirrorScale.h).
    void Mirror(const plat::Rect& dst, const plat::Surface& canvas, const plat::Rect& srcRect,
                plat::COLORREF crBack, plat::COLORREF crText);
    void Text(const plat::Font& font, plat::WStringView text, const plat::Rect& rc,
              plat::UINT format, plat::COLORREF color);

private:
    plat::Surface& m_surface;
    plat::Rect m_rcClip;
    plat::Surface* m_pScratch;
};

}  // namespace ui
