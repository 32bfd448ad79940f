// Key routing on a recording fake of the trip window: what leaves the process for each status
// code, key and head unit, and the black screen mode.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "headunit/KeyRouting.h"
#include "headunit/MessageVocabulary.h"
#include "platform/Trace.h"
#include "platform/Window.h"

namespace {

using Calls = std::vector<std::string>;

// Every call is one line of text in call order; registered numbers are written as names,
// other windows by their title.
class RecordingKeyHost : public headunit::IKeyRoutingHost {
public:
    headunit::KeyRoutingSettings m_settings;
    bool m_bIdle = true, m_bAuxOn = false, m_bShown = false, m_bPip = false;
    bool m_bBlackScreen = false;
    int32_t m_nPipPos = 1;
    std::map<std::u16string, plat::Hwnd> m_windows;  // the other applications' windows
    Calls calls;

    void AddWindow(const std::u16string& title) {
        m_windows[title] = plat::Hwnd{0x7000 + m_windows.size()};
    }
    Calls Take() {
        Calls out;
        out.swap(calls);
        return out;
    }

    headunit::KeyRoutingSettings Settings() override { return m_settings; }
    bool IsIdle() override { return m_bIdle; }
    bool IsAuxOn() override { return m_bAuxOn; }
    bool IsShown() override { return m_bShown; }
    bool IsPip() override { return m_bPip; }
    bool IsBlackScreen() override { return m_bBlackScreen; }
    void SetBlackScreen(bool b) override {
        m_bBlackScreen = b;
        Record("Black " + std::to_string(b));
    }
    void SetHold(bool b) override { Record("Hold " + std::to_string(b)); }
    int32_t PipPos() override { return m_nPipPos; }
    void KeepTripVisible() override { Record("Keep"); }
    void ToggleTripWindow() override { Record("Toggle"); }
    void ShowTripWindow(int show) override { Record("ShowTrip " + std::to_string(show)); }
    void ShowPip(int mode) override { Record("ShowPip " + std::to_string(mode)); }
    void NotifyTripHidden(int w, int l) override { Record("Hidden " + Params(w, l)); }
    void ResetTouchState() override { Record("ResetTouch"); }
    void PostToProcMgr(plat::UINT m, plat::WPARAM w, plat::LPARAM l) override {
        Record("Post " + MessageText(m) + " " + Params(w, l));
    }
    void PostMessage(plat::Hwnd to, plat::UINT m, plat::WPARAM w, plat::LPARAM l) override {
        Record(WindowText(to) + " " + std::to_string(m) + " " + Params(w, l));
    }
    plat::Hwnd FindWindow(plat::WStringView title) override {
        const auto it = m_windows.find(std::u16string(title));
        return it == m_windows.end() ? plat::Hwnd{} : it->second;
    }
    void KeybdEvent(plat::BYTE vk, plat::BYTE scan, plat::DWORD flags) override {
        Record("Key " + std::to_string(vk) + " " + std::to_string(scan) +
               (flags == plat::KEYEVENTF_KEYUP ? " up"
                : flags == 0                   ? " down"
                                               : " ?"));
    }
    void StartTimer(uintptr_t id, plat::UINT ms) override {
        Record("SetTimer " + std::to_string(id) + " " + std::to_string(ms));
    }
    void StopTimer(uintptr_t id) override { Record("KillTimer " + std::to_string(id)); }
    void PlaceWindow(bool top, int x, int y, int cx, int cy, bool show) override {
        Record(std::string("Place ") + (top ? "top " : "notop ") + std::to_string(x) + " " +
               std::to_string(y) + " " + std::to_string(cx) + " " + std::to_string(cy) +
               (show ? " show" : " hide"));
    }
    void InvalidateWindow() override { Record("Invalidate"); }
    void BringToForeground() override { Record("Foreground"); }
    void EndWaitCursor() override { Record("EndWait"); }
    void SetControlText(int id, plat::WStringView text) override {
        Record("Text " + std::to_string(id) + " " + std::string(text.begin(), text.end()));
    }
    void Sleep(plat::UINT ms) override { Record("Sleep " + std::to_string(ms)); }

private:
    void Record(std::string line) { calls.push_back(std::move(line)); }
    // lParam as the target's signed 32 bits, the same on every build.
    static std::string Params(plat::WPARAM w, plat::LPARAM l) {
        return std::to_string(plat::LPARAM(w)) + " " + std::to_string(int32_t(l));
    }
    std::string WindowText(plat::Hwnd h) const {
        if (h == plat::kHwndBroadcast) return "Broadcast";
        for (const auto& [title, hwnd] : m_windows)
            if (hwnd == h) return "To " + std::string(title.begin(), title.end());
        return "To ?";
    }
    static std::string MessageText(plat::UINT message) {
        for (int n = 1; n <= headunit::kMessageNameCount; ++n) {
            if (headunit::RegisteredMessage(n) != message) continue;
            const plat::WStringView name = headunit::MessageNameText(n);
            return std::string(name.begin(), name.end());
        }
        return std::to_string(message);
    }
};

class KeyRoutingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(headunit::RegisterMessageVocabulary()); }

    void Use(int32_t vendor, int32_t model, int32_t series) {
        host.m_settings.nHuVendor = vendor;
        host.m_settings.nHuModel = model;
        host.m_settings.nHuSeries = series;
    }
    Calls Route(int32_t code) {
        router.RouteStatusCode(code);
        return host.Take();
    }
    Calls Key(int32_t key, int32_t param) {
        router.SendKey(key, param);
        return host.Take();
    }

    RecordingKeyHost host;
    headunit::KeyRouter router{host};
};

