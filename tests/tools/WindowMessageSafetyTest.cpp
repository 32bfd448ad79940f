// Another program on the desktop posts and broadcasts every number of the private range
// (WM_APP to 0xBFFF) to the trip window. None of them may reach what the reader thread asks of
// the window thread (timers, saving, applying the car type, the firmware check, keys, popping
// up) or the host screen's pointer input: nothing may change. The parameters are chosen so that
// an obeyed request would show: timer 25 starts the port check, key 25 and position 25 would
// reach the head unit, a pointer event would tap the box at the top-left corner. The bootloader
// link's notification numbers (WM_USER+1 and +2) are posted during and after an installation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "firmware/FirmwareResources.h"
#include "firmware/ImageReport.h"
#include "platform/Imaging.h"
#include "support/HeadUnitScenario.h"

namespace {

using namespace std::chrono_literals;

TEST(WindowMessageSafety, PrivateNumbersFromAnotherProgramChangeNothing) {
    testsupport::HeadUnitScenario hu;
    testsupport::ScenarioSetup setup;
    setup.registryDetection = true;
    setup.settings = "CAR_TYPE=13\nPORT=2\nRESET=1\nTIMER_TYPE=0\nPIP_POS_X=0\nPIP_POS_Y=0\n";
    ASSERT_TRUE(hu.Start(setup)) << hu.TripLog();
    hu.WaitForCount(1, 5s);  // the start-up notice
    std::this_thread::sleep_for(500ms);
    const size_t before = hu.Received().size();
    const std::string settings = hu.Settings();

    hu.Command("flood 32768 49151 25 1");
    hu.Command("flood 32768 49151 0 0");
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = hu.HuLog();
            const size_t first = log.find("# flood done");
            return first != std::string::npos &&
                   log.find("# flood done", first + 1) != std::string::npos;
        },
        60s));
    std::this_thread::sleep_for(1500ms);

    EXPECT_EQ(hu.Texts(before), std::vector<std::string>{});
    EXPECT_EQ(hu.Settings(), settings);
    const std::string trace = hu.TripLog();
    EXPECT_EQ(trace.find("TIMER_CHECK_PORT"), std::string::npos);
    EXPECT_EQ(trace.find("TIMER_WRITE_FIRMWARE"), std::string::npos);
    // The window still runs and ends normally.
    ASSERT_TRUE(hu.StopTrip());
    EXPECT_GE(hu.WaitForLine(
                  before, [](const auto& l) { return l.number == 1526; }, 3s),
              0);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Copy-data (74) posted instead of sent, its second parameter a number and not a record the
// window system made: to the trip window and as a broadcast, straight onto the desktop's
// transport as a program that writes the wire itself would (husim's own window system refuses
// the post). None reaches a handler: the program runs on, answers a toggle and ends normally.
TEST(WindowMessageSafety, APostedCopyDataReachesNoHandler) {
    testsupport::HeadUnitScenario hu;
    testsupport::ScenarioSetup setup;
    setup.registryDetection = true;
    setup.settings = "CAR_TYPE=13\nPORT=2\nRESET=1\nTIMER_TYPE=0\n";
    ASSERT_TRUE(hu.Start(setup)) << hu.TripLog();
    hu.WaitForCount(1, 5s);

    hu.Command("post TRIP 74 0 4660");
    for (const char* l : {"4660", "-1", "140737488355328"}) {
        hu.Command(std::string("forge TRIP 74 0 ") + l);
        hu.Command(std::string("forge all 74 1 ") + l);
    }
    ASSERT_TRUE(hu.WaitForLog("error: post TRIP 74 0 4660: no such window", 10s)) << hu.HuLog();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = hu.HuLog();
            return Count(log, "-> TRIP 74 ") == 4 && Count(log, "-> all 74 ") == 3;
        },
        10s))
        << hu.HuLog();
    std::this_thread::sleep_for(1s);

    const size_t before = hu.Received().size();
    hu.Command("toggle");
    EXPECT_GE(hu.WaitForLine(
                  before, [](const auto& l) { return l.number == 1524; }, 10s),
              0)
        << hu.TripLog();
    ASSERT_TRUE(hu.StopTrip()) << hu.TripLog();
    EXPECT_GE(hu.WaitForLine(
                  before, [](const auto& l) { return l.number == 1526; }, 3s),
              0);
}

