// The window system on real Win32 windows, under Wine (and Xvfb): the rules the platform API
// promises must hold on the system's own windows too. Real timers and real threads, so the
// waits are real and generous.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Host.h"
#include "platform/Surface.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "win32/Win32.h"

// Kept after windows.h:
// clang-format off
#include <commctrl.h>
// clang-format on

namespace {

using plat::Hwnd;
using plat::LPARAM;
using plat::LRESULT;
using plat::UINT;
using plat::WPARAM;

constexpr UINT kNumbered = WM_APP + 1;
constexpr UINT kAsk = WM_APP + 2;

// Records what reaches it; paints its backing store one colour.
class Probe : public plat::Window {
public:
    std::vector<plat::Msg> seen;
    plat::COLORREF colour = plat::Rgb(200, 30, 40);
    std::vector<uint8_t> copied;
    uintptr_t copiedTag = 0;

    bool Make(plat::WStringView title, plat::Rect rect, Hwnd owner = {}, bool topMost = false) {
        CreateParams p;
        p.title = plat::WString(title);
        p.rect = rect;
        p.visible = true;
        p.owner = owner;
        p.topMost = topMost;
        return Create(p);
    }

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        switch (message) {
            case WM_PAINT: {
                plat::PaintStruct ps;
                if (plat::Surface* s = plat::BeginPaint(GetSafeHwnd(), ps))
                    s->FillRect(s->Bounds(), colour);
                plat::EndPaint(GetSafeHwnd(), ps);
                return 0;
            }
            case WM_COPYDATA: {
                const auto* cds = reinterpret_cast<const plat::CopyDataStruct*>(l);
                const auto* bytes = static_cast<const uint8_t*>(cds->lpData);
                copied.assign(bytes, bytes + cds->cbData);
                copiedTag = cds->dwData;
                return 7;
            }
            case kAsk:
                return LRESULT(w * 2);
            default:
                seen.push_back({GetSafeHwnd(), message, w, l});
                return DefWindowProc(message, w, l);
        }
    }

    int Count(UINT message) const {
        int n = 0;
        for (const plat::Msg& m : seen) n += m.message == message;
        return n;
    }
};

// Runs the calling thread's loop until `done` holds or `ms` of real time pass.
template <typename F>
bool PumpUntil(F done, uint32_t ms = 5000) {
    const uint32_t start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > ms) return false;
        plat::PumpMessages();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

TEST(Win32Windows, TimersWorkOnlyOnTheWindowsOwnThread) {
    Probe w;
    ASSERT_TRUE(w.Make(u"timer probe", {10, 10, 110, 60}));
    const Hwnd h = w.GetSafeHwnd();

    std::atomic<int> fromOther{-1}, killFromOther{-1};
    std::thread other([&] {
        fromOther = plat::SetTimer(h, 5, 10);
        killFromOther = plat::KillTimer(h, 5);
    });
    other.join();
    EXPECT_EQ(fromOther, 0) << "another thread set the window's timer";
    EXPECT_EQ(killFromOther, 0);
    EXPECT_FALSE(plat::IsTimerRunning(h, 5));

    ASSERT_TRUE(plat::SetTimer(h, 5, 10));
    EXPECT_TRUE(plat::IsTimerRunning(h, 5));
    uint32_t due = 0;
    EXPECT_TRUE(plat::NextTimerDue(due));
    ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_TIMER) >= 2; })) << "no timer messages";
    for (const plat::Msg& m : w.seen) {
        if (m.message != WM_TIMER) continue;
        EXPECT_EQ(m.wParam, 5u);
    }

    // The other thread cannot stop it either; the owner can.
    std::thread([&] { killFromOther = plat::KillTimer(h, 5); }).join();
    EXPECT_EQ(killFromOther, 0);
    EXPECT_TRUE(plat::IsTimerRunning(h, 5));
    EXPECT_TRUE(plat::KillTimer(h, 5));
    EXPECT_FALSE(plat::IsTimerRunning(h, 5));
    EXPECT_FALSE(plat::KillTimer(h, 5)) << "a stopped timer stopped again";
}

