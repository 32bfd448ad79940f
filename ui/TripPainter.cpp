#include "ui/TripPainter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/Clock.h"
#include "ui/MirrorScale.h"

namespace ui {
namespace {

using plat::Rect;

constexpr plat::COLORREF kBlack = 0;
// The failure text of the full view has a font made for that drawing alone.
constexpr int kFailureFontHeight = 30;

AutoHideLook LookOf(const PaintState& state, bool bPressed) {
    return {state.m_nTimerType, state.m_bHold, bPressed};
}

bool UpdateWaiting(const PaintState& state) {
    return state.m_bWaitingForBootloader && state.m_nReset == 0;
}

bool LinkTextWanted(const PaintState& state) {
    return (state.m_bBlank || state.m_bIdle) && state.m_bShowPortStatus;
}

// The status area shows the mirror, not the update's wait or a status text.
bool ShowsMirror(const PaintState& state) {
    return !UpdateWaiting(state) && !LinkTextWanted(state) && state.m_bPortChecked;
}

}  // namespace

CTripPainter::CTripPainter(TripSkin& skin, const CSkinImageSet& images, const TripFonts& fonts,
                           plat::NamedMutex& bufferMutex, const plat::Surface& canvas,
                           MirrorFlagsSource flags, CanvasChangeSource changes)
    : m_skin(skin),
      m_images(images),
      m_fonts(fonts),
      m_bufferMutex(bufferMutex),
      m_canvas(canvas),
      m_flags(std::move(flags)),
      m_changes(std::move(changes)) {}

PaintState CTripPainter::WithMirrorFlags(const PaintState& state) const {
    if (!m_flags) return state;
    PaintState now = state;
    const MirrorFlags flags = m_flags();
    now.m_bBlank = flags.m_bBlank;
    now.m_bIdle = flags.m_bIdle;
    return now;
}

CPaintTarget CTripPainter::Target(plat::Surface& surface, const Rect& rcClip) {
    ForgetDrawnViews();
    return OwnTarget(surface, rcClip);
}

CPaintTarget CTripPainter::OwnTarget(plat::Surface& surface, const Rect& rcClip) {
    return CPaintTarget(surface, rcClip, &m_scratch);
}

PaintResult CTripPainter::Paint(const PaintState& state, plat::Surface& window,
                                const Rect& rcInvalid) {
    PaintResult result;
    const SkinLayout& layout = m_skin.m_layout;
    if (state.m_bBlackScreen) {
        Target(window, rcInvalid).Fill(layout.Screen(), kBlack);
        return result;
    }
    if (state.m_bPip) {
        // The button is drawn after the box, without "BUFFER_MUTEX": its picture may be
        // decoded at its first draw, and the reader need not wait for that.
        const bool bButtonFits = PipButtonStaysInItsRect(state);
        {
            plat::MutexLock lock(m_bufferMutex);
            m_statusDrawn.mirror.bValid = false;
            PaintPipView(window, rcInvalid, WithMirrorFlags(state), bButtonFits, result);
        }
        CPaintTarget dc = OwnTarget(window, rcInvalid);
        DrawPipButton(dc, state, false);
        result.bRaisePip = true;
        return result;
    }
    // The canvas the clip is chosen by is the one painted: the reader waits meanwhile.
    plat::MutexLock lock(m_bufferMutex);
    const PaintState now = WithMirrorFlags(state);
    m_pipDrawn.mirror.bValid = false;
    const ViewPart part =
        ViewClip(m_statusDrawn, now, window, m_skin.m_base, rcInvalid, layout.rcStatus,
                 layout.rcStatus, ShowsMirror(now) && m_canvas.IsValid());
    CPaintTarget dc = OwnTarget(window, part.rc);
    PaintFullView(dc, now, result);
    return result;
}

namespace {

// The four parts of `outer` around `inner` (some may be empty).
std::array<Rect, 4> Around(const Rect& outer, const Rect& inner) {
    const Rect in = Intersect(outer, inner);
    if (in.IsEmpty()) return {outer, Rect{}, Rect{}, Rect{}};
    return {Rect{outer.left, outer.top, outer.right, in.top},
            Rect{outer.left, in.bottom, outer.right, outer.bottom},
            Rect{outer.left, in.top, in.left, in.bottom},
            Rect{in.right, in.top, outer.right, in.bottom}};
}

// Copies `rc` of `src` to the same place of `dc`, leaving out `hole`: what a mirror drawn
// right after covers anyway.
void CopyAround(CPaintTarget& dc, const Rect& rc, const plat::Surface& src, const Rect& hole) {
    for (const Rect& part : Around(rc, hole))
        if (!part.IsEmpty() && dc.Touches(part)) dc.Copy(part, src);
}

// The rows and columns of `rcMirror` that the canvas area `changed` reaches when `crop` is
// scaled onto it: what their scaled place covers, and one more on each side for the rounding
// of a nearest enlargement and of a coverage shrink alike.
Rect ReachedArea(const Rect& rcMirror, const Rect& crop, const Rect& changed) {
    if (crop.IsEmpty()) return rcMirror;
    const auto reach = [](int dstStart, int dstEnd, int srcStart, int srcEnd, int first, int last,
                          int& from, int& to) {
        const int64_t d = int64_t(dstEnd) - dstStart, s = int64_t(srcEnd) - srcStart;
        const int64_t lo = dstStart + (int64_t(first) - srcStart) * d / s - 1;
        const int64_t hi = dstStart + ((int64_t(last) - srcStart) * d + s - 1) / s + 1;
        from = int(std::clamp<int64_t>(lo, dstStart, dstEnd));
        to = int(std::clamp<int64_t>(hi, dstStart, dstEnd));
    };
    Rect area;
    reach(rcMirror.top, rcMirror.bottom, crop.top, crop.bottom, changed.top, changed.bottom,
          area.top, area.bottom);
    reach(rcMirror.left, rcMirror.right, crop.left, crop.right, changed.left, changed.right,
          area.left, area.right);
    return area.IsEmpty() ? Rect{} : area;
}

}  // namespace

bool CTripPainter::MirrorCovers(const PaintState& state, const Rect& rcMirror) const {
    return ShowsMirror(state) && DrawMirrorCovers(rcMirror, m_skin.Crop(state.m_nCarType));
}

void CTripPainter::PaintFullView(CPaintTarget& dc, const PaintState& state, PaintResult& result) {
    const SkinLayout& layout = m_skin.m_layout;
    const Rect hole = MirrorCovers(state, layout.rcStatus) ? layout.rcStatus : Rect{};
    CopyAround(dc, layout.Screen(), m_skin.m_base, hole);
    DrawAutoHideButton(dc, state, false);
    PaintStatusArea(dc, state, result);
    if (layout.nLayoutKind == kKindRed || layout.nLayoutKind == kKindComBlue)
        DrawMediaCaptions(dc, state, kAllCaptions);
}

// `state` carries the mirror's flags read under the hold of "BUFFER_MUTEX" the caller keeps.
void CTripPainter::PaintStatusArea(CPaintTarget& dc, const PaintState& state, PaintResult& result) {
    const SkinLayout& layout = m_skin.m_layout;
    if (UpdateWaiting(state)) {
        DrawLines(dc, UpdateWaitLines(state.m_nBootWaitMs, state.m_nPort, false, layout.rcStatus));
        return;
    }
    result.bStopRefreshTimer = true;
    if (LinkTextWanted(state) || !state.m_bPortChecked) {
        result.bStartRefreshTimer = true;
        dc.Fill(layout.rcStatus, layout.crBack);
        DrawStatusText(dc, state, layout.rcStatus);
        return;
    }
    dc.Mirror(layout.rcStatus, m_canvas, m_skin.Crop(state.m_nCarType), layout.crBack,
              layout.crText);
}

// The box is drawn straight into the window (whose surface is the box): whole, or, when the
// window shows this box's mirror already, only the part of the mirror a canvas change reaches
// (the caller draws the auto-hide button after it, blended into the PIP surface again at every
// paint; `bButtonFits`: that blend stays inside the button's rectangle).
void CTripPainter::PaintPipView(plat::Surface& window, const Rect& rcInvalid,
                                const PaintState& state, bool bButtonFits, PaintResult& result) {
    const SkinLayout& layout = m_skin.m_layout;
    const Rect& rcMirror = layout.rcPip[1];
    const bool mirror =
        ShowsMirror(state) && m_canvas.IsValid() && MirrorCovers(state, rcMirror) && bButtonFits;
    const ViewPart part = ViewClip(m_pipDrawn, state, window, m_skin.m_pip, rcInvalid,
                                   window.Bounds(), rcMirror, mirror);
    CPaintTarget dc = OwnTarget(window, rcInvalid);
    if (part.bIncremental) {
        result.bStopRefreshTimer = true;
        if (!part.rc.IsEmpty())
            OwnTarget(window, part.rc)
                .Mirror(rcMirror, m_canvas, m_skin.Crop(state.m_nCarType), layout.crBack,
                        layout.crText);
    } else {
        PaintPipBox(dc, state, result);
    }
}

void CTripPainter::PaintPipBox(CPaintTarget& dc, const PaintState& state, PaintResult& result) {
    const SkinLayout& layout = m_skin.m_layout;
    const Rect& rcMirror = layout.rcPip[1];
    const Rect hole = MirrorCovers(state, rcMirror) ? rcMirror : Rect{};
    CopyAround(dc, m_skin.m_pip.Bounds(), m_skin.m_pip, hole);
    if (UpdateWaiting(state)) {
        DrawLines(dc, UpdateWaitLines(state.m_nBootWaitMs, state.m_nPort, true, rcMirror));
        return;
    }
    result.bStopRefreshTimer = true;
    if (!ShowsMirror(state)) {
        const int m = layout.nPipMargin;
        result.bStartRefreshTimer = true;
        DrawStatusText(dc, state, Rect{m + 55, m, kPipWidth - m, kPipHeight - m});
        return;
    }
    dc.Mirror(rcMirror, m_canvas, m_skin.Crop(state.m_nCarType), layout.crBack, layout.crText);
}

bool CTripPainter::PipButtonStaysInItsRect(const PaintState& state) const {
    const Rect& rc = m_skin.m_layout.rcPip[2];
    const CSkinImage* image =
        m_images.Find(PipButtonImageIndex(m_skin.m_layout.skin, LookOf(state, false)));
    if (rc.IsEmpty() || !image || !image->IsLoaded()) return true;  // nothing is blended
    return int64_t(rc.left) + image->Width() <= rc.right &&
           int64_t(rc.top) + image->Height() <= rc.bottom;
}

Rect CTripPainter::CanvasChanges(uint64_t& stamp) const {
    if (m_changes) return m_changes(stamp);
    return m_canvas.Bounds();
}

Rect CTripPainter::ChangedMirrorArea(DrawnMirror& d, const Rect& rcMirror, const Rect& crop) {
    const SkinLayout& layout = m_skin.m_layout;
    const bool same = d.bValid && d.rcMirror == rcMirror && d.crop == crop &&
                      d.crBack == layout.crBack && d.crText == layout.crText;
    // Looked at either way: what is drawn now shows the canvas as it is.
    const Rect changed = CanvasChanges(d.nStamp);
    if (!same) {
        d.rcMirror = rcMirror;
        d.crop = crop;
        d.crBack = layout.crBack;
        d.crText = layout.crText;
        d.bValid = true;
        return rcMirror;
    }
    return changed.IsEmpty() ? Rect{} : ReachedArea(rcMirror, crop, changed);
}

CTripPainter::ViewPart CTripPainter::ViewClip(DrawnView& d, const PaintState& state,
                                              const plat::Surface& window,
                                              const plat::Surface& back, const Rect& rcInvalid,
                                              const Rect& rcIncremental, const Rect& rcMirror,
                                              bool bMirror) {
    const bool whole = Intersect(rcInvalid, rcIncremental) == rcIncremental;
    const bool same = d.mirror.bValid && d.window == &window &&
                      d.nWindowGeneration == window.Generation() &&
                      d.nBackGeneration == back.Generation() && d.state == state;
    if (!bMirror || !whole) {
        // The view shows something else now, or only part of it is painted.
        if (!Intersect(rcInvalid, rcIncremental).IsEmpty()) d.mirror.bValid = false;
        return {rcInvalid, false};
    }
    if (!same) d.mirror.bValid = false;
    const Rect area = ChangedMirrorArea(d.mirror, rcMirror, m_skin.Crop(state.m_nCarType));
    d.window = &window;
    d.nWindowGeneration = window.Generation();
    d.nBackGeneration = back.Generation();
    d.state = state;
    if (same && rcInvalid == rcIncremental) return {area, true};
    return {rcInvalid, false};
}

void CTripPainter::DrawAutoHideButton(CPaintTarget& dc, const PaintState& state, bool bPressed) {
    ui::DrawAutoHideButton(dc, m_skin, m_images, LookOf(state, bPressed));
}

void CTripPainter::DrawPipButton(CPaintTarget& dc, const PaintState& state, bool bPressed) {
    ui::DrawPipButton(dc, m_skin, m_images, LookOf(state, bPressed));
}

void CTripPainter::DrawMediaCaptions(CPaintTarget& dc, const PaintState& state, int nWhich) {
    ui::DrawMediaCaptions(dc, m_skin, m_fonts, state.m_nCarType, nWhich);
}

void CTripPainter::DrawStatusText(CPaintTarget& dc, const PaintState& state, const Rect& rc) {
    const LinkTextState link{state.m_nPortTries, state.m_nPortTryLimit, state.m_nPortInUse};
    DrawLines(dc, StatusTextLines(link, plat::GetLocalTime(), state.m_bPip, rc));
}

const plat::Font* CTripPainter::FontOf(TextFont font) const {
    switch (font) {
        case TextFont::Clock:
            return &m_fonts.m_fontClock;
        case TextFont::Large:
            return &m_fonts.m_fontLarge;
        case TextFont::Medium:
            return &m_fonts.m_fontMedium;
        case TextFont::Small:
            return &m_fonts.m_fontSmall;
        case TextFont::Failure:
            break;
    }
    return nullptr;
}

void CTripPainter::DrawLines(CPaintTarget& dc, const TextLines& lines) {
    for (int i = 0; i < lines.nCount; ++i) {
        const TextLine& line = lines.lines[size_t(i)];
        if (!dc.Touches(line.rc)) continue;
        plat::Font own;
        const plat::Font* font = FontOf(line.font);
        if (!font) {
            own.Create(kFailureFontHeight, plat::FW_SEMIBOLD, kFontFace);
            font = &own;
        }
        dc.Text(*font, line.text, line.rc, kStatusTextFormat, m_skin.m_layout.crText);
    }
}

}  // namespace ui
