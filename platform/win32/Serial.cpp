// Serial ports on Win32: "COMn:" opens \\.\COMn with CreateFileW, configured through the DCB
// and the time-outs. A name mapped by an override or the registry (Serial.h) opens the
// device path given there instead.
//
// The time-outs the system sets are given to the port as they are, and a read is one ReadFile
// of the count asked for: it ends as those time-outs say, as on the target. (Wine carries out
// the forms the system uses alike: a total time-out alone, an interval, and interval MAXDWORD
// alone; it does not return early for MAXDWORD with a total, so the system does not use that.)
//
// Each open is a Session holding the handle; calls hold the session by a shared pointer while
// they use it, so Close never waits for a read in flight (which ends within its time-out) and
// the handle is closed when the last call has left.
#include "platform/Serial.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "win32/Wide.h"

namespace plat {

namespace {

COMMTIMEOUTS ToWin32(const CommTimeouts& t) {
    COMMTIMEOUTS w{};
    w.ReadIntervalTimeout = t.ReadIntervalTimeout;
    w.ReadTotalTimeoutMultiplier = t.ReadTotalTimeoutMultiplier;
    w.ReadTotalTimeoutConstant = t.ReadTotalTimeoutConstant;
    w.WriteTotalTimeoutMultiplier = t.WriteTotalTimeoutMultiplier;
    w.WriteTotalTimeoutConstant = t.WriteTotalTimeoutConstant;
    return w;
}

::DCB ToWin32(const Dcb& d, const ::DCB& base) {
    ::DCB w = base;
    w.DCBlength = sizeof w;
    w.BaudRate = d.BaudRate;
    w.fBinary = d.fBinary;
    w.fParity = d.fParity;
    w.fOutxCtsFlow = d.fOutxCtsFlow;
    w.fOutxDsrFlow = d.fOutxDsrFlow;
    w.fDtrControl = d.fDtrControl & 3;
    w.fDsrSensitivity = d.fDsrSensitivity;
    w.fTXContinueOnXoff = d.fTXContinueOnXoff;
    w.fOutX = d.fOutX;
    w.fInX = d.fInX;
    w.fErrorChar = d.fErrorChar;
    w.fNull = d.fNull;
    w.fRtsControl = d.fRtsControl & 3;
    w.fAbortOnError = d.fAbortOnError;
    w.XonLim = d.XonLim;
    w.XoffLim = d.XoffLim;
    w.ByteSize = d.ByteSize;
    w.Parity = d.Parity;
    w.StopBits = d.StopBits;
    w.XonChar = d.XonChar, w.XoffChar = d.XoffChar, w.ErrorChar = d.ErrorChar;
    w.EofChar = d.EofChar, w.EvtChar = d.EvtChar;
    return w;
}

Dcb FromWin32(const ::DCB& w) {
    Dcb d;
    d.BaudRate = w.BaudRate;
    d.fBinary = w.fBinary;
    d.fParity = w.fParity;
    d.fOutxCtsFlow = w.fOutxCtsFlow;
    d.fOutxDsrFlow = w.fOutxDsrFlow;
    d.fDtrControl = uint8_t(w.fDtrControl);
    d.fDsrSensitivity = w.fDsrSensitivity;
    d.fTXContinueOnXoff = w.fTXContinueOnXoff;
    d.fOutX = w.fOutX;
    d.fInX = w.fInX;
    d.fErrorChar = w.fErrorChar;
    d.fNull = w.fNull;
    d.fRtsControl = uint8_t(w.fRtsControl);
    d.fAbortOnError = w.fAbortOnError;
    d.XonLim = w.XonLim;
    d.XoffLim = w.XoffLim;
    d.ByteSize = w.ByteSize;
    d.Parity = w.Parity;
    d.StopBits = w.StopBits;
    d.XonChar = w.XonChar, d.XoffChar = w.XoffChar, d.ErrorChar = w.ErrorChar;
    d.EofChar = w.EofChar, d.EvtChar = w.EvtChar;
    return d;
}

// The port number of "COMn:" / "\\?\COMn:", or -1.
int PortNumber(WStringView name) {
    if (name.substr(0, 4) == u"\\\\?\\") name.remove_prefix(4);
    if (name.size() < 4 || (name[0] | 0x20) != u'c' || (name[1] | 0x20) != u'o' ||
        (name[2] | 0x20) != u'm')
        return -1;
    name.remove_prefix(3);
    if (!name.empty() && name.back() == u':') name.remove_suffix(1);
    if (name.empty() || name.size() > 4) return -1;
    int port = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') return -1;
        port = port * 10 + (c - u'0');
    }
    return port;
}

}  // namespace