TEST(Win32Windows, MessagesFromAnotherThreadArriveInOrderAndSendsReturnTheResult) {
    Probe w;
    ASSERT_TRUE(w.Make(u"order probe", {10, 10, 110, 60}));
    const Hwnd h = w.GetSafeHwnd();
    constexpr int kCount = 300;
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> sent{false};
    std::thread other([&] {
        for (int i = 0; i < kCount; ++i) plat::PostMessage(h, kNumbered, WPARAM(i), LPARAM(-i));
        // A send waits for the window's thread to handle it, after the posts ahead of it.
        answer = plat::SendMessage(h, kAsk, 21, 0);
        sent = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return sent.load(); }));
    other.join();
    EXPECT_EQ(answer, 42);
    ASSERT_TRUE(PumpUntil([&] { return w.Count(kNumbered) == kCount; }));
    int next = 0;
    for (const plat::Msg& m : w.seen) {
        if (m.message != kNumbered) continue;
        EXPECT_EQ(m.wParam, WPARAM(next)) << "out of order";
        EXPECT_EQ(m.lParam, LPARAM(-next));
        ++next;
    }
}

TEST(Win32Windows, FoundByTitleAndCopyDataArrivesAsACopy) {
    Probe w;
    ASSERT_TRUE(w.Make(u"TRIP copy probe", {10, 10, 110, 60}));
    EXPECT_EQ(plat::FindWindow(u"TRIP copy probe"), w.GetSafeHwnd());
    EXPECT_FALSE(plat::FindWindow(u"TRIP copy prob"));
    EXPECT_EQ(plat::GetWindowText(w.GetSafeHwnd()), u"TRIP copy probe");

    const uint8_t bytes[] = {1, 2, 3, 0, 250};
    LRESULT result = 0;
    std::thread other([&] { result = plat::SendCopyData(w.GetSafeHwnd(), Hwnd{}, 9, bytes, 5); });
    ASSERT_TRUE(PumpUntil([&] { return !w.copied.empty(); }));
    other.join();
    EXPECT_EQ(result, 7);
    EXPECT_EQ(w.copiedTag, 9u);
    EXPECT_EQ(w.copied, std::vector<uint8_t>(bytes, bytes + 5));

    // A plain send of copy-data carries an empty record the platform made, never the number;
    // a post is refused.
    EXPECT_EQ(plat::SendMessage(w.GetSafeHwnd(), WM_COPYDATA, 0, 0x1234), 7);
    EXPECT_EQ(w.copiedTag, 0u);
    EXPECT_TRUE(w.copied.empty());
    EXPECT_FALSE(plat::PostMessage(w.GetSafeHwnd(), WM_COPYDATA, 0, 0x1234));
}

// Another process: this program started again with --send-to TITLE finds the window by its
// title, posts numbered messages, sends one and sends copy-data, all to the real window.
int SendToWindowOf(const char* title) {
    const Hwnd h = plat::FindWindow(plat::FromUtf8(title));
    if (!h) return 2;
    for (int i = 0; i < 50; ++i)
        if (!plat::PostMessage(h, kNumbered, WPARAM(i), LPARAM(-i))) return 3;
    if (plat::SendMessage(h, kAsk, 21, 0) != 42) return 4;
    const uint8_t bytes[] = {'t', 'r', 'i', 'p', 0, 0xEB};
    if (plat::SendCopyData(h, Hwnd{}, 11, bytes, sizeof bytes) != 7) return 5;
    // Copy-data posted, its parameter a number: the system refuses it (sends only), and so
    // does the platform, to the window and to all. Delivered, the receiver would read 0x1234.
    const HWND raw = reinterpret_cast<HWND>(uintptr_t(h.value));
    if (::PostMessageW(raw, WM_COPYDATA, 0, 0x1234) ||
        ::GetLastError() != ERROR_MESSAGE_SYNC_ONLY ||
        ::PostMessageW(HWND_BROADCAST, WM_COPYDATA, 0, 0x1234))
        return 6;
    if (plat::PostMessage(h, WM_COPYDATA, 0, 0x1234) ||
        plat::PostMessage(plat::kHwndBroadcast, WM_COPYDATA, 0, 0x1234))
        return 7;
    return 0;
}

// A window of its own that never handles a message, for as long as `ms`.
int HangWithWindow(const char* title, uint32_t ms) {
    Probe w;
    if (!w.Make(plat::FromUtf8(title), {10, 10, 110, 60})) return 2;
    ::Sleep(ms);
    return 0;
}

// This program started again with `arguments`; null when it cannot start.
HANDLE StartSelf(const std::wstring& arguments) {
    wchar_t self[MAX_PATH];
    if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return nullptr;
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi))
        return nullptr;
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

