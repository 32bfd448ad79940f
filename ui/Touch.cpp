#include "ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "ui/CarTypeSet.h"

namespace ui {
namespace {

using plat::Point;

constexpr int kPipAutoHideRect = 2;
constexpr int kPipCloseRect = 3;
constexpr int kHideHoldButton = 29;
constexpr int kScreenOffButton = 28;
constexpr int32_t kDisplayCommand = 5;
constexpr int32_t kWindowUpValue = 2;
constexpr int32_t kReleaseValue = 3;
constexpr int kGiniHiddenOther = 1326;

struct PeriodRow {
    int32_t nTimerType;
    plat::UINT nPeriodMs;
};
constexpr PeriodRow kAutoHidePeriods[] = {
    {1, 3000},
    {2, 5000},
    {3, 7000},
};

// Cars whose screen-off button acts at the release rather than at the press.
constexpr CarMatch kScreenOffAtRelease[] = {
    {{28}, YearIs({1})},
    {{29, 30, 68}, kAnyYear},
};
// Cars and head units whose screen-off button does nothing at the press.
constexpr CarMatch kScreenOffRefused{{22}, YearIs({1})};

Point PointOf(plat::LPARAM lParam) {
    return {plat::LoWordSigned(lParam), plat::HiWordSigned(lParam)};
}

bool Inside(const plat::Rect& rc, Point pt) {
    return rc.Contains(pt.x, pt.y);
}

bool AnyMatch(std::span<const CarMatch> rows, const TouchSettings& s) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const CarMatch& m) { return m.Matches(s.nCarType, s.nCarYear); });
}

}  // namespace

int HitTestButton(const SkinLayout& layout, Point pt) {
    const std::vector<int>& alt = layout.hitSecondaryIds;
    for (int nId = 0; nId < kButtonCount; ++nId) {
        const bool bAlt = std::find(alt.begin(), alt.end(), nId) != alt.end();
        const plat::Rect& rc =
            bAlt ? layout.rcButtonAlt[size_t(nId)] : layout.rcButton[size_t(nId)];
        if (!rc.IsEmpty() && Inside(rc, pt)) return nId;
    }
    return -1;
}

plat::UINT TouchAutoHidePeriod(int32_t timerType) {
    for (const PeriodRow& row : kAutoHidePeriods)
        if (row.nTimerType == timerType) return row.nPeriodMs;
    return 0;
}

void CTouchInput::OnTouchDown(plat::LPARAM lParam) {
    const Point pt = PointOf(lParam);
    m_bPressValid = true;
    if (m_host.IsBlackScreen()) {
        m_host.ToggleBlackScreenByTouch();
        // This press only ended the black view: its release is neither a drag of the box nor
        // a tap on the view that is now shown.
        m_bPressValid = false;
        return;
    }
    if (m_host.IsPip())
        PipDown(pt);
    else
        FullDown(pt);
}

void CTouchInput::PipDown(Point pt) {
    m_host.StopTimer(touchtimer::kAutoHide);
    const auto& rcPip = m_skin.m_layout.rcPip;
    if (Inside(rcPip[kPipCloseRect], pt)) {
        m_host.ClearHold();
        m_host.ShowTripWindow(0);
        // The window is gone: the release that follows must not act on the full view.
        m_bPressValid = false;
        return;
    }
    if (Inside(rcPip[kPipAutoHideRect], pt)) {
        m_host.DrawPipButton(true);
        m_host.CycleTimerType();
        return;
    }
    m_ptGrab = pt;
    m_ptPressScreen = m_host.ClientToScreen(pt);
    m_bDragging = true;
}

void CTouchInput::FullDown(Point pt) {
    m_bDragging = false;
    m_host.StopTimer(touchtimer::kAutoHide);
    if (!m_bTouchReady) return;
    const int nId = HitTestButton(m_skin.m_layout, pt);
    m_nPressedButton = nId;
    if (nId < 0) return;
    m_host.DrawButtonState(nId, true);
    if (nId == kHideHoldButton) m_host.ClearHold();
    ButtonAction(nId);
}

bool CTouchInput::DraggedFar(Point ptScreen) const {
    const double dx = double(ptScreen.x) - m_ptPressScreen.x;
    const double dy = double(ptScreen.y) - m_ptPressScreen.y;
    return std::sqrt(dx * dx + dy * dy) >= kDragThreshold;
}