const std::string kDic5 = "WM_DIC_KEY_PRESSED/2B0E898A-713D-4748-9243-63CA40EA3B0A";
const std::string kDic6 = "WM_DIC_KEY_PRESSED/6E1A2913-69CF-455F-B3CE-E03C14DDE39B";

TEST_F(KeyRoutingTest, SendKeyBySeries) {
    struct Case {
        int32_t series;
        int32_t forNavi;
        int32_t key, param;
        Calls sent;
    };
    const Case cases[] = {
        {0, 0, 120, 7, {"Post 1528 120 7"}},
        {0, 0, 143, 0, {"Post 1528 143 0"}},  // mute changes only with navigation mode 3
        {1, 0, 118, 0, {"Post 1440 118 0"}},
        {2, 0, 119, 4, {"Post 1267 119 4"}},
        {3, 0, 120, 0, {}},
        {4, 0, 120, 0, {}},
        {5, 0, 118, 0, {"Post " + kDic5 + " 118 0"}},
        {5, 5, 118, 0, {"Post " + kDic5 + " 119 0"}},  // seek swapped
        {5, 5, 119, 2, {"Post " + kDic5 + " 118 2"}},
        {5, 5, 120, 0, {"Post " + kDic5 + " 120 0"}},
        {6, 5, 118, 0, {"Post " + kDic6 + " 118 0"}},  // no other series swaps
        {0, 5, 119, 0, {"Post 1528 119 0"}},
        {6, 0, 1003, 13, {"Post " + kDic6 + " 1003 13"}},
        {8, 0, 121, 0, {"Post WM_DIC_KEY_PRESSED 121 0"}},
        {9, 0, 121, 3, {"Post TRIP_MSG_BROADCAST 121 3"}},
        {7, 0, 112, 9, {"Post TRIP_HR_MBD_ADOAUXKEY 1 0"}},
        {7, 0, 113, 0, {"Post TRIP_HR_MBD_ADOAUXKEY 2 0"}},
        {7, 0, 118, 0, {"Post TRIP_HR_SEEKUP 0 0"}},
        {7, 0, 119, 0, {"Post TRIP_HR_SEEKDOWN 0 0"}},
        {7, 0, 120, 0, {"Post TRIP_HR_VOLUP 0 0"}},
        {7, 0, 121, 0, {"Post TRIP_HR_VOLDOWN 0 0"}},
        {7, 0, 139, 0, {"Post WM_TRIP_SPKONOFF 1 0"}},
        {7, 0, 140, 0, {"Post WM_TRIP_SPKONOFF 0 0"}},
        {7, 0, 143, 0, {"Post TRIP_HR_MUTE 0 0"}},
        {7, 0, 124, 0, {}},
        {7, 0, 1003, 5, {}},
        {10, 0, 120, 0, {}},  // series outside 0..9
        {-1, 0, 120, 0, {}},
    };
    for (const Case& c : cases) {
        host.m_settings.nHuSeries = c.series;
        host.m_settings.nForNavi = c.forNavi;
        EXPECT_EQ(Key(c.key, c.param), c.sent)
            << "series " << c.series << " navi " << c.forNavi << " key " << c.key;
    }
}

