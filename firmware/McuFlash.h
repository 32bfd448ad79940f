// The flash each MCU family has for an application image: where the data of an image meant
// for it may lie. An image with data elsewhere is refused whole before the MCU hears of it (it
// could only be a wrong or damaged image, and one of any size would be streamed record by
// record).
//
// Threads: any. Nothing blocks.
#pragma once

#include <cstdint>

namespace firmware {

enum class McuFamily : uint8_t {
    kAny,      // no flash known: every address is taken (the installer's report)
    kMips,     // 32-bit MIPS-class: program flash and boot flash, physical addresses
    kCortexM,  // Cortex-M-class: application flash above its bootloader
};

// Whether `nCount` bytes from `nAddress` lie wholly in one flash region of `family`. MIPS-class
// addresses are taken as physical (the cached and uncached views, bit 29 and up, are the same
// flash).
bool InMcuFlash(McuFamily family, uint32_t nAddress, uint32_t nCount);

}  // namespace firmware
