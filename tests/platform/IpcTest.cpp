// The cross-process side of the window system, with real child processes (ipc_peer, built
// beside this program): registered names, finding windows by title, posts, broadcasts and
// copy-data sends between processes, named-mutex marks, and sockets left behind by processes
// that died. Bounds are generous (seconds); waits end as soon as the awaited line arrives.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "platform/core/Ipc.h"
#include "platform/host/IpcWire.h"

extern char** environ;

using namespace plat;
using namespace plat::detail;

namespace {

const char* const kPeerPath = TRIP_BINARY_DIR "/tests/platform/ipc_peer";
constexpr int kLineMs = 10000;         // a peer's answer line
constexpr UINT kSlowMessage = 0x7F00;  // the peer sleeps 2 s before answering it
constexpr uint32_t kFirstWindow = 0x100;

Hwnd PeerWindow(pid_t pid, uint32_t index) {
    return Hwnd{(uint64_t(uint32_t(pid)) << 32) | (kFirstWindow + index)};
}

// One ipc_peer process with its stdin and stdout connected to pipes.
class Peer {
public:
    explicit Peer(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv{const_cast<char*>(kPeerPath)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, kPeerPath, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Peer() { Finish(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0; }

    // The next line the peer prints, or nothing on time-out or end of output.
    std::optional<std::string> ReadLine(int timeoutMs = kLineMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t eol = m_buffer.find('\n');
            if (eol != std::string::npos) {
                std::string line = m_buffer.substr(0, eol);
                m_buffer.erase(0, eol + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return std::nullopt;
            char chunk[4096];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n == 0) m_bEnded = true;
            if (n <= 0) return std::nullopt;
            m_buffer.append(chunk, size_t(n));
        }
    }

    void Command(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(m_in, text.data(), text.size()), ssize_t(text.size()));
    }

    // Ends the peer's input so it leaves on its own; true when it exited with status 0.
    bool Finish() {
        if (m_pid <= 0) return false;
        if (m_in >= 0) ::close(m_in);
        m_in = -1;
        while (ReadLine()) {
        }
        // Its output ends only when it exits; one that is still there after the bound is
        // stopped.
        if (!m_bEnded) ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        const bool ok = m_bEnded && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        Close();
        return ok;
    }

    // As a crash: no clean-up of any kind in the peer.
    void Kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        Close();
    }

private:
    void Close() {
        if (m_in >= 0) ::close(m_in);
        if (m_out >= 0) ::close(m_out);
        m_in = m_out = -1;
        m_pid = -1;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
    bool m_bEnded = false;  // its output reached the end
};

// What this process's own listener received.
struct Received {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Msg> posts;
};

class IpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);  // writing to a peer that died must not end the test
        ASSERT_EQ(::access(kPeerPath, X_OK), 0) << "helper program missing: " << kPeerPath;
        char pattern[] = "/tmp/trip-ipc-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        m_peers.clear();
        IpcStop();
        std::filesystem::remove_all(m_dir);
    }

    // This process listens too; its only window is kLocalWindow titled "TRIP".
    bool StartLocal() {
        IpcHandlers h;
        h.post = [this](Hwnd hwnd, UINT msg, WPARAM w, LPARAM l) {
            std::lock_guard lock(m_received.mutex);
            m_received.posts.push_back({hwnd, msg, w, l});
            m_received.cv.notify_all();
        };
        h.find = [this](WStringView title) { return title == u"TRIP" ? LocalWindow() : Hwnd{}; };
        // A pointer event is recorded as a post of its action, clicks and point (x, y).
        h.pointer = [this](Hwnd hwnd, PointerAction action, int x, int y, int clicks) {
            std::lock_guard lock(m_received.mutex);
            m_received.posts.push_back(
                {hwnd, UINT(action), WPARAM(clicks), LPARAM(int64_t(x) * 100000 + y)});
            m_received.cv.notify_all();
        };
        return IpcStart(m_dir, std::move(h));
    }
    // The posts this process's listener received, once there are `count` (or at time-out).
    std::vector<Msg> WaitForPosts(size_t count) {
        std::unique_lock lock(m_received.mutex);
        m_received.cv.wait_for(lock, std::chrono::milliseconds(kLineMs),
                               [&] { return m_received.posts.size() >= count; });
        return m_received.posts;
    }
    Hwnd LocalWindow() const { return Hwnd{(uint64_t(IpcLocalPid()) << 32) | 0x42}; }

