// Which head unit is simulated: vendor, model and series codes, and how the trip program
// finds out (the PRODUCT_TYPE setting, or the makers' registry markers). Apply writes that
// into the device root before the trip program starts.
#pragma once

#include <string>

namespace husim {

enum class Detection { kSettings, kRegistry };

struct Profile {
    int vendor = 0;  // 0 to 7
    int model = 0;   // 0 to 9
    int series = 0;  // 0 to 9
    Detection detection = Detection::kSettings;
};

// The PRODUCT_TYPE value naming the profile (0 means: detect from the registry).
int ProductType(const Profile& profile);
// Empty when the profile can be told to the trip program, else why not.
std::string CheckProfile(const Profile& profile);

// Writes PRODUCT_TYPE into DEVICE_ROOT/Trip/Q9info.txt (other lines are kept), or the maker's
// marker keys into the device root's registry and PRODUCT_TYPE=0. False with `error` set when
// a file cannot be written.
bool ApplyProfile(const Profile& profile, const std::string& deviceRoot, std::string& error);

}  // namespace husim
