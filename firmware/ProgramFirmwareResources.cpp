// The "FIRMWARE" resources of a program that links them as resources (the Windows build,
// resources/trip.rc): found through the platform layer. The host build compiles a generated
// source in place of this file.
#include "firmware/FirmwareResources.h"
#include "platform/Resources.h"

namespace firmware {

std::string_view FindFirmwareResource(int nResourceId) {
    return plat::FindResource(u"FIRMWARE", nResourceId);
}

}  // namespace firmware
