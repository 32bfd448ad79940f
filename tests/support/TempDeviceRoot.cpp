#include "support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/Files.h"
#include "platform/Registry.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {
// A new folder of a name no other test program picks (create_directory fails when it exists).
std::string MakeTempFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder =
            fs::temp_directory_path() / ("trip-device-" + std::to_string(random() % 1000000007));
        if (fs::create_directory(folder, error)) return folder.generic_string();
    }
    ADD_FAILURE() << "cannot create a temporary folder";
    return (fs::temp_directory_path() / "trip-device").generic_string();
}
}  // namespace

TempDeviceRoot::TempDeviceRoot()
    : m_previousRoot(plat::DeviceRoot()), m_previousModule(plat::GetModuleFileName()) {
    m_base = MakeTempFolder();
    m_root = m_base + "/device";
    fs::create_directories(m_root + "/Trip");
    plat::SetDeviceRoot(m_root);
    plat::SetModuleFileName(u"\\Trip\\TRIP.exe");
    plat::ReloadRegistry();
}

TempDeviceRoot::~TempDeviceRoot() {
    plat::SetDeviceRoot(m_previousRoot);
    plat::SetModuleFileName(m_previousModule);
    plat::ReloadRegistry();
    std::error_code error;
    fs::remove_all(m_base, error);
}

std::string TempDeviceRoot::HostPath(std::string_view relative) const {
    return relative.empty() ? m_root : m_root + "/" + std::string(relative);
}

void TempDeviceRoot::WriteHostFile(std::string_view relative, std::string_view bytes) const {
    const fs::path path = HostPath(relative);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string TempDeviceRoot::ReadHostFile(std::string_view relative) const {
    std::ifstream in(HostPath(relative), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempDeviceRoot::HostExists(std::string_view relative) const {
    std::error_code error;
    return fs::exists(fs::symlink_status(HostPath(relative), error));
}

}  // namespace testsupport
