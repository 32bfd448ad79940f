// The timer dispatcher of the trip window and the shell's periodic work: auto-hide, status
// event pacing, the status-area refresh and the port check. The timers of the firmware
// update, black screen mode and the head-unit notifications go to their modules.
#include "app/TripDlg.h"
#include "platform/Trace.h"
#include "platform/Window.h"

using namespace plat;
using namespace trip;

namespace {

struct TimerEntry {
    uintptr_t id;
    void (CTripDlg::*handler)();
};

}  // namespace

LRESULT CTripDlg::OnTimerMessage(WPARAM id, LPARAM) {
    // One row per timer; a timer that runs once stops itself first thing in its handler.
    static constexpr TimerEntry kTimers[] = {
        {kTimerAutoHide, &CTripDlg::OnAutoHide},
        {kTimerTouchRelease, &CTripDlg::OnTouchRelease},
        {kTimerRouteStatus, &CTripDlg::OnRouteStatus},
        {kTimerRefresh, &CTripDlg::OnRefresh},
        {kTimerCheckPort, &CTripDlg::OnCheckPort},
        {kTimerRearmStatus, &CTripDlg::OnRearmStatus},
        {kTimerFinishSkinSetup, &CTripDlg::OnFinishSkinSetup},
    };
    for (const TimerEntry& t : kTimers)
        if (t.id == id) return (this->*t.handler)(), 0;
    switch (id) {
        case kTimerGiniState:
            m_visOps.OnGiniStateTimer();
            break;
        case kTimerPopupNotify:
            m_visOps.OnPopupNotifyTimer();
            break;
        case kTimerAfterHide:
            StopTimer(id);
            break;
        case kTimerCheckBootloader:
        case kTimerBootProgress:
        case kTimerWriteFirmware:
        case kTimerWrongFirmware:
            m_update.OnTimer(id);
            break;
        case kTimerBootDownloadDone:
            OnBootDownloadDone();
            break;
        case kTimerBlackScreen:
            m_keyRouter.OnBlackScreenTimer();  // black screen mode stays in front
            break;
        default:
            break;
    }
    return 0;
}

void CTripDlg::OnAutoHide() {
    StopTimer(kTimerAutoHide);
    if (m_vis.m_bHold) return;
    if (m_vis.m_bPip) {
        if (m_vehicle.m_bMediaScreen) {
            StartTimer(kTimerAutoHide, 500);
            Trace("m_IsMadiaReading=true\n");
            return;
        }
        Trace("m_IsMadiaReading=false\n");
        if (m_vis.m_bBlackScreen)
            m_vis.m_bPip = false, m_vis.m_bShown = false;
        else
            ShowTripWindow(0);
        return;
    }
    m_vis.m_bShown = false;
    if (m_vis.m_bBlackScreen)
        m_vis.m_bPip = false;
    else
        ShowTripWindow(0);
    m_touch.ResetTouchState();
    StartTimer(kTimerAfterHide, 1000);
    m_visOps.NotifyTripHidden(1, -1);
    PostMessage(kHwndBroadcast, WM_PAINT, 0, 0);  // the applications below redraw
}

// The new firmware runs: apply the car type, read the MCU again and let the port check verify
// that its frames arrive.
void CTripDlg::OnBootDownloadDone() {
    Trace("TIMER_BOOT_DOWNLOAD_DONE");
    StopTimer(kTimerBootDownloadDone);
    ApplySelectedCarType();
    StartPort();
    StartTimer(kTimerCheckPort, 1000);
}

void CTripDlg::ResumeAfterFailedUpdate() {
    StartPort();
    StartTimer(kTimerCheckPort, 1000);
}

void CTripDlg::OnTouchRelease() {
    m_touch.OnReleaseTimer();
}

void CTripDlg::OnRouteStatus() {
    StopTimer(kTimerRouteStatus);
    m_vehicle.m_bStatusArmed = false;
    const int32_t code = m_vehicle.m_nStatusCode;
    m_keyRouter.RouteStatusCode(code);
    StartTimer(kTimerRearmStatus, m_cfg.m_nCarType == 16 && code == 7 ? 500 : 10);
}

void CTripDlg::OnRearmStatus() {
    StopTimer(kTimerRearmStatus);
    m_vehicle.m_bStatusArmed = true;
}

// Timer 201 comes shortly after window initialisation; a message that draws more than the PIP
// box may have finished the set-up before it.
void CTripDlg::OnFinishSkinSetup() {
    StopTimer(kTimerFinishSkinSetup);
    FinishSkinSetup();
}

void CTripDlg::OnRefresh() {
    if (m_vis.m_bPip)
        InvalidateRect(GetSafeHwnd(), nullptr, false);
    else
        InvalidateRect(GetSafeHwnd(), &m_skin.m_layout.rcStatus, false);
}

void CTripDlg::OnCheckPort() {
    StopTimer(kTimerCheckPort);
    RunPortCheck(m_portCheck, *this);
}

bool CTripDlg::IsPortOpen() {
    return m_Serial.IsOpen();
}
bool CTripDlg::OpenPort() {
    return NotePortResult(m_Serial.Open(m_cfg.m_nPort, 115200));
}
bool CTripDlg::StartPort() {
    return NotePortResult(m_Serial.Start(m_cfg.m_nPort, 115200));
}
bool CTripDlg::NotePortResult(bool bOpened) {
    if (bOpened)
        m_portFailure.Clear();
    else
        m_portFailure.Trace(m_cfg.m_nPort, m_Serial.LastError());
    return bOpened;
}
void CTripDlg::ClosePort() {
    m_Serial.Close();
}
void CTripDlg::StartCheckTimer(uint32_t periodMs) {
    StartTimer(kTimerCheckPort, periodMs);
}
int32_t CTripDlg::Reset() {
    return m_cfg.m_nReset;
}
int32_t CTripDlg::ForNavi() {
    return m_cfg.m_nForNavi;
}

bool CTripDlg::TakeApplyCarTypeRequest() {
    return m_cfg.m_bApplyCarTypeRequest.exchange(false);
}

void CTripDlg::CheckFirmwareAfterOpen() {
    m_vehicle.m_nMcuVersion = 0;
    CheckFirmwareVersion();
}
