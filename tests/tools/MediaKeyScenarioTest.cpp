// Media keys of the car reaching the head unit's players, per vendor, from outside: the MCU
// sends the source key (status 1) and the two seek keys (4, 5) while idle; what arrives at the
// player windows, "RunApp", every window (broadcasts) and the process manager (key messages of
// the series) is compared with what each maker's software expects. Synthesised key presses go
// to the window in front, a player of the head unit here.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/HeadUnitScenario.h"

namespace {

using namespace std::chrono_literals;
using testsupport::HeadUnitScenario;
using testsupport::HuLine;
using Texts = std::vector<std::string>;

const char* const kWindows[] = {"MnsProcMgr",  "GiNi",   "RunApp", "TDmbPlayer", "AudioPlayer",
                                "MusicPlayer", "DmbApp", "MA_DMB", "MA_MP3",     "DMBAPP"};

// A broadcast: every window of the head unit gets it, in the order husim made them.
Texts ToAll(const std::string& message) {
    Texts out;
    for (const char* w : kWindows) out.push_back(std::string(w) + " " + message);
    return out;
}
Texts Keys(const std::string& window, int vk) {
    return {window + " 256 " + std::to_string(vk) + " 0",
            window + " 257 " + std::to_string(vk) + " 0"};
}
Texts Join(std::initializer_list<Texts> parts) {
    Texts out;
    for (const Texts& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool IsKey(const HuLine& l) {
    for (unsigned n : {256u, 257u, 1146u, 1528u, 49175u, 49176u, 49236u})
        if (l.number == n) return true;
    return false;
}

struct VendorCase {
    int vendor, model;
    const char* front;  // the player in front, for synthesised keys
    Texts aux;          // the AUX state (off) reported once the first frames arrive
    Texts source, seekDown, seekUp;
};

TEST(MediaKeyScenario, SourceAndSeekKeysPerVendor) {
    // clang-format off
    const VendorCase cases[] = {
        // vendor, model, in front, AUX, source (1), seek down (4), seek up (5)
        {0, 0, "TDmbPlayer", {}, Keys("TDmbPlayer", 0xC0), {"TDmbPlayer 257 210 3232694273"}, {"TDmbPlayer 257 211 3224305665"}},
        {1, 0, nullptr, ToAll("49236 139 0"), ToAll("49236 112 0"), ToAll("49236 119 0"), ToAll("49236 118 0")},
        {2, 0, nullptr, {}, {"RunApp 49175 6 0", "RunApp 49176 6 0"}, {"MusicPlayer 257 34 0"}, {"MusicPlayer 257 33 0"}},
        {2, 1, nullptr, {"MnsProcMgr 1528 139 0"}, {"MnsProcMgr 1528 112 0"}, {"MnsProcMgr 1528 119 0"}, {"MnsProcMgr 1528 118 0"}},
        {3, 0, "DMBAPP", {}, Keys("DMBAPP", 0x79), Keys("DMBAPP", 0x26), Keys("DMBAPP", 0x28)},
        {4, 0, nullptr, {}, ToAll("1146 118 0"), {"MA_DMB 1146 38 0"}, {"MA_DMB 1146 40 0"}},
        {5, 0, nullptr, {"MnsProcMgr 1528 139 0"}, {"MnsProcMgr 1528 0 1"}, {"MnsProcMgr 1528 90 0"}, {"MnsProcMgr 1528 88 0"}},
        {6, 0, nullptr, {"MnsProcMgr 1528 1003 12"}, {"MnsProcMgr 1528 1003 0"}, {"MnsProcMgr 1528 1003 6"}, {"MnsProcMgr 1528 1003 5"}},
    };
    // clang-format on
    std::vector<std::unique_ptr<HeadUnitScenario>> runs;
    for (const VendorCase& c : cases) {
        testsupport::ScenarioSetup setup;
        setup.vendor = c.vendor;
        setup.model = c.model;
        setup.registryDetection = c.vendor == 0;
        setup.settings = "CAR_TYPE=13\nPORT=2\nRESET=1\nTIMER_TYPE=0\n";
        setup.mcuScript = "idle on\nwait 1500\nstatus 1\nwait 800\nstatus 4\nwait 800\nstatus 5\n";
        if (c.front) setup.husimArgs = {"--command", std::string("front ") + c.front};
        runs.push_back(std::make_unique<HeadUnitScenario>());
        ASSERT_TRUE(runs.back()->Start(setup)) << runs.back()->TripLog();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const VendorCase& c = cases[i];
        const Texts want = Join({c.aux, c.source, c.seekDown, c.seekUp});
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return runs[i]->Texts(0, IsKey).size() >= want.size(); }, 10s))
            << "vendor " << c.vendor << " model " << c.model << "\n"
            << runs[i]->HuLog();
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(runs[i]->Texts(0, IsKey), want) << "vendor " << c.vendor << " model " << c.model;
    }
}

}  // namespace
