#include "app/TripTouchHost.h"

#include "app/TripDlg.h"
#include "headunit/ConfigActions.h"
#include "headunit/Notifications.h"
#include "mcu/McuCommands.h"
#include "platform/Window.h"
#include "ui/ButtonLook.h"

using namespace plat;

bool CTripTouchHost::IsBlackScreen() {
    return m_dlg.m_vis.m_bBlackScreen;
}
bool CTripTouchHost::IsPip() {
    return m_dlg.m_vis.m_bPip;
}
void CTripTouchHost::ClearHold() {
    m_dlg.m_vis.m_bHold = false;
}

ui::TouchSettings CTripTouchHost::Settings() {
    ui::TouchSettings s;
    s.nTimerType = m_dlg.m_cfg.m_nTimerType;
    s.nCarType = m_dlg.m_cfg.m_nCarType;
    s.nCarYear = m_dlg.m_cfg.m_nCarYear;
    s.nHuSeries = m_dlg.m_hu.m_nHuSeries;
    s.nLcdOff = m_dlg.m_cfg.m_nLcdOff;
    return s;
}

void CTripTouchHost::SetPipPosition(int32_t x, int32_t y) {
    m_dlg.m_cfg.m_nPipPosX = x;
    m_dlg.m_cfg.m_nPipPosY = y;
}

Point CTripTouchHost::ClientToScreen(Point pt) {
    const Rect rc = GetWindowRect(m_dlg.GetSafeHwnd());
    return {pt.x + rc.left, pt.y + rc.top};
}

void CTripTouchHost::MoveWindow(int x, int y, int cx, int cy) {
    plat::MoveWindow(m_dlg.GetSafeHwnd(), x, y, cx, cy, false);
}

void CTripTouchHost::StartTimer(uintptr_t id, UINT periodMs) {
    SetTimer(m_dlg.GetSafeHwnd(), id, periodMs);
}

void CTripTouchHost::StopTimer(uintptr_t id) {
    KillTimer(m_dlg.GetSafeHwnd(), id);
}
void CTripTouchHost::SendCommand(int32_t command, int32_t value) {
    m_dlg.SendCommand(command, value);
}

void CTripTouchHost::SendDirection(ui::ArrowKey key) {
    mcu::SendDirection(
        m_dlg.m_link, m_dlg.m_cfg.m_nCarType,
        key == ui::ArrowKey::First ? mcu::DirectionKey::First : mcu::DirectionKey::Second);
}

void CTripTouchHost::ShowTripWindow(int show) {
    m_dlg.m_visOps.ShowTripWindow(show);
}
void CTripTouchHost::ShowPip(int mode) {
    m_dlg.m_visOps.ShowPip(mode);
}
void CTripTouchHost::ShowPipByTouch() {
    m_dlg.m_visOps.ShowPipByTouch();
}
void CTripTouchHost::NotifyTripShown(int w, int l) {
    m_dlg.m_visOps.NotifyTripShown(w, l);
}
void CTripTouchHost::SendGiniState(int code) {
    headunit::SendGiniState(m_dlg.m_visHost, uintptr_t(code));
}
void CTripTouchHost::ScreenOffKey() {
    m_dlg.m_keyRouter.ScreenOffKey();
}
void CTripTouchHost::ToggleBlackScreenByTouch() {
    m_dlg.m_keyRouter.ToggleBlackScreenByTouch();
}

void CTripTouchHost::CycleTimerType() {
    const headunit::TimerTypeStep step = headunit::CycleTimerType(m_dlg.m_cfg, m_dlg.m_vis.m_bHold);
    if (step.bStopAutoHide) KillTimer(m_dlg.GetSafeHwnd(), trip::kTimerAutoHide);
    if (step.bSave) m_dlg.SaveConfig();
}

void CTripTouchHost::SaveConfig() {
    m_dlg.SaveConfig();
}

// A button's look goes straight into the window's surface, under "CDC_MUTEX" like painting.
void CTripTouchHost::DrawButtonState(int id, bool pressed) {
    Surface* surface = GetWindowSurface(m_dlg.GetSafeHwnd());
    if (!surface || !m_dlg.m_pPainter) return;
    MutexLock cdc(m_dlg.m_hCdcMutex);
    ui::CPaintTarget dc = m_dlg.m_pPainter->Target(*surface, surface->Bounds());
    const ui::ButtonLookState state{m_dlg.m_cfg.m_nCarType, m_dlg.m_cfg.m_nTimerType,
                                    m_dlg.m_vis.m_bHold};
    ui::DrawButtonLook(dc, m_dlg.m_skin, m_dlg.m_images, m_dlg.m_fonts, state, id, pressed);
}

void CTripTouchHost::DrawPipButton(bool pressed) {
    Surface* surface = GetWindowSurface(m_dlg.GetSafeHwnd());
    if (!surface || !m_dlg.m_pPainter) return;
    MutexLock cdc(m_dlg.m_hCdcMutex);
    ui::CPaintTarget dc = m_dlg.m_pPainter->Target(*surface, surface->Bounds());
    m_dlg.m_pPainter->DrawPipButton(dc, m_dlg.PaintSnapshot(), pressed);
}

// Touch names the trip window's timers by their fixed numbers.
static_assert(ui::touchtimer::kAutoHide == trip::kTimerAutoHide);
static_assert(ui::touchtimer::kRelease == trip::kTimerTouchRelease);
