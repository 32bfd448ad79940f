// Power cuts during saves: a child process saves the settings and a registry value in a loop
// and is killed at random moments; after every kill each file holds one whole generation, no
// older than the one seen before, and what the cuts leave beside the files does not pile up.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "headunit/Config.h"
#include "platform/core/RegFile.h"
#include "platform/core/RegTree.h"
#include "support/ChildProcess.h"
#include "support/TempDeviceRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The settings file of generation n, as SaveConfig writes it over the defaults.
std::string SettingsOf(int n) {
    return "CAR_TYPE=13\nCAR_YEAR=0\nPORT=" + std::to_string(n) +
           "\nTIMER_TYPE=1\nPIP_POS=1\nUSB=0\nPRODUCT_TYPE=0\nCENTER_KEY_TYPE=0\nRESET=0\n"
           "RES_TYPE=0\nLCDOFF=0\nFORNAVI=0\nPIP_POS_X=0\nPIP_POS_Y=0\nMCU_TYPE=0\n";
}

// The generation a whole settings file holds, or -1 for anything else.
int SettingsGeneration(const std::string& text) {
    const size_t at = text.find("\nPORT=");
    if (at == std::string::npos) return -1;
    const int n = std::atoi(text.c_str() + at + 6);
    return text == SettingsOf(n) ? n : -1;
}

// The generation a whole registry file holds: it reads without a skipped line and writes back
// the same; 0 before the value's first save. -1 for anything else.
int RegistryGeneration(const std::string& text) {
    plat::detail::RegTree tree;
    if (plat::detail::ParseRegFile(text, tree) != 0) return -1;
    if (plat::detail::FormatRegFile(tree) != text) return -1;
    const plat::detail::RegNode* key =
        tree.Find(plat::RegRoot::LocalMachine, u"Software\\TripTest");
    const plat::detail::RegValue* value = key ? key->FindValue(u"Generation") : nullptr;
    if (!value) return 0;
    if (value->type != plat::REG_DWORD || value->data.size() != 4) return -1;
    return int(value->data[0] | value->data[1] << 8 | value->data[2] << 16 | value->data[3] << 24);
}

size_t Leftovers(const std::string& folder, const std::string& prefix) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += entry.path().filename().string().rfind(prefix, 0) == 0;
    return n;
}

TEST(KillDuringSave, EveryKillLeavesAWholeGenerationOfEachFile) {
    testsupport::TempDeviceRoot device;
    const std::string program = std::string(TRIP_BINARY_DIR) + "/tests/headunit/save_loop";
    std::mt19937 random(2024);
    int settings = 0, registry = 0, advanced = 0;
    constexpr int kKills = 150;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        testsupport::ChildProcess child;
        ASSERT_TRUE(child.Start({program, device.Root()}, {}, "/dev/null"));
        // Once the child saves (however long its start takes, as under a sanitizer), the kill
        // comes at a random moment within the next few saves.
        const auto bound = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < bound &&
               SettingsGeneration(device.ReadHostFile("Trip/Q9info.txt")) <= settings)
            std::this_thread::sleep_for(100us);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        child.Stop(SIGKILL);
        if (device.HostExists("Trip/Q9info.txt")) {
            const int n = SettingsGeneration(device.ReadHostFile("Trip/Q9info.txt"));
            ASSERT_GE(n, settings) << device.ReadHostFile("Trip/Q9info.txt");
            advanced += n > settings;
            settings = n;
        }
        if (device.HostExists("registry.reg")) {
            const int n = RegistryGeneration(device.ReadHostFile("registry.reg"));
            ASSERT_GE(n, registry) << device.ReadHostFile("registry.reg");
            registry = n;
        }
        // Each start clears what the kill before it left: never more than one at a time.
        EXPECT_LE(Leftovers(device.HostPath("Trip"), "Q9info.txt.tmp"), 1u);
        EXPECT_LE(Leftovers(device.Root(), "registry.reg.tmp"), 1u);
    }
    // The kills landed among the saves, not only before the first one.
    EXPECT_GT(advanced, kKills / 2);
    EXPECT_GT(registry, 0);
    EXPECT_FALSE(device.HostExists("Trip/Q9info.txt.bad"));
    EXPECT_FALSE(device.HostExists("registry.reg.bad"));
}

}  // namespace
