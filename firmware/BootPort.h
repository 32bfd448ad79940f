// The serial line as the bootloader link reaches it: a bounded read and a plain write. The
// trip window wraps its serial port in BootPortOf; tests put a scripted line or a pty behind
// the same two calls.
//
// Threads: the link thread reads and writes; nothing else touches the port while the
// bootloader is active. Read blocks up to the wait it is given, Write until the device took
// the bytes.
#pragma once

#include <cstdint>

namespace firmware {

class IBootPort {
public:
    virtual ~IBootPort() = default;
    // Up to `count` bytes as soon as some arrived; 0 after `nWaitMs` (0: only what has
    // already arrived) or on failure.
    virtual int Read(uint8_t* pData, int count, uint32_t nWaitMs) = 0;
    // The number of bytes the device took, 0 on failure.
    virtual int Write(const uint8_t* pData, int count) = 0;
};

// Adapts any port with `int ReadWithin(uint8_t*, int, DWORD)` and `int Write(const uint8_t*,
// int)`.
template <class Port>
class BootPortOf final : public IBootPort {
public:
    explicit BootPortOf(Port& port) : m_port(port) {}
    int Read(uint8_t* pData, int count, uint32_t nWaitMs) override {
        return m_port.ReadWithin(pData, count, nWaitMs);
    }
    int Write(const uint8_t* pData, int count) override { return m_port.Write(pData, count); }

private:
    Port& m_port;
};

}  // namespace firmware