TEST_F(KeyRoutingTest, Series0MuteAlternatesWithNavigationMode3) {
    Use(0, 0, 0);
    host.m_settings.nForNavi = 3;
    EXPECT_EQ(Key(143, 5), Calls{"Post 1528 142 5"});
    EXPECT_EQ(Key(120, 0), Calls{"Post 1528 120 0"});  // other keys leave the toggle alone
    EXPECT_EQ(Key(143, 0), Calls{"Post 1528 141 0"});
    EXPECT_EQ(Key(143, 0), Calls{"Post 1528 142 0"});
    host.m_settings.nHuSeries = 1;
    EXPECT_EQ(Key(143, 0), Calls{"Post 1440 143 0"});
}

// Codes whose routing does not depend on the media tables.
TEST_F(KeyRoutingTest, StatusCodeRouting) {
    struct Case {
        int32_t vendor, model, series;
        bool idle;
        int32_t code;
        Calls out;
    };
    const Case cases[] = {
        {0, 0, 0, true, 0, {"Keep"}},
        {0, 0, 0, true, 9, {"Keep"}},  // any other code
        {0, 0, 0, true, 255, {"Keep"}},
        {0, 0, 0, true, -3, {"Keep"}},
        {0, 0, 0, true, 48, {}},
        {0, 0, 0, true, 49, {}},
        // mute
        {0, 0, 0, true, 7, {"Post 1528 143 0"}},
        {7, 0, 0, true, 7, {"Post 1528 143 0"}},  // any other vendor sends it as well
        {6, 0, 6, true, 7, {"Post " + kDic6 + " 1003 13"}},
        {1, 0, 1, true, 7, {}},  // vendor 1 drops mute
        {0, 0, 0, false, 7, {"Keep"}},
        {6, 0, 6, false, 7, {"Keep"}},
        // volume down and up
        {2, 1, 2, true, 11, {"Post 1267 121 0"}},
        {2, 9, 2, true, 12, {"Post 1267 120 0"}},
        {2, 0, 2, true, 11, {"Keep"}},  // player model
        {2, 10, 2, true, 12, {"Keep"}},
        {5, 0, 5, true, 11, {"Post " + kDic5 + " 121 0"}},
        {5, 0, 5, true, 12, {"Post " + kDic5 + " 120 0"}},
        {6, 0, 6, true, 11, {"Post " + kDic6 + " 1003 8"}},
        {6, 0, 6, true, 12, {"Post " + kDic6 + " 1003 7"}},
        {1, 0, 1, true, 11, {"Broadcast 49236 121 0"}},
        {1, 0, 1, true, 12, {"Broadcast 49236 120 0"}},
        {0, 0, 0, true, 11, {"Keep"}},
        {3, 0, 3, true, 12, {"Keep"}},
        {4, 0, 4, true, 11, {"Keep"}},
        {9, 0, 0, true, 12, {"Keep"}},
        {5, 0, 5, false, 11, {"Keep"}},
        {1, 0, 1, false, 12, {"Keep"}},
    };
    for (const Case& c : cases) {
        Use(c.vendor, c.model, c.series);
        host.m_bIdle = c.idle;
        EXPECT_EQ(Route(c.code), c.out)
            << "vendor " << c.vendor << " model " << c.model << " code " << c.code;
    }
}

TEST_F(KeyRoutingTest, ToggleCodeHoldsAutoHideOnlyWhenItOpens) {
    struct Case {
        bool shown, pip;
        Calls out;
    };
    const Case cases[] = {
        {false, false, {"Hold 1", "Toggle"}},
        {true, true, {"Hold 1", "Toggle"}},
        {true, false, {"Hold 0", "Toggle"}},
    };
    for (const Case& c : cases) {
        host.m_bShown = c.shown;
        host.m_bPip = c.pip;
        EXPECT_EQ(Route(6), c.out) << c.shown << c.pip;
    }
}

TEST_F(KeyRoutingTest, AuxCodeShowsAndRelaysTheState) {
    Use(2, 1, 7);
    host.m_bAuxOn = true;
    EXPECT_EQ(Route(8), (Calls{"Text 1000 AUX", "Post WM_TRIP_AUXONOFF 1 0", "Keep"}));
    host.m_bAuxOn = false;
    EXPECT_EQ(Route(8), (Calls{"Text 1000 NOT AUX", "Post WM_TRIP_AUXONOFF 0 0", "Keep"}));
    Use(2, 1, 2);
    EXPECT_EQ(Route(8), (Calls{"Text 1000 NOT AUX", "Keep"}));
}

