#include "mcu/SerialPort.h"

#include <algorithm>
#include <chrono>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace {

constexpr plat::DWORD kPurgeAll =
    plat::PURGE_TXABORT | plat::PURGE_RXABORT | plat::PURGE_TXCLEAR | plat::PURGE_RXCLEAR;
constexpr plat::DWORD kMaxDword = 0xFFFFFFFF;
// While waiting to reopen, the reader looks this often whether the port was closed.
constexpr uint32_t kReopenPollMs = 20;

}  // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() {
    // The reader ends within one read time-out of the close; no pause is needed here.
    Close();
    m_thread.Join();
}

plat::WString CSerialPort::FormatDeviceName(int port) {
    return port <= kLastShortName ? plat::FormatW("COM%d:", port)
                                  : plat::FormatW("\\\\?\\COM%d:", port);
}

bool CSerialPort::Open(int port, plat::DWORD baud) {
    if (m_bOpen) return true;
    std::lock_guard guard(m_deviceLock);
    m_strDeviceName = FormatDeviceName(port);
    m_nPort = port;
    m_bLost = false;
    if (!m_hDevice.Open(m_strDeviceName)) return false;
    if (!Configure(baud, m_dcb)) {
        // A device that cannot be configured is released, or it would stay held (and
        // unopenable, being exclusive) while the port counts as closed.
        m_hDevice.Close();
        return false;
    }
    m_bOpen = true;
    const std::string name = plat::ToUtf8(m_strDeviceName);
    Capture(CLineCapture::Kind::Open, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    return true;
}

bool CSerialPort::Configure(plat::DWORD baud, plat::Dcb& written) {
    m_hDevice.SetCommMask(plat::EV_RXCHAR);
    m_hDevice.SetupComm(kQueueSize, kQueueSize);
    m_hDevice.Purge(kPurgeAll);
    plat::CommTimeouts timeouts;
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = kReadTimeoutMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 0;
    m_hDevice.SetCommTimeouts(timeouts);

    // Everything not set here keeps the value the driver reported.
    plat::Dcb dcb;
    m_hDevice.GetCommState(dcb);
    dcb.DCBlength = 28;
    dcb.BaudRate = baud;
    dcb.fBinary = true;
    dcb.fParity = false;
    dcb.fOutxCtsFlow = false;
    dcb.fOutxDsrFlow = false;
    dcb.fDtrControl = 0;  // disabled
    dcb.fOutX = false;
    dcb.fInX = false;
    dcb.fNull = false;
    dcb.fRtsControl = 0;  // disabled
    dcb.ByteSize = 8;
    dcb.Parity = 0;    // none
    dcb.StopBits = 0;  // one
    dcb.XonLim = 0;
    dcb.XoffLim = 0;
    if (!m_hDevice.SetCommState(dcb)) return false;
    written = dcb;
    return true;
}

bool CSerialPort::Start(int port, plat::DWORD baud) {
    if (!Open(port, baud)) return false;
    {
        std::lock_guard guard(m_readerLock);
        if (m_bRunning) return true;  // one reader only
    }
    // A reader told to stop may still be finishing its last read.
    m_thread.Join();
    m_hExitEvent.Reset();
    // Set before the thread runs, so that a second Start sees it at once and a clear from
    // outside is never overwritten by the new thread.
    m_bRunning = true;
    m_bReaderInside = true;
    if (!m_thread.Start([this] { ReaderThread(); })) {
        m_bRunning = false;
        m_bReaderInside = false;
        return false;
    }
    return true;
}

bool CSerialPort::StopReader(uint32_t nBoundMs) {
    ClearRunning();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nBoundMs);
    while (m_bReaderInside) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= left.zero()) return false;
        // The exit event only wakes the wait early; the flag decides.
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        m_hExitEvent.Wait(uint32_t(std::min<int64_t>(waitMs, 10)));
    }
    return true;
}

void CSerialPort::Close() {
    if (m_bOpen.exchange(false)) Capture(CLineCapture::Kind::Close, nullptr, 0);
    std::lock_guard guard(m_deviceLock);
    m_bLost = false;
    m_hDevice.SetCommMask(0);
    m_hDevice.Purge(kPurgeAll);
    m_nPort = 0;
    // Wakes a read in flight; the device lets go of the descriptor once that read has left.
    m_hDevice.Close();
}

void CSerialPort::Stop() {
    Close();
    plat::Sleep(kStopPauseMs);
    // Joined rather than waiting for the exit event: the event resets itself on a wait, and a
    // signal left by an earlier reader must not let Stop return while this one still runs.
    m_thread.Join();
}

int CSerialPort::Write(const uint8_t* data, int count) {
    if (!data || count <= 0) return 0;
    plat::DWORD written = 0;
    if (!m_hDevice.Write(data, plat::DWORD(count), &written)) {
        plat::DWORD errors = 0;
        m_hDevice.ClearCommError(&errors);
        return 0;
    }
    if (written > 0) Capture(CLineCapture::Kind::Write, data, written);
    return int(written);
}

