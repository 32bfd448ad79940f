// A whole Intel HEX image as the update reads it: record by record until the image ends, the
// record total, and the verification range with its CRC. The image is read from memory,
// checked and read as the file beside the executable would be.
#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/HexImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    firmware::CHexImage image;
    if (!image.LoadBytes(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    uint8_t record[300];
    while (image.ReadRecord(record, sizeof record) > 0) {
    }
    uint32_t address = 0, length = 0;
    uint16_t crc = 0;
    image.GetVerifyRange(address, length, crc);
    image.Close();
    return 0;
}
