#include "mcusim/SimLine.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace mcusim {

namespace {

// Raw bytes, 8 data bits, no parity, one stop bit, 115,200 baud, no flow control.
bool MakeRaw(int fd, std::string& error) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        error = std::string("tcgetattr: ") + std::strerror(errno);
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = std::string("tcsetattr: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

bool CSimLine::OpenPty(std::string& error) {
    Close();
    m_nFd = posix_openpt(O_RDWR | O_NOCTTY);
    char name[128] = {};
    if (m_nFd < 0 || grantpt(m_nFd) != 0 || unlockpt(m_nFd) != 0 ||
        ptsname_r(m_nFd, name, sizeof name) != 0) {
        error = std::string("cannot create a pty: ") + std::strerror(errno);
        Close();
        return false;
    }
    m_strPtyPath = name;
    m_nPeerFd = open(name, O_RDWR | O_NOCTTY);
    if (m_nPeerFd < 0 || !MakeRaw(m_nPeerFd, error) || !SetNonBlocking(m_nFd)) {
        if (error.empty()) error = std::string("cannot open ") + name + ": " + std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

bool CSimLine::OpenDevice(const std::string& path, std::string& error) {
    Close();
    m_nFd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_nFd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (isatty(m_nFd) && !MakeRaw(m_nFd, error)) {
        Close();
        return false;
    }
    return true;
}

void CSimLine::Close() {
    if (m_nFd >= 0) close(m_nFd);
    if (m_nPeerFd >= 0) close(m_nPeerFd);
    m_nFd = m_nPeerFd = -1;
    m_strPtyPath.clear();
}

long CSimLine::Read(uint8_t* data, size_t size) {
    const ssize_t n = read(m_nFd, data, size);
    if (n >= 0) return long(n);
    // EIO: a pty whose other end is closed right now; it comes back when reopened.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == EIO) return 0;
    return -1;
}

long CSimLine::Write(const uint8_t* data, size_t size) {
    const ssize_t n = write(m_nFd, data, size);
    if (n >= 0) return long(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == EIO) return 0;
    return -1;
}

}  // namespace mcusim
