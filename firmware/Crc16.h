// CRC-16/XMODEM (polynomial 0x1021, initial value 0, no reflection, no final XOR), the CRC of
// the MCU bootloader's frames and of its flash check. Worked four bits at a time from a
// 16-entry table, as the bootloader itself does; check value 0x31C3 for "123456789".
//
// Threads: any. Nothing blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace firmware {

// Continues `crc` over `size` bytes; start with 0.
uint16_t Crc16Xmodem(const uint8_t* pData, size_t size, uint16_t crc = 0);

}  // namespace firmware
