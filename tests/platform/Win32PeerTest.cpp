// Messages between processes on Win32, carried by real window messages: the test talks to a
// second process (ipc_peer.exe, driven through its standard streams) through the backend's
// peer windows, registered names and kernel mutexes.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/WindowSystem.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/core/Ipc.h"
#include "win32/Win32.h"  // windows.h after the platform API

namespace {

using plat::Format;
using plat::FromUtf8;
using plat::Hwnd;
using plat::WString;
using plat::WStringView;
namespace detail = plat::detail;

// ipc_peer.exe as a child with pipes on its standard input and output.
class Peer {
public:
    explicit Peer(const std::string& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr, childOut = nullptr;
        if (!::CreatePipe(&childIn, &m_toChild, &inherit, 0) ||
            !::CreatePipe(&m_fromChild, &childOut, &inherit, 0))
            return;
        ::SetHandleInformation(m_toChild, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(m_fromChild, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = childIn;
        si.hStdOutput = childOut;
        si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command = L"\"" + Program() + L"\" " + Wide(arguments);
        PROCESS_INFORMATION pi{};
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &si, &pi)) {
            m_process = pi.hProcess;
            m_pid = pi.dwProcessId;
            ::CloseHandle(pi.hThread);
        }
        ::CloseHandle(childIn);
        ::CloseHandle(childOut);
    }
    ~Peer() {
        CloseInput();
        if (m_process) {
            if (::WaitForSingleObject(m_process, 10000) != WAIT_OBJECT_0)
                ::TerminateProcess(m_process, 9);
            ::CloseHandle(m_process);
        }
        if (m_fromChild) ::CloseHandle(m_fromChild);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Running() const { return m_process != nullptr; }
    uint32_t Pid() const { return m_pid; }
    void Say(const std::string& line) {
        const std::string text = line + "\n";
        ::DWORD written = 0;
        ::WriteFile(m_toChild, text.data(), DWORD(text.size()), &written, nullptr);
    }
    void CloseInput() {
        if (m_toChild) ::CloseHandle(m_toChild);
        m_toChild = nullptr;
    }
    // The next line the child prints ("" when it ended).
    // The peer's next line. Broadcasts reach every program of the desktop, so one that another
    // test (a process of its own, run alongside) sends to all is not this test's and is passed by.
    std::string Line() {
        for (;;) {
            std::string line;
            char c = 0;
            ::DWORD got = 0;
            while (::ReadFile(m_fromChild, &c, 1, &got, nullptr) && got == 1 && c != '\n')
                if (c != '\r') line += c;
            if (line.rfind("post 65535 ", 0) != 0) return line;
        }
    }
    int ExitCode() {
        ::DWORD code = 0;
        if (::WaitForSingleObject(m_process, 10000) != WAIT_OBJECT_0) return -1;
        ::GetExitCodeProcess(m_process, &code);
        return int(code);
    }

private:
    static std::wstring Wide(const std::string& s) {
        const WString w = FromUtf8(s);
        return std::wstring(w.begin(), w.end());
    }
    static std::wstring Program() {
        std::wstring path = Wide(std::string(TRIP_BINARY_DIR) + "/tests/platform/ipc_peer.exe");
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        return path;
    }

    HANDLE m_toChild = nullptr, m_fromChild = nullptr, m_process = nullptr;
    uint32_t m_pid = 0;
};

struct Received {
    std::mutex lock;
    std::vector<std::string> posts;
};

class Win32Peers : public testing::Test {
protected:
    void SetUp() override {
        detail::IpcHandlers h;
        h.find = [](WStringView title) {
            return title == u"test-window" ? Hwnd{(uint64_t(detail::IpcLocalPid()) << 32) | 0x42}
                                           : Hwnd{};
        };
        h.post = [this](Hwnd hwnd, UINT msg, WPARAM w, LPARAM l) {
            if (hwnd.value == 0xFFFF) return;  // another test's broadcast to every program
            std::lock_guard guard(m_received.lock);
            m_received.posts.push_back(Format("%llx %u %llu %lld", (unsigned long long)hwnd.value,
                                              msg, (unsigned long long)w, (long long)l));
        };
        ASSERT_TRUE(detail::IpcStart("", h));
    }
    void TearDown() override { detail::IpcStop(); }

