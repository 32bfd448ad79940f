// Serial devices of the host backend: a tty or pty opened non-blocking and exclusively, read
// and written through poll so that Close can wake a thread waiting in Read or Write.
//
// Each open is a Session holding the tty descriptor and a wake-up eventfd. Calls hold the
// session by a shared pointer for as long as they use its descriptors, so the descriptors are
// closed only when the last call has left: Close never waits, yet a descriptor number is never
// released (and reused by the next open) under a reader. The read and write system calls
// themselves run under the device lock after a check of the closed flag, so no byte is taken
// from or given to the line once Close has returned.
#include "platform/Serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

#include "host/SerialNames.h"
#include "host/SerialTermios.h"
#include "host/SerialTimeouts.h"
#include "host/SerialWait.h"

namespace plat {

namespace {

using detail::kNoLimit;
using detail::SerialClock;
using detail::SerialDeadline;
using detail::Wait;
using detail::WaitUntil;

// How long a read on a line whose far end has hung up waits before it reports the error when
// no read time-out is set, so that a caller that retries does not spin.
constexpr auto kHangupPause = std::chrono::milliseconds(100);

// A read waiting for its whole count pauses for the line's time of the missing bytes while
// that is at least this long; closer to the count it waits for each arrival.
constexpr int64_t kMinPaceUs = 2000;

// A deadline long past: the wait only looks whether the line is ready.
const SerialDeadline kLookOnly{SerialClock::time_point{}};

int64_t MicrosBetween(SerialClock::time_point from, SerialClock::time_point to) {
    return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
}

// The deadline `ms` after `from`; none for kNoLimit.
SerialDeadline DeadlineAfter(SerialClock::time_point from, int ms) {
    if (ms == kNoLimit) return std::nullopt;
    return from + std::chrono::milliseconds(ms);
}

}  // namespace

struct SerialDevice::Impl {
    struct Session {
        int fd = -1;
        int wakeFd = -1;
        bool closed = false;  // guarded by Impl::lock
        ~Session() {
            if (fd >= 0) ::close(fd);
            if (wakeFd >= 0) ::close(wakeFd);
        }
    };
    std::mutex lock;
    std::shared_ptr<Session> session;
    std::atomic<DWORD> lastError{0};
    CommTimeouts timeouts;
    Dcb dcb;                  // the fields termios does not hold, as last set
    uint32_t byteTimeUs = 0;  // of the rate last set; 0 until one is
    std::string hostPath;

