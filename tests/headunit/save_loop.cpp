// Saves the settings and a registry value over and over, as the program does when they
// change, until it is killed: generation n is PORT=n in Q9info.txt and the value "Generation"
// n under HKLM\Software\TripTest. Starts the way the program does, so what an earlier kill
// left beside the files is cleared first, and goes on from the generation the file holds.
//   save_loop DEVICE_ROOT
#include <cstdio>

#include "headunit/Config.h"
#include "platform/Files.h"
#include "platform/Registry.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_loop DEVICE_ROOT\n");
        return 2;
    }
    plat::SetDeviceRoot(argv[1]);
    const plat::WString path = headunit::ConfigFilePath();
    headunit::Config config;
    headunit::LoadConfigAtStartUp(config, path);
    plat::RegistryKey key;
    if (!key.Create(plat::RegRoot::LocalMachine, u"Software\\TripTest")) return 1;
    for (int32_t n = config.m_nPort + 1;; ++n) {
        config.m_nPort = n;
        if (!headunit::SaveConfig(config, path)) return 1;
        if (!key.SetDword(u"Generation", uint32_t(n))) return 1;
    }
}