struct SerialDevice::Impl {
    struct Session {
        win32::ScopedHandle handle;
        std::atomic<bool> closed{false};
    };

    std::mutex lock;
    std::shared_ptr<Session> session;
    std::string hostPath;
    std::atomic<DWORD> lastError{0};

    std::shared_ptr<Session> Current() {
        std::lock_guard guard(lock);
        if (!session) lastError = ERROR_INVALID_HANDLE;
        return session;
    }
    bool Fail() {
        lastError = ::GetLastError();
        return false;
    }
};

SerialDevice::SerialDevice() : m_pImpl(std::make_shared<Impl>()) {}

SerialDevice::~SerialDevice() {
    Close();
}

bool SerialDevice::Open(WStringView name) {
    Close();
    Impl& d = *m_pImpl;
    std::string path = ResolveSerialName(name);
    const int port = PortNumber(name);
    if (path.empty() && port >= 0) path = "\\\\.\\COM" + std::to_string(port);
    if (path.empty()) {
        d.lastError = ERROR_FILE_NOT_FOUND;
        return false;
    }
    auto s = std::make_shared<Impl::Session>();
    s->handle.Reset(::CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!s->handle.IsValid()) return d.Fail();
    std::lock_guard guard(d.lock);
    d.session = std::move(s);
    d.hostPath = path;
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
    }
    if (s) s->closed = true;  // the handle goes with the last call that holds the session
}

bool SerialDevice::SetCommMask(DWORD mask) {
    auto s = m_pImpl->Current();
    return s && (::SetCommMask(s->handle.Get(), mask) || m_pImpl->Fail());
}

bool SerialDevice::SetupComm(DWORD inQueue, DWORD outQueue) {
    auto s = m_pImpl->Current();
    return s && (::SetupComm(s->handle.Get(), inQueue, outQueue) || m_pImpl->Fail());
}

bool SerialDevice::Purge(DWORD flags) {
    auto s = m_pImpl->Current();
    return s && (::PurgeComm(s->handle.Get(), flags) || m_pImpl->Fail());
}

bool SerialDevice::SetCommTimeouts(const CommTimeouts& timeouts) {
    auto s = m_pImpl->Current();
    COMMTIMEOUTS w = ToWin32(timeouts);
    if (!s) return false;
    return ::SetCommTimeouts(s->handle.Get(), &w) || m_pImpl->Fail();
}

bool SerialDevice::GetCommState(Dcb& dcb) {
    auto s = m_pImpl->Current();
    ::DCB w{};
    w.DCBlength = sizeof w;
    if (!s || !::GetCommState(s->handle.Get(), &w)) return s && m_pImpl->Fail();
    dcb = FromWin32(w);
    return true;
}

bool SerialDevice::SetCommState(const Dcb& dcb) {
    auto s = m_pImpl->Current();
    ::DCB w{};
    w.DCBlength = sizeof w;
    if (!s || !::GetCommState(s->handle.Get(), &w)) return s && m_pImpl->Fail();
    w = ToWin32(dcb, w);
    return ::SetCommState(s->handle.Get(), &w) || m_pImpl->Fail();
}

bool SerialDevice::Read(void* data, DWORD size, DWORD* read) {
    const std::shared_ptr<Impl> impl = m_pImpl;  // outlives this call
    if (read) *read = 0;
    auto s = impl->Current();
    if (!s || s->closed) return false;
    ::DWORD got = 0;
    if (!::ReadFile(s->handle.Get(), data, size, &got, nullptr)) return impl->Fail();
    if (s->closed) {
        impl->lastError = ERROR_INVALID_HANDLE;
        return false;
    }
    if (read) *read = got;
    return true;
}

bool SerialDevice::Write(const void* data, DWORD size, DWORD* written) {
    const std::shared_ptr<Impl> impl = m_pImpl;
    if (written) *written = 0;
    auto s = impl->Current();
    if (!s || s->closed) return false;
    ::DWORD put = 0;
    if (!::WriteFile(s->handle.Get(), data, size, &put, nullptr)) return impl->Fail();
    if (written) *written = put;
    return true;
}

DWORD SerialDevice::LastError() const {
    return m_pImpl->lastError;
}

bool SerialDevice::ClearCommError(DWORD* errors) {
    auto s = m_pImpl->Current();
    ::DWORD e = 0;
    if (!s) return false;
    if (!::ClearCommError(s->handle.Get(), &e, nullptr)) e = 0;  // a pty under Wine has none
    if (errors) *errors = e;
    return true;
}

std::string SerialDevice::HostPath() const {
    std::lock_guard guard(m_pImpl->lock);
    return m_pImpl->hostPath;
}

}  // namespace plat