    // The open session, or null (and EBADF as the last error) when closed.
    std::shared_ptr<Session> Current() {
        std::lock_guard guard(lock);
        if (!session) lastError = EBADF;
        return session;
    }
    bool Fail(int error) {
        lastError = DWORD(error);
        return false;
    }
    bool Configure(const Dcb& wanted);
    bool ReadOnce(Session& s, void* data, DWORD size, DWORD* read, int* error);
    bool ReadAsPlanned(Session& s, uint8_t* data, DWORD size, const detail::ReadPlan& plan,
                       uint32_t paceByteUs, DWORD* read);
};

// Takes what the line holds, up to `size` bytes, without waiting. Returns false with
// `error` set when nothing was taken: EAGAIN when nothing is there, EBADF once closed, EIO
// when the far end has hung up.
bool SerialDevice::Impl::ReadOnce(Session& s, void* data, DWORD size, DWORD* read, int* error) {
    std::lock_guard guard(lock);
    if (s.closed) {
        *error = EBADF;
        return false;
    }
    DWORD got = 0;
    while (got < size) {
        const ssize_t n = ::read(s.fd, static_cast<uint8_t*>(data) + got, size - got);
        if (n > 0) {
            got += DWORD(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (got == 0) *error = (n == 0) ? EIO : errno;
        break;
    }
    *read = got;
    return got > 0;
}

bool SerialDevice::Impl::Configure(const Dcb& wanted) {
    auto s = Current();
    if (!s) return false;
    std::lock_guard guard(lock);
    termios tio{};
    if (::tcgetattr(s->fd, &tio) != 0) return Fail(errno);
    if (!detail::DcbToTermios(wanted, tio)) return Fail(EINVAL);
    if (::tcsetattr(s->fd, TCSANOW, &tio) != 0) return Fail(errno);
    // tcsetattr succeeds when any part was taken; make sure the rate was.
    termios now{};
    if (::tcgetattr(s->fd, &now) != 0) return Fail(errno);
    if (cfgetospeed(&now) != cfgetospeed(&tio)) return Fail(EINVAL);
    // Modem lines as asked; a pty has none, so failures here are not errors.
    int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    ::ioctl(s->fd, wanted.fDtrControl == 0 ? TIOCMBIC : TIOCMBIS, &dtr);
    if (wanted.fRtsControl != 2)
        ::ioctl(s->fd, wanted.fRtsControl == 0 ? TIOCMBIC : TIOCMBIS, &rts);
    dcb = wanted;
    byteTimeUs = detail::ByteTimeUs(wanted);
    return true;
}

// One read as `plan` says. With `paceByteUs` above 0 the read waits for its whole count
// paced by the line: a tty wakes its waiter for every piece that arrives, so while the bytes
// still missing take 2 ms or more on the line, the read pauses for their time (Close still
// ends the pause) and then takes what came; closer to the count, or unpaced, it waits for
// each arrival. Bytes never come faster than the line on a serial port, so a paced read ends
// when its last byte is there; on a pty whose peer writes faster it ends at most the line's
// time of its bytes later.
bool SerialDevice::Impl::ReadAsPlanned(Session& s, uint8_t* data, DWORD size,
                                       const detail::ReadPlan& plan, uint32_t paceByteUs,
                                       DWORD* read) {
    const auto start = SerialClock::now();
    const SerialDeadline deadline = DeadlineAfter(start, plan.totalMs);
    auto lastArrival = start;
    DWORD got = 0;
    Wait w = Wait::TimedOut;  // of the last wait; a tty reads 0 bytes both when empty and
                              // when hung up, so only a tty found ready is read
    for (;;) {
        DWORD n = 0;
        int error = 0;
        if (w != Wait::Ready) w = WaitUntil(s.fd, POLLIN, s.wakeFd, kLookOnly, &error);
        if (w == Wait::Failed) return Fail(error);
        if (w == Wait::Woken) return Fail(EBADF);
        if (w != Wait::Ready) {
            error = EAGAIN;
        } else if (ReadOnce(s, data + got, size - got, &n, &error)) {
            got += n;
            if (read) *read = got;
            lastArrival = SerialClock::now();
            if (got == size || plan.onFirstBytes) return true;
        } else if (error == EIO) {
            // The far end hung up. What came before is returned; the next read reports it.
            if (got > 0) return true;
            // The tty stays readable, so the error is reported only after the time-out, as if
            // nothing had arrived, or a caller that retries would spin.
            WaitUntil(-1, 0, s.wakeFd, deadline ? deadline : SerialClock::now() + kHangupPause,
                      &error);
            return Fail(EIO);
        } else if (error != EAGAIN) {
            return Fail(error);
        }
        if (plan.atOnce) return true;
        // The read ends at its deadline or, once bytes came, a pause of the interval after them.
        SerialDeadline end = deadline;
        if (plan.intervalMs != kNoLimit && got > 0) {
            const auto gapEnd = lastArrival + std::chrono::milliseconds(plan.intervalMs);
            end = end ? std::min(*end, gapEnd) : gapEnd;
        }
        const auto now = SerialClock::now();
        if (end && now >= *end) return true;
        int64_t pauseUs = int64_t(size - got) * paceByteUs;
        if (deadline) pauseUs = std::min(pauseUs, MicrosBetween(now, *deadline));
        w = pauseUs >= kMinPaceUs
                ? WaitUntil(-1, 0, s.wakeFd, now + std::chrono::microseconds(pauseUs), &error)
                : WaitUntil(s.fd, POLLIN, s.wakeFd, end, &error);
        if (w == Wait::Failed) return Fail(error);
        if (w == Wait::Woken) return Fail(EBADF);
        // Ready or timed out: take what came; a time-out that has run out ends the read there.
    }
}

SerialDevice::SerialDevice() : m_pImpl(std::make_shared<Impl>()) {}

SerialDevice::~SerialDevice() {
    Close();
}

bool SerialDevice::Open(WStringView name) {
    Close();
    Impl& d = *m_pImpl;
    const std::string path = detail::ResolveSerialNameForOpen(name);
    if (path.empty()) return d.Fail(ENOENT);

    auto s = std::make_shared<Impl::Session>();
    s->fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (s->fd < 0) return d.Fail(errno);
    if (!::isatty(s->fd)) return d.Fail(ENOTTY);
    // Not shared, like the target's open: TIOCEXCL keeps other programs out (except the
    // superuser), the lock also keeps out every other open through this layer.
    if (::flock(s->fd, LOCK_EX | LOCK_NB) != 0) return d.Fail(errno == EWOULDBLOCK ? EBUSY : errno);
    if (::ioctl(s->fd, TIOCEXCL) != 0) return d.Fail(errno);
    s->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s->wakeFd < 0) return d.Fail(errno);
    // Raw at once, at the line's present rate, so nothing is echoed or edited before the
    // owner configures it.
    termios tio{};
    if (::tcgetattr(s->fd, &tio) != 0) return d.Fail(errno);
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(s->fd, TCSANOW, &tio) != 0) return d.Fail(errno);

    std::lock_guard guard(d.lock);
    d.session = std::move(s);
    d.hostPath = path;
    d.timeouts = CommTimeouts{};
    d.byteTimeUs = 0;
    d.lastError = 0;
    return true;
}

bool SerialDevice::IsOpen() const {
    std::lock_guard guard(m_pImpl->lock);
    return m_pImpl->session != nullptr;
}

void SerialDevice::Close() {
    std::shared_ptr<Impl::Session> s;
    {
        std::lock_guard guard(m_pImpl->lock);
        s = std::move(m_pImpl->session);
        if (!s) return;
        s->closed = true;
        // The device is free for the next open at once, even while a call still holds the
        // descriptor.
        ::ioctl(s->fd, TIOCNXCL);
        ::flock(s->fd, LOCK_UN);
        const uint64_t one = 1;
        if (::write(s->wakeFd, &one, sizeof one) < 0) {
            // The counter cannot overflow from one write; nothing to do.
        }
    }
    // Closes the descriptors now unless a call still holds the session; then it does.
}

bool SerialDevice::SetCommMask(DWORD) {
    return m_pImpl->Current() != nullptr;
}

bool SerialDevice::SetupComm(DWORD, DWORD) {
    // The host's tty buffers have a fixed size; the target's queue sizes need no counterpart.
    return m_pImpl->Current() != nullptr;
}

bool SerialDevice::Purge(DWORD flags) {
    auto s = m_pImpl->Current();
    if (!s) return false;
    const bool rx = flags & (PURGE_RXABORT | PURGE_RXCLEAR);
    const bool tx = flags & (PURGE_TXABORT | PURGE_TXCLEAR);
    if (!rx && !tx) return true;
    std::lock_guard guard(m_pImpl->lock);
    if (::tcflush(s->fd, rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH) != 0)
        return m_pImpl->Fail(errno);
    return true;
}

bool SerialDevice::SetCommTimeouts(const CommTimeouts& timeouts) {
    if (!m_pImpl->Current()) return false;
    std::lock_guard guard(m_pImpl->lock);
    m_pImpl->timeouts = timeouts;
    return true;
}

bool SerialDevice::GetCommState(Dcb& dcb) {
    auto s = m_pImpl->Current();
    if (!s) return false;
    std::lock_guard guard(m_pImpl->lock);
    termios tio{};
    if (::tcgetattr(s->fd, &tio) != 0) return m_pImpl->Fail(errno);
    dcb = m_pImpl->dcb;
    detail::TermiosToDcb(tio, dcb);
    return true;
}

bool SerialDevice::SetCommState(const Dcb& dcb) {
    return m_pImpl->Configure(dcb);
}

bool SerialDevice::Read(void* data, DWORD size, DWORD* read) {
    const std::shared_ptr<Impl> impl = m_pImpl;  // outlives this call
    if (read) *read = 0;
    auto s = impl->Current();
    if (!s) return false;
    if (size == 0) return true;
    CommTimeouts t;
    uint32_t byteTimeUs = 0;
    {
        std::lock_guard guard(impl->lock);
        t = impl->timeouts;
        byteTimeUs = impl->byteTimeUs;
    }
    const detail::ReadPlan plan = detail::PlanRead(t, size);
    // Only a read that waits for its whole count, with no pause between bytes to watch, is
    // paced by the line; the others must see each arrival.
    const bool paced = !plan.atOnce && !plan.onFirstBytes && plan.intervalMs == kNoLimit;
    return impl->ReadAsPlanned(*s, static_cast<uint8_t*>(data), size, plan, paced ? byteTimeUs : 0,
                               read);
}

bool SerialDevice::Write(const void* data, DWORD size, DWORD* written) {
    const std::shared_ptr<Impl> impl = m_pImpl;
    if (written) *written = 0;
    auto s = impl->Current();
    if (!s) return false;
    CommTimeouts t;
    {
        std::lock_guard guard(impl->lock);
        t = impl->timeouts;
    }
    const int limitMs =
        detail::TotalTimeoutMs(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, size);
    const SerialDeadline deadline = DeadlineAfter(SerialClock::now(), limitMs);
    DWORD sent = 0;
    while (sent < size) {
        ssize_t n;
        int error;
        {
            std::lock_guard guard(impl->lock);
            if (s->closed) return impl->Fail(EBADF);
            n = ::write(s->fd, static_cast<const uint8_t*>(data) + sent, size - sent);
            error = errno;
        }
        if (n > 0) {
            sent += DWORD(n);
            if (written) *written = sent;
            continue;
        }
        if (n < 0 && error == EINTR) continue;
        if (n < 0 && error != EAGAIN) return impl->Fail(error);
        const Wait w = WaitUntil(s->fd, POLLOUT, s->wakeFd, deadline, &error);
        if (w == Wait::Failed) return impl->Fail(error);
        if (w == Wait::Woken) return impl->Fail(EBADF);
        if (w == Wait::TimedOut) break;  // a write time-out is a short write, not an error
    }
    return true;
}

DWORD SerialDevice::LastError() const {
    return m_pImpl->lastError;
}

bool SerialDevice::ClearCommError(DWORD* errors) {
    // Raw mode without parity marking reports no line errors to clear.
    if (errors) *errors = 0;
    return m_pImpl->Current() != nullptr;
}

std::string SerialDevice::HostPath() const {
    std::lock_guard guard(m_pImpl->lock);
    return m_pImpl->hostPath;
}

}  // namespace plat
