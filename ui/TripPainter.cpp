#include "ui/TripPainter.h"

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
    return CPaintTarget(surface, rcClip, &m_scratch);
}

PaintResult CTripPainter::Paint(const PaintState& state, plat::Surface& window,
                                const Rect& rcInvalid) {
    PaintResult result;
    CPaintTarget dc = Target(window, rcInvalid);
    const SkinLayout& layout = m_skin.m_layout;
    if (state.m_bBlackScreen) {
        dc.Fill(layout.Screen(), kBlack);
    } else if (state.m_bPip) {
        PaintPipView(dc, state, result);
        DrawPipButton(dc, state, false);
        result.bRaisePip = true;
    } else {
        PaintFullView(dc, state, result);
    }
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

void CTripPainter::PaintStatusArea(CPaintTarget& dc, const PaintState& snapshot,
                                   PaintResult& result) {
    const SkinLayout& layout = m_skin.m_layout;
    plat::MutexLock lock(m_bufferMutex);
    const PaintState state = WithMirrorFlags(snapshot);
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
    if (m_pipFrame.Width() != rcBox.Width() || m_pipFrame.Height() != rcBox.Height())
        m_pipFrame.Create(rcBox.Width(), rcBox.Height(), kSurfaceFill);
    // The box is small: its frame is always drawn whole, and only the copy is clipped.
    CPaintTarget frame = Target(m_pipFrame, m_pipFrame.Bounds());
    frame.CopyAt(0, 0, m_skin.m_pip);
    {
        plat::MutexLock lock(m_bufferMutex);
        PaintPipStatus(frame, WithMirrorFlags(state), result);
    }
    dc.CopyAt(0, 0, m_pipFrame);
}

void CTripPainter::PaintPipStatus(CPaintTarget& frame, const PaintState& state,
                                  PaintResult& result) {
    const SkinLayout& layout = m_skin.m_layout;
    const Rect& rcMirror = layout.rcPip[1];
    if (UpdateWaiting(state)) {
        DrawLines(frame, UpdateWaitLines(state.m_nBootWaitMs, state.m_nPort, true, rcMirror));
        return;
    }
    const int m = layout.nPipMargin;
    const Rect rcText{m + 55, m, kPipWidth - m, kPipHeight - m};
    result.bStopRefreshTimer = true;
    if (LinkTextWanted(state) || !state.m_bPortChecked) {
        result.bStartRefreshTimer = true;
        DrawStatusText(frame, state, rcText);
        return;
    }
    frame.Mirror(rcMirror, m_canvas, m_skin.Crop(state.m_nCarType), layout.crBack, layout.crText);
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
