// A recording fake of the trip window as the visibility operations and the notifications see
// it. The visibility state and the settings are plain members a test sets and reads; every
// other call is recorded as one line of text in call order:
//
//   "Post WM_TRIP_POPUP 0 1", "Post 1525 1 -1"   posted to the process manager (registered
//                                                 numbers are written as their names)
//   "Gini 1325"                                   copy-data to the window titled "GiNi" (first
//                                                 parameter 0; "Gini 1325 first 7" otherwise)
//   "PostGini 15 0 0", "Broadcast 15 0 0"         other posts
//   "SetTimer 1 3000", "KillTimer 1", "Place 0 0 800 480 show", "Move 10 20 1 1", "Show",
//   "Invalidate", "Command 7 1", "ClearDrag", "ResetTouch"
#pragma once

#include <string>
#include <vector>

#include "headunit/MessageVocabulary.h"
#include "headunit/Visibility.h"

namespace testsupport {

class RecordingVisibilityHost : public headunit::IVisibilityHost {
public:
    static constexpr plat::Hwnd kGini{0x5000};

    bool m_bShown = false;
    bool m_bPip = false;
    bool m_bPipAllowed = true;
    bool m_bBlackScreen = false;
    int32_t m_nPipPos = 1;
    bool m_bGiniExists = false;
    headunit::VisibilitySettings m_settings;
    std::vector<std::string> calls;

    // The recorded calls so far, and forget them.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // Only what would leave the process: posts and the "GiNi" state.
    std::vector<std::string> TakeSent() {
        std::vector<std::string> out;
        for (const std::string& c : Take())
            if (c.starts_with("Post") || c.starts_with("Gini") || c.starts_with("Broadcast"))
                out.push_back(c);
        return out;
    }

    // INotificationHost
    void PostToProcMgr(plat::UINT message, plat::WPARAM w, plat::LPARAM l) override {
        Record("Post " + MessageText(message) + " " + Params(w, l));
    }
    plat::Hwnd FindWindow(plat::WStringView title) override {
        return m_bGiniExists && title == headunit::kGiniTitle ? kGini : plat::Hwnd{};
    }
    // The wire's first parameter is 0; any other value is written out, so every expectation
    // of "Gini CODE" also pins it.
    void SendCopyData(plat::Hwnd to, plat::WPARAM wParam, uintptr_t dwData) override {
        Record((to == kGini ? "Gini " : "CopyData? ") + std::to_string(dwData) +
               (wParam ? " first " + std::to_string(wParam) : ""));
    }

    // IVisibilityHost
    bool IsShown() override { return m_bShown; }
    void SetShown(bool b) override { m_bShown = b; }
    bool IsPip() override { return m_bPip; }
    void SetPip(bool b) override { m_bPip = b; }
    bool IsPipAllowed() override { return m_bPipAllowed; }
    void SetPipAllowed(bool b) override { m_bPipAllowed = b; }
    bool IsBlackScreen() override { return m_bBlackScreen; }
    void SetBlackScreen(bool b) override { m_bBlackScreen = b; }
    void SetPipPos(int32_t pos) override { m_nPipPos = pos; }
    int32_t PipPos() override { return m_nPipPos; }
    headunit::VisibilitySettings Settings() override { return m_settings; }
    void StartTimer(uintptr_t id, plat::UINT ms) override {
        Record("SetTimer " + std::to_string(id) + " " + std::to_string(ms));
    }
    void StopTimer(uintptr_t id) override { Record("KillTimer " + std::to_string(id)); }
    void PlaceTopMost(int x, int y, int cx, int cy, bool bShow) override {
        Record("Place " + Rect(x, y, cx, cy) + (bShow ? " show" : " hide"));
    }
    void MoveWindow(int x, int y, int cx, int cy) override { Record("Move " + Rect(x, y, cx, cy)); }
    void ShowWindow() override { Record("Show"); }
    void InvalidateWindow() override { Record("Invalidate"); }
    void PostMessage(plat::Hwnd to, plat::UINT message, plat::WPARAM w, plat::LPARAM l) override {
        const char* where = to == plat::kHwndBroadcast ? "Broadcast "
                            : to == kGini              ? "PostGini "
                                                       : "PostTo? ";
        Record(where + std::to_string(message) + " " + Params(w, l));
    }
    void SendCommand(int32_t command, int32_t value) override {
        Record("Command " + std::to_string(command) + " " + std::to_string(value));
    }
    void ClearPipDrag() override { Record("ClearDrag"); }
    void ResetTouchState() override { Record("ResetTouch"); }

    // A registered number as its name (ASCII), a fixed number as digits.
    static std::string MessageText(plat::UINT message) {
        for (int n = 1; n <= headunit::kMessageNameCount; ++n) {
            if (headunit::RegisteredMessage(n) != message) continue;
            const plat::WStringView name = headunit::MessageNameText(n);
            return std::string(name.begin(), name.end());
        }
        return std::to_string(message);
    }

private:
    void Record(std::string line) { calls.push_back(std::move(line)); }
    static std::string Params(plat::WPARAM w, plat::LPARAM l) {
        return std::to_string(plat::LPARAM(w)) + " " + std::to_string(l);
    }
    static std::string Rect(int x, int y, int cx, int cy) {
        return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cx) + " " +
               std::to_string(cy);
    }
};

}  // namespace testsupport
