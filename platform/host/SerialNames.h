// The host side of target serial names, beyond the public ResolveSerialName: opening a name
// that maps to no host device says once, per port, how to map it.
// Threads: any; the set of reported ports is guarded.
#pragma once

#include <string>

#include "platform/Types.h"

namespace plat::detail {

// ResolveSerialName, and when the name maps to nothing a trace line, the first time for that
// port only, naming the option and the registry value that would map it.
std::string ResolveSerialNameForOpen(WStringView name);

}  // namespace plat::detail
