#include "ui/TripPainter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/Clock.h"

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
                           MirrorFlagsSource flags)
    : m_skin(skin),
      m_images(images),
      m_fonts(fonts),
      m_bufferMutex(bufferMutex),
      m_canvas(canvas),
      m_flags(std::move(flags)) {}

PaintState CTripPainter::WithMirrorFlags(const PaintState& state) const {
    if (!m_flags) return state;
    PaintState now = state;
    const MirrorFlags flags = m_flags();
    now.m_bBlank = flags.m_bBlank;
    now.m_bIdle = flags.m_bIdle;
    return now;
}

CPaintTarget CTripPainter::Target(plat::Surface& surface, const Rect& rcClip) {
    m_statusDrawn.mirror.bValid = false;
    return OwnTarget(surface, rcClip);
}

CPaintTarget CTripPainter::OwnTarget(plat::Surface& surface, const Rect& rcClip) {
    return CPaintTarget(surface, rcClip, &m_scratch);
}

PaintResult CTripPainter::Paint(const PaintState& state, plat::Surface& window,
                                const Rect& rcInvalid) {
    PaintResult result;
    const SkinLayout& layout = m_skin.m_layout;
    if (state.m_bBlackScreen || state.m_bPip) {
        CPaintTarget dc = Target(window, rcInvalid);
        if (state.m_bBlackScreen) {
            dc.Fill(layout.Screen(), kBlack);
        } else {
            PaintPipView(dc, state, result);
            DrawPipButton(dc, state, false);
            result.bRaisePip = true;
        }
        return result;
    }
    // The canvas the clip is chosen by is the one painted: the reader waits meanwhile.
    plat::MutexLock lock(m_bufferMutex);
    const PaintState now = WithMirrorFlags(state);
    CPaintTarget dc = OwnTarget(window, FullViewClip(now, window, rcInvalid));
    PaintFullView(dc, now, result);
    return result;
}

