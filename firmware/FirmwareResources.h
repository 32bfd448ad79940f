// The program's "FIRMWARE" resources: the Intel HEX text of each MCU firmware image by
// resource id. On the host the build generates the definition from the stand-in images of
// tools/fwgen and compiles it into the program.
//
// Threads: any; the texts are constant for the life of the process. Nothing blocks.
#pragma once

#include <string_view>

namespace firmware {

// The whole text of the resource, or an empty view when there is none with that id.
std::string_view FindFirmwareResource(int nResourceId);

}  // namespace firmware
