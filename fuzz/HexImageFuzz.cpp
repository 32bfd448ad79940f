// A whole Intel HEX image as the update reads it: record by record until the image ends, the
// record total, and the verification range with its CRC. The image is read from a file beside
// the executable, as the update finds it; the folder is made once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "firmware/HexImage.h"
#include "platform/Files.h"

namespace {

// Never destroyed, so the exit handler that removes the folder can still read it.
const std::string& Root() {
    static const std::string* root = [] {
        auto* path = new std::string(
            (std::filesystem::temp_directory_path() / "trip-hexfuzz-XXXXXX").string());
        if (!mkdtemp(path->data())) std::abort();
        std::filesystem::create_directories(*path + "/Trip");
        plat::SetDeviceRoot(*path);
        plat::SetModuleFileName(u"\\Trip\\TRIP.exe");
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Root(), error);
        });
        return path;
    }();
    return *root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(Root() + "/Trip/fuzz.hex", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    firmware::CHexImage image;
    if (!image.Load(u"fuzz.hex", 0)) return 0;
    uint8_t record[300];
    while (image.ReadRecord(record, sizeof record) > 0) {
    }
    uint32_t address = 0, length = 0;
    uint16_t crc = 0;
    image.GetVerifyRange(address, length, crc);
    image.Close();
    return 0;
}