// Every file below `folder` with its content.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = testsupport::ReadFile(entry.path().string());
    return files;
}

int PngWidth(const std::string& path) {
    const std::string bytes = testsupport::ReadFile(path);
    plat::DecodedImage image;
    return plat::DecodeImage(bytes.data(), bytes.size(), image) ? image.width : 0;
}

// Requests that try to choose where the program writes, as an older asker sent them: a request
// file naming the settings file beside a screenshot request, and mirror requests whose record
// carries that path. The program writes only into the runtime folder, under the names it makes
// for the process a request names; it refuses the mirror requests that name a place and
// traces that once. Every file of the device stays as it was. (The command line's own requests
// are in tests/app/CommandLineTest.cpp.)
TEST(WindowMessageSafety, RequestsFromAnotherProgramWriteOnlyIntoTheRuntimeFolder) {
    testsupport::HeadUnitScenario hu;
    testsupport::ScenarioSetup setup;
    setup.registryDetection = true;
    setup.settings = "CAR_TYPE=13\nPORT=2\nRESET=1\nTIMER_TYPE=0\n";
    ASSERT_TRUE(hu.Start(setup)) << hu.TripLog();
    hu.WaitForCount(1, 5s);
    std::this_thread::sleep_for(500ms);
    const std::string device = hu.Folder() + "/device";
    const std::string desktop = hu.Folder() + "/desktop";
    const auto before = FilesBelow(device);
    const std::string settings = device + "/Trip/Q9info.txt";
    const unsigned self = unsigned(::getpid());
    std::ofstream(desktop + "/screenshot-request-" + std::to_string(self) + ".txt")
        << settings << "\n";
    char id[16];
    std::snprintf(id, sizeof id, "hex:%02x%02x%02x%02x", self & 0xFF, (self >> 8) & 0xFF,
                  (self >> 16) & 0xFF, self >> 24);

    hu.Command("post TRIP_HOST_SCREEN TRIP_HOST_SCREENSHOT " + std::to_string(self) + " 0");
    hu.Command("copydata TRIP 0x4D505247 " + settings);
    hu.Command("copydata TRIP 0x4D505247 ../device/Trip/Q9info.txt");
    hu.Command(std::string("copydata TRIP 0x4D505247 ") + id);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Count(hu.HuLog(), ": answer ") == 3; }, 10s))
        << hu.HuLog();
    const std::string shot = desktop + "/screenshot-" + std::to_string(self) + ".png";
    ASSERT_TRUE(testsupport::WaitFor([&] { return PngWidth(shot) == 800; }, 10s)) << hu.TripLog();

    const std::string log = hu.HuLog();
    EXPECT_EQ(Count(log, "1297109575 " + settings + ": answer 0"), 1u) << log;
    EXPECT_EQ(Count(log, "1297109575 ../device/Trip/Q9info.txt: answer 0"), 1u) << log;
    EXPECT_EQ(Count(log, std::string(id) + ": answer 1"), 1u) << log;
    EXPECT_EQ(PngWidth(desktop + "/mirror-" + std::to_string(self) + ".png"), 320);
    EXPECT_EQ(Count(hu.TripLog(), "mirror request refused"), 1u) << hu.TripLog();
    EXPECT_EQ(FilesBelow(device), before);  // before the end, which saves the settings
    ASSERT_TRUE(hu.StopTrip());
}

