// A frame handler wired to a recording host, a fresh vehicle state and a mirrored display.
// The host starts installed (RESET 1), hidden, picture-in-picture allowed, car type 13,
// timer type 1, PIP position 1 and a head unit that takes no AUX state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameBuilders.h"
#include "mcu/McuMessages.h"
#include "mcu/MirrorDisplay.h"
#include "mcu/VehicleState.h"
#include "support/RecordingMcuHost.h"

namespace mcutest {

constexpr plat::COLORREF kBack = plat::Rgb(0, 0, 40);
constexpr plat::COLORREF kLit = plat::Rgb(250, 250, 200);

using Calls = std::vector<std::string>;

class McuFixture : public ::testing::Test {
protected:
    McuFixture() {
        display.Create(kBack, kLit);
        host.state.m_nCarType = 13;
        host.state.m_nReset = 1;
        host.state.m_nTimerType = 1;
        host.state.m_nPipPos = 1;
        host.state.m_bPipAllowed = true;
        host.state.m_crBack = kBack;
    }

    void Dispatch(const Bytes& payload) {
        messages.DispatchFrame(payload.data(), int(payload.size()));
    }
    // Puts bytes straight into the shown plane, as earlier frames would have.
    void SetShown(int at, uint8_t value) { display.ShownForWrite()[size_t(at)] = value; }
    uint8_t ShownAt(int at) { return display.Shown()[size_t(at)]; }
    uint32_t CanvasAt(int x, int y) { return display.Canvas().PixelAt(x, y); }

    testsupport::RecordingMcuHost host;
    mcu::VehicleState state;
    mcu::MirrorDisplay display;
    mcu::McuMessages messages{host, state, display};
};

}  // namespace mcutest
