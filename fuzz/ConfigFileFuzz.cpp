// A whole settings file as start-up reads it, from memory: line reads of the file's buffer
// size, the key table, the apply request and the car types that hide the port status.
#include <cstddef>
#include <cstdint>
#include <string>

#include "headunit/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    headunit::Config config;
    headunit::LoadConfigBytes(config, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