const Calls kEndVisit = {"ShowTrip 0", "ResetTouch"};

Calls Then(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(KeyRoutingTest, SourceKeysByVendorEndTheVisit) {
    struct Case {
        int32_t vendor, model, series;
        std::u16string window;  // a window that exists, or none
        int32_t code;
        Calls action;
    };
    const Case cases[] = {
        {0, 0, 0, u"", 1, {"Key 192 0 down", "Key 192 0 up"}},
        {0, 0, 0, u"", 2, {"Key 195 0 down", "Key 195 0 up"}},
        {1, 0, 1, u"", 1, {"Broadcast 49236 112 0"}},
        {1, 0, 1, u"", 2, {"Broadcast 49236 113 0"}},
        {2, 3, 2, u"", 1, {"Post 1267 112 0"}},
        {2, 3, 2, u"", 2, {"Post 1267 113 0"}},
        {2, 0, 2, u"RunApp", 1, {"To RunApp 49175 6 0", "To RunApp 49176 6 0"}},
        {2, 0, 2, u"RunApp", 2, {"To RunApp 49175 7 0", "To RunApp 49176 7 0"}},
        {2, 0, 2, u"", 1, {"Broadcast 1146 119 0"}},
        {2, 0, 2, u"", 2, {"Broadcast 1146 121 0"}},
        {3, 0, 3, u"", 1, {"Key 121 0 down", "Key 121 0 up"}},
        {3, 0, 3, u"", 2, {"Key 122 0 down", "Key 122 0 up"}},
        {4, 0, 4, u"", 1, {"Broadcast 1146 118 0"}},
        {4, 0, 4, u"", 2, {"Broadcast 1146 119 0"}},
        {5, 0, 5, u"", 1, {"Post " + kDic5 + " 0 1"}},
        {5, 0, 5, u"", 2, {"Post " + kDic5 + " 0 3"}},
        {6, 0, 6, u"", 1, {"Post " + kDic6 + " 1003 0"}},
        {6, 0, 6, u"", 2, {"Post " + kDic6 + " 1003 1"}},
    };
    for (const Case& c : cases) {
        Use(c.vendor, c.model, c.series);
        host.m_windows.clear();
        if (!c.window.empty()) host.AddWindow(c.window);
        host.m_bIdle = false;  // source keys do not look at the display
        EXPECT_EQ(Route(c.code), Then(c.action, kEndVisit))
            << "vendor " << c.vendor << " model " << c.model << " code " << c.code;
    }
}

TEST_F(KeyRoutingTest, SourceKeyEndsBlackScreenAndUnknownVendorOnlyKeepsTheWindow) {
    Use(4, 0, 4);
    host.m_bBlackScreen = true;
    EXPECT_EQ(Route(1), Then({"Broadcast 1146 118 0", "Black 0", "KillTimer 200"}, kEndVisit));
    EXPECT_FALSE(host.m_bBlackScreen);

    Use(7, 0, 0);
    host.m_bBlackScreen = true;
    EXPECT_EQ(Route(2), Calls{"Keep"});
    EXPECT_EQ(Route(5), Calls{"Keep"});
}

TEST_F(KeyRoutingTest, MediaCodesWriteTheVendorTrace) {
    std::vector<std::string> lines;
    const plat::TraceSink previous =
        plat::SetTraceSink([&](std::string_view line) { lines.emplace_back(line); });
    Use(5, 0, 5);
    Route(4);
    Use(12, 0, 0);
    Route(2);
    Route(0);
    plat::SetTraceSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"command : 4, product : CNS",
                                               "command : 2, product : NONE"}));
}

