// Test support: one Intel HEX line (":" + count, address, type, data, checksum in upper-case
// hex digits, CR LF) for building firmware images in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

std::string HexLine(uint8_t type, uint16_t address, const std::vector<uint8_t>& data);

}  // namespace testsupport
