// The settings file's line parser on arbitrary text (UTF-8 turned into UTF-16 as the file's
// text stream does).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "headunit/ConfigLine.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const plat::WString line =
        plat::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    headunit::ParseConfigLine(line);
    headunit::ParseConfigValue(line);
    return 0;
}