    Peer& Spawn(std::vector<std::string> args) {
        args.insert(args.begin(), m_dir);
        m_peers.push_back(std::make_unique<Peer>(args));
        return *m_peers.back();
    }
    // A serving peer whose windows have these titles, ready when this returns.
    Peer& Serve(const std::vector<std::string>& titles) {
        std::vector<std::string> args{"serve"};
        args.insert(args.end(), titles.begin(), titles.end());
        Peer& peer = Spawn(args);
        EXPECT_EQ(peer.ReadLine(), "ready");
        return peer;
    }

    std::string SocketOf(pid_t pid) const { return m_dir + "/" + std::to_string(pid) + ".sock"; }
    bool Exists(const std::string& path) const {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }

    std::string m_dir;
    std::vector<std::unique_ptr<Peer>> m_peers;
    Received m_received;
};

std::string PostLine(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l) {
    return "post " + std::to_string(hwnd.value) + " " + std::to_string(msg) + " " +
           std::to_string(w) + " " + std::to_string(l);
}

// A listening socket at `path` that this test controls, standing in for a peer that misbehaves.
int ListenAt(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// As the peer prints copy-data bytes: "<size>:<FNV-1a hash>".
std::string Digest(const std::vector<uint8_t>& bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", h);
    return std::to_string(bytes.size()) + ":" + hex;
}

int OpenDescriptors() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Registered names

TEST_F(IpcTest, RegisteredNamesAreTheSameInEveryProcess) {
    const UINT trip = IpcRegisterName(m_dir, u"WM_TRIP_MSG");
    const UINT broadcast = IpcRegisterName(m_dir, u"TRIP_MSG_BROADCAST");
    const UINT korean = IpcRegisterName(m_dir, u"트립_메시지");
    Peer& peer =
        Spawn({"register", "wm_trip_msg", "WM_NEW_NAME", "TRIP_MSG_BROADCAST", "트립_메시지"});
    std::vector<UINT> there;
    while (auto line = peer.ReadLine()) there.push_back(UINT(std::stoul(*line)));
    ASSERT_EQ(there.size(), 4u);
    EXPECT_EQ(there[0], trip);  // the other process spells it in other letter case
    EXPECT_EQ(there[2], broadcast);
    EXPECT_EQ(there[3], korean);
    const std::set<UINT> distinct{trip, broadcast, korean, there[1]};
    EXPECT_EQ(distinct.size(), 4u);
    for (UINT n : distinct) {
        EXPECT_GE(n, kRegisteredFirst);
        EXPECT_LE(n, kRegisteredLast);
    }
    // The name the other process added is known here now, and nothing moved.
    EXPECT_EQ(IpcRegisterName(m_dir, u"wm_new_name"), there[1]);
    EXPECT_EQ(IpcRegisterName(m_dir, u"WM_TRIP_MSG"), trip);
}

TEST_F(IpcTest, ProcessesRegisteringAtTheSameMomentAgree) {
    constexpr int kNames = 24;
    constexpr int kProcesses = 5;
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i) names.push_back("NAME_" + std::to_string(i));
    std::vector<Peer*> peers;
    for (int p = 0; p < kProcesses; ++p) {
        // Each process registers the names in another order.
        std::vector<std::string> args{"register"};
        for (int i = 0; i < kNames; ++i) args.push_back(names[(i + p * 7) % kNames]);
        peers.push_back(&Spawn(args));
    }
    std::map<std::string, std::set<UINT>> numbers;
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kNames; ++i) {
            auto line = peers[p]->ReadLine();
            ASSERT_TRUE(line) << "process " << p << " name " << i;
            numbers[names[(i + p * 7) % kNames]].insert(UINT(std::stoul(*line)));
        }
    }
    std::set<UINT> all;
    for (const auto& [name, set] : numbers) {
        EXPECT_EQ(set.size(), 1u) << name << " got different numbers";
        all.insert(set.begin(), set.end());
    }
    EXPECT_EQ(all.size(), size_t(kNames));
    EXPECT_EQ(*all.begin(), kRegisteredFirst);
    EXPECT_EQ(*all.rbegin(), kRegisteredFirst + kNames - 1);
}

