// Internal to the platform layer: state the host backend sets at start-up and the portable
// code reads (where the per-desktop runtime folder is). Empty before InitHost, so unit tests
// run in one process without any cross-process machinery.
#pragma once

#include <cstdint>
#include <string>

namespace plat::detail {

const std::string& RuntimeDir();
void SetRuntimeDir(const std::string& dir);
// The id of this process, carried in the upper half of its window handles.
uint32_t ProcessId();

}  // namespace plat::detail
