#include "app/TripKeyRoutingHost.h"

#include "app/TripDlg.h"
#include "platform/Clock.h"
#include "platform/Window.h"

using namespace plat;

headunit::KeyRoutingSettings CTripKeyRoutingHost::Settings() {
    headunit::KeyRoutingSettings s;
    s.nHuVendor = m_dlg.m_hu.m_nHuVendor;
    s.nHuModel = m_dlg.m_hu.m_nHuModel;
    s.nHuSeries = m_dlg.m_hu.m_nHuSeries;
    s.nForNavi = m_dlg.m_cfg.m_nForNavi;
    s.nLcdOff = m_dlg.m_cfg.m_nLcdOff;
    s.nScreenWidth = m_dlg.m_skin.m_layout.nScreenWidth;
    s.nScreenHeight = m_dlg.m_skin.m_layout.nScreenHeight;
    return s;
}

bool CTripKeyRoutingHost::IsIdle() {
    return m_dlg.m_vehicle.m_bIdle;
}
bool CTripKeyRoutingHost::IsAuxOn() {
    return m_dlg.m_vehicle.m_bAuxOn;
}
bool CTripKeyRoutingHost::IsShown() {
    return m_dlg.m_vis.m_bShown;
}
bool CTripKeyRoutingHost::IsPip() {
    return m_dlg.m_vis.m_bPip;
}
bool CTripKeyRoutingHost::IsBlackScreen() {
    return m_dlg.m_vis.m_bBlackScreen;
}
void CTripKeyRoutingHost::SetBlackScreen(bool bBlack) {
    m_dlg.m_vis.m_bBlackScreen = bBlack;
}
void CTripKeyRoutingHost::SetHold(bool bHold) {
    m_dlg.m_vis.m_bHold = bHold;
}
int32_t CTripKeyRoutingHost::PipPos() {
    return m_dlg.m_cfg.m_nPipPos;
}
void CTripKeyRoutingHost::KeepTripVisible() {
    m_dlg.m_visOps.KeepTripVisible();
}
void CTripKeyRoutingHost::ToggleTripWindow() {
    m_dlg.m_visOps.ToggleTripWindow();
}
void CTripKeyRoutingHost::ShowTripWindow(int show) {
    m_dlg.m_visOps.ShowTripWindow(show);
}
void CTripKeyRoutingHost::ShowPip(int mode) {
    m_dlg.m_visOps.ShowPip(mode);
}
void CTripKeyRoutingHost::NotifyTripHidden(int w, int l) {
    m_dlg.m_visOps.NotifyTripHidden(w, l);
}
void CTripKeyRoutingHost::ResetTouchState() {
    m_dlg.m_touch.ResetTouchState();
}

void CTripKeyRoutingHost::PostToProcMgr(UINT message, WPARAM wParam, LPARAM lParam) {
    plat::PostMessage(m_dlg.m_hProcMgrWnd, message, wParam, lParam);
}

void CTripKeyRoutingHost::PostMessage(Hwnd to, UINT message, WPARAM wParam, LPARAM lParam) {
    plat::PostMessage(to, message, wParam, lParam);
}

Hwnd CTripKeyRoutingHost::FindWindow(WStringView title) {
    return plat::FindWindow(title);
}

void CTripKeyRoutingHost::KeybdEvent(BYTE vk, BYTE scan, DWORD flags) {
    plat::KeybdEvent(vk, scan, flags);
}

void CTripKeyRoutingHost::StartTimer(uintptr_t id, UINT periodMs) {
    SetTimer(m_dlg.GetSafeHwnd(), id, periodMs);
}

void CTripKeyRoutingHost::StopTimer(uintptr_t id) {
    KillTimer(m_dlg.GetSafeHwnd(), id);
}

void CTripKeyRoutingHost::PlaceWindow(bool bTopMost, int x, int y, int cx, int cy, bool bShow) {
    SetWindowPos(m_dlg.GetSafeHwnd(), bTopMost ? kHwndTopMost : kHwndNoTopMost, x, y, cx, cy,
                 bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
}

void CTripKeyRoutingHost::InvalidateWindow() {
    InvalidateRect(m_dlg.GetSafeHwnd(), nullptr, false);
}

void CTripKeyRoutingHost::BringToForeground() {
    SetForegroundWindow(m_dlg.GetSafeHwnd());
}

// The host has no wait cursor to end.
void CTripKeyRoutingHost::EndWaitCursor() {}

void CTripKeyRoutingHost::SetControlText(int id, WStringView text) {
    m_dlg.SetDlgItemText(id, text);
}

void CTripKeyRoutingHost::Sleep(UINT ms) {
    plat::Sleep(ms);
}

// Key routing names the black screen timer by its fixed number.
static_assert(headunit::keytimer::kBlackScreen == trip::kTimerBlackScreen);