TEST_F(IpcTest, NameComparison) {
    struct Case {
        const char16_t* first;
        const char16_t* second;
        bool same;
    };
    const Case cases[] = {
        {u"WM_SH_TRIPSHOW", u"wm_sh_tripshow", true},
        {u"A\nB", u"a\nb", true},
        {u"A\nB", u"A\\nB", false},  // a line break in a name is not its escape text
        {u"A\\B", u"A\\\\B", false},
        {u"A", u"A\n", false},
        {u"TRIP", u"TRIP ", false},
        {u"트립", u"트립", true},
    };
    for (const Case& c : cases) {
        const UINT a = IpcRegisterName(m_dir, c.first);
        const UINT b = IpcRegisterName(m_dir, c.second);
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        EXPECT_EQ(a == b, c.same) << ToUtf8(c.first) << " / " << ToUtf8(c.second);
        EXPECT_EQ(IpcRegisterName(m_dir, c.first), a);
    }
}

TEST_F(IpcTest, NamesThatCannotBeRegistered) {
    EXPECT_EQ(IpcRegisterName(m_dir, u""), 0u);
    EXPECT_EQ(IpcRegisterName(m_dir, WString(256, u'x')), 0u);
    EXPECT_NE(IpcRegisterName(m_dir, WString(255, u'x')), 0u);
}

