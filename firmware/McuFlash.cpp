#include "firmware/McuFlash.h"

namespace firmware {

namespace {

struct FlashRegion {
    McuFamily family;
    uint32_t nStart;
    uint32_t nEnd;  // one past the last byte
};

constexpr FlashRegion kFlashRegions[] = {
    {McuFamily::kMips, 0x1D000000, 0x1D500000},     // program flash, the verification window
    {McuFamily::kMips, 0x1FC00000, 0x1FC80000},     // boot flash and configuration words
    {McuFamily::kCortexM, 0x08007000, 0x08100000},  // application flash above the bootloader
};

constexpr uint32_t kMipsPhysicalMask = 0x1FFFFFFF;

}  // namespace

bool InMcuFlash(McuFamily family, uint32_t nAddress, uint32_t nCount) {
    if (family == McuFamily::kAny) return true;
    const uint64_t nStart = family == McuFamily::kMips ? nAddress & kMipsPhysicalMask : nAddress;
    const uint64_t nEnd = nStart + nCount;
    for (const FlashRegion& region : kFlashRegions)
        if (region.family == family && nStart >= region.nStart && nEnd <= region.nEnd) return true;
    return false;
}

}  // namespace firmware
