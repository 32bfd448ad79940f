#include "firmware/Crc16.h"

namespace firmware {

namespace {

// Entry n is n times 0x1021 in carry-less arithmetic.
constexpr uint16_t kNibbleTable[16] = {
    0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7,
    0x8108, 0x9129, 0xA14A, 0xB16B, 0xC18C, 0xD1AD, 0xE1CE, 0xF1EF,
};

uint16_t Nibble(uint16_t crc, uint8_t nibble) {
    uint8_t index = uint8_t((nibble ^ (crc >> 12)) & 0x0F);
    return uint16_t(kNibbleTable[index] ^ uint16_t(crc << 4));
}

}  // namespace

uint16_t Crc16Xmodem(const uint8_t* pData, size_t size, uint16_t crc) {
    for (size_t i = 0; i < size; ++i) {
        crc = Nibble(crc, uint8_t(pData[i] >> 4));
        crc = Nibble(crc, uint8_t(pData[i] & 0x0F));
    }
    return crc;
}

}  // namespace firmware
