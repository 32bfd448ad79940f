// Internal to the platform layer: resources the linker put into the program itself, asked for
// by FindResource when nothing was registered under that type and id. The Win32 backend reads
// the executable's resource section (resources/trip.rc); the Linux host has none.
#pragma once

#include <string_view>

#include "platform/Types.h"

namespace plat::detail {

std::string_view FindLinkedResource(WStringView type, int id);

}  // namespace plat::detail