TEST_F(IpcTest, NameTableCutShortByACrashKeepsItsNumbers) {
    // A writer died after "SECO": that line still holds number 0xC001.
    std::filesystem::create_directories(m_dir);
    {
        std::FILE* f = std::fopen((m_dir + "/names").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("FIRST\nSECO", f);
        std::fclose(f);
    }
    EXPECT_EQ(IpcRegisterName(m_dir, u"NEXT"), kRegisteredFirst + 2);
    EXPECT_EQ(IpcRegisterName(m_dir, u"FIRST"), kRegisteredFirst);
    EXPECT_EQ(IpcRegisterName(m_dir, u"SECO"), kRegisteredFirst + 1);
    EXPECT_EQ(IpcRegisterName(m_dir, u"NEXT"), kRegisteredFirst + 2);
}

// ---------------------------------------------------------------------------------------------
// Finding windows, posts, broadcasts and sends

TEST_F(IpcTest, FindsWindowsOfAnotherProcessByExactTitle) {
    ASSERT_TRUE(StartLocal());
    Peer& peer = Serve({"GiNi", "트립 컴퓨터"});
    struct Case {
        const char16_t* title;
        Hwnd expected;
    };
    const Case cases[] = {
        {u"GiNi", PeerWindow(peer.Pid(), 0)},
        {u"트립 컴퓨터", PeerWindow(peer.Pid(), 1)},
        {u"gini", Hwnd{}},
        {u"GiNi ", Hwnd{}},
        {u"", Hwnd{}},
        {u"TRIP", Hwnd{}},  // this process's own window is not found through other processes
    };
    for (const Case& c : cases)
        EXPECT_EQ(IpcFindWindow(c.title).value, c.expected.value) << ToUtf8(c.title);

    // And the other way round: the peer finds this process's window.
    peer.Command("find TRIP");
    EXPECT_EQ(peer.ReadLine(), "found " + std::to_string(LocalWindow().value));
}

TEST_F(IpcTest, PostsAndBroadcastsReachOtherProcesses) {
    ASSERT_TRUE(StartLocal());
    Peer& a = Serve({"A"});
    Peer& b = Serve({"B"});
    const Hwnd ha = IpcFindWindow(u"A");
    ASSERT_EQ(ha.value, PeerWindow(a.Pid(), 0).value);

    // Posts from one thread arrive in the order they were made.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(IpcPost(ha, WM_USER + 5, WPARAM(i), LPARAM(-3 - i)));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.ReadLine(), PostLine(ha, WM_USER + 5, WPARAM(i), LPARAM(-3 - i)));

    IpcBroadcast(WM_PAINT, 0, 0);
    EXPECT_EQ(a.ReadLine(), PostLine(kHwndBroadcast, WM_PAINT, 0, 0));
    EXPECT_EQ(b.ReadLine(), PostLine(kHwndBroadcast, WM_PAINT, 0, 0));

    // Posting to a process that does not exist, to this process or to no process fails.
    Peer& gone = Spawn({"idle"});
    ASSERT_EQ(gone.ReadLine(), "ready");
    const pid_t gonePid = gone.Pid();
    gone.Finish();
    EXPECT_FALSE(IpcPost(PeerWindow(gonePid, 0), WM_USER, 0, 0));
    EXPECT_FALSE(IpcPost(LocalWindow(), WM_USER, 0, 0));
    EXPECT_FALSE(IpcPost(Hwnd{0x42}, WM_USER, 0, 0));

    // A broadcast goes to the other processes only. This process's own broadcast above was
    // handed over first, so had it come back here it would be the first post received.
    a.Command("broadcast 49152 1000 -1");
    EXPECT_EQ(a.ReadLine(), "broadcast");
    EXPECT_EQ(b.ReadLine(), PostLine(kHwndBroadcast, 49152, 1000, -1));
    std::vector<Msg> posts = WaitForPosts(1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].hwnd, kHwndBroadcast);
    EXPECT_EQ(posts[0].message, 49152u);
    EXPECT_EQ(posts[0].wParam, 1000u);
    EXPECT_EQ(posts[0].lParam, -1);

    // A post from the peer to this process's window.
    a.Command("post " + std::to_string(LocalWindow().value) + " 2026 0 0");
    EXPECT_EQ(a.ReadLine(), "posted 1");
    posts = WaitForPosts(2);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].hwnd, LocalWindow());
    EXPECT_EQ(posts[1].message, 2026u);
}

TEST_F(IpcTest, CopyDataRoundTrip) {
    ASSERT_TRUE(StartLocal());
    Peer& peer = Serve({"GiNi"});
    const Hwnd gini = IpcFindWindow(u"GiNi");
    ASSERT_TRUE(gini);
    std::vector<uint8_t> big(300000);  // more than a socket buffer holds at once
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + 3);
    struct Case {
        uintptr_t dwData;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {1325, {}},  // the state message: an identifier and no bytes
        {1326, {'h', 'i', 0, 0xFF}},
        {7, big},
    };
    for (const Case& c : cases) {
        const auto result =
            IpcSend(gini, WM_COPYDATA, 0, 0, LocalWindow(), c.dwData, &c.bytes, 10000);
        ASSERT_TRUE(result) << c.dwData;
        EXPECT_EQ(*result, LRESULT(c.dwData + c.bytes.size() * 1000));
        EXPECT_EQ(peer.ReadLine(), "send " + std::to_string(gini.value) + " 74 0 0 " +
                                       std::to_string(LocalWindow().value) + " " +
                                       std::to_string(c.dwData) + " " + Digest(c.bytes));
    }
    // A plain sent message carries no bytes.
    EXPECT_EQ(IpcSend(gini, WM_USER + 1, 5, -6, LocalWindow(), 0, nullptr), LRESULT(-1));
    EXPECT_EQ(peer.ReadLine(), "send " + std::to_string(gini.value) + " 1025 5 -6 " +
                                   std::to_string(LocalWindow().value) + " 0 none");
}

