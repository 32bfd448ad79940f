// CSimLine: the MCU's end of the serial line on the host. Either a new pseudo-terminal (the
// head unit opens its other end, whose path PtyPath gives) or an existing serial device, both
// raw 8N1 at 115,200 baud. The simulator keeps the pty's other end open itself as well, so
// the line stays up while the head unit closes and reopens its port.
//
// Used by one thread. Read and Write never block: they return 0 when nothing can move now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mcusim {

class CSimLine {
public:
    CSimLine() = default;
    ~CSimLine() { Close(); }
    CSimLine(const CSimLine&) = delete;
    CSimLine& operator=(const CSimLine&) = delete;

    bool OpenPty(std::string& error);
    bool OpenDevice(const std::string& path, std::string& error);
    void Close();

    // The descriptor to wait on for input (-1 when closed).
    int Fd() const { return m_nFd; }
    const std::string& PtyPath() const { return m_strPtyPath; }

    // Bytes read (0 when none are waiting), or -1 on a line error.
    long Read(uint8_t* data, size_t size);
    // Bytes taken (0 when the line is full), or -1 on a line error.
    long Write(const uint8_t* data, size_t size);

private:
    int m_nFd = -1;
    int m_nPeerFd = -1;  // the pty's other end, held open
    std::string m_strPtyPath;
};

}  // namespace mcusim
