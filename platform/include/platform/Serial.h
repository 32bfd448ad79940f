// Serial devices opened by the target's names "COM%d:" and "\\?\COM%d:". A name maps to a host
// device path (a tty or pty) through the registry key HKLM\Software\TripHost\Ports, value
// "COMn" (for example "COM2" = "/dev/pts/3"), or an override set at start-up. The device runs
// raw 8N1 at the configured baud.
//
// Threads: one thread may block in Read while another writes or closes. Close never waits for
// a read in flight; the host descriptor is released only once no read is in flight, so it can
// never be reused under a reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Types.h"

namespace plat {

// The target's serial configuration record (only the fields the system uses).
struct Dcb {
    DWORD DCBlength = 28;
    DWORD BaudRate = 9600;
    bool fBinary = true;
    bool fParity = false;
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    uint8_t fDtrControl = 0;  // 0 disabled, 1 enabled, 2 handshake
    bool fDsrSensitivity = false;
    bool fTXContinueOnXoff = false;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    uint8_t fRtsControl = 0;  // 0 disabled, 1 enabled, 2 handshake, 3 toggle
    bool fAbortOnError = false;
    uint16_t XonLim = 0;
    uint16_t XoffLim = 0;
    uint8_t ByteSize = 8;
    uint8_t Parity = 0;    // 0 none
    uint8_t StopBits = 0;  // 0 one stop bit
    char XonChar = 0x11, XoffChar = 0x13, ErrorChar = 0, EofChar = 0, EvtChar = 0;
};

struct CommTimeouts {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

enum : DWORD { EV_RXCHAR = 0x0001 };
enum : DWORD { PURGE_TXABORT = 0x1, PURGE_RXABORT = 0x2, PURGE_TXCLEAR = 0x4, PURGE_RXCLEAR = 0x8 };

class SerialDevice {
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    bool Open(WStringView name);
    bool IsOpen() const;
    void Close();

    bool SetCommMask(DWORD mask);
    bool SetupComm(DWORD inQueue, DWORD outQueue);
    bool Purge(DWORD flags);
    bool SetCommTimeouts(const CommTimeouts& timeouts);
    bool GetCommState(Dcb& dcb);
    bool SetCommState(const Dcb& dcb);

    // Waits as the read time-outs say, as the target's ReadFile does: with interval MAXDWORD
    // and no totals it takes what is there; with interval MAXDWORD and a total it returns
    // with the first bytes, or none after the total; otherwise it returns once `size` bytes
    // arrived, after the total (multiplier x size + constant) with what arrived, or once
    // the interval passed between bytes after the first. False on a device error or when
    // closed (at once, also for a read in flight when Close is called). A line whose far end
    // has hung up fails with EIO only after the time-out, so that a caller that retries does
    // not spin; bytes that came before the hang-up are returned first.
    bool Read(void* data, DWORD size, DWORD* read);
    // Blocks until every byte is taken, the write total time-out ends (a short count, still
    // true) or the device is closed.
    bool Write(const void* data, DWORD size, DWORD* written);
    // The host errno of the last failure (ENOENT for a name that is not mapped, EBUSY when
    // the device is open elsewhere, EBADF when closed, EINVAL for a configuration the host
    // cannot do).
    DWORD LastError() const;
    bool ClearCommError(DWORD* errors);

    // The host path the last Open resolved to (for traces).
    std::string HostPath() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_pImpl;
};

// The system's wording of a serial device's LastError, for traces ("Device or resource busy").
std::string SerialErrorText(DWORD error);

// The host path a target serial name maps to, or empty when it is not mapped.
std::string ResolveSerialName(WStringView name);
// Maps port n to a host path for this process, before the registry mapping; an empty path
// removes the override.
void SetSerialOverride(int port, const std::string& hostPath);

}  // namespace plat