// The bootloader link's notifications (status codes 1, 2, 3, 4 and 6, failed commands 1 to 4)
// as another program could post them, under the numbers a window message would carry them, and
// the link's wake-up (WM_APP+2) with parameters. The status codes carry the image's own CRC, as
// a forged CRC answer that would pass the check.
std::vector<std::string> ForgedLinkNotes(unsigned crc) {
    const std::string payload = std::to_string(crc);
    std::vector<std::string> posts;
    for (int code : {1, 2, 3, 4, 6}) {
        posts.push_back("post TRIP 1025 " + std::to_string(code) + " " + payload);
        posts.push_back("post TRIP 32770 " + std::to_string(code) + " " + payload);
    }
    for (int command = 1; command <= 4; ++command)
        posts.push_back("post TRIP 1026 " + std::to_string(command) + " 0");
    // A copy-data posted past the window system, as a program that writes the wire would.
    posts.push_back("forge TRIP 74 0 4660");
    return posts;
}

// A fresh installation (RESET 0) against the simulated bootloader, whose erase takes 4 s: while
// the link waits for the erase, another program posts every notification of the link, and again
// once the installation ended. Obeyed, they would send the MCU programming before its erase,
// jump into an image never written or end the update as failed. The installation runs as
// without them: one erase, then the whole image, one CRC request that matches, one jump,
// RESET 1; and nothing after it.
TEST(WindowMessageSafety, LinkNotificationsFromAnotherProgramLeaveTheUpdateAlone) {
    const std::string report =
        firmware::CheckImage("88.hex", firmware::FindFirmwareResource(173)).text;
    const size_t crcAt = report.find("CRC 0x");
    ASSERT_NE(crcAt, std::string::npos) << report;
    const unsigned crc = unsigned(std::strtoul(report.c_str() + crcAt + 6, nullptr, 16));

    testsupport::HeadUnitScenario hu;
    testsupport::ScenarioSetup setup;
    setup.registryDetection = true;
    setup.settings = "CAR_TYPE=13\nPORT=2\nRESET=0\nTIMER_TYPE=0\nMCU_TYPE=0\n";
    setup.mcuArgs = {"--bootloader", "--boot-version", "2.5", "--slow-erase", "4000"};
    ASSERT_TRUE(hu.Start(setup)) << hu.TripLog();
    auto mcuSaid = [&](const std::string& text) {
        return testsupport::WaitFor([&] { return hu.McuLog().find(text) != std::string::npos; },
                                    60s);
    };
    auto post = [&] {
        const size_t sent = Count(hu.HuLog(), " -> TRIP ");
        const std::vector<std::string> posts = ForgedLinkNotes(crc);
        for (const std::string& line : posts) hu.Command(line);
        return testsupport::WaitFor(
            [&] { return Count(hu.HuLog(), " -> TRIP ") >= sent + posts.size(); }, 10s);
    };

    ASSERT_TRUE(mcuSaid("bootloader: flash erased")) << hu.McuLog();
    ASSERT_TRUE(post());
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return hu.Settings().find("RESET=1") != std::string::npos; }, 90s))
        << hu.TripLog();
    const std::string log = hu.McuLog();
    EXPECT_EQ(Count(log, "bootloader: flash erased"), 1u);
    EXPECT_EQ(Count(log, "bootloader: CRC of"), 1u);
    EXPECT_EQ(Count(log, "bootloader: jump to the application"), 1u);
    EXPECT_LT(log.find("bootloader: CRC of"), log.find("bootloader: jump to the application"));
    EXPECT_EQ(hu.TripLog().find("differs"), std::string::npos);

    // Outside an update they find nothing to continue either.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return hu.TripLog().find("TIMER_BOOT_DOWNLOAD_DONE") != std::string::npos; }, 30s))
        << hu.TripLog();
    std::this_thread::sleep_for(2500ms);  // its car type applied and the port checked again
    const std::string settings = hu.Settings();
    ASSERT_TRUE(post());
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(hu.Settings(), settings);
    EXPECT_EQ(Count(hu.McuLog(), "bootloader:"), Count(log, "bootloader:"));
    ASSERT_TRUE(hu.StopTrip());
}

}  // namespace