void CTouchInput::OnTouchMove(plat::LPARAM lParam) {
    if (!m_bDragging) return;
    const Point ptScreen = m_host.ClientToScreen(PointOf(lParam));
    if (!DraggedFar(ptScreen)) return;
    const SkinLayout& layout = m_skin.m_layout;
    const int nLeft =
        std::max(0, std::min(ptScreen.x - m_ptGrab.x, layout.nScreenWidth - layout.nPipWidth));
    const int nTop =
        std::max(0, std::min(ptScreen.y - m_ptGrab.y, layout.nScreenHeight - layout.nPipHeight));
    m_host.SetPipPosition(nLeft, nTop);
    m_host.NotifyTripShown(1, -1);
    m_host.MoveWindow(nLeft, nTop, layout.nPipWidth, layout.nPipHeight);
    m_host.NotifyTripShown(0, -1);
}

void CTouchInput::OnTouchUp(plat::LPARAM lParam) {
    const Point pt = PointOf(lParam);
    m_bDragging = false;
    if (!m_bPressValid) return;
    if (m_host.IsPip())
        PipUp(pt);
    else
        FullUp(pt);
}

void CTouchInput::PipUp(Point pt) {
    if (Inside(m_skin.m_layout.rcPip[kPipAutoHideRect], pt)) {
        m_host.DrawPipButton(false);
        RestartAutoHide();
    } else if (DraggedFar(m_host.ClientToScreen(pt))) {
        m_host.ShowPip(1);
        m_host.SaveConfig();
        m_host.SendGiniState(kGiniHiddenOther);
    } else {
        m_host.ShowTripWindow(1);
    }
    m_host.SendCommand(kDisplayCommand, kWindowUpValue);
}

void CTouchInput::FullUp(Point pt) {
    if (m_nPressedButton >= 0) m_host.DrawButtonState(m_nPressedButton, false);
    if (Inside(m_skin.m_layout.rcStatus, pt)) {
        m_host.ShowTripWindow(0);
        m_host.ShowPipByTouch();
        return;
    }
    RestartAutoHide();
    if (!m_bTouchReady || m_nPressedButton == -1) return;
    if (m_nPressedButton == kScreenOffButton && AnyMatch(kScreenOffAtRelease, m_host.Settings()))
        m_host.ScreenOffKey();
    m_bTouchReady = false;
    m_nPressedButton = -1;
    m_host.StartTimer(touchtimer::kRelease, touchtimer::kReleaseMs);
}

void CTouchInput::RestartAutoHide() {
    if (const plat::UINT nMs = TouchAutoHidePeriod(m_host.Settings().nTimerType))
        m_host.StartTimer(touchtimer::kAutoHide, nMs);
}

void CTouchInput::OnReleaseTimer() {
    m_host.StopTimer(touchtimer::kRelease);
    m_host.SendCommand(kDisplayCommand, kReleaseValue);
    m_bTouchReady = true;
}

void CTouchInput::ResetTouchState() {
    m_bTouchReady = true;
    m_nPressedButton = -1;
}

void CTouchInput::ButtonAction(int nId) {
    const TouchSettings s = m_host.Settings();
    const SkinLayout& layout = m_skin.m_layout;
    const ButtonContext ctx{layout.nLayoutKind, layout.nButtonVariant, s.nCarType, s.nCarYear};
    const ButtonCommand cmd = ButtonActionOf(ctx, nId, m_skin.m_modelPairs);
    switch (cmd.action) {
        case TouchAction::Command:
            m_host.SendCommand(cmd.nGroup, cmd.nCode);
            break;
        case TouchAction::ArrowFirst:
            m_host.SendDirection(ArrowKey::First);
            break;
        case TouchAction::ArrowSecond:
            m_host.SendDirection(ArrowKey::Second);
            break;
        case TouchAction::CycleTimer:
            m_host.CycleTimerType();
            break;
        case TouchAction::Hide:
            m_host.ShowTripWindow(0);
            ResetTouchState();
            m_bPressValid = false;
            break;
        case TouchAction::ScreenOff:
            ScreenOffButton(nId);
            break;
        case TouchAction::Close:
            m_host.ShowTripWindow(0);
            // As for every hide by touch, the release that follows does nothing.
            ResetTouchState();
            m_bPressValid = false;
            break;
        case TouchAction::ModelPair:
        case TouchAction::None:
            break;
    }
}

void CTouchInput::ScreenOffButton(int nId) {
    const TouchSettings s = m_host.Settings();
    if (kScreenOffRefused.Matches(s.nCarType, s.nCarYear) || s.nHuSeries == 7 || s.nLcdOff != 0)
        return;
    m_host.DrawButtonState(nId, false);
    ResetTouchState();
    m_host.ScreenOffKey();
    m_bPressValid = false;
}

}  // namespace ui
