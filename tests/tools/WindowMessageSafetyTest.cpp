// Another program on the desktop posts and broadcasts every number of the private range
// (WM_APP to 0xBFFF) to the trip window. None of them may reach what the reader thread asks of
// the window thread (timers, saving, applying the car type, the firmware check, keys, popping
// up) or the host screen's pointer input: nothing may change. The parameters are chosen so that
// an obeyed request would show: timer 25 starts the port check, key 25 and position 25 would
// reach the head unit, a pointer event would tap the box at the top-left corner.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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

}  // namespace
