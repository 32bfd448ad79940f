// The skin container and the image decoders on arbitrary bytes: the input is written as a skin
// file into a temporary device root and loaded as the trip window loads its skin.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Files.h"
#include "ui/SkinImage.h"

namespace {

// Never destroyed, so the exit handler that removes the folder can still read it.
const std::string& Root() {
    static const std::string* root = [] {
        auto* path =
            new std::string((std::filesystem::temp_directory_path() / "trip-fuzz-XXXXXX").string());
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
        std::ofstream out(Root() + "/Trip/fuzz_800.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    CSkinImageSet set;
    set.Load(u"fuzz_800.bin");
    plat::Surface surface(64, 48);
    for (int position = 0; position < 4; ++position)
        if (const CSkinImage* image = set.Find(position)) image->Draw(&surface, -3, 5);
    return 0;
}
