#include "support/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace testsupport {

PtyPair::PtyPair() {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    const char* name = (::grantpt(fd) == 0 && ::unlockpt(fd) == 0) ? ::ptsname(fd) : nullptr;
    if (!name) {
        ::close(fd);
        return;
    }
    m_slavePath = name;
    m_master = fd;
}

PtyPair::~PtyPair() {
    Hangup();
}

bool PtyPair::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_master, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

std::string PtyPair::Read(size_t count, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    std::string got;
    while (got.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, std::min(sizeof buf, count - got.size()));
        if (n > 0) {
            got.append(buf, size_t(n));
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            // No slave open at the moment: the master reports a hang-up until one is.
            ::poll(nullptr, 0, 5);
        }
    }
    return got;
}

bool PtyPair::SlaveSettings(termios& tio) const {
    // On a pty master the terminal requests act on the slave's settings.
    return m_master >= 0 && ::tcgetattr(m_master, &tio) == 0;
}

void PtyPair::Hangup() {
    if (m_master >= 0) ::close(m_master);
    m_master = -1;
}

}  // namespace testsupport