TEST_F(KeyRoutingTest, SeekKeysFindThePlayerWindow) {
    struct Case {
        int32_t vendor, model;
        std::vector<std::u16string> windows;
        bool idle, aux;
        int32_t code;
        Calls out;
    };
    const Case cases[] = {
        // vendor 0: first window in the table's order, then a paint; no activity test
        {0,
         0,
         {u"TDmbPlayer", u"AudioPlayer"},
         false,
         false,
         4,
         {"To TDmbPlayer 257 210 -1062273023", "To TDmbPlayer 15 0 0"}},
        {0,
         0,
         {u"AudioPlayer"},
         false,
         false,
         4,
         {"To AudioPlayer 257 200 -1061879807", "To AudioPlayer 15 0 0"}},
        {0,
         0,
         {u"TDmbPlayer"},
         true,
         false,
         5,
         {"To TDmbPlayer 257 211 -1070661631", "To TDmbPlayer 15 0 0"}},
        {0,
         0,
         {u"AudioPlayer"},
         true,
         false,
         5,
         {"To AudioPlayer 257 203 -1061879807", "To AudioPlayer 15 0 0"}},
        {0, 0, {}, true, false, 4, {"Keep"}},
        // vendor 1 always broadcasts
        {1, 0, {}, false, false, 4, {"Broadcast 49236 119 0"}},
        {1, 0, {}, false, false, 5, {"Broadcast 49236 118 0"}},
        // vendor 2 with a keyed model: only while active
        {2, 1, {}, true, false, 4, {"Post 1267 119 0"}},
        {2, 9, {}, false, true, 5, {"Post 1267 118 0"}},
        {2, 5, {}, false, false, 4, {"Keep"}},
        // vendor 2 with a player model
        {2,
         0,
         {u"MusicPlayer", u"DmbApp"},
         true,
         false,
         4,
         {"To MusicPlayer 257 34 0", "To MusicPlayer 15 0 0"}},
        {2, 0, {u"DmbApp", u"MA_DMB"}, true, false, 5, {"To DmbApp 257 33 0", "To DmbApp 15 0 0"}},
        {2,
         0,
         {u"MA_DMB", u"MA_MP3"},
         true,
         false,
         4,
         {"To MA_DMB 1146 38 0", "To MA_DMB 1146 177 0", "To MA_DMB 15 0 0"}},
        {2,
         0,
         {u"MA_DMB"},
         false,
         true,
         5,
         {"To MA_DMB 1146 40 0", "To MA_DMB 1146 176 0", "To MA_DMB 15 0 0"}},
        {2, 0, {u"MA_MP3"}, true, false, 4, {"To MA_MP3 1146 129 0", "To MA_MP3 15 0 0"}},
        {2, 0, {u"MA_MP3"}, true, false, 5, {"To MA_MP3 1146 130 0", "To MA_MP3 15 0 0"}},
        {2, 0, {u"MusicPlayer"}, false, false, 4, {"Keep"}},
        {2, 0, {u"TDmbPlayer"}, true, false, 4, {"Keep"}},  // another vendor's player
        // vendor 3: key press only with the DMB window while active
        {3, 0, {u"DMBAPP"}, true, false, 4, {"Key 38 0 down", "Key 38 0 up"}},
        {3, 0, {u"DMBAPP"}, false, true, 5, {"Key 40 0 down", "Key 40 0 up"}},
        {3, 0, {u"DMBAPP"}, false, false, 4, {"Keep"}},
        {3, 0, {}, true, false, 5, {"Keep"}},
        // vendor 4: players without an activity test
        {4,
         0,
         {u"MA_DMB", u"MA_MP3"},
         false,
         false,
         4,
         {"To MA_DMB 1146 38 0", "To MA_DMB 15 0 0"}},
        {4, 0, {u"MA_MP3"}, false, false, 4, {"To MA_MP3 1146 126 0", "To MA_MP3 15 0 0"}},
        {4, 0, {u"MA_DMB"}, false, false, 5, {"To MA_DMB 1146 40 0", "To MA_DMB 15 0 0"}},
        {4, 0, {u"MA_MP3"}, false, false, 5, {"To MA_MP3 1146 128 0", "To MA_MP3 15 0 0"}},
        {4, 0, {}, true, false, 5, {"Keep"}},
        // vendors 5 and 6: keys while active
        {5, 0, {}, true, false, 4, {"Post " + kDic5 + " 90 0"}},
        {5, 0, {}, true, false, 5, {"Post " + kDic5 + " 88 0"}},
        {5, 0, {}, false, false, 5, {"Keep"}},
        {6, 0, {}, false, true, 4, {"Post " + kDic6 + " 1003 6"}},
        {6, 0, {}, true, false, 5, {"Post " + kDic6 + " 1003 5"}},
        {6, 0, {}, false, false, 4, {"Keep"}},
    };
    for (const Case& c : cases) {
        Use(c.vendor, c.model, c.vendor == 2 ? 2 : c.vendor);
        host.m_windows.clear();
        for (const std::u16string& w : c.windows) host.AddWindow(w);
        host.m_bIdle = c.idle;
        host.m_bAuxOn = c.aux;
        host.m_bBlackScreen = true;  // seek keys leave black screen mode alone
        EXPECT_EQ(Route(c.code), c.out) << "vendor " << c.vendor << " model " << c.model << " code "
                                        << c.code << " idle " << c.idle;
    }
}

