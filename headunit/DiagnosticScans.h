// The diagnostic scans of the hidden "check" command: which car types' display fingerprints
// match the shown plane right now. Three scans (media and AUX-input screens, pop-up screens
// such as a phone call, AUX input), each writing one trace line naming the matching car types
// with the current model year and MCU type. They change no state.
//
// Any thread; the caller holds "BUFFER_MUTEX" for the whole call, as the reader thread writes
// the plane. Nothing else blocks.
#pragma once

#include <string>
#include <vector>

#include "mcu/CarSelect.h"
#include "mcu/ScreenGeometry.h"

namespace headunit {

// The trace lines of the three scans, in order.
std::vector<std::string> DiagnosticScanLines(const mcu::CarModel& model, mcu::ShownPlane shown);
// Writes those lines to the debug trace.
void RunDiagnosticScans(const mcu::CarModel& model, mcu::ShownPlane shown);

}  // namespace headunit
