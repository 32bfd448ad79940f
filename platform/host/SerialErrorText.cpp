// The host's serial errors are errno values.
#include <cstring>

#include "platform/Serial.h"

namespace plat {

std::string SerialErrorText(DWORD error) {
    return std::strerror(int(error));
}

}  // namespace plat
