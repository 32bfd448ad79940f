#include "support/BuiltSkins.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace testsupport {

std::string BuiltSkinsFolder() {
    return (fs::path(TRIP_BINARY_DIR) / "device" / "Trip").string();
}

bool InstallBuiltSkins(const std::string& tripFolder) {
    const fs::path from = BuiltSkinsFolder();
    std::error_code ec;
    fs::create_directories(tripFolder, ec);
    int copied = 0;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (entry.path().extension() != ".bin") continue;
        fs::copy_file(entry.path(), fs::path(tripFolder) / entry.path().filename(),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
        ++copied;
    }
    return copied > 0;
}

}  // namespace testsupport
