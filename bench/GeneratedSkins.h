// Benchmark support: a temporary device root holding freshly generated skin files, set as the
// platform's device root for the life of the object. Header-only; main thread only.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>

#include "Generate.h"
#include "platform/Files.h"
#include "ui/SkinTables.h"

namespace benchsupport {

class GeneratedSkins {
public:
    explicit GeneratedSkins(std::initializer_list<ui::SkinId> skins) {
        std::string root = (std::filesystem::temp_directory_path() / "trip-bench-XXXXXX").string();
        if (!mkdtemp(root.data())) return;
        m_root = root;
        std::filesystem::create_directories(root + "/Trip");
        plat::SetDeviceRoot(root);
        plat::SetModuleFileName(u"\\Trip\\TRIP.exe");
        skingen::GenerateOptions options;
        options.strOutDir = root + "/Trip";
        options.skins = skins;
        options.bQuiet = true;
        std::stringstream out, err;
        m_bReady = skingen::Generate(options, out, err) == skingen::kExitOk;
    }
    ~GeneratedSkins() {
        std::error_code error;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, error);
    }
    GeneratedSkins(const GeneratedSkins&) = delete;
    GeneratedSkins& operator=(const GeneratedSkins&) = delete;

    bool Ready() const { return m_bReady; }
    // Host path of a file in the executable's folder.
    std::string TripFile(const std::string& name) const { return m_root + "/Trip/" + name; }

private:
    bool m_bReady = false;
    std::string m_root;
};

}  // namespace benchsupport
