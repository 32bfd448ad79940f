#include "app/TripDlg.h"

#include <iterator>

#include "app/DialogTemplates.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/Window.h"

using namespace plat;
using namespace trip;

std::atomic<CTripDlg*> g_pTripDlg{nullptr};

namespace {

// One row of the message map: a message (with a command id for WM_COMMAND, or a registered
// name resolved at start-up) and the handler it goes to.
struct MessageEntry {
    UINT message;
    int commandId;  // WM_COMMAND only; -1 otherwise
    LRESULT (CTripDlg::*handler)(WPARAM, LPARAM);
};

constexpr MessageEntry kMessageMap[] = {
    {WM_LBUTTONDOWN, -1, &CTripDlg::OnTouchDown},
    {WM_LBUTTONUP, -1, &CTripDlg::OnTouchUp},
    {WM_PAINT, -1, &CTripDlg::OnPaintWindow},
    {WM_TIMER, -1, &CTripDlg::OnTimerMessage},
    {WM_ERASEBKGND, -1, &CTripDlg::OnEraseBkgnd},
    {WM_DESTROY, -1, &CTripDlg::OnDestroyWindow},
    {WM_COMMAND, kIdInstall, &CTripDlg::OnCommandInstall},
    {kMsgSecondInstance, -1, &CTripDlg::OnSecondInstance},
    {kMsgHuRequestSeries0, -1, &CTripDlg::OnHeadUnitRequest},
    {kMsgHuRequestSeries1, -1, &CTripDlg::OnHeadUnitRequest},
    {kMsgHuRequestSeries2, -1, &CTripDlg::OnHeadUnitRequest},
    {WM_LBUTTONDBLCLK, -1, &CTripDlg::OnDoubleTouch},
    {WM_COMMAND, kIdCheck, &CTripDlg::OnCommandCheck},
    {kMsgBootStatusText, -1, &CTripDlg::OnBootStatusText},
    {kMsgBootResult, -1, &CTripDlg::OnBootResult},
    {WM_COMMAND, kIdBit, &CTripDlg::OnCommandBit},
    {WM_MOUSEMOVE, -1, &CTripDlg::OnTouchMove},
};

bool IsReaderRequest(UINT message) {
    return message >= kMsgReaderSetTimer && message <= kMsgReaderFirstData;
}

}  // namespace

CTripDlg::CTripDlg() : Dialog(TripDialogTemplate()) {
    m_hBufferMutex.Create(u"BUFFER_MUTEX");
    m_hCdcMutex.Create(u"CDC_MUTEX");
    m_portCheck.m_bPortChecked = false;
    m_portCheck.m_nPortTries = 0;
    m_portCheck.m_nPortTryLimit = 15;
}

CTripDlg::~CTripDlg() {
    Destroy();
    if (g_pTripDlg.load() == this) g_pTripDlg = nullptr;
}

LRESULT CTripDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsReaderRequest(message)) return OnReaderRequest(message, wParam, lParam);
    for (const MessageEntry& e : kMessageMap) {
        if (e.message != message) continue;
        if (message == WM_COMMAND && e.commandId != int(LoWord(wParam))) continue;
        return (this->*e.handler)(wParam, lParam);
    }
    return Dialog::WindowProc(message, wParam, lParam);
}

// The start-up sequence, in its fixed order.
bool CTripDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    g_pTripDlg = this;
    // Status dialog: created by the status-dialog module once it exists.
    SetWindowText(GetSafeHwnd(), u"TRIP");
    m_vis.m_bBlackScreen = false;
    m_vis.m_bHold = false;
    m_vis.m_bPipAllowed = true;  // picture-in-picture may show from the start
    SetupSkin();
    CreateFonts();
    BuildFirmwareCatalog();
    ShowPip(1);
    for (int id : {kIdLogList, kIdInstall, kIdCheck, kIdBit}) ShowControl(id, false);
    FindProcessManager();
    ProvisionDriverPort();
    StartSerial();
    Trace("trip window up");
    return true;
}

LRESULT CTripDlg::OnDestroyWindow(WPARAM, LPARAM) {
    Trace("trip window destroyed");
    return 0;
}

LRESULT CTripDlg::OnPaintWindow(WPARAM, LPARAM) {
    PaintStruct ps;
    BeginPaint(GetSafeHwnd(), ps);
    EndPaint(GetSafeHwnd(), ps);
    return 0;
}

// Painting covers the whole window, so the background is never erased.
LRESULT CTripDlg::OnEraseBkgnd(WPARAM, LPARAM) { return 0; }

LRESULT CTripDlg::OnTimerMessage(WPARAM, LPARAM) { return 0; }

LRESULT CTripDlg::OnSecondInstance(WPARAM, LPARAM) {
    Trace("second copy started: showing the trip window");
    StopTimer(kTimerAutoHide);
    ShowTripWindow(1);
    return 0;
}

LRESULT CTripDlg::OnCommandInstall(WPARAM, LPARAM) {
    if (Control* list = GetDlgItem(kIdLogList)) list->ResetContent();
    return 0;
}

LRESULT CTripDlg::OnCommandBit(WPARAM, LPARAM) { return 0; }
LRESULT CTripDlg::OnCommandCheck(WPARAM, LPARAM) { return 0; }
LRESULT CTripDlg::OnHeadUnitRequest(WPARAM, LPARAM) { return 0; }
LRESULT CTripDlg::OnTouchDown(WPARAM, LPARAM) { return 0; }
LRESULT CTripDlg::OnTouchUp(WPARAM, LPARAM) { return 0; }
LRESULT CTripDlg::OnTouchMove(WPARAM, LPARAM) { return 0; }
LRESULT CTripDlg::OnDoubleTouch(WPARAM, LPARAM) { return 0; }
LRESULT CTripDlg::OnBootStatusText(WPARAM, LPARAM) { return 0; }
LRESULT CTripDlg::OnBootResult(WPARAM, LPARAM) { return 0; }

LRESULT CTripDlg::OnReaderRequest(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kMsgReaderSetTimer:
            StartTimer(wParam, UINT(lParam));
            break;
        case kMsgReaderKillTimer:
            StopTimer(wParam);
            break;
        default:
            break;
    }
    return 0;
}

void CTripDlg::StartTimer(uintptr_t id, UINT periodMs) { SetTimer(GetSafeHwnd(), id, periodMs); }
void CTripDlg::StopTimer(uintptr_t id) { KillTimer(GetSafeHwnd(), id); }

void CTripDlg::ShowTripWindow(int fullScreen) {
    m_vis.m_bShown = fullScreen != 0;
    m_vis.m_bPip = false;
    if (fullScreen)
        SetWindowPos(GetSafeHwnd(), kHwndTopMost, 0, 0, 800, 480, SWP_SHOWWINDOW);
    else
        ShowWindow(GetSafeHwnd(), SW_HIDE);
}

void CTripDlg::ShowPip(int) {
    m_vis.m_bShown = true;
    m_vis.m_bPip = true;
    SetWindowPos(GetSafeHwnd(), kHwndTopMost, 0, 0, 350, 140, SWP_SHOWWINDOW);
}

void CTripDlg::SetupSkin() {}
void CTripDlg::CreateFonts() {}
void CTripDlg::BuildFirmwareCatalog() {}
void CTripDlg::FindProcessManager() { m_hProcMgrWnd = kHwndBroadcast; }
void CTripDlg::ProvisionDriverPort() {}
void CTripDlg::StartSerial() {}
