// Test fixture: the simulated MCU wired to the head unit's own receive path on the virtual
// clock. Every millisecond the simulator ticks, what it writes reaches the frame accumulator
// as one read, the accumulator hands the newest frame to the MCU message handling, and the
// commands that handling sends (acknowledgements, (5, 2), the start command) go back to the
// simulator. Timer 6 and timer 100 are stood in for by re-arming status handling on time.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "mcu/FrameAccumulator.h"
#include "mcu/McuMessages.h"
#include "mcu/MirrorDisplay.h"
#include "mcu/VehicleState.h"
#include "mcusim/McuSim.h"
#include "platform/Clock.h"
#include "platform/Sync.h"
#include "support/RecordingMcuHost.h"

namespace simtest {

// The trip window as frame handling sees it, sending its commands back down the line.
class LoopbackHost : public testsupport::RecordingMcuHost {
public:
    std::vector<uint8_t> toMcu;
    bool bAcknowledge = true;  // false: the acknowledgements are lost on the way
    uint32_t nRearmAt = 0;
    bool bRearmPending = false;

    void SendCommand(uint8_t command, uint8_t value) override {
        RecordingMcuHost::SendCommand(command, value);
        if (command == 5 && value == 6 && !bAcknowledge) return;
        toMcu.insert(toMcu.end(), {0xCA, command, value, 0xCF});
    }
    void SendStart() override {
        RecordingMcuHost::SendStart();
        toMcu.insert(toMcu.end(), {0xCA, 6, 0, 0xCF});
    }
    void RequestSetTimer(mcu::McuTimer timer, uint32_t periodMs) override {
        RecordingMcuHost::RequestSetTimer(timer, periodMs);
        // Timer 6 routes the event and starts timer 100 with 10 ms; timer 100 re-arms.
        const uint32_t delay = timer == mcu::kRouteStatusTimer   ? periodMs + 10
                               : timer == mcu::kRearmStatusTimer ? periodMs
                                                                 : 0;
        if (!delay) return;
        nRearmAt = plat::GetTickCount() + delay;
        bRearmPending = true;
    }
    bool Called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

class FrameSink : public mcu::IFrameHost {
public:
    explicit FrameSink(mcu::McuMessages& messages) : m_messages(messages) {}
    void DispatchFrame(const uint8_t* payload, int32_t length) override {
        m_messages.DispatchFrame(payload, length);
    }
    int32_t ForNavi() override { return 0; }
    bool IsShown() override { return false; }
    void OnFirstData() override {}

private:
    mcu::McuMessages& m_messages;
};

class SimLoopback {
public:
    plat::VirtualClock clock{1000};
    plat::ScopedClock scoped{clock};
    mcusim::SimOptions options;
    mcusim::FaultOptions faults;
    std::vector<std::string> log;

    LoopbackHost host;
    mcu::VehicleState state;
    mcu::MirrorDisplay display;
    mcu::McuMessages messages{host, state, display};
    std::atomic<bool> portChecked{false};
    FrameSink sink{messages};
    mcu::CFrameAccumulator accumulator{sink, {portChecked, state.m_bStatusArmed}};

    std::unique_ptr<mcusim::CWireOutput> output;
    std::unique_ptr<mcusim::CMcuSim> sim;
    uint64_t nBytesOnLine = 0;

    // Builds the simulator from `options` and `faults` and the receiver for its car.
    void Start() {
        output = std::make_unique<mcusim::CWireOutput>(faults);
        sim = std::make_unique<mcusim::CMcuSim>(
            options, *output, [this](const std::string& line) { log.push_back(line); });
        host.state.m_nReset = 1;
        host.state.m_nCarType = options.car.carType;
        host.state.m_nCarYear = options.car.carYear;
        host.state.m_nMcuType = options.car.mcuType;
        host.state.m_bPipAllowed = true;
        accumulator.Allocate();
        display.Create(0x000000, 0xFFFFFF);
    }

    // The head unit sends the start command, as window initialisation does.
    void SendStart() { host.SendStart(); }

    void Pump(uint32_t ms) {
        for (uint32_t i = 0; i < ms; ++i) {
            clock.Advance(1);
            if (host.bRearmPending && plat::TickReached(clock.TickCount(), host.nRearmAt)) {
                host.bRearmPending = false;
                state.m_bStatusArmed = true;
            }
            Deliver();
            sim->Tick();
            std::vector<uint8_t> chunk;
            output->Flush(clock.TickCount(), [&](const uint8_t* data, size_t n) {
                chunk.insert(chunk.end(), data, data + n);
                return long(n);
            });
            nBytesOnLine += chunk.size();
            if (!chunk.empty()) accumulator.OnSerialData(chunk.data(), int32_t(chunk.size()));
            Deliver();
        }
    }

    // Whether the head unit's shown plane holds `picture`.
    bool HeadUnitShows(const mcusim::CPagePicture& picture) {
        plat::MutexLock lock(display.Mutex());
        const mcu::ShownPlane shown = display.Shown();
        return std::equal(shown.begin(), shown.end(), picture.Data());
    }

private:
    void Deliver() {
        if (host.toMcu.empty()) return;
        std::vector<uint8_t> bytes;
        bytes.swap(host.toMcu);
        sim->OnReceived(bytes.data(), bytes.size());
    }
};

}  // namespace simtest
