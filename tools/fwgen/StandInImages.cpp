#include "StandInImages.h"

#include <array>
#include <vector>

namespace fwgen {

namespace {

using F = McuFamily;

// Program sizes follow the sizes of the product's own images: for Cortex-M the data ranges
// end where the product's do, for MIPS the text sizes come out close to the product's.
constexpr std::array kImages = {
    StandInImage{173, "88.hex", 146, F::Mips, 0x2E100},
    StandInImage{174, "89.hex", 147, F::Mips, 0x2E7F0},
    StandInImage{175, "94.hex", 148, F::Mips, 0x2E100},
    StandInImage{177, "95.hex", 149, F::Mips, 0x8DD0},
    StandInImage{179, "96.hex", 150, F::Mips, 0x2E100},
    StandInImage{180, "97.hex", 151, F::CortexM, 0x8D01},
    StandInImage{181, "98.hex", 152, F::Mips, 0x7340},
    StandInImage{185, "88_1.hex", 146, F::CortexM, 0xD53E},
    StandInImage{187, "95_1.hex", 149, F::CortexM, 0x774C},
    StandInImage{188, "95_2.hex", 149, F::CortexM, 0x723F},
    StandInImage{189, "89_1.hex", 147, F::CortexM, 0xCCAE},
    StandInImage{190, "94_1.hex", 148, F::CortexM, 0xD4AA},
    StandInImage{191, "96_1.hex", 150, F::CortexM, 0xDCA6},
    StandInImage{192, "98_1.hex", 152, F::CortexM, 0x6D11},
};

// Writes records in Intel HEX: at most 16 data bytes each, an extended linear address record
// whenever the upper 16 address bits change, records never crossing a 64 KiB boundary.
class HexWriter {
public:
    explicit HexWriter(std::string& out) : m_out(out) {}

    void Data(uint32_t nAddress, const uint8_t* pData, uint32_t nCount) {
        while (nCount > 0) {
            if (!m_bHaveUpper || (nAddress >> 16) != m_nUpper) {
                m_nUpper = nAddress >> 16;
                m_bHaveUpper = true;
                const uint8_t upper[2] = {uint8_t(m_nUpper >> 8), uint8_t(m_nUpper)};
                Record(4, 0, upper, 2);
            }
            uint32_t nRoomInLine = 16 - (nAddress % 16);
            uint32_t n = nCount < nRoomInLine ? nCount : nRoomInLine;
            Record(0, uint16_t(nAddress), pData, n);
            nAddress += n;
            pData += n;
            nCount -= n;
        }
    }
    void StartLinear(uint32_t nEntry) {
        const uint8_t entry[4] = {uint8_t(nEntry >> 24), uint8_t(nEntry >> 16),
                                  uint8_t(nEntry >> 8), uint8_t(nEntry)};
        Record(5, 0, entry, 4);
    }
    void End() { Record(1, 0, nullptr, 0); }

private:
    void Byte(uint8_t b, uint8_t& sum) {
        static const char kDigits[] = "0123456789ABCDEF";
        m_out += kDigits[b >> 4];
        m_out += kDigits[b & 15];
        sum = uint8_t(sum + b);
    }
    void Record(uint8_t nType, uint16_t nAddress, const uint8_t* pData, uint32_t nCount) {
        uint8_t sum = 0;
        m_out += ':';
        Byte(uint8_t(nCount), sum);
        Byte(uint8_t(nAddress >> 8), sum);
        Byte(uint8_t(nAddress), sum);
        Byte(nType, sum);
        for (uint32_t i = 0; i < nCount; ++i) Byte(pData[i], sum);
        uint8_t dummy = 0;
        Byte(uint8_t(0x100 - sum), dummy);
        m_out += "\r\n";
    }

    std::string& m_out;
    uint32_t m_nUpper = 0;
    bool m_bHaveUpper = false;
};

// Fills with a fixed pseudo-random sequence seeded by the resource id, so every image differs
// and every run gives the same bytes.
std::vector<uint8_t> Filler(uint32_t nSeed, uint32_t nCount) {
    std::vector<uint8_t> bytes(nCount);
    uint32_t x = 0x9E3779B9u ^ (nSeed * 0x85EBCA6Bu);
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    return bytes;
}

std::vector<uint8_t> ProgramBytes(const StandInImage& image) {
    std::vector<uint8_t> bytes = Filler(uint32_t(image.nResourceId), image.nProgramBytes);
    const uint8_t block[kVersionBlockBytes] = {uint8_t(kVersionMagic[0]),
                                               uint8_t(kVersionMagic[1]),
                                               uint8_t(kVersionMagic[2]),
                                               uint8_t(kVersionMagic[3]),
                                               uint8_t(image.nVersion),
                                               uint8_t(image.nVersion >> 8),
                                               uint8_t(image.nResourceId),
                                               uint8_t(image.nResourceId >> 8),
                                               0xFF,
                                               0xFF,
                                               0xFF,
                                               0xFF,
                                               0xFF,
                                               0xFF,
                                               0xFF,
                                               0xFF};
    for (uint32_t i = 0; i < kVersionBlockBytes && i < bytes.size(); ++i) bytes[i] = block[i];
    return bytes;
}

}  // namespace

std::span<const StandInImage> StandInImages() {
    return kImages;
}

std::string MakeHexText(const StandInImage& image) {
    std::string text;
    HexWriter writer(text);
    std::vector<uint8_t> program = ProgramBytes(image);
    if (image.family == McuFamily::Mips) {
        writer.Data(kMipsProgramStart, program.data(), uint32_t(program.size()));
        std::vector<uint8_t> boot = Filler(uint32_t(image.nResourceId) + 0x10000, kMipsBootBytes);
        writer.Data(kMipsBootStart, boot.data(), kMipsBootBytes);
    } else {
        writer.Data(kCortexProgramStart, program.data(), uint32_t(program.size()));
        writer.StartLinear(kCortexProgramStart + kCortexEntryOffset);
    }
    writer.End();
    return text;
}

}  // namespace fwgen
