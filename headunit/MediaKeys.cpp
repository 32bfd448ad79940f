// The media handlers of the key router: source keys (codes 1 and 2) end the visit of the trip
// window after their action; seek keys (codes 4 and 5) fall back to keeping the trip window
// visible when nothing could be delivered.
#include "headunit/KeyRouting.h"
#include "headunit/MediaSource.h"
#include "platform/Window.h"

namespace headunit {

void KeyRouter::RunMediaHandler(int32_t code, const KeyRoutingSettings& s) {
    const bool bDelivered = RunMediaAction(code, s);
    if (code == 1 || code == 2)
        EndTripVisit();
    else if (!bDelivered)
        m_host.KeepTripVisible();
}

bool KeyRouter::RunMediaAction(int32_t code, const KeyRoutingSettings& s) {
    const MediaUnit unit = ClassifyMediaUnit(s.nHuVendor, s.nHuModel);
    const MediaRow* row = FindMediaRow(unit, code);
    if (row == nullptr) return false;
    if (row->bActiveOnly && !m_host.IsIdle() && !m_host.IsAuxOn()) return false;
    switch (row->act) {
        case MediaAct::kKeyPress:
            PressKey(plat::BYTE(row->a));
            return true;
        case MediaAct::kKeyPressIfWindow:
            if (!m_host.FindWindow(kDmbAppTitle)) return false;
            PressKey(plat::BYTE(row->a));
            return true;
        case MediaAct::kBroadcast:
            m_host.PostMessage(plat::kHwndBroadcast, plat::UINT(row->a), plat::WPARAM(row->b), 0);
            return true;
        case MediaAct::kSendKey:
            SendKey(row->a, row->b);
            return true;
        case MediaAct::kRunApp:
            if (const plat::Hwnd runApp = m_host.FindWindow(kRunAppTitle)) {
                m_host.PostMessage(runApp, keymsg::kRunAppMode1, plat::WPARAM(row->a), 0);
                m_host.PostMessage(runApp, keymsg::kRunAppMode2, plat::WPARAM(row->a), 0);
            } else {
                m_host.PostMessage(plat::kHwndBroadcast, keymsg::kMandoKey, plat::WPARAM(row->b),
                                   0);
            }
            return true;
        case MediaAct::kPlayers:
            return PostToPlayer(code, s);
    }
    return false;
}

// The first player window that exists gets the key, then a paint message so it redraws.
bool KeyRouter::PostToPlayer(int32_t code, const KeyRoutingSettings& s) {
    const MediaUnit unit = ClassifyMediaUnit(s.nHuVendor, s.nHuModel);
    for (const PlayerRow& row : PlayerRows(unit, code)) {
        const plat::Hwnd player = m_host.FindWindow(row.title);
        if (!player) continue;
        m_host.PostMessage(player, row.nMsg, row.w, plat::LPARAM(row.l));
        if (row.w2 != 0) m_host.PostMessage(player, row.nMsg, row.w2, 0);
        m_host.PostMessage(player, keymsg::kPaint, 0, 0);
        return true;
    }
    return false;
}

// A key-down followed at once by a key-up, scan code 0, no extra data.
void KeyRouter::PressKey(plat::BYTE vk) {
    m_host.KeybdEvent(vk, 0, 0);
    m_host.KeybdEvent(vk, 0, plat::KEYEVENTF_KEYUP);
}

// A source key hands the screen to the head unit: black screen mode ends, the window hides.
void KeyRouter::EndTripVisit() {
    if (m_host.IsBlackScreen()) {
        m_host.SetBlackScreen(false);
        m_host.StopTimer(keytimer::kBlackScreen);
    }
    m_host.ShowTripWindow(0);
    m_host.ResetTouchState();
}

}  // namespace headunit
