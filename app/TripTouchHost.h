// CTripTouchHost: the trip window as touch input sees it: its state and settings, its timers
// and placement, the MCU commands and the visibility and key operations a button triggers,
// and the drawing of a button's pressed or released look into the window. Window thread only.
#pragma once

#include "ui/Touch.h"

class CTripDlg;

class CTripTouchHost final : public ui::ITouchHost {
public:
    explicit CTripTouchHost(CTripDlg& dlg) : m_dlg(dlg) {}

    bool IsBlackScreen() override;
    bool IsPip() override;
    void ClearHold() override;
    ui::TouchSettings Settings() override;
    void SetPipPosition(int32_t x, int32_t y) override;
    plat::Point ClientToScreen(plat::Point pt) override;
    void MoveWindow(int x, int y, int cx, int cy) override;
    void StartTimer(uintptr_t id, plat::UINT periodMs) override;
    void StopTimer(uintptr_t id) override;
    void SendCommand(int32_t command, int32_t value) override;
    void SendDirection(ui::ArrowKey key) override;
    void ShowTripWindow(int show) override;
    void ShowPip(int mode) override;
    void ShowPipByTouch() override;
    void NotifyTripShown(int w, int l) override;
    void SendGiniState(int code) override;
    void ScreenOffKey() override;
    void ToggleBlackScreenByTouch() override;
    void CycleTimerType() override;
    void SaveConfig() override;
    void DrawButtonState(int id, bool pressed) override;
    void DrawPipButton(bool pressed) override;

private:
    CTripDlg& m_dlg;
};
