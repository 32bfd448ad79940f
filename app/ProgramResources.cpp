#include "app/ProgramResources.h"

#include <cstddef>
#include <mutex>
#include <string_view>

#include "app/TripIds.h"
#include "platform/Resources.h"

// The picture of resources/trip_icon_128.png, compiled in by the build; empty when the build
// links it as the program's icon resource instead, where the platform finds it by itself.
extern const unsigned char kTripIcon128[];
extern const std::size_t kTripIcon128_SIZE;

void RegisterProgramResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (kTripIcon128_SIZE == 0) return;
        plat::RegisterResource(
            u"ICON", trip::kIdAppIcon,
            std::string_view(reinterpret_cast<const char*>(kTripIcon128), kTripIcon128_SIZE));
    });
}