    Received m_received;
};

Hwnd FindWithin(WStringView title, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (Hwnd h = detail::IpcFindWindow(title)) return h;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Hwnd{};
}

TEST_F(Win32Peers, FindPostAndSendReachTheOtherProcessBothWays) {
    Peer peer("x serve peer-a peer-b");
    ASSERT_TRUE(peer.Running());
    ASSERT_EQ(peer.Line(), "ready");

    const Hwnd b = FindWithin(u"peer-b", std::chrono::seconds(10));
    EXPECT_EQ(b.value, (uint64_t(peer.Pid()) << 32) | 0x101);
    EXPECT_FALSE(detail::IpcFindWindow(u"peer-c"));

    EXPECT_TRUE(detail::IpcPost(b, 0x501, 4, -5));
    EXPECT_EQ(peer.Line(), Format("post %llu 1281 4 -5", (unsigned long long)b.value));

    // The result comes back; the copy-data bytes arrive whole (size and hash).
    const std::vector<uint8_t> bytes = {1, 2, 3, 0, 255};
    const Hwnd from{0x1234};
    EXPECT_EQ(detail::IpcSend(b, 0x4A, 1, 2, from, 7, &bytes), 7 + 5000);
    EXPECT_EQ(peer.Line(),
              Format("send %llu 74 1 2 4660 7 5:c9dc4a4a", (unsigned long long)b.value));
    EXPECT_EQ(detail::IpcSend(b, 0x500, 2, 3, Hwnd{}, 0, nullptr), -1);
    EXPECT_EQ(peer.Line(), Format("send %llu 1280 2 3 0 0 none", (unsigned long long)b.value));

    // The other way: the peer finds this process's window and posts to it.
    peer.Say("find test-window");
    const std::string found = peer.Line();
    const uint64_t self = (uint64_t(detail::IpcLocalPid()) << 32) | 0x42;
    EXPECT_EQ(found, "found " + std::to_string(self));
    peer.Say("post " + std::to_string(self) + " 1282 9 10");
    EXPECT_EQ(peer.Line(), "posted 1");
    {
        std::lock_guard guard(m_received.lock);
        ASSERT_EQ(m_received.posts.size(), 1u);
        EXPECT_EQ(m_received.posts[0], Format("%llx 1282 9 10", (unsigned long long)self));
    }
    peer.CloseInput();
    EXPECT_EQ(peer.ExitCode(), 0);
}

// The portable window system behind the peer window: another process posts copy-data past its
// own window system (its transport carries any number), to the window and to all. The window
// never sees it, only the plain post that follows.
TEST(Win32PeerPosts, CopyDataPostedFromAnotherProcessReachesNoWindow) {
    class Target : public plat::Window {
    public:
        std::vector<plat::UINT> seen;
        plat::LRESULT WindowProc(plat::UINT m, plat::WPARAM w, plat::LPARAM l) override {
            if (m == WM_COPYDATA || m >= WM_USER) seen.push_back(m);
            return DefWindowProc(m, w, l);
        }
    } target;
    ASSERT_TRUE(target.Create({u"copy target", {0, 0, 10, 10}}));
    ASSERT_TRUE(detail::IpcStart("", detail::WindowSystemIpcHandlers()));
    Peer peer("x serve nobody");
    ASSERT_EQ(peer.Line(), "ready");
    peer.Say("find copy target");
    const std::string found = peer.Line();
    ASSERT_EQ(found.rfind("found ", 0), 0u) << found;
    const std::string hwnd = found.substr(6);
    peer.Say("post " + hwnd + " 74 0 4660");
    EXPECT_EQ(peer.Line(), "posted 1");  // the transport took it; the window system did not
    peer.Say("broadcast 74 1 4660");
    EXPECT_EQ(peer.Line(), "broadcast");
    peer.Say("post " + hwnd + " 1282 0 0");
    EXPECT_EQ(peer.Line(), "posted 1");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (target.seen.empty() && std::chrono::steady_clock::now() < end) {
        plat::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    plat::PumpMessages();
    EXPECT_EQ(target.seen, std::vector<plat::UINT>{1282});
    peer.CloseInput();
    EXPECT_EQ(peer.ExitCode(), 0);
    detail::IpcStop();
    target.Destroy();
}

TEST(Win32Names, RegisteredNumbersAndMutexesAreSharedWithOtherProcesses) {
    const UINT here = detail::IpcRegisterName("", u"TRIP_TEST_NAME");
    ASSERT_GE(here, 0xC000u);
    Peer names("x register TRIP_TEST_NAME");
    ASSERT_TRUE(names.Running());
    EXPECT_EQ(names.Line(), std::to_string(here));

    bool existed = true;
    auto mine = detail::IpcOpenNamedMutex("", u"TRIP_TEST_MUTEX", &existed);
    ASSERT_TRUE(mine);
    EXPECT_FALSE(existed);
    Peer other("x mutex TRIP_TEST_MUTEX");
    EXPECT_EQ(other.Line(), "existed 1");
    other.CloseInput();
    EXPECT_EQ(other.ExitCode(), 0);
    mine.reset();
    Peer alone("x mutex TRIP_TEST_MUTEX");
    EXPECT_EQ(alone.Line(), "existed 0");
}

}  // namespace