TEST_F(KeyRoutingTest, ScreenOffKeyByVendorSeriesAndLcdOff) {
    struct Case {
        int32_t vendor, series, lcdOff;
        Calls first, second;  // two presses in a row
    };
    const Case cases[] = {
        {5, 5, 0, {"Post " + kDic5 + " 126 0"}, {"Post " + kDic5 + " 125 0"}},
        {6, 6, 1, {"Post " + kDic6 + " 1003 15"}, {"Post " + kDic6 + " 1003 14"}},
        {0, 7, 0, {"Post WM_TRIP_LCDONOFF 0 0"}, {"Post WM_TRIP_LCDONOFF 1 0"}},
        {0, 0, 1, {"Post 1528 124 0"}, {"Post 1528 124 0"}},
        {2, 2, 2, {"Post 1267 126 0"}, {"Post 1267 125 0"}},
        {0, 0, 3, {}, {}},
        {0, 0, -1, {}, {}},
        // vendor 1 turns status code 3 into its own broadcast
        {1, 1, 1, {"Broadcast 49236 126 0"}, {"Broadcast 49236 125 0"}},
    };
    for (const Case& c : cases) {
        RecordingKeyHost h;
        headunit::KeyRouter r{h};
        h.m_settings.nHuVendor = c.vendor;
        h.m_settings.nHuSeries = c.series;
        h.m_settings.nLcdOff = c.lcdOff;
        r.RouteStatusCode(3);
        EXPECT_EQ(h.Take(), c.first) << "vendor " << c.vendor << " lcdoff " << c.lcdOff;
        r.RouteStatusCode(3);
        EXPECT_EQ(h.Take(), c.second) << "vendor " << c.vendor << " lcdoff " << c.lcdOff;
    }
}

TEST_F(KeyRoutingTest, ScreenOffKeyWithLcdOff0TogglesBlackScreen) {
    Use(0, 0, 0);
    host.m_settings.nLcdOff = 0;
    host.m_settings.nScreenWidth = 1024;
    host.m_settings.nScreenHeight = 600;
    router.ScreenOffKey();
    EXPECT_EQ(host.Take(), (Calls{"Black 1", "EndWait", "Place top 0 0 1024 600 show", "Invalidate",
                                  "SetTimer 200 1000"}));
    EXPECT_TRUE(host.m_bBlackScreen);
    EXPECT_FALSE(router.ScreenOff());  // the black screen has its own flag

    router.OnBlackScreenTimer();
    EXPECT_EQ(host.Take(), Calls{"Foreground"});

    router.ScreenOffKey();  // the window was hidden under the black screen
    EXPECT_EQ(host.Take(), (Calls{"Black 0", "KillTimer 200", "Place notop 0 0 0 0 hide",
                                  "Sleep 100", "Hidden 1 -1", "Broadcast 15 0 0"}));
}

TEST_F(KeyRoutingTest, LeavingBlackScreenRestoresTheForm) {
    struct Case {
        bool shown, pip;
        Calls restore;
    };
    const Case cases[] = {
        {false, false, {"Place notop 0 0 0 0 hide"}},  // touch: no hidden notification
        {true, true, {"ShowPip 1"}},
        {true, false, {"Invalidate"}},
    };
    for (const Case& c : cases) {
        host.m_bShown = c.shown;
        host.m_bPip = c.pip;
        host.m_bBlackScreen = true;
        router.ToggleBlackScreenByTouch();
        EXPECT_EQ(host.Take(),
                  Then(Then({"Black 0", "KillTimer 200"}, c.restore), {"Broadcast 15 0 0"}))
            << c.shown << c.pip;
    }
}

TEST_F(KeyRoutingTest, StaleBlackScreenTimerStopsItself) {
    host.m_bBlackScreen = false;
    router.OnBlackScreenTimer();
    EXPECT_EQ(host.Take(), Calls{"KillTimer 200"});
}

}  // namespace
