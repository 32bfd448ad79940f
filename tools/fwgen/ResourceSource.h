// Writes the stand-in images as a C++ source file that defines
// firmware::FindFirmwareResource, the program's "FIRMWARE" resources on the host. The target
// links its images as program resources; here the build compiles this file into the program.
//
// Threads: any. Nothing blocks.
#pragma once

#include <string>

namespace fwgen {

std::string MakeResourceSource();

}  // namespace fwgen
