#include "ui/PaintTarget.h"

#include <algorithm>

#include "ui/MirrorScale.h"

namespace ui {

using plat::Rect;

CPaintTarget::CPaintTarget(plat::Surface& surface, const Rect& rcClip, plat::Surface* scratch)
    : m_surface(surface),
      m_rcClip(plat::Intersect(rcClip, surface.Bounds())),
      m_pScratch(scratch) {}

bool CPaintTarget::Touches(const Rect& rc) const {
    return !plat::Intersect(rc, m_rcClip).IsEmpty();
}

void CPaintTarget::Fill(const Rect& rc, plat::COLORREF color) {
    m_surface.FillRect(plat::Intersect(rc, m_rcClip), color);
}

void CPaintTarget::Copy(const Rect& rc, const plat::Surface& src) {
    const Rect r = plat::Intersect(rc, m_rcClip);
    if (r.IsEmpty()) return;
    m_surface.BitBlt(r.left, r.top, r.Width(), r.Height(), src, r.left, r.top);
}

void CPaintTarget::CopyAt(int x, int y, const plat::Surface& src) {
    const Rect r = plat::Intersect({x, y, x + src.Width(), y + src.Height()}, m_rcClip);
    if (r.IsEmpty()) return;
    m_surface.BitBlt(r.left, r.top, r.Width(), r.Height(), src, r.left - x, r.top - y);
}

void CPaintTarget::Mirror(const Rect& dst, const plat::Surface& canvas, const Rect& srcRect,
                          plat::COLORREF crBack, plat::COLORREF crText) {
    DrawMirror(m_surface, dst, canvas, srcRect, crBack, crText, m_rcClip);
}

void CPaintTarget::Text(const plat::Font& font, plat::WStringView text, const Rect& rc,
                        plat::UINT format, plat::COLORREF color) {
    const Rect visible = plat::Intersect(rc, m_rcClip);
    if (visible.IsEmpty()) return;
    if (visible == plat::Intersect(rc, m_surface.Bounds())) {
        plat::DrawText(m_surface, font, text, rc, format, color);
        return;
    }
    // The clip cuts the text: draw it over a copy of what lies below the visible part, at the
    // same place relative to its rectangle, and bring back only that part.
    plat::Surface own;
    plat::Surface& scratch = m_pScratch ? *m_pScratch : own;
    const int nWidth = rc.Width(), nHeight = rc.Height();
    if (scratch.Width() < nWidth || scratch.Height() < nHeight)
        scratch.Create(std::max(nWidth, scratch.Width()), std::max(nHeight, scratch.Height()));
    if (!scratch.IsValid()) return;
    const int dx = rc.left, dy = rc.top;
    scratch.BitBlt(visible.left - dx, visible.top - dy, visible.Width(), visible.Height(),
                   m_surface, visible.left, visible.top);
    plat::DrawText(scratch, font, text, {0, 0, nWidth, nHeight}, format, color);
    m_surface.BitBlt(visible.left, visible.top, visible.Width(), visible.Height(), scratch,
                     visible.left - dx, visible.top - dy);
}

}  // namespace ui