TEST_F(IpcTest, SendThatGetsNoAnswerInTimeGivesNothing) {
    ASSERT_TRUE(StartLocal());
    Peer& peer = Serve({"A"});
    const Hwnd ha = PeerWindow(peer.Pid(), 0);
    EXPECT_FALSE(IpcSend(ha, kSlowMessage, 0, 0, LocalWindow(), 0, nullptr, 200));
    // The slow answer holds up neither finds nor posts to that process.
    EXPECT_EQ(IpcFindWindow(u"A").value, ha.value);
    ASSERT_TRUE(IpcPost(ha, WM_USER, 1, 2));
    EXPECT_EQ(peer.ReadLine(), PostLine(ha, WM_USER, 1, 2));

    // Sends that cannot be made at all.
    const std::vector<uint8_t> tooMany(kMaxCopyDataBytes + 1);
    EXPECT_FALSE(IpcSend(ha, WM_COPYDATA, 0, 0, LocalWindow(), 1, &tooMany));
    EXPECT_FALSE(IpcSend(LocalWindow(), WM_USER, 0, 0, LocalWindow(), 0, nullptr));
    EXPECT_FALSE(IpcSend(Hwnd{0x42}, WM_USER, 0, 0, LocalWindow(), 0, nullptr));
}

// ---------------------------------------------------------------------------------------------
// Named mutexes

TEST_F(IpcTest, MutexNameExistsWhileAnotherProcessHoldsIt) {
    struct Case {
        const char* how;
        bool crash;
    };
    for (const Case c : {Case{"exit", false}, Case{"crash", true}}) {
        SCOPED_TRACE(c.how);
        Peer& holder = Spawn({"mutex", "TRIP"});
        ASSERT_EQ(holder.ReadLine(), "existed 0");
        bool existed = false;
        auto token = IpcOpenNamedMutex(m_dir, u"TRIP", &existed);
        ASSERT_TRUE(token);
        EXPECT_TRUE(existed);
        // Other names, and the same letters in other case, are other mutexes.
        EXPECT_TRUE(IpcOpenNamedMutex(m_dir, u"trip", &existed));
        EXPECT_FALSE(existed);
        EXPECT_TRUE(IpcOpenNamedMutex(m_dir, u"BUFFER_MUTEX", &existed));
        EXPECT_FALSE(existed);
        token.reset();

        if (c.crash)
            holder.Kill();
        else
            EXPECT_TRUE(holder.Finish());
        token = IpcOpenNamedMutex(m_dir, u"TRIP", &existed);
        ASSERT_TRUE(token);
        EXPECT_FALSE(existed) << "the name outlived its holder";

        // This process holds it now; the next process sees it.
        Peer& second = Spawn({"mutex", "TRIP"});
        EXPECT_EQ(second.ReadLine(), "existed 1");
        EXPECT_TRUE(second.Finish());
    }
}

TEST_F(IpcTest, SimultaneousStartsSeeExactlyOneFirstHolder) {
    constexpr int kProcesses = 6;
    std::vector<Peer*> peers;
    for (int i = 0; i < kProcesses; ++i) peers.push_back(&Spawn({"mutex", "TRIP"}));
    int first = 0;
    for (Peer* p : peers) {
        const auto line = p->ReadLine();
        ASSERT_TRUE(line);
        if (*line == "existed 0")
            ++first;
        else
            EXPECT_EQ(*line, "existed 1");
    }
    EXPECT_EQ(first, 1);
}

// ---------------------------------------------------------------------------------------------
// Processes that die, sockets left behind, peers that misbehave

