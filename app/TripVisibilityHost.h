// CTripVisibilityHost: the trip window as the visibility operations and the head-unit
// notifications see it: its flags, settings and layout, its timers and placement, and the
// messages that leave the process. Window thread only.
#pragma once

#include "headunit/Visibility.h"

class CTripDlg;

class CTripVisibilityHost final : public headunit::IVisibilityHost {
public:
    explicit CTripVisibilityHost(CTripDlg& dlg) : m_dlg(dlg) {}

    // headunit::INotificationHost
    void PostToProcMgr(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    plat::Hwnd FindWindow(plat::WStringView title) override;
    void SendCopyData(plat::Hwnd to, plat::WPARAM wParam, uintptr_t dwData) override;
    // headunit::IVisibilityHost
    bool IsShown() override;
    void SetShown(bool bShown) override;
    bool IsPip() override;
    void SetPip(bool bPip) override;
    bool IsPipAllowed() override;
    void SetPipAllowed(bool bAllowed) override;
    bool IsBlackScreen() override;
    void SetBlackScreen(bool bBlack) override;
    void SetPipPos(int32_t pos) override;
    int32_t PipPos() override;
    headunit::VisibilitySettings Settings() override;
    void StartTimer(uintptr_t id, plat::UINT periodMs) override;
    void StopTimer(uintptr_t id) override;
    void PlaceTopMost(int x, int y, int cx, int cy, bool bShow) override;
    void MoveWindow(int x, int y, int cx, int cy) override;
    void ShowWindow() override;
    void InvalidateWindow() override;
    void PostMessage(plat::Hwnd to, plat::UINT message, plat::WPARAM wParam,
                     plat::LPARAM lParam) override;
    void SendCommand(int32_t command, int32_t value) override;
    void ClearPipDrag() override;
    void ResetTouchState() override;

private:
    CTripDlg& m_dlg;
};
