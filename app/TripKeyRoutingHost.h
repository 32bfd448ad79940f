// CTripKeyRoutingHost: the trip window as key routing sees it: vehicle and visibility state,
// the visibility operations, the messages and keys that leave the process, and the window's
// own timers and placement. Window thread only.
#pragma once

#include "headunit/KeyRouting.h"

class CTripDlg;

class CTripKeyRoutingHost final : public headunit::IKeyRoutingHost {
public:
    explicit CTripKeyRoutingHost(CTripDlg& dlg) : m_dlg(dlg) {}

    headunit::KeyRoutingSettings Settings() override;
    bool IsIdle() override;
    bool IsAuxOn() override;
    bool IsShown() override;
    bool IsPip() override;
    bool IsBlackScreen() override;
    void SetBlackScreen(bool bBlack) override;
    void SetHold(bool bHold) override;
    int32_t PipPos() override;
    void KeepTripVisible() override;
    void ToggleTripWindow() override;
    void ShowTripWindow(int show) override;
    void ShowPip(int mode) override;
    void NotifyTripHidden(int w, int l) override;
    void ResetTouchState() override;
    void PostToProcMgr(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    void PostMessage(plat::Hwnd to, plat::UINT message, plat::WPARAM wParam,
                     plat::LPARAM lParam) override;
    plat::Hwnd FindWindow(plat::WStringView title) override;
    void KeybdEvent(plat::BYTE vk, plat::BYTE scan, plat::DWORD flags) override;
    void StartTimer(uintptr_t id, plat::UINT periodMs) override;
    void StopTimer(uintptr_t id) override;
    void PlaceWindow(bool bTopMost, int x, int y, int cx, int cy, bool bShow) override;
    void InvalidateWindow() override;
    void BringToForeground() override;
    void EndWaitCursor() override;
    void SetControlText(int id, plat::WStringView text) override;
    void Sleep(plat::UINT ms) override;

private:
    CTripDlg& m_dlg;
};