TEST_F(IpcTest, SocketsLeftBehindNeverBlock) {
    // A socket of a process that was killed.
    Peer& killed = Serve({"X"});
    const std::string killedSocket = SocketOf(killed.Pid());
    killed.Kill();
    ASSERT_TRUE(Exists(killedSocket));
    // A socket nobody listens on under the pid of a live process (a pid used again).
    Peer& live = Spawn({"idle"});
    ASSERT_EQ(live.ReadLine(), "ready");
    const std::string deafSocket = SocketOf(live.Pid());
    ::close(ListenAt(deafSocket));
    // A leftover under this process's own pid.
    const std::string ownSocket = SocketOf(pid_t(IpcLocalPid()));
    std::fclose(std::fopen(ownSocket.c_str(), "w"));

    ASSERT_TRUE(StartLocal());
    EXPECT_FALSE(Exists(killedSocket)) << "start clears sockets of dead processes";
    EXPECT_FALSE(IpcFindWindow(u"X"));
    EXPECT_FALSE(Exists(deafSocket)) << "a socket nobody listens on is removed when met";
    EXPECT_FALSE(IpcPost(PeerWindow(live.Pid(), 0), WM_USER, 0, 0));

    // New processes start and are found as usual.
    Peer& fresh = Serve({"X"});
    EXPECT_EQ(IpcFindWindow(u"X").value, PeerWindow(fresh.Pid(), 0).value);
    fresh.Command("find TRIP");
    EXPECT_EQ(fresh.ReadLine(), "found " + std::to_string(LocalWindow().value));
}

TEST_F(IpcTest, PeersThatVanishOrStopReadingAreGivenUp) {
    ASSERT_TRUE(StartLocal());
    // Two live processes stand in for the pids; this test plays their listeners.
    Peer& vanishing = Spawn({"idle"});
    Peer& deaf = Spawn({"idle"});
    ASSERT_EQ(vanishing.ReadLine(), "ready");
    ASSERT_EQ(deaf.ReadLine(), "ready");

    // One reads a little of the request and goes away.
    const int vanishingFd = ListenAt(SocketOf(vanishing.Pid()));
    ASSERT_GE(vanishingFd, 0);
    std::thread vanish([&] {
        for (int i = 0; i < 2; ++i) {
            const int c = ::accept(vanishingFd, nullptr, nullptr);
            char some[10];
            if (c >= 0 && ::read(c, some, sizeof some) >= 0) ::close(c);
        }
    });
    const std::vector<uint8_t> bytes(1000, 1);
    EXPECT_FALSE(IpcSend(PeerWindow(vanishing.Pid(), 0), WM_COPYDATA, 0, 0, LocalWindow(), 1,
                         &bytes, 10000));
    EXPECT_FALSE(
        IpcSend(PeerWindow(vanishing.Pid(), 0), WM_USER, 0, 0, LocalWindow(), 1, nullptr, 10000));
    vanish.join();
    ::close(vanishingFd);

    // The other never accepts: the request fills the socket buffer and the send gives up.
    const int deafFd = ListenAt(SocketOf(deaf.Pid()));
    ASSERT_GE(deafFd, 0);
    const std::vector<uint8_t> large(kMaxCopyDataBytes);
    EXPECT_FALSE(
        IpcSend(PeerWindow(deaf.Pid(), 0), WM_COPYDATA, 0, 0, LocalWindow(), 1, &large, 300));
    ::close(deafFd);
}

