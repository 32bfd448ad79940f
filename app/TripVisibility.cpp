// The visibility operations of the trip window: full screen, picture-in-picture and hidden,
// with the auto-hide timer. The head-unit notifications they send are filled in with the
// message vocabulary.
#include "app/TripDlg.h"
#include "platform/Window.h"

using namespace plat;
using namespace trip;

namespace {

// The auto-hide period of TIMER_TYPE; 0 for none (the window stays until hidden otherwise).
uint32_t AutoHidePeriod(int32_t timerType) {
    switch (timerType) {
        case 1:
            return 3000;
        case 2:
            return 5000;
        case 3:
            return 7000;
        default:
            return 0;
    }
}

}  // namespace

void CTripDlg::StartAutoHideTimer(bool popup) {
    uint32_t period = AutoHidePeriod(m_cfg.m_nTimerType);
    if (popup && m_cfg.m_nTimerType == 1 && m_cfg.m_nCarType == 60) period = 4000;
    if (period) StartTimer(kTimerAutoHide, period);
}

void CTripDlg::ShowTripWindow(int show) {
    StopTimer(kTimerAutoHide);
    StopTimer(kTimerGiniState);
    StopTimer(kTimerPopupNotify);
    const bool wasPip = m_vis.m_bPip;
    m_vis.m_bPip = false;
    if (show) {
        NotifyTripShown(1, -1);
        SetWindowPos(GetSafeHwnd(), kHwndTopMost, 0, 0, m_layout.m_nScreenWidth,
                     m_layout.m_nScreenHeight, SWP_SHOWWINDOW);
        StartAutoHideTimer(false);
        InvalidateRect(GetSafeHwnd(), nullptr, false);
    } else {
        StopTimer(kTimerRefresh);
        SetWindowPos(GetSafeHwnd(), kHwndTopMost, 0, 0, 0, 0, SWP_HIDEWINDOW);
        NotifyTripHidden(m_cfg.m_nForNavi == 50 && wasPip ? 0 : 1, -1);
        PostMessage(kHwndBroadcast, WM_PAINT, 0, 0);
    }
    m_vis.m_bShown = show != 0;
    SendCommand(7, show == 1 ? 1 : 2);
}

void CTripDlg::ShowPip(int mode) {
    ShowPipQuiet(mode);
}

void CTripDlg::ShowPipQuiet(int mode) {
    StopTimer(kTimerAutoHide);
    if (!m_vis.m_bPipAllowed) return;
    m_vis.m_bPip = true;
    m_cfg.m_nPipPos = mode % 2;  // the remainder keeps the sign of mode
    SetWindowPos(GetSafeHwnd(), kHwndTopMost, m_cfg.m_nPipPosX, m_cfg.m_nPipPosY,
                 m_layout.m_nPipWidth, m_layout.m_nPipHeight, SWP_SHOWWINDOW);
    PostMessage(kHwndBroadcast, WM_PAINT, 0, 0);
    StartAutoHideTimer(false);
    if (m_cfg.m_nForNavi == 50)
        NotifyTripShown(0, 1);
    else
        NotifyTripHidden(0, -1);
    m_vis.m_bShown = true;
}
