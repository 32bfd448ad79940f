#include "app/TripVisibilityHost.h"

#include "app/TripDlg.h"
#include "platform/Window.h"

using namespace plat;

void CTripVisibilityHost::PostToProcMgr(UINT message, WPARAM wParam, LPARAM lParam) {
    plat::PostMessage(m_dlg.m_hProcMgrWnd, message, wParam, lParam);
}

Hwnd CTripVisibilityHost::FindWindow(WStringView title) {
    return plat::FindWindow(title);
}

// The first parameter travels as the copy-data message's sender handle; "GiNi" is given 0.
void CTripVisibilityHost::SendCopyData(Hwnd to, WPARAM wParam, uintptr_t dwData) {
    plat::SendCopyData(to, Hwnd{uint64_t(wParam)}, dwData, nullptr, 0);
}

bool CTripVisibilityHost::IsShown() {
    return m_dlg.m_vis.m_bShown;
}
void CTripVisibilityHost::SetShown(bool bShown) {
    m_dlg.m_vis.m_bShown = bShown;
}
bool CTripVisibilityHost::IsPip() {
    return m_dlg.m_vis.m_bPip;
}
void CTripVisibilityHost::SetPip(bool bPip) {
    m_dlg.m_vis.m_bPip = bPip;
}
bool CTripVisibilityHost::IsPipAllowed() {
    return m_dlg.m_vis.m_bPipAllowed;
}
void CTripVisibilityHost::SetPipAllowed(bool bAllowed) {
    m_dlg.m_vis.m_bPipAllowed = bAllowed;
}
bool CTripVisibilityHost::IsBlackScreen() {
    return m_dlg.m_vis.m_bBlackScreen;
}
void CTripVisibilityHost::SetBlackScreen(bool bBlack) {
    m_dlg.m_vis.m_bBlackScreen = bBlack;
}
void CTripVisibilityHost::SetPipPos(int32_t pos) {
    m_dlg.m_cfg.m_nPipPos = pos;
}
int32_t CTripVisibilityHost::PipPos() {
    return m_dlg.m_cfg.m_nPipPos;
}

headunit::VisibilitySettings CTripVisibilityHost::Settings() {
    headunit::VisibilitySettings s;
    s.nTimerType = m_dlg.m_cfg.m_nTimerType;
    s.nCarType = m_dlg.m_cfg.m_nCarType;
    s.nPipPosX = m_dlg.m_cfg.m_nPipPosX;
    s.nPipPosY = m_dlg.m_cfg.m_nPipPosY;
    s.nForNavi = m_dlg.m_cfg.m_nForNavi;
    s.nHuSeries = m_dlg.m_hu.m_nHuSeries;
    s.nHuVendor = m_dlg.m_hu.m_nHuVendor;
    s.nScreenWidth = m_dlg.m_skin.m_layout.nScreenWidth;
    s.nScreenHeight = m_dlg.m_skin.m_layout.nScreenHeight;
    s.nPipWidth = m_dlg.m_skin.m_layout.nPipWidth;
    s.nPipHeight = m_dlg.m_skin.m_layout.nPipHeight;
    return s;
}

void CTripVisibilityHost::StartTimer(uintptr_t id, UINT periodMs) {
    SetTimer(m_dlg.GetSafeHwnd(), id, periodMs);
}

void CTripVisibilityHost::StopTimer(uintptr_t id) {
    KillTimer(m_dlg.GetSafeHwnd(), id);
}

void CTripVisibilityHost::PlaceTopMost(int x, int y, int cx, int cy, bool bShow) {
    SetWindowPos(m_dlg.GetSafeHwnd(), kHwndTopMost, x, y, cx, cy,
                 bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
}

void CTripVisibilityHost::MoveWindow(int x, int y, int cx, int cy) {
    plat::MoveWindow(m_dlg.GetSafeHwnd(), x, y, cx, cy, false);
}

void CTripVisibilityHost::ShowWindow() {
    plat::ShowWindow(m_dlg.GetSafeHwnd(), SW_SHOWNA);
}

void CTripVisibilityHost::InvalidateWindow() {
    InvalidateRect(m_dlg.GetSafeHwnd(), nullptr, false);
}

void CTripVisibilityHost::PostMessage(Hwnd to, UINT message, WPARAM wParam, LPARAM lParam) {
    plat::PostMessage(to, message, wParam, lParam);
}

void CTripVisibilityHost::SendCommand(int32_t command, int32_t value) {
    m_dlg.SendCommand(command, value);
}

void CTripVisibilityHost::ClearPipDrag() {
    m_dlg.m_touch.ClearPipDrag();
}
void CTripVisibilityHost::ResetTouchState() {
    m_dlg.m_touch.ResetTouchState();
}

// The visibility operations name the trip window's timers by their fixed numbers.
static_assert(headunit::vistimer::kAutoHide == trip::kTimerAutoHide);
static_assert(headunit::vistimer::kRefresh == trip::kTimerRefresh);
static_assert(headunit::vistimer::kGiniState == trip::kTimerGiniState);
static_assert(headunit::vistimer::kPopupNotify == trip::kTimerPopupNotify);
static_assert(headunit::vistimer::kBlackScreen == trip::kTimerBlackScreen);
