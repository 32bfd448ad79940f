// The port check of timer 25: opens the MCU port and verifies that frames arrive, retrying
// every 500 ms up to the try limit (every 2 s without limit in navigation mode 1). A plain
// function over the trip window's state and a small host interface, so it runs in tests with
// a fake port and the virtual clock.
//
// Threads: the window thread only (it is a timer handler).
#pragma once

#include <atomic>
#include <cstdint>

// The port check's state on the trip window.
struct PortCheck {
    std::atomic<bool> m_bPortChecked{false};  // also set by the reader thread
    int32_t m_nPortTries = 0;
    int32_t m_nPortTryLimit = 15;
};

class IPortCheckHost {
public:
    virtual ~IPortCheckHost() = default;
    virtual bool IsPortOpen() = 0;
    virtual bool OpenPort() = 0;   // open only, no reader
    virtual bool StartPort() = 0;  // open and start the reader
    virtual void ClosePort() = 0;
    virtual void StartCheckTimer(uint32_t periodMs) = 0;
    virtual int32_t Reset() = 0;
    virtual int32_t ForNavi() = 0;
    // Clears the apply request if set and reports whether it was set.
    virtual bool TakeApplyCarTypeRequest() = 0;
    virtual void ApplySelectedCarType() = 0;
    // Sets the MCU version to 0 and checks it against the expected firmware, which starts the
    // firmware installation when needed.
    virtual void CheckFirmwareAfterOpen() = 0;
};

// One run of timer 25 (the caller has already stopped the timer).
void RunPortCheck(PortCheck& state, IPortCheckHost& host);
