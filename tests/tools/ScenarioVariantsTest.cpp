// The conversation from outside for the settings that change it: the auto-hide time (3, 5 and
// 7 s), the navigation modes that guard the second start (FORNAVI 7 on series 6, FORNAVI 10)
// and listen for the broadcast requests (10), the start notice and requests of FORNAVI 50,
// and the timed repeats after a hide (timer 12 on series 7, timer 11 with vendor 2).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Imaging.h"
#include "support/HeadUnitScenario.h"

namespace {

using namespace std::chrono_literals;
using testsupport::HeadUnitScenario;
using testsupport::HuLine;
using Texts = std::vector<std::string>;

std::string SettingsWith(const std::string& extra) {
    return "CAR_TYPE=13\nPORT=2\nRESET=1\n" + extra;
}

bool IsHidden0(const HuLine& l) {
    return l.number == 1525;
}

// The box shown at start-up hides itself after the time of TIMER_TYPE.
TEST(ScenarioVariants, AutoHideAfterThreeFiveAndSevenSeconds) {
    struct Case {
        int timerType;
        int ms;
    };
    // Three copies of the program on three desktops at once: the times overlap.
    const Case cases[] = {{1, 3000}, {2, 5000}, {3, 7000}};
    std::vector<std::unique_ptr<HeadUnitScenario>> runs;
    for (const Case& c : cases) {
        testsupport::ScenarioSetup setup;
        setup.registryDetection = true;
        setup.settings = SettingsWith("TIMER_TYPE=" + std::to_string(c.timerType) + "\n");
        runs.push_back(std::make_unique<HeadUnitScenario>());
        ASSERT_TRUE(runs.back()->Start(setup)) << runs.back()->TripLog();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        HeadUnitScenario& hu = *runs[i];
        const int start = hu.WaitForLine(0, IsHidden0, 5s);
        ASSERT_GE(start, 0);
        ASSERT_EQ(hu.Received()[size_t(start)].Text(), "MnsProcMgr 1525 0 -1");
        const int hide = hu.WaitForLine(size_t(start) + 1, IsHidden0, 10s);
        ASSERT_GT(hide, start);
        EXPECT_EQ(hu.Received()[size_t(hide)].Text(), "MnsProcMgr 1525 1 -1");
        const auto lines = hu.Received();
        EXPECT_NEAR(double(lines[size_t(hide)].ms - lines[size_t(start)].ms), cases[i].ms, 600.0)
            << "TIMER_TYPE " << cases[i].timerType;
    }
}

// FORNAVI 7 on series 6 and FORNAVI 10 leave a second start without effect; FORNAVI 10 takes
// the broadcast requests 2001 (full screen) and 2000 (hidden) instead.
TEST(ScenarioVariants, SecondStartGuardsAndBroadcastRequests) {
    struct Case {
        int series, forNavi;
    };
    for (const Case c : {Case{6, 7}, Case{9, 10}}) {
        HeadUnitScenario hu;
        testsupport::ScenarioSetup setup;
        setup.series = c.series;
        setup.settings = SettingsWith("TIMER_TYPE=0\nFORNAVI=" + std::to_string(c.forNavi) + "\n");
        setup.husimArgs = {"--fornavi", std::to_string(c.forNavi)};
        ASSERT_TRUE(hu.Start(setup)) << hu.TripLog();
        ASSERT_TRUE(hu.WaitForCount(1, 5s));  // the start-up notice
        std::this_thread::sleep_for(300ms);
        const size_t before = hu.Received().size();
        EXPECT_EQ(hu.StartSecondCopy(), 1);
        std::this_thread::sleep_for(1000ms);
        EXPECT_EQ(hu.Texts(before), Texts{}) << "series " << c.series;
        if (c.forNavi != 10) continue;
        hu.Command("show");
        ASSERT_TRUE(hu.WaitForCount(before + 1, 5s));
        EXPECT_EQ(hu.Texts(before), (Texts{"MnsProcMgr TRIP_MSG_BROADCAST 1000 1"}));
        hu.Command("hide");
        ASSERT_TRUE(hu.WaitForCount(before + 3, 5s));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(testsupport::ByChannel(hu.Texts(before + 1)),
                  (Texts{"MnsProcMgr TRIP_MSG_BROADCAST 1001 1", "GiNi 74 0 0 id=1326"}));
    }
}

// FORNAVI 50: the start-up notice is "shown (0, 1)" twice (the box, then the start-up step),
// and the navigation program's requests are WM_TRIP_MSG (11, 1) toggle, (11, 2) pop-up and
// (10) hide.
TEST(ScenarioVariants, NavigationModeFiftyStartNoticeAndRequests) {
    HeadUnitScenario hu;
    testsupport::ScenarioSetup setup;
    setup.series = 8;
    setup.settings = SettingsWith("TIMER_TYPE=0\nFORNAVI=50\n");
    setup.husimArgs = {"--fornavi", "50"};
    ASSERT_TRUE(hu.Start(setup)) << hu.TripLog();
    ASSERT_TRUE(hu.WaitForCount(2, 5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(hu.Texts(0), (Texts{"MnsProcMgr WM_START_TRIP_WINDOW 0 1",
                                  "MnsProcMgr WM_START_TRIP_WINDOW 0 1"}));
    size_t at = hu.Received().size();
    hu.Command("hide");  // from the box: hidden with w 0
    ASSERT_TRUE(hu.WaitForCount(at + 2, 5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(testsupport::ByChannel(hu.Texts(at)),
              (Texts{"MnsProcMgr WM_HIDE_TRIP_WINDOW 0 -1", "GiNi 74 0 0 id=1326"}));
    at = hu.Received().size();
    hu.Command("pip");
    ASSERT_TRUE(hu.WaitForCount(at + 1, 5s));
    EXPECT_EQ(hu.Texts(at), (Texts{"MnsProcMgr WM_START_TRIP_WINDOW 0 -1"}));
    at = hu.Received().size();
    hu.Command("toggle");
    ASSERT_TRUE(hu.WaitForCount(at + 1, 5s));
    EXPECT_EQ(hu.Texts(at), (Texts{"MnsProcMgr WM_START_TRIP_WINDOW 1 -1"}));
}

// After a hide, series 7 reminds the process manager with WM_TRIP_POPUP (0, 1) 5 s later
// while "GiNi" exists; vendor 2 sends "GiNi" its hidden state again (and a paint) 5 s later.
TEST(ScenarioVariants, RemindersFiveSecondsAfterAHide) {
    struct Case {
        int vendor, series;
        std::string reminder;
    };
    const Case cases[] = {{0, 7, "MnsProcMgr WM_TRIP_POPUP 0 1"}, {2, 0, "GiNi 74 0 0 id=1326"}};
    std::vector<std::unique_ptr<HeadUnitScenario>> runs;
    for (const Case& c : cases) {
        testsupport::ScenarioSetup setup;
        setup.vendor = c.vendor;
        setup.series = c.series;
        setup.settings = SettingsWith("TIMER_TYPE=0\n");
        runs.push_back(std::make_unique<HeadUnitScenario>());
        ASSERT_TRUE(runs.back()->Start(setup)) << runs.back()->TripLog();
    }
    std::vector<size_t> hiddenAt;
    for (auto& hu : runs) {
        std::this_thread::sleep_for(500ms);
        hiddenAt.push_back(hu->Received().size());
        hu->Command("hide");
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        HeadUnitScenario& hu = *runs[i];
        const std::string want = cases[i].reminder;
        const int first = hu.WaitForLine(
            hiddenAt[i], [](const HuLine& l) { return l.window == "GiNi" || l.number >= 0xC000; },
            5s);
        ASSERT_GE(first, 0);
        const int reminder = hu.WaitForLine(
            size_t(first) + 1, [&](const HuLine& l) { return l.Text() == want; }, 8s);
        ASSERT_GT(reminder, first) << cases[i].reminder;
        const auto lines = hu.Received();
        EXPECT_NEAR(double(lines[size_t(reminder)].ms - lines[size_t(first)].ms), 5000.0, 600.0);
    }
}

}  // namespace

namespace {

bool ReadPicture(const std::string& path, plat::DecodedImage& image) {
    const std::string bytes = testsupport::ReadFile(path);
    return !bytes.empty() && plat::DecodeImage(bytes.data(), bytes.size(), image);
}
uint32_t At(const plat::DecodedImage& image, int x, int y) {
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)] & 0xFFFFFF;
}

// On the screen: the box over the head unit's player in front, then a second start brings the
// trip window up over all of it.
TEST(ScenarioVariants, SecondStartIsSeenOnTheScreenOverThePlayer) {
    HeadUnitScenario hu;
    testsupport::ScenarioSetup setup;
    setup.registryDetection = true;
    setup.settings = SettingsWith("TIMER_TYPE=0\nPIP_POS_X=440\nPIP_POS_Y=320\n");
    setup.husimArgs = {"--command", "front TDmbPlayer"};
    ASSERT_TRUE(hu.Start(setup)) << hu.TripLog();
    ASSERT_TRUE(hu.WaitForLog("TDmbPlayer in front", 5s));
    std::this_thread::sleep_for(500ms);
    const std::string before = hu.Folder() + "/before.png", after = hu.Folder() + "/after.png";
    ASSERT_TRUE(hu.Screenshot(before));
    EXPECT_EQ(hu.StartSecondCopy(), 1);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(hu.Screenshot(after));

    plat::DecodedImage a, b;
    ASSERT_TRUE(ReadPicture(before, a));
    ASSERT_TRUE(ReadPicture(after, b));
    // Before: the player's panel is flat around (200, 200), the box is at (440, 320).
    const uint32_t player = At(a, 200, 200);
    EXPECT_EQ(At(a, 100, 300), player);
    EXPECT_EQ(At(a, 700, 100), player);
    EXPECT_NE(At(a, 600, 400), player);
    // After: the trip window covers the player everywhere those points were.
    int changed = 0;
    for (int y = 40; y < 480; y += 20)
        for (int x = 0; x < 440; x += 20) changed += At(b, x, y) != player;
    EXPECT_GT(changed, 22 * 22 * 9 / 10);
}

}  // namespace

namespace {

// 1527 (12, n) with FORNAVI 2: forbidding the box hides it and refuses it until allowed again;
// the full view still comes.
TEST(ScenarioVariants, PictureInPicturePermission) {
    HeadUnitScenario hu;
    testsupport::ScenarioSetup setup;
    setup.registryDetection = true;
    setup.settings = SettingsWith("TIMER_TYPE=0\nFORNAVI=2\n");
    ASSERT_TRUE(hu.Start(setup)) << hu.TripLog();
    ASSERT_TRUE(hu.WaitForCount(1, 5s));
    auto step = [&](const std::string& command, const Texts& want) {
        const size_t at = hu.Received().size();
        hu.Command(command);
        if (want.empty())
            std::this_thread::sleep_for(800ms);
        else
            hu.WaitForCount(at + want.size(), 5s);
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(testsupport::ByChannel(hu.Texts(at)), want) << command;
    };
    step("allow-pip 0", {"MnsProcMgr 1525 1 -1", "GiNi 74 0 0 id=1326"});
    step("pip", {});
    step("toggle", {"MnsProcMgr 1524 1 -1"});
    step("toggle", {"MnsProcMgr 1525 1 -1", "GiNi 74 0 0 id=1326"});
    step("allow-pip 1", {});
    step("pip", {"MnsProcMgr 1525 0 -1"});
}

}  // namespace