void CTripPainter::PaintFullView(CPaintTarget& dc, const PaintState& state, PaintResult& result) {
    const SkinLayout& layout = m_skin.m_layout;
    dc.Copy(layout.Screen(), m_skin.m_base);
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

void CTripPainter::PaintPipView(CPaintTarget& dc, const PaintState& state, PaintResult& result) {
    const Rect& rcBox = m_skin.m_layout.rcPip[0];
    if (m_pipFrame.Width() != rcBox.Width() || m_pipFrame.Height() != rcBox.Height()) {
        m_pipFrame.Create(rcBox.Width(), rcBox.Height(), kSurfaceFill);
        ForgetPipMirror();
    }
    // The box is small: its frame is drawn whole, except the mirror rows no change reaches,
    // and only the copy is clipped.
    {
        plat::MutexLock lock(m_bufferMutex);
        PaintPipStatus(WithMirrorFlags(state), result);
    }
    dc.CopyAt(0, 0, m_pipFrame);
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

// The canvas rows [first, last) where the two canvases differ; first == last when none.
std::pair<int, int> ChangedRows(const plat::Surface& a, const plat::Surface& b) {
    const size_t rowBytes = size_t(a.Width()) * 4;
    int first = 0, last = a.Height();
    while (first < last && std::memcmp(a.Row(first), b.Row(first), rowBytes) == 0) ++first;
    while (last > first && std::memcmp(a.Row(last - 1), b.Row(last - 1), rowBytes) == 0) --last;
    return {first, last};
}

// The rows of `rcMirror` that canvas rows [first, last) reach when `crop` is scaled onto it:
// the rows their scaled place covers, and one more on each side for the rounding of a nearest
// enlargement and of a coverage shrink alike.
Rect ReachedRows(const Rect& rcMirror, const Rect& crop, int first, int last) {
    if (crop.Height() <= 0) return rcMirror;
    const int64_t h = rcMirror.Height(), ch = crop.Height();
    const int64_t top = rcMirror.top + (int64_t(first) - crop.top) * h / ch - 1;
    const int64_t bottom = rcMirror.top + ((int64_t(last) - crop.top) * h + ch - 1) / ch + 1;
    const Rect rows{rcMirror.left, int(std::clamp<int64_t>(top, rcMirror.top, rcMirror.bottom)),
                    rcMirror.right,
                    int(std::clamp<int64_t>(bottom, rcMirror.top, rcMirror.bottom))};
    return rows.IsEmpty() ? Rect{} : rows;
}

}  // namespace

Rect CTripPainter::PipMirrorRows(const Rect& rcMirror, const Rect& crop) {
    return ChangedMirrorRows(m_pipDrawn, rcMirror, crop);
}

Rect CTripPainter::ChangedMirrorRows(DrawnMirror& d, const Rect& rcMirror, const Rect& crop) {
    const SkinLayout& layout = m_skin.m_layout;
    const bool same = d.bValid && d.rcMirror == rcMirror && d.crop == crop &&
                      d.crBack == layout.crBack && d.crText == layout.crText &&
                      d.canvas.Width() == m_canvas.Width() &&
                      d.canvas.Height() == m_canvas.Height();
    if (!same) {
        if (d.canvas.Width() != m_canvas.Width() || d.canvas.Height() != m_canvas.Height())
            d.canvas.Create(m_canvas.Width(), m_canvas.Height());
        std::memcpy(d.canvas.Pixels(), m_canvas.Pixels(), m_canvas.ByteSize());
        d.rcMirror = rcMirror;
        d.crop = crop;
        d.crBack = layout.crBack;
        d.crText = layout.crText;
        d.bValid = true;
        return rcMirror;
    }
    const auto [first, last] = ChangedRows(d.canvas, m_canvas);
    if (first == last) return Rect{};
    const size_t rowBytes = size_t(m_canvas.Width()) * 4;
    std::memcpy(d.canvas.Row(first), m_canvas.Row(first), rowBytes * size_t(last - first));
    return ReachedRows(rcMirror, crop, first, last);
}

Rect CTripPainter::FullViewClip(const PaintState& state, const plat::Surface& window,
                                const Rect& rcInvalid) {
    const SkinLayout& layout = m_skin.m_layout;
    DrawnStatus& d = m_statusDrawn;
    const bool mirror = ShowsMirror(state) && m_canvas.IsValid();
    const bool whole = Intersect(rcInvalid, layout.rcStatus) == layout.rcStatus;
    const bool same = d.mirror.bValid && d.window == &window && d.nWidth == window.Width() &&
                      d.nHeight == window.Height() && d.base == m_skin.m_base.Pixels() &&
                      d.state == state;
    if (!mirror || !whole) {
        // The status area shows something else now, or only part of it is painted.
        if (!Intersect(rcInvalid, layout.rcStatus).IsEmpty()) d.mirror.bValid = false;
        return rcInvalid;
    }
    if (!same) d.mirror.bValid = false;
    const Rect crop = m_skin.Crop(state.m_nCarType);
    const Rect rows = ChangedMirrorRows(d.mirror, layout.rcStatus, crop);
    d.window = &window;
    d.nWidth = window.Width();
    d.nHeight = window.Height();
    d.base = m_skin.m_base.Pixels();
    d.state = state;
    return same && rcInvalid == layout.rcStatus ? rows : rcInvalid;
}

void CTripPainter::PaintPipStatus(const PaintState& state, PaintResult& result) {
    const SkinLayout& layout = m_skin.m_layout;
    const Rect& rcMirror = layout.rcPip[1];
    if (!ShowsMirror(state)) {
        ForgetPipMirror();
        CPaintTarget frame = OwnTarget(m_pipFrame, m_pipFrame.Bounds());
        frame.CopyAt(0, 0, m_skin.m_pip);
        if (UpdateWaiting(state)) {
            DrawLines(frame, UpdateWaitLines(state.m_nBootWaitMs, state.m_nPort, true, rcMirror));
            return;
        }
        const int m = layout.nPipMargin;
        const Rect rcText{m + 55, m, kPipWidth - m, kPipHeight - m};
        result.bStopRefreshTimer = true;
        result.bStartRefreshTimer = true;
        DrawStatusText(frame, state, rcText);
        return;
    }
    result.bStopRefreshTimer = true;
    const Rect crop = m_skin.Crop(state.m_nCarType);
    if (!m_canvas.IsValid() || crop.IsEmpty() || rcMirror.IsEmpty()) {
        // No canvas or crop to scale: the skin's picture and what the mirror draws then (a
        // fill or nothing), with nothing kept for the next paint.
        ForgetPipMirror();
        CPaintTarget frame = OwnTarget(m_pipFrame, m_pipFrame.Bounds());
        frame.CopyAt(0, 0, m_skin.m_pip);
        frame.Mirror(rcMirror, m_canvas, crop, layout.crBack, layout.crText);
        return;
    }
    const Rect rows = PipMirrorRows(rcMirror, crop);
    // The mirror covers its rectangle whole, so the skin's picture goes only around it.
    for (const Rect& part : Around(m_pipFrame.Bounds(), rcMirror))
        if (!part.IsEmpty()) OwnTarget(m_pipFrame, part).CopyAt(0, 0, m_skin.m_pip);
    if (rows.IsEmpty()) return;
    OwnTarget(m_pipFrame, rows).Mirror(rcMirror, m_canvas, crop, layout.crBack, layout.crText);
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