int CSerialPort::Read(uint8_t* data, int count) {
    if (!data || count <= 0) return 0;
    plat::DWORD read = 0;
    if (!m_hDevice.Read(data, plat::DWORD(count), &read)) {
        m_bReadFailed = true;
        return 0;
    }
    if (read > 0) Capture(CLineCapture::Kind::Read, data, read);
    return int(read);
}

// Forms of the read time-outs that every serial driver carries out alike (the target's, the
// desktop's and Wine's): a total time-out alone ends a read when its count arrived, and
// interval MAXDWORD alone takes what is there. So the wait is a read of one byte, which ends
// the moment the first byte arrives, and the bytes that came with it are taken at once.
int CSerialPort::ReadWithin(uint8_t* data, int count, plat::DWORD waitMs) {
    if (!data || count <= 0) return 0;
    int n = 0;
    if (waitMs > 0) {
        SetReadTimeouts(0, std::min(waitMs, kMaxDword - 1));
        n = Read(data, 1);
    }
    if (waitMs == 0 || (n == 1 && count > 1)) {
        SetReadTimeouts(kMaxDword, 0);
        n += Read(data + n, count - n);
    }
    SetReadTimeouts(0, kReadTimeoutMs);
    return n;
}

void CSerialPort::SetReadTimeouts(plat::DWORD intervalMs, plat::DWORD totalMs) {
    plat::CommTimeouts timeouts;
    timeouts.ReadIntervalTimeout = intervalMs;
    timeouts.ReadTotalTimeoutConstant = totalMs;
    m_hDevice.SetCommTimeouts(timeouts);
}

bool CSerialPort::KeepReading() {
    if (m_bOpen && m_bRunning) return true;
    // Decided under the lock that Start checks, so that a Start racing with the end of the
    // loop either keeps this reader going or finds it gone, never a reader about to leave.
    std::lock_guard guard(m_readerLock);
    if (m_bOpen && m_bRunning) return true;
    m_bRunning = false;
    return false;
}

void CSerialPort::ReaderThread() {
    uint8_t buffer[kChunkSize];
    m_bReadFailed = false;
    bool bGotAll = false;
    while (KeepReading()) {
        if (m_bLost) {
            TryReopen();
            continue;
        }
        // The pauses around a read pace a line that gives less than asked (an idle line, a
        // read's time-out, a frame cut short). A read that got all it asked for waited for its
        // bytes already: pausing then would only wake the thread twice more per read.
        if (!bGotAll) plat::Sleep(1);
        const int wanted = WantedCount();
        const int count = Read(buffer, wanted);
        // Every count from 1 to the whole buffer is handed on; a full read is data too.
        ISerialDataSink* sink = m_pSink;
        if (count > 0 && sink) sink->OnSerialData(buffer, count);
        // A failed read of an open port: the device is gone. (Close makes reads fail too,
        // but clears the open flag first.)
        if (count == 0 && m_bReadFailed.exchange(false) && m_bOpen) OnDeviceLost();
        bGotAll = count == wanted;
        if (!bGotAll) plat::Sleep(1);
    }
    m_bReaderInside = false;
    m_hExitEvent.Set();
}

// The bytes the sink waits for, so that the read returns as they arrive rather than after
// its time-out; the whole buffer without a sink. Never 0, never more than the buffer.
int CSerialPort::WantedCount() const {
    ISerialDataSink* sink = m_pSink;
    if (!sink) return m_nChunkSize;
    return std::clamp(sink->WantedCount(m_nChunkSize), 1, m_nChunkSize);
}

void CSerialPort::OnDeviceLost() {
    std::lock_guard guard(m_deviceLock);
    if (!m_bOpen) return;
    plat::TraceF("serial port lost (error %u); reopening every %u ms", unsigned(LastError()),
                 unsigned(kReopenIntervalMs));
    // Released, so that the device can come back under the same name.
    m_hDevice.Close();
    m_bLost = true;
}

void CSerialPort::TryReopen() {
    for (uint32_t waited = 0; waited < kReopenIntervalMs; waited += kReopenPollMs) {
        if (!KeepReading()) return;
        plat::Sleep(kReopenPollMs);
    }
    std::lock_guard guard(m_deviceLock);
    if (!m_bOpen || !m_bLost) return;
    plat::Dcb dcb;
    if (!m_hDevice.Open(m_strDeviceName)) return;
    // The rate of the open that found the device (it is reopened only after one).
    if (!Configure(m_dcb.BaudRate, dcb)) {
        m_hDevice.Close();
        return;
    }
    m_bReadFailed = false;
    m_bLost = false;
    plat::Trace("serial port reopened");
}