TEST_F(IpcTest, ListenerSurvivesMalformedRequests) {
    ASSERT_TRUE(StartLocal());
    const std::string own = SocketOf(pid_t(IpcLocalPid()));
    // A header announcing an absurd payload.
    std::vector<uint8_t> absurd(kRequestHeaderSize, 0xFF);
    std::vector<int> open;
    {
        IpcRequest r;
        r.kind = IpcKind::kSend;
        absurd = EncodeRequest(r);
        const uint32_t huge = 0xFFFFFFF0u;
        std::memcpy(absurd.data() + kRequestHeaderSize - 4, &huge, 4);
    }
    const std::vector<std::vector<uint8_t>> garbage = {
        absurd,
        std::vector<uint8_t>(kRequestHeaderSize, 0xFF),  // not a request at all
        std::vector<uint8_t>(10, 0),                     // half a header, and it stays open
        {},                                              // connects and says nothing
    };
    for (const auto& bytes : garbage) {
        const int fd = ConnectTo(own);
        ASSERT_GE(fd, 0);
        if (!bytes.empty()) {
            ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        }
        open.push_back(fd);
    }
    // Meanwhile another process is served as usual.
    Peer& peer = Serve({"A"});
    peer.Command("find TRIP");
    EXPECT_EQ(peer.ReadLine(), "found " + std::to_string(LocalWindow().value));
    for (int fd : open) ::close(fd);
}

// A finger's pointer event from another process reaches the handler with its point, signed;
// an action other than down, move and up, or one with a payload, never does.
TEST_F(IpcTest, PointerEventsCarryTheirPointAndNothingElse) {
    ASSERT_TRUE(StartLocal());
    const std::string own = SocketOf(pid_t(IpcLocalPid()));
    auto request = [&](uint32_t action, int32_t x, int32_t y, size_t payload) {
        IpcRequest r;
        r.kind = IpcKind::kPointer;
        r.hwnd = LocalWindow().value;
        r.msg = action;
        r.w = 1;
        r.l = int64_t(uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32));
        r.payload.assign(payload, 0);
        return EncodeRequest(r);
    };
    const std::vector<std::vector<uint8_t>> requests = {
        request(3, 1, 2, 0),                              // no such action
        request(uint32_t(PointerAction::Down), 1, 2, 4),  // a payload
        request(uint32_t(PointerAction::Up), -7, 480, 0),
    };
    for (const auto& bytes : requests) {
        const int fd = ConnectTo(own);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
    }
    const std::vector<Msg> got = WaitForPosts(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, LocalWindow());
    EXPECT_EQ(got[0].message, UINT(PointerAction::Up));
    EXPECT_EQ(got[0].lParam, -7 * 100000 + 480);
    // Nothing else comes after it.
    EXPECT_EQ(WaitForPosts(2).size(), 1u);
    // And to a process that does not run, or to this one, nothing goes.
    EXPECT_FALSE(IpcPointer(Hwnd{0x42}, PointerAction::Down, 1, 2, 1));
    EXPECT_FALSE(IpcPointer(LocalWindow(), PointerAction::Down, 1, 2, 1));
}

TEST_F(IpcTest, StopEndsTheListenerAndLeavesNothingOpen) {
    Peer& peer = Serve({"A"});
    const int before = OpenDescriptors();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(StartLocal());
        EXPECT_TRUE(IpcRunning());
        EXPECT_FALSE(StartLocal()) << "a second start while running";
        EXPECT_TRUE(IpcFindWindow(u"A"));
        EXPECT_TRUE(IpcSend(PeerWindow(peer.Pid(), 0), WM_USER, 0, 0, LocalWindow(), 0, nullptr));
        ASSERT_TRUE(peer.ReadLine());
        peer.Command("find TRIP");
        EXPECT_EQ(peer.ReadLine(), "found " + std::to_string(LocalWindow().value));
        IpcStop();
        EXPECT_FALSE(IpcRunning());
        EXPECT_FALSE(Exists(SocketOf(pid_t(IpcLocalPid()))));
        EXPECT_FALSE(IpcFindWindow(u"A")) << "finds need a running transport";
        peer.Command("find TRIP");
        EXPECT_EQ(peer.ReadLine(), "found 0");
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_TRUE(peer.Finish()) << "the peer's own stop ends it cleanly";
}

}  // namespace
