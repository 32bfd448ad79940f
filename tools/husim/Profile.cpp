#include "husim/Profile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Registry.h"

namespace husim {

namespace {

// The maker's key under HKLM\SOFTWARE, by vendor code; vendors without one cannot be found
// through the registry.
const char16_t* MarkerKey(int vendor) {
    switch (vendor) {
        case 0:
            return u"ThinkWare";
        case 1:
            return u"FineDigital";
        case 2:
            return u"MANDO";
        case 3:
            return u"SOC";
        case 4:
            return u"MOBIDIC";
        default:
            return nullptr;
    }
}

bool SetProductType(const std::string& deviceRoot, int productType, std::string& error) {
    const std::filesystem::path path = std::filesystem::path(deviceRoot) / "Trip" / "Q9info.txt";
    std::ostringstream out;
    if (std::ifstream in(path); in) {
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("PRODUCT_TYPE=", 0) != 0) out << line << "\n";
    }
    out << "PRODUCT_TYPE=" << productType << "\n";
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::trunc);
    if (!(file << out.str())) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool WriteMarkers(const Profile& p, std::string& error) {
    plat::RegistryKey software;
    if (!software.Create(plat::RegRoot::LocalMachine, u"SOFTWARE")) {
        error = "cannot write the registry";
        return false;
    }
    // Only this maker's key: detection takes the first maker it finds.
    for (int vendor = 0; vendor <= 4; ++vendor)
        if (vendor != p.vendor) software.DeleteSubKey(MarkerKey(vendor));
    plat::RegistryKey marker;
    marker.Create(plat::RegRoot::LocalMachine, std::u16string(u"SOFTWARE\\") + MarkerKey(p.vendor));
    plat::RegistryKey os, version;
    os.Create(plat::RegRoot::LocalMachine, u"PLATFORM\\OS");
    version.Create(plat::RegRoot::LocalMachine, u"version");
    const bool mando = p.vendor == 2;
    os.SetString(u"MODELNAME", mando && p.model == 1   ? u"IM-82"
                               : mando && p.model == 2 ? u"SI100"
                                                       : u"");
    version.SetString(u"ProductID", mando && p.model == 3 ? u"VF100" : u"");
    if (!version.Flush()) {
        error = "cannot write the registry file";
        return false;
    }
    return true;
}

}  // namespace

int ProductType(const Profile& p) {
    return p.detection == Detection::kRegistry ? 0 : p.vendor * 100 + p.series * 10 + p.model;
}

std::string CheckProfile(const Profile& p) {
    if (p.vendor < 0 || p.vendor > 7) return "the vendor is 0 to 7";
    if (p.model < 0 || p.model > 9) return "the model is 0 to 9";
    if (p.series < 0 || p.series > 9) return "the series is 0 to 9";
    if (p.detection == Detection::kRegistry) {
        if (p.series != 0) return "registry detection leaves the series at 0";
        if (p.vendor > 4 && p.vendor != 7) return "vendors 5 and 6 leave no registry marker";
        if (p.model != 0 && !(p.vendor == 2 && p.model <= 3))
            return "registry detection finds a model only on vendor 2 (models 1 to 3)";
    } else if (ProductType(p) == 0) {
        return "vendor 0, series 0, model 0 is told through the registry (--detect registry)";
    }
    return {};
}

bool ApplyProfile(const Profile& p, const std::string& deviceRoot, std::string& error) {
    if (!SetProductType(deviceRoot, ProductType(p), error)) return false;
    if (p.detection != Detection::kRegistry) return true;
    if (p.vendor == 7) {  // no maker at all: remove every marker
        plat::RegistryKey software;
        software.Create(plat::RegRoot::LocalMachine, u"SOFTWARE");
        for (const char16_t* key : {u"ThinkWare", u"FineDigital", u"MANDO", u"SOC", u"MOBIDIC"})
            software.DeleteSubKey(key);
        if (software.Flush()) return true;
        error = "cannot write the registry file";
        return false;
    }
    return WriteMarkers(p, error);
}

}  // namespace husim
