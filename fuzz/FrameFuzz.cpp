// Received bytes through the accumulator into the message handling and the mirror, as the
// reader thread hands them on, in chunks whose sizes come from the input itself; after each
// chunk, the count the reader's next read would ask for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mcu/FrameAccumulator.h"
#include "mcu/McuMessages.h"
#include "mcu/MirrorDisplay.h"
#include "mcu/NullMcuHost.h"
#include "mcu/VehicleState.h"

namespace {

// The trip window reduced to nothing: every request is accepted and dropped, and frames go
// straight on to the message handling.
struct NullHost final : mcu::NullMcuHost, mcu::IFrameHost {
    void DispatchFrame(const uint8_t* payload, int32_t length) override {
        if (messages) messages->DispatchFrame(payload, length);
    }
    int32_t ForNavi() override { return 1; }
    bool IsShown() override { return false; }
    void OnFirstData() override {}
    mcu::McuMessages* messages = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NullHost host;
    static mcu::VehicleState vehicle;
    static mcu::MirrorDisplay mirror;
    static bool created = mirror.Create(0, 0xFFFFFF);
    static mcu::McuMessages messages(host, vehicle, mirror);
    static std::atomic<bool> portChecked{false};
    static mcu::CFrameAccumulator frames(host, {portChecked, vehicle.m_bStatusArmed});
    static bool allocated = frames.Allocate();
    (void)created, (void)allocated;
    host.messages = &messages;
    // The first byte picks the car type the frames are read for; the rest arrive in chunks.
    host.state.m_nCarType = size ? int32_t(data[0]) - 64 : 13;
    host.state.m_nReset = 1;
    size_t at = size ? 1 : 0;
    while (at < size) {
        const size_t chunk = 1 + data[at] % 97;
        const size_t n = chunk < size - at ? chunk : size - at;
        frames.OnSerialData(data + at, int32_t(n));
        at += n;
        // What the reader would ask for next stays within its buffer, whatever the length
        // fields held.
        const int32_t wanted = frames.WantedCount(16384);
        if (wanted < 1 || wanted > 16384) std::abort();
    }
    return 0;
}