TEST(Win32Windows, ASendToAProcessThatStopsAnsweringGivesUp) {
    HANDLE child = StartSelf(L"--hang \"TRIP hung probe\"");
    ASSERT_TRUE(child);
    Hwnd hung;
    for (int i = 0; i < 600 && !hung; ++i, ::Sleep(50)) hung = plat::FindWindow(u"TRIP hung probe");
    ASSERT_TRUE(hung) << "the child's window never came";
    const uint32_t start = ::GetTickCount();
    EXPECT_EQ(plat::SendMessage(hung, kAsk, 21, 0), 0);
    const uint32_t took = ::GetTickCount() - start;
    EXPECT_GE(took, 4000u);
    EXPECT_LT(took, 15000u) << "the send waited for the hung process";
    ::TerminateProcess(child, 0);
    ::CloseHandle(child);
}

TEST(Win32Windows, AnotherProcessFindsTheWindowByTitleAndReachesIt) {
    Probe w;
    ASSERT_TRUE(w.Make(u"TRIP cross-process probe", {10, 10, 110, 60}));
    PROCESS_INFORMATION pi{};
    pi.hProcess = StartSelf(L"--send-to \"TRIP cross-process probe\"");
    ASSERT_TRUE(pi.hProcess);
    // The child's sends wait for this thread's loop; a fresh Wine process starts slowly.
    const bool ended =
        PumpUntil([&] { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 60000);
    ::DWORD code = 99;
    ::GetExitCodeProcess(pi.hProcess, &code);
    if (!ended) ::TerminateProcess(pi.hProcess, 9);
    ::CloseHandle(pi.hProcess);
    ASSERT_TRUE(ended);
    EXPECT_EQ(code, 0u) << "2: not found, 3: post refused, 4: send answer, 5: copy-data answer, "
                           "6: the system posted copy-data, 7: the platform posted it";
    plat::PumpMessages();
    EXPECT_EQ(w.Count(kNumbered), 50);
    EXPECT_EQ(w.copiedTag, 11u);
    EXPECT_EQ(w.copied, (std::vector<uint8_t>{'t', 'r', 'i', 'p', 0, 0xEB}));
}

TEST(Win32Windows, OwnedWindowsStayAboveTheirOwnerAndTopMostAboveTheRest) {
    Probe owner, owned, plain, top;
    ASSERT_TRUE(owner.Make(u"owner", {0, 0, 200, 100}));
    ASSERT_TRUE(owned.Make(u"owned", {20, 20, 120, 80}, owner.GetSafeHwnd()));
    ASSERT_TRUE(top.Make(u"top", {40, 0, 100, 50}, {}, true));
    ASSERT_TRUE(plain.Make(u"plain", {0, 0, 300, 200}));
    auto above = [](Hwnd a, Hwnd b) {
        const auto z = plat::GetZOrder();
        const auto ia = std::find(z.begin(), z.end(), a), ib = std::find(z.begin(), z.end(), b);
        return ia != z.end() && ib != z.end() && ia > ib;
    };
    EXPECT_TRUE(plat::IsTopMost(top.GetSafeHwnd()));
    EXPECT_TRUE(above(top.GetSafeHwnd(), plain.GetSafeHwnd())) << "top-most below a later window";

    // The owner comes forward: its owned window comes with it.
    plat::SetWindowPos(owner.GetSafeHwnd(), plat::kHwndTop, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(above(owner.GetSafeHwnd(), plain.GetSafeHwnd()));
    EXPECT_TRUE(above(owned.GetSafeHwnd(), owner.GetSafeHwnd())) << "owned under its owner";
    EXPECT_TRUE(above(top.GetSafeHwnd(), owner.GetSafeHwnd()));

    // The owner joins the top-most band: so does what it owns, still above it.
    plat::SetWindowPos(owner.GetSafeHwnd(), plat::kHwndTopMost, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(above(owned.GetSafeHwnd(), owner.GetSafeHwnd()));
    EXPECT_TRUE(above(owned.GetSafeHwnd(), top.GetSafeHwnd()));

    plat::ShowWindow(plain.GetSafeHwnd(), SW_HIDE);
    const auto z = plat::GetZOrder();
    EXPECT_EQ(std::count(z.begin(), z.end(), plain.GetSafeHwnd()), 0) << "hidden window listed";
}

TEST(Win32Windows, APaintShowsTheBackingStoreOnTheDisplay) {
    Probe w;
    w.colour = plat::Rgb(10, 180, 60);
    ASSERT_TRUE(w.Make(u"paint probe", {30, 40, 130, 90}, {}, true));
    plat::InvalidateRect(w.GetSafeHwnd(), nullptr, true);
    plat::UpdateWindow(w.GetSafeHwnd());
    auto pixelAt = [](int x, int y) {
        HDC screen = ::GetDC(nullptr);
        const COLORREF c = ::GetPixel(screen, x, y);
        ::ReleaseDC(nullptr, screen);
        return c;
    };
    // The window's client area starts at its top left corner (no frame).
    ASSERT_TRUE(PumpUntil([&] { return pixelAt(80, 60) == RGB(10, 180, 60); }))
        << std::hex << pixelAt(80, 60);
    EXPECT_TRUE(plat::GetUpdateRect(w.GetSafeHwnd()).IsEmpty());

    // A new colour shows after the next invalidation, not before.
    w.colour = plat::Rgb(250, 250, 0);
    plat::InvalidateRect(w.GetSafeHwnd(), nullptr, false);
    ASSERT_TRUE(PumpUntil([&] { return pixelAt(80, 60) == RGB(250, 250, 0); }));
}

// A dialog's controls are real child windows that follow the state the dialog keeps, and a
// push button's click is the dialog's command.
TEST(Win32Windows, DialogControlsAreChildWindowsThatFollowTheDialog) {
    using plat::ControlKind;
    class Box : public plat::Dialog {
    public:
        using Dialog::Dialog;
        int oks = 0;
        void OnOK() override { ++oks, EndDialog(IDOK); }
    };
    Box box(plat::DialogTemplate{134,
                                 u"box",
                                 200,
                                 100,
                                 {{10, ControlKind::Static, u"first", {5, 5, 100, 15}, true},
                                  {IDOK, ControlKind::Button, u"확인", {5, 20, 60, 34}, true},
                                  {20, ControlKind::ListBox, u"", {5, 40, 100, 90}, true},
                                  {30, ControlKind::Progress, u"", {110, 5, 190, 15}, false}},
                                 u"굴림",
                                 9});
    ASSERT_TRUE(box.CreateModeless({}));
    plat::ShowWindow(box.GetSafeHwnd(), SW_SHOWNA);
    const HWND dialog = reinterpret_cast<HWND>(uintptr_t(box.GetSafeHwnd().value));
    struct Expect {
        int id;
        const wchar_t* cls;
    };
    for (const Expect& e : {Expect{10, L"static"}, Expect{IDOK, L"button"}, Expect{20, L"listbox"},
                            Expect{30, PROGRESS_CLASSW}}) {
        wchar_t name[64] = {};
        ::GetClassNameW(::GetDlgItem(dialog, e.id), name, 64);
        EXPECT_EQ(_wcsicmp(name, e.cls), 0) << e.id;
    }
    const HWND text = ::GetDlgItem(dialog, 10), list = ::GetDlgItem(dialog, 20),
               bar = ::GetDlgItem(dialog, 30), button = ::GetDlgItem(dialog, IDOK);
    auto textOf = [](HWND h) {
        wchar_t buffer[64] = {};
        ::GetWindowTextW(h, buffer, 64);
        return std::wstring(buffer);
    };
    EXPECT_EQ(textOf(text), L"first");
    EXPECT_EQ(textOf(button), L"확인");
    EXPECT_FALSE(::IsWindowVisible(bar)) << "a control hidden in the template shown";

    box.SetDlgItemText(10, u"둘째");
    box.GetDlgItem(20)->AddString(u"a");
    box.GetDlgItem(20)->AddString(u"b");
    box.GetDlgItem(30)->SetRange(0, 10);
    box.GetDlgItem(30)->SetPos(7);
    box.ShowControl(30, true);
    box.ShowControl(20, false);
    EXPECT_TRUE(PumpUntil([&] {
        return textOf(text) == L"둘째" && ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 2 &&
               ::SendMessageW(bar, PBM_GETPOS, 0, 0) == 7 && ::IsWindowVisible(bar) &&
               !::IsWindowVisible(list);
    })) << "the child windows did not follow the dialog";

    ::SendMessageW(button, BM_CLICK, 0, 0);
    PumpUntil([&] { return box.oks > 0; }, 2000);
    EXPECT_EQ(box.oks, 1);
    EXPECT_TRUE(box.IsEnded());
}

// A real dialog window is shown only once its initialisation has moved it: never where the
// template puts it, over whatever lies below.
TEST(Win32Windows, ADialogIsShownOnlyAfterItsInitialisation) {
    constexpr UINT kProbe = WM_USER + 1;
    class Dlg : public plat::Dialog {
    public:
        Dlg() : Dialog({102, u"", 381, 256, {}}) {}
        bool visibleInInit = true, visibleInLoop = false;
        RECT rectInLoop{};
        bool OnInitDialog() override {
            const HWND h = reinterpret_cast<HWND>(uintptr_t(GetSafeHwnd().value));
            visibleInInit = ::IsWindowVisible(h) != 0;
            ::SetWindowPos(h, nullptr, 440, 320, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
            plat::PostMessage(GetSafeHwnd(), kProbe, 0, 0);
            return true;
        }
        LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
            if (message != kProbe) return Dialog::WindowProc(message, w, l);
            const HWND h = reinterpret_cast<HWND>(uintptr_t(GetSafeHwnd().value));
            visibleInLoop = ::IsWindowVisible(h) != 0;
            ::GetWindowRect(h, &rectInLoop);
            EndDialog(IDOK);
            return 0;
        }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.visibleInInit);
    EXPECT_TRUE(dlg.visibleInLoop);
    EXPECT_EQ(dlg.rectInLoop.left, 440);
    EXPECT_EQ(dlg.rectInLoop.top, 320);
}

TEST(Win32Windows, AQuitRequestClosesEachWindowOfTheProcess) {
    Probe a, b;
    ASSERT_TRUE(a.Make(u"quit probe a", {10, 10, 110, 60}));
    ASSERT_TRUE(b.Make(u"quit probe b", {10, 70, 110, 120}));
    plat::RequestQuit();
    ASSERT_TRUE(PumpUntil([&] { return a.Count(WM_CLOSE) == 1 && b.Count(WM_CLOSE) == 1; }));
    // The window decides: a close it does not act on leaves it in place.
    EXPECT_TRUE(plat::IsWindow(a.GetSafeHwnd()));
}

TEST(Win32Windows, DestroyedWindowsAreGoneAndRefuseTimers) {
    Probe w;
    ASSERT_TRUE(w.Make(u"TRIP destroy probe", {10, 10, 110, 60}));
    const Hwnd h = w.GetSafeHwnd();
    ASSERT_TRUE(plat::SetTimer(h, 1, 50));
    w.Destroy();
    EXPECT_EQ(w.Count(WM_DESTROY), 1);
    EXPECT_FALSE(plat::IsWindow(h));
    EXPECT_FALSE(plat::FindWindow(u"TRIP destroy probe"));
    EXPECT_FALSE(plat::SetTimer(h, 1, 50));
    EXPECT_FALSE(plat::PostMessage(h, kNumbered, 0, 0));
    w.Destroy();
    EXPECT_EQ(w.Count(WM_DESTROY), 1) << "destroyed twice";
}

// Keys and boxes are recorded on real windows as on the portable ones; without a person a box
// answers at once instead of opening the system's.
TEST(Win32Windows, InjectedKeysAndUnattendedBoxesAreRecorded) {
    plat::SetInteractive(false);
    plat::ClearInjectedKeys();
    plat::ClearMessageBoxes();
    plat::KeybdEvent(VK_SHIFT, 0x2A, 0);
    plat::KeybdEvent(VK_SHIFT, 0x2A, KEYEVENTF_KEYUP);
    const std::vector<plat::InjectedKey> keys = plat::InjectedKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].vk, VK_SHIFT);
    EXPECT_EQ(keys[0].flags, 0u);
    EXPECT_EQ(keys[1].flags, plat::DWORD{KEYEVENTF_KEYUP});
    plat::ClearInjectedKeys();
    EXPECT_TRUE(plat::InjectedKeys().empty());

    EXPECT_EQ(plat::MessageBox(Hwnd{}, u"unattended", u"TRIP box", MB_OKCANCEL), IDOK);
    ASSERT_EQ(plat::MessageBoxes().size(), 1u);
    EXPECT_EQ(plat::MessageBoxes()[0].caption, u"TRIP box");
    EXPECT_FALSE(plat::MessageBoxes()[0].waited);
    plat::ClearMessageBoxes();
    EXPECT_TRUE(plat::MessageBoxes().empty());
}

// With a person, the system's own box opens and its answer comes back; the record says it was
// waited for.
TEST(Win32Windows, AnAttendedBoxIsTheSystemsAndReturnsItsAnswer) {
    plat::SetInteractive(true);
    plat::ClearMessageBoxes();
    std::atomic<bool> answered{false};
    std::thread person([&] {
        HWND box = nullptr;
        for (int i = 0; i < 500 && !(box = ::FindWindowW(L"#32770", L"TRIP asks")); ++i)
            ::Sleep(10);
        answered = box && ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    const int answer = plat::MessageBox(Hwnd{}, u"go on?", u"TRIP asks", MB_OKCANCEL);
    person.join();
    plat::SetInteractive(false);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer, IDCANCEL);
    ASSERT_EQ(plat::MessageBoxes().size(), 1u);
    EXPECT_TRUE(plat::MessageBoxes()[0].waited);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--send-to") return SendToWindowOf(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "--hang") return HangWithWindow(argv[2], 60000);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
