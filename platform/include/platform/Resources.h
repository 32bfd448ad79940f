// Resources linked into the program, found by type name and numeric id as the target's
// FindResource, LoadResource and LockResource find them.
//
// The Win32 backend reads the program's own resource section. The Linux host backend has no
// resource section: there the build compiles the same data into the program as sources of
// their own (firmware/FirmwareResources.h), and this finds nothing.
//
// Threads: any; the bytes stay valid for the life of the process. Nothing blocks.
#pragma once

#include <string_view>

#include "platform/Types.h"

namespace plat {

// The resource's bytes, or an empty view when the program has none of that type and id.
std::string_view FindProgramResource(WStringView type, int id);

}  // namespace plat
