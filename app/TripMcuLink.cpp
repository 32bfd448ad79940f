#include "app/TripMcuLink.h"

#include "app/TripDlg.h"
#include "app/TripIds.h"
#include "platform/Window.h"

using namespace plat;
using namespace trip;

CTripMcuLink::CTripMcuLink(CTripDlg& dlg)
    : m_dlg(dlg),
      m_frames(*this, {dlg.m_portCheck.m_bPortChecked, dlg.m_vehicle.m_bStatusArmed}),
      m_messages(*this, dlg.m_vehicle, dlg.m_mirror) {}

void CTripMcuLink::Request(ReaderRequestKind kind, int64_t first, int64_t second) {
    m_requests.PushAndWake({kind, first, second}, m_dlg.GetSafeHwnd(), kMsgReaderWake);
}

void CTripMcuLink::OnSerialData(const uint8_t* data, int count) {
    m_frames.OnSerialData(data, count);
}

void CTripMcuLink::DispatchFrame(const uint8_t* payload, int32_t length) {
    m_messages.DispatchFrame(payload, length);
}

int32_t CTripMcuLink::ForNavi() {
    return m_dlg.m_cfg.m_nForNavi;
}
bool CTripMcuLink::IsShown() {
    return m_dlg.m_vis.m_bShown;
}
void CTripMcuLink::OnFirstData() {
    Request(ReaderRequestKind::kFirstData);
}

int32_t CTripMcuLink::Write(const uint8_t* data, int32_t count) {
    return m_dlg.m_Serial.Write(data, count);
}

mcu::McuHostState CTripMcuLink::ReadState() const {
    mcu::McuHostState s;
    const headunit::Config& cfg = m_dlg.m_cfg;
    s.m_nCarType = cfg.m_nCarType;
    s.m_nCarYear = cfg.m_nCarYear;
    s.m_nMcuType = cfg.m_nMcuType;
    // A run whose installation was refused reads the MCU as an installed one would.
    s.m_nReset = m_dlg.m_update.RunsWithoutInstalling() ? 1 : cfg.m_nReset.load();
    s.m_nTimerType = cfg.m_nTimerType;
    s.m_nPipPos = cfg.m_nPipPos;
    s.m_nHuVendor = m_dlg.m_hu.m_nHuVendor;
    s.m_nHuModel = m_dlg.m_hu.m_nHuModel;
    s.m_nHuSeries = m_dlg.m_hu.m_nHuSeries;
    s.m_bShown = m_dlg.m_vis.m_bShown;
    s.m_bPip = m_dlg.m_vis.m_bPip;
    s.m_bPipAllowed = m_dlg.m_vis.m_bPipAllowed;
    s.m_crBack = m_dlg.m_skin.m_layout.crBack;
    return s;
}

void CTripMcuLink::SetCarType(int32_t carType) {
    m_dlg.m_cfg.m_nCarType = carType;
}

void CTripMcuLink::SendCommand(uint8_t command, uint8_t value) {
    mcu::SendCommand(*this, command, value);
}

void CTripMcuLink::SendStart() {
    mcu::SendStart(*this);
}

void CTripMcuLink::Invalidate(mcu::RepaintArea area) {
    const Hwnd hwnd = m_dlg.GetSafeHwnd();
    const ui::SkinLayout& layout = m_dlg.m_skin.m_layout;
    switch (area) {
        case mcu::RepaintArea::kWholeWindow:
            InvalidateRect(hwnd, nullptr, false);
            break;
        case mcu::RepaintArea::kStatusRect:
            InvalidateRect(hwnd, &layout.rcStatus, false);
            break;
        case mcu::RepaintArea::kCarTypeCorner: {
            const Rect corner{layout.nScreenWidth - 100, layout.nScreenHeight - 40,
                              layout.nScreenWidth, layout.nScreenHeight};
            InvalidateRect(hwnd, &corner, false);
            break;
        }
    }
}

void CTripMcuLink::PostAuxOnOff(bool bOn) {
    static const UINT kAuxOnOff = RegisterWindowMessage(u"WM_TRIP_AUXONOFF");
    PostMessage(m_dlg.m_hProcMgrWnd, kAuxOnOff, bOn ? 1 : 0, 0);
}

void CTripMcuLink::PostToAllWindows(UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessage(kHwndBroadcast, message, wParam, lParam);
}

void CTripMcuLink::RequestSaveConfig() {
    Request(ReaderRequestKind::kSaveConfig);
}
void CTripMcuLink::RequestFirmwareCheck() {
    Request(ReaderRequestKind::kCheckFirmware);
}
void CTripMcuLink::RequestShowPipQuiet(int32_t position) {
    Request(ReaderRequestKind::kShowPipQuiet, position);
}
void CTripMcuLink::RequestSetTimer(mcu::McuTimer timer, uint32_t periodMs) {
    Request(ReaderRequestKind::kSetTimer, int64_t(timer), periodMs);
}
void CTripMcuLink::RequestKillTimer(mcu::McuTimer timer) {
    Request(ReaderRequestKind::kKillTimer, int64_t(timer));
}
void CTripMcuLink::RequestSendKey(int32_t key, int32_t param) {
    Request(ReaderRequestKind::kSendKey, key, param);
}

// Frame handling names the trip window's timers by their fixed numbers.
static_assert(uintptr_t(mcu::kAutoHideTimer) == uintptr_t(trip::kTimerAutoHide));
static_assert(uintptr_t(mcu::kRouteStatusTimer) == uintptr_t(trip::kTimerRouteStatus));
static_assert(uintptr_t(mcu::kRearmStatusTimer) == uintptr_t(trip::kTimerRearmStatus));
