// SendKey by series, the status-code routing table, the screen-off key and black screen mode.
#include "headunit/KeyRouting.h"

#include "headunit/MediaSource.h"
#include "headunit/MessageVocabulary.h"
#include "platform/Trace.h"
#include "platform/Window.h"

namespace headunit {

namespace {

enum class KeyForm : uint8_t {
    kNone,     // the series takes no key messages
    kFixed,    // fixed message number, (key, param)
    kName,     // registered name, (key, param)
    kSeries7,  // one registered name per key
};

// How SendKey reaches each series. Two series change a key first, each only with one
// navigation mode: series 0 turns mute into an alternating 142 / 141, series 5 swaps seek
// up and seek down.
struct SeriesKeyRow {
    int32_t nSeries;
    KeyForm form;
    plat::UINT nFixed;
    int nName;
    int32_t nMuteToggleForNavi;  // -1: never
    int32_t nSwapSeekForNavi;    // -1: never
};
constexpr SeriesKeyRow kSeriesKeys[] = {
    {0, KeyForm::kFixed, 1528, 0, 3, -1},
    {1, KeyForm::kFixed, 1440, 0, -1, -1},
    {2, KeyForm::kFixed, 1267, 0, -1, -1},
    {3, KeyForm::kNone, 0, 0, -1, -1},
    {4, KeyForm::kNone, 0, 0, -1, -1},
    {5, KeyForm::kName, 0, kDicKeyPressed5, -1, 5},
    {6, KeyForm::kName, 0, kDicKeyPressed6, -1, -1},
    {7, KeyForm::kSeries7, 0, 0, -1, -1},
    {8, KeyForm::kName, 0, kDicKeyPressed, -1, -1},
    {9, KeyForm::kName, 0, kTripMsgBroadcast, -1, -1},
};

// Series 7: each key its own message, the parameter unused.
struct Series7KeyRow {
    int32_t nKey;
    int nName;
    plat::WPARAM w;
};
constexpr Series7KeyRow kSeries7Keys[] = {
    {112, kHrMbdAdoAuxKey, 1}, {113, kHrMbdAdoAuxKey, 2}, {118, kHrSeekUp, 0},
    {119, kHrSeekDown, 0},     {120, kHrVolUp, 0},        {121, kHrVolDown, 0},
    {139, kTripSpkOnOff, 1},   {140, kTripSpkOnOff, 0},   {143, kHrMute, 0},
};

constexpr int32_t kMuteOn = 142;
constexpr int32_t kMuteOff = 141;

enum class Route : uint8_t {
    kNothing,
    kKeep,       // KeepTripVisible
    kMedia,      // the vendor's media handler, then the trace line
    kScreenOff,  // vendor 1's own form, else ScreenOffKey
    kToggle,     // ToggleTripWindow, holding auto-hide when it opens
    kIdleKey,    // mute and volume: only while the MCU display is idle
    kAux,        // show and relay the AUX state
};
struct RouteRow {
    int32_t nCode;
    Route route;
};
// Any code without a row: KeepTripVisible.
// clang-format off
constexpr RouteRow kRoutes[] = {
    {0, Route::kKeep},
    {1, Route::kMedia},
    {2, Route::kMedia},
    {3, Route::kScreenOff},
    {4, Route::kMedia},
    {5, Route::kMedia},
    {6, Route::kToggle},
    {7, Route::kIdleKey},
    {8, Route::kAux},
    {11, Route::kIdleKey},
    {12, Route::kIdleKey},
    {48, Route::kNothing},
    {49, Route::kNothing},
};
// clang-format on

// Mute and volume while idle. Vendor 6 sends its command; vendor 1 posts the key (or
// drops mute); vendor 2 with a keyed model and vendor 5 send the key; the other vendors send
// it too only when bEveryVendor is set, else the trip window is kept visible.
struct IdleKeyRow {
    int32_t nCode;
    int32_t nKey;
    int32_t nCnsCommand;
    bool bEveryVendor;
    bool bFinePosts;
};
constexpr IdleKeyRow kIdleKeys[] = {
    {7, keycode::kMute, 13, true, false},
    {11, keycode::kVolDown, 8, false, true},
    {12, keycode::kVolUp, 7, false, true},
};

constexpr const char* kVendorLabels[] = {"INAVI", "FINE", "MANDO", "SOC", "MOBIS", "CNS", "CNS2"};

// The screen-off key by the LCDOFF setting; any other value does nothing.
enum class LcdOff : uint8_t { kBlackScreen, kSingleKey, kAlternating };
struct LcdOffRow {
    int32_t nLcdOff;
    LcdOff form;
};
constexpr LcdOffRow kLcdOff[] = {
    {0, LcdOff::kBlackScreen},
    {1, LcdOff::kSingleKey},
    {2, LcdOff::kAlternating},
};

template <class Row, std::size_t N>
const Row* FindRow(const Row (&rows)[N], int32_t key) {
    for (const Row& row : rows)
        if (row.nCode == key) return &row;
    return nullptr;
}

const SeriesKeyRow* FindSeries(int32_t series) {
    for (const SeriesKeyRow& row : kSeriesKeys)
        if (row.nSeries == series) return &row;
    return nullptr;
}

}  // namespace

const char* VendorLabel(int32_t vendor) {
    if (vendor < 0 || vendor >= int32_t(std::size(kVendorLabels))) return "NONE";
    return kVendorLabels[vendor];
}

void KeyRouter::SendKey(int32_t key, int32_t param) {
    const KeyRoutingSettings s = m_host.Settings();
    const SeriesKeyRow* row = FindSeries(s.nHuSeries);
    if (row == nullptr) return;
    if (row->form == KeyForm::kSeries7) return SendSeries7Key(key);
    if (key == keycode::kMute && s.nForNavi == row->nMuteToggleForNavi) {
        key = m_bMuteToggle ? kMuteOff : kMuteOn;
        m_bMuteToggle = !m_bMuteToggle;
    }
    if (s.nForNavi == row->nSwapSeekForNavi) {
        if (key == keycode::kSeekUp)
            key = keycode::kSeekDown;
        else if (key == keycode::kSeekDown)
            key = keycode::kSeekUp;
    }
    const plat::UINT message = row->form == KeyForm::kFixed  ? row->nFixed
                               : row->form == KeyForm::kName ? RegisteredMessage(row->nName)
                                                             : 0;
    if (message != 0) m_host.PostToProcMgr(message, plat::WPARAM(key), plat::LPARAM(param));
}

void KeyRouter::SendSeries7Key(int32_t key) {
    for (const Series7KeyRow& row : kSeries7Keys) {
        if (row.nKey != key) continue;
        if (const plat::UINT message = RegisteredMessage(row.nName))
            m_host.PostToProcMgr(message, row.w, 0);
        return;
    }
}

void KeyRouter::RouteStatusCode(int32_t code) {
    const KeyRoutingSettings s = m_host.Settings();
    const RouteRow* row = FindRow(kRoutes, code);
    switch (row != nullptr ? row->route : Route::kKeep) {
        case Route::kNothing:
            return;
        case Route::kKeep:
            return m_host.KeepTripVisible();
        case Route::kMedia:
            if (ClassifyMediaUnit(s.nHuVendor, s.nHuModel) == MediaUnit::kNone)
                m_host.KeepTripVisible();
            else
                RunMediaHandler(code, s);
            plat::TraceF("command : %d, product : %s", int(code), VendorLabel(s.nHuVendor));
            return;
        case Route::kScreenOff:
            return s.nHuVendor == 1 ? FineKey(code) : ScreenOffKey();
        case Route::kToggle:
            m_host.SetHold(!m_host.IsShown() || m_host.IsPip());
            return m_host.ToggleTripWindow();
        case Route::kIdleKey:
            return RouteIdleKey(code, s);
        case Route::kAux:
            return RouteAux(s);
    }
}

void KeyRouter::RouteIdleKey(int32_t code, const KeyRoutingSettings& s) {
    const IdleKeyRow* row = FindRow(kIdleKeys, code);
    if (row == nullptr || !m_host.IsIdle()) return m_host.KeepTripVisible();
    const MediaUnit unit = ClassifyMediaUnit(s.nHuVendor, s.nHuModel);
    if (unit == MediaUnit::kVendor6) return SendKey(keycode::kCnsCommand, row->nCnsCommand);
    if (unit == MediaUnit::kVendor1) {
        if (row->bFinePosts) FineKey(code);
        return;
    }
    if (row->bEveryVendor || unit == MediaUnit::kVendor2Keyed || unit == MediaUnit::kVendor5)
        return SendKey(row->nKey, 0);
    m_host.KeepTripVisible();
}

void KeyRouter::RouteAux(const KeyRoutingSettings& s) {
    const bool bAux = m_host.IsAuxOn();
    m_host.SetControlText(kAuxTextControl, bAux ? u"AUX" : u"NOT AUX");
    if (s.nHuSeries == 7) {
        if (const plat::UINT message = RegisteredMessage(kTripAuxOnOff))
            m_host.PostToProcMgr(message, bAux ? 1 : 0, 0);
    }
    m_host.KeepTripVisible();
}

void KeyRouter::FineKey(int32_t code) {
    int32_t key = 0;
    if (code == 3) {
        key = m_bScreenOff ? keycode::kScreenOffOff : keycode::kScreenOffOn;
        m_bScreenOff = !m_bScreenOff;
    } else if (code == 11) {
        key = keycode::kVolDown;
    } else if (code == 12) {
        key = keycode::kVolUp;
    } else {
        return;
    }
    m_host.PostMessage(plat::kHwndBroadcast, keymsg::kFineKey, plat::WPARAM(key), 0);
}

void KeyRouter::ScreenOffKey() {
    const KeyRoutingSettings s = m_host.Settings();
    const bool bWasOff = m_bScreenOff;
    const int32_t alternating = bWasOff ? keycode::kScreenOffOff : keycode::kScreenOffOn;
    if (s.nHuVendor == 5) {
        SendKey(alternating, 0);
    } else if (s.nHuVendor == 6) {
        SendKey(keycode::kCnsCommand, bWasOff ? 14 : 15);
    } else if (s.nHuSeries == 7) {
        if (const plat::UINT message = RegisteredMessage(kTripLcdOnOff))
            m_host.PostToProcMgr(message, bWasOff ? 1 : 0, 0);
    } else {
        const LcdOffRow* row = nullptr;
        for (const LcdOffRow& r : kLcdOff)
            if (r.nLcdOff == s.nLcdOff) row = &r;
        if (row == nullptr) return;
        if (row->form == LcdOff::kBlackScreen) return ToggleBlackScreen(true);
        if (row->form == LcdOff::kSingleKey) return SendKey(keycode::kScreenOff, 0);
        SendKey(alternating, 0);
    }
    m_bScreenOff = !bWasOff;
}

void KeyRouter::ToggleBlackScreen(bool bKeyForm) {
    const KeyRoutingSettings s = m_host.Settings();
    const bool bBlack = !m_host.IsBlackScreen();
    m_host.SetBlackScreen(bBlack);
    if (bBlack) {
        m_host.EndWaitCursor();
        m_host.PlaceWindow(true, 0, 0, s.nScreenWidth, s.nScreenHeight, true);
        m_host.InvalidateWindow();
        m_host.StartTimer(keytimer::kBlackScreen, keytimer::kBlackScreenMs);
        return;
    }
    m_host.StopTimer(keytimer::kBlackScreen);
    if (!m_host.IsShown()) {
        m_host.PlaceWindow(false, 0, 0, 0, 0, false);
        if (bKeyForm) {
            m_host.Sleep(100);
            m_host.NotifyTripHidden(1, -1);
        }
    } else if (m_host.IsPip()) {
        m_host.ShowPip(m_host.PipPos());
    } else {
        m_host.InvalidateWindow();
    }
    m_host.PostMessage(plat::kHwndBroadcast, keymsg::kPaint, 0, 0);
}

// A timer left over from a mode that ended elsewhere stops instead of raising the window.
void KeyRouter::OnBlackScreenTimer() {
    if (!m_host.IsBlackScreen()) return m_host.StopTimer(keytimer::kBlackScreen);
    m_host.BringToForeground();
}

}  // namespace headunit
