// Test helper (Linux): pairs of pseudo-terminals, each pair joined like the two ends of a
// null-modem cable, so that a Windows test under Wine can open both as COM ports and drive one
// end of a serial line from the other. Whatever is written to one terminal of a pair is read
// from the other. Tests that run at the same time each take a pair of their own.
//
//   pty_bridge A1 B1 [A2 B2 ...]   make each link a symlink to a terminal, print "ready" and
//                                  copy bytes both ways within each pair until SIGTERM or SIGINT
// The bridge keeps each terminal open itself, so a test may close and reopen its ports.
// Exit status: 0 after a signal, 1 when a terminal or a link cannot be made, 2 bad arguments.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_bStop = 0;

void OnSignal(int) {
    g_bStop = 1;
}

struct Terminal {
    int master = -1;
    int slave = -1;  // held open so that the master never sees a hang-up
};

bool OpenTerminal(const char* link, Terminal& t) {
    t.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (t.master < 0 || ::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0) return false;
    const char* path = ::ptsname(t.master);
    if (!path) return false;
    t.slave = ::open(path, O_RDWR | O_NOCTTY);
    if (t.slave < 0) return false;
    termios tio{};
    if (::tcgetattr(t.slave, &tio) != 0) return false;
    ::cfmakeraw(&tio);  // no echo before the test configures its port
    if (::tcsetattr(t.slave, TCSANOW, &tio) != 0) return false;
    ::unlink(link);
    return ::symlink(path, link) == 0;
}

// Moves what one master has to the other; false when the line failed.
bool Copy(int from, int to) {
    char buffer[4096];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0) return errno == EAGAIN || errno == EINTR || errno == EIO;
    for (ssize_t done = 0; done < n;) {
        const ssize_t put = ::write(to, buffer + done, size_t(n - done));
        if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (put < 0) {
            pollfd out{to, POLLOUT, 0};
            ::poll(&out, 1, 10);
            continue;
        }
        done += put;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: pty_bridge A1 B1 [A2 B2 ...]\n";
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::vector<Terminal> terminals(size_t(argc - 1));
    for (size_t i = 0; i < terminals.size(); ++i) {
        if (!OpenTerminal(argv[i + 1], terminals[i])) {
            std::fprintf(stderr, "pty_bridge: cannot make %s: %s\n", argv[i + 1],
                         std::strerror(errno));
            return 1;
        }
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<pollfd> fds;
    for (const Terminal& t : terminals) fds.push_back({t.master, POLLIN, 0});
    bool ok = true;
    while (ok && !g_bStop) {
        if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) break;
        for (size_t i = 0; ok && i < fds.size(); ++i)
            if (fds[i].revents & POLLIN) ok = Copy(fds[i].fd, fds[i ^ 1].fd);  // its partner
    }
    for (int i = 1; i < argc; ++i) ::unlink(argv[i]);
    return 0;
}
