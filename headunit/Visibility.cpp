// Full screen, picture-in-picture and hidden: the steps of each visibility operation, in
// their order, with the notifications and the "GiNi" state each one gives.
#include "headunit/Visibility.h"

#include "headunit/MessageVocabulary.h"

namespace headunit {

namespace {

constexpr plat::UINT kPaint = 15;
constexpr plat::UINT kGiniRepeatMs = 5000;

// TIMER_TYPE and its auto-hide period; any other value has none.
struct AutoHideRow {
    int32_t nTimerType;
    plat::UINT nPeriodMs;
};
constexpr AutoHideRow kAutoHide[] = {
    {1, 3000},
    {2, 5000},
    {3, 7000},
};

// Series 7's pop-up message (0, 1): the picture-in-picture box is up.
void PostPipPopup(INotificationHost& host) {
    if (const plat::UINT message = RegisteredMessage(kTripPopup)) host.PostToProcMgr(message, 0, 1);
}

}  // namespace

plat::UINT AutoHidePeriod(int32_t timerType, int32_t carType, bool bPopup) {
    if (bPopup && timerType == 1 && carType == 60) return 4000;
    for (const AutoHideRow& row : kAutoHide)
        if (row.nTimerType == timerType) return row.nPeriodMs;
    return 0;
}

void VisibilityOps::StartAutoHide(bool bPopup) {
    const VisibilitySettings s = m_host.Settings();
    if (const plat::UINT period = AutoHidePeriod(s.nTimerType, s.nCarType, bPopup))
        m_host.StartTimer(vistimer::kAutoHide, period);
}

void VisibilityOps::NotifyTripShown(int w, int l) {
    headunit::NotifyTripShown(m_host, m_host.Settings().nHuSeries, w, l);
}

void VisibilityOps::NotifyTripHidden(int w, int l) {
    headunit::NotifyTripHidden(m_host, m_host.Settings().nHuSeries, m_host.IsPip(), w, l);
}

void VisibilityOps::NotifyTripEnded(int w, int l) {
    headunit::NotifyTripEnded(m_host, m_host.Settings().nHuSeries, w, l);
}

void VisibilityOps::NotifyPipShown(const VisibilitySettings& s) {
    if (s.nForNavi == 50)
        NotifyTripShown(0, 1);
    else
        NotifyTripHidden(0, -1);
}

void VisibilityOps::ShowTripWindow(int show) {
    m_host.StopTimer(vistimer::kAutoHide);
    m_host.StopTimer(vistimer::kGiniState);
    m_host.StopTimer(vistimer::kPopupNotify);
    const bool bWasPip = m_host.IsPip();
    m_host.SetPip(false);
    const VisibilitySettings s = m_host.Settings();
    if (show) {
        NotifyTripShown(1, -1);
        m_host.PlaceTopMost(0, 0, s.nScreenWidth, s.nScreenHeight, true);
        StartAutoHide(false);
        m_host.InvalidateWindow();
    } else {
        HideSteps(bWasPip, s);
    }
    m_host.SetShown(show != 0);
    m_host.SendCommand(7, show == 1 ? 1 : 2);
}

// Hiding: off the screen, tell the head unit and "GiNi", and let the windows below redraw.
void VisibilityOps::HideSteps(bool bWasPip, const VisibilitySettings& s) {
    m_host.StopTimer(vistimer::kRefresh);
    m_host.PlaceTopMost(0, 0, 0, 0, false);
    NotifyTripHidden(s.nForNavi == 50 && bWasPip ? 0 : 1, -1);
    if (s.nHuSeries == 7) {
        SendGiniState(m_host, kGiniHidden);
        if (m_host.FindWindow(kGiniTitle) && s.nForNavi == 0)
            m_host.StartTimer(vistimer::kPopupNotify, kGiniRepeatMs);
    } else {
        SendGiniState(m_host, kGiniHiddenOther);
        if (s.nHuVendor == 2) {
            if (const plat::Hwnd gini = m_host.FindWindow(kGiniTitle)) {
                m_host.PostMessage(gini, kPaint, 0, 0);
                m_host.StartTimer(vistimer::kGiniState, kGiniRepeatMs);
            }
        }
    }
    m_host.PostMessage(plat::kHwndBroadcast, kPaint, 0, 0);
}

bool VisibilityOps::PipSteps(bool bPopupMessage, bool bPopupPeriod, const int* pMode) {
    m_host.StopTimer(vistimer::kAutoHide);
    if (!m_host.IsPipAllowed()) return false;
    m_host.SetPip(true);
    if (pMode) m_host.SetPipPos(*pMode % 2);  // the remainder keeps the sign of the mode
    const VisibilitySettings s = m_host.Settings();
    m_host.PlaceTopMost(s.nPipPosX, s.nPipPosY, s.nPipWidth, s.nPipHeight, true);
    if (bPopupMessage && s.nHuSeries == 7) PostPipPopup(m_host);
    m_host.PostMessage(plat::kHwndBroadcast, kPaint, 0, 0);
    StartAutoHide(bPopupPeriod);
    return true;
}

void VisibilityOps::ShowPip(int mode) {
    if (!PipSteps(true, false, &mode)) return;
    NotifyPipShown(m_host.Settings());
    m_host.SetShown(true);
}

void VisibilityOps::ShowPipQuiet(int mode) {
    if (!PipSteps(false, false, &mode)) return;
    NotifyPipShown(m_host.Settings());
    m_host.SetShown(true);
}

void VisibilityOps::PopupPip() {
    if (!PipSteps(true, true, nullptr)) return;
    NotifyTripShown(0, -1);
    m_host.SetShown(true);
    m_host.SendCommand(7, 1);
}

// A tap on the full-screen display hides the window first; the box then grows from one pixel
// so that nothing of the full-screen picture flashes at its new size.
void VisibilityOps::ShowPipByTouch() {
    m_host.StopTimer(vistimer::kAutoHide);
    m_host.SetPip(true);
    const VisibilitySettings s = m_host.Settings();
    m_host.MoveWindow(s.nPipPosX, s.nPipPosY, 1, 1);
    m_host.MoveWindow(s.nPipPosX, s.nPipPosY, s.nPipWidth, s.nPipHeight);
    m_host.ShowWindow();  // moving alone would leave the hidden window hidden
    if (s.nHuSeries == 7) PostPipPopup(m_host);
    m_host.PostMessage(plat::kHwndBroadcast, kPaint, 0, 0);
    StartAutoHide(false);
    NotifyPipShown(s);
    m_host.SetShown(true);
    m_host.SendCommand(7, 1);
}

// Full screen from hidden or from picture-in-picture; a window that was hidden asks the MCU
// to send its display again.
void VisibilityOps::ShowFull(bool bWasShown) {
    m_host.StopTimer(vistimer::kAutoHide);
    ShowTripWindow(1);
    if (!bWasShown) m_host.SendCommand(5, 2);
}

void VisibilityOps::ToggleTripWindow() {
    m_host.ClearPipDrag();
    if (m_host.IsBlackScreen()) {
        m_host.SetBlackScreen(false);
        m_host.StopTimer(vistimer::kBlackScreen);
        ShowFull(m_host.IsShown());
        return;
    }
    const bool bWasShown = m_host.IsShown();
    if (bWasShown && !m_host.IsPip()) {
        m_host.StopTimer(vistimer::kAutoHide);
        ShowTripWindow(0);
        m_host.ResetTouchState();
        return;
    }
    ShowFull(bWasShown);
}

void VisibilityOps::OpenTripWindow() {
    if (m_host.IsShown() && !m_host.IsPip()) return;
    ShowFull(m_host.IsShown());
}

void VisibilityOps::KeepTripVisible() {
    if (m_host.IsBlackScreen()) return;
    if (!m_host.IsShown()) {
        PopupPip();
        return;
    }
    m_host.StopTimer(vistimer::kAutoHide);
    StartAutoHide(false);
}

void VisibilityOps::OnGiniStateTimer() {
    m_host.StopTimer(vistimer::kGiniState);
    if (!m_host.IsShown()) SendGiniState(m_host, kGiniHiddenOther);
}

void VisibilityOps::OnPopupNotifyTimer() {
    m_host.StopTimer(vistimer::kPopupNotify);
    if (!m_host.IsShown() && m_host.Settings().nHuSeries == 7) PostPipPopup(m_host);
}

}  // namespace headunit
