// What the trace says when the MCU port cannot be opened: the target's port name, the host
// device that stands for it and the system's reason, so that a person can mend the mapping or
// free the device. The same failure again (the port check retries every 500 ms) is not
// repeated; a new reason is traced.
//
// Threads: the window thread only.
#pragma once

#include <string>

#include "platform/Types.h"

// "port COM2 (host device /dev/ttyUSB0) cannot be opened: Device or resource busy"; without a
// host device: "port COM2 cannot be opened: no host device stands for it (--port-map 2=DEVICE)".
std::string DescribePortFailure(int port, const std::string& hostPath, const std::string& reason);

class CPortFailureNote {
public:
    // Traces the failure of the last open of `port` with the device's error, unless it is the
    // one traced last.
    void Trace(int port, plat::DWORD error);
    // The port opened: the next failure is traced again.
    void Clear() { m_strLast.clear(); }

private:
    std::string m_strLast;
};
