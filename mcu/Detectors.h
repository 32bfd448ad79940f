// The display detectors: fingerprints of a few bytes of the shown plane that recognise
// car-specific states of the mirrored display, chosen by the car model.
//   - pop-up detector: the picture asks for the window to pop up as picture-in-picture;
//   - media-screen detector: a media screen is shown (keeps picture-in-picture from hiding);
//   - AUX detector: the car's audio is on its AUX input;
//   - idle rule: the display shows nothing of interest, for the car types with a rule.
//
// Pure functions over the plane; any thread, with the caller holding "BUFFER_MUTEX" while the
// plane is shared. A car model no table row names (a car type outside 0..70 included) gets
// false, and the idle rule gives the frame's own idle flag.
#pragma once

#include <cstdint>

#include "mcu/CarSelect.h"
#include "mcu/ScreenGeometry.h"

namespace mcu {

bool DetectPopup(const CarModel& model, ShownPlane shown);
bool DetectMediaScreen(const CarModel& model, ShownPlane shown);
bool DetectAux(const CarModel& model, ShownPlane shown);

// The idle value of a screen frame: from the picture for the car types with a rule of their
// own, otherwise `frameIdle` (byte 8 of the frame).
bool IdleByRule(const CarModel& model, ShownPlane shown, bool frameIdle);

// Car types whose screen frames carry the AUX state in byte 2 (the firmware version byte)
// instead of the AUX detector.
bool AuxInVersionByte(int32_t carType);

}  // namespace mcu
