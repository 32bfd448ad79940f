// The stand-in firmware images the build carries in place of the real MCU firmware, which is
// supplied with the product and not available here. One row per "FIRMWARE" resource: its id,
// file name, the version the catalogue expects for it, the MCU family and how much program
// flash it fills. The images are made from these rows alone, so the output never changes
// between runs or machines.
//
// Threads: any; the table is constant. Nothing blocks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fwgen {

enum class McuFamily {
    Mips,     // program flash at 0x1D000000, boot flash at 0x1FC00000
    CortexM,  // flash from 0x08007000 (above the MCU's own bootloader)
};

struct StandInImage {
    int nResourceId;
    const char* pszFileName;
    uint16_t nVersion;  // written into the version block at the start of the image
    McuFamily family;
    uint32_t nProgramBytes;  // data bytes from the family's program start
};

inline constexpr uint32_t kMipsProgramStart = 0x1D006180;
inline constexpr uint32_t kMipsBootStart = 0x1FC00000;
inline constexpr uint32_t kMipsBootBytes = 0x3000;
inline constexpr uint32_t kCortexProgramStart = 0x08007000;
// Entry point written as the start linear address of Cortex-M images (Thumb, so odd).
inline constexpr uint32_t kCortexEntryOffset = 0x1C1;

// The version block: the first 16 bytes of program flash of every stand-in image.
// "TRFW", version (16-bit little-endian), resource id (16-bit little-endian), then 0xFF.
inline constexpr char kVersionMagic[4] = {'T', 'R', 'F', 'W'};
inline constexpr uint32_t kVersionBlockBytes = 16;

std::span<const StandInImage> StandInImages();

// The whole Intel HEX text of an image, CR LF line ends, ending in ":00000001FF".
std::string MakeHexText(const StandInImage& image);

}  // namespace fwgen
