// Test helper (Linux): two pseudo-terminals joined like the two ends of a null-modem cable, so
// that a Windows test under Wine can open both as COM ports and drive one end of a serial line
// from the other. Whatever is written to one terminal is read from the other.
//
//   pty_bridge LINK_A LINK_B    make LINK_A and LINK_B symlinks to the two terminals, print
//                               "ready" and copy bytes both ways until SIGTERM or SIGINT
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
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("usage: pty_bridge LINK_A LINK_B\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: pty_bridge LINK_A LINK_B\n");
        return 2;
    }
    Terminal a, b;
    if (!OpenTerminal(argv[1], a) || !OpenTerminal(argv[2], b)) {
        std::fprintf(stderr, "pty_bridge: cannot make the terminals: %s\n", std::strerror(errno));
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    while (!g_bStop) {
        pollfd fds[2] = {{a.master, POLLIN, 0}, {b.master, POLLIN, 0}};
        if (::poll(fds, 2, 200) < 0 && errno != EINTR) break;
        if ((fds[0].revents & POLLIN) && !Copy(a.master, b.master)) break;
        if ((fds[1].revents & POLLIN) && !Copy(b.master, a.master)) break;
    }
    ::unlink(argv[1]);
    ::unlink(argv[2]);
    return 0;
}
