// Internal to the platform layer: the real clock each backend provides (the system's tick
// count, its sleep and its local time), used whenever no other clock is installed.
#pragma once

#include "platform/Clock.h"

namespace plat::detail {

IClock& RealClock();

}  // namespace plat::detail
