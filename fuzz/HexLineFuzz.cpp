// The Intel HEX line parser on arbitrary bytes, with destinations of every small size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "firmware/HexRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    uint8_t dest[300];
    for (size_t capacity : {size_t(0), size_t(5), size_t(21), sizeof dest}) {
        firmware::HexError error{};
        firmware::ParseHexLine(line, dest, capacity, error);
    }
    return 0;
}
