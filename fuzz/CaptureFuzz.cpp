// A capture of the serial line as the simulated MCU's replay reads it (docs/capture-format.md):
// the whole file checked, then its reads played through the replay's clock, the line taking a
// few bytes at a time as the input's own lengths say.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mcusim/CaptureReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    mcusim::LoadedCapture capture;
    size_t offset = 0;
    std::string error;
    if (!mcusim::ParseCapture(file, capture, offset, error)) {
        if (offset > size) std::abort();  // an offset names a byte of the file
        return 0;
    }
    const double speed = size ? 0.5 + data[0] % 8 : 1.0;
    mcusim::CCaptureReplay replay(std::move(capture.chunks), speed);
    replay.Arm(0xFFFFFF00u);  // across the tick count's wrap
    uint32_t now = 0xFFFFFF00u;
    for (int steps = 0; steps < 100000 && !replay.Finished(); ++steps) {
        size_t count = 0;
        if (replay.Due(now, count)) {
            replay.Sent(count ? 1 + (count - 1) % 7 : 0);
        } else {
            const uint32_t wait = replay.NextDueIn(now);
            if (wait == UINT32_MAX) std::abort();  // armed and unfinished: something is due
            now += wait ? wait : 1;
        }
    }
    return 0;
}
