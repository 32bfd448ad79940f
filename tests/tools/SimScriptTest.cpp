// Scenario scripts of the simulated MCU: what each line means, the errors a wrong line gives,
// and the runner keeping the script's time on the virtual clock.
#include <gtest/gtest.h>

#include "mcusim/McuSim.h"
#include "mcusim/SimScript.h"
#include "platform/Clock.h"

namespace {

using mcusim::ScriptStep;
using mcusim::StepKind;

TEST(SimScriptTest, ParsesEveryCommand) {
    const char* text =
        "# a scenario\n"
        "wait 250\n"
        "status 6\n"
        "status 10 1   # idle\n"
        "report\n"
        "\n"
        "page range\n"
        "page next\n"
        "car 22 3\n"
        "car 7\n"
        "mcu-type 1\n"
        "version 12\n"
        "flag on\n"
        "media off\n"
        "drive off\n"
        "quit\n";
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(mcusim::ParseScript(text, steps, error)) << error;
    const struct {
        StepKind kind;
        int line, number, second;
        bool on;
    } expected[] = {
        {StepKind::kWait, 2, 250, -1, false},   {StepKind::kStatus, 3, 6, -1, false},
        {StepKind::kStatus, 4, 10, 1, false},   {StepKind::kReport, 5, 0, -1, false},
        {StepKind::kPage, 7, 0, -1, false},     {StepKind::kPageStep, 8, 1, -1, false},
        {StepKind::kCar, 9, 22, 3, false},      {StepKind::kCar, 10, 7, -1, false},
        {StepKind::kMcuType, 11, 1, -1, false}, {StepKind::kVersion, 12, 12, -1, false},
        {StepKind::kFlag, 13, 0, -1, true},     {StepKind::kMark, 14, 0, -1, false},
        {StepKind::kDrive, 15, 0, -1, false},   {StepKind::kQuit, 16, 0, -1, false},
    };
    ASSERT_EQ(steps.size(), std::size(expected));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].kind, expected[i].kind);
        EXPECT_EQ(steps[i].line, expected[i].line);
        EXPECT_EQ(steps[i].number, expected[i].number);
        EXPECT_EQ(steps[i].second, expected[i].second);
        EXPECT_EQ(steps[i].on, expected[i].on);
    }
    EXPECT_EQ(steps[4].page, mcusim::TripPage::kDistanceToEmpty);
    EXPECT_EQ(steps[11].mark, mcusim::Mark::kMedia);
}

TEST(SimScriptTest, AWrongLineIsNamedWithItsNumber) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait 10\nfly 3\n", "2: unknown command 'fly'"},
        {"wait\n", "1: wrong number of arguments for 'wait'"},
        {"status 256\n", "1: '256' is not a number from 0 to 255"},
        {"status -1\n", "1: '-1' is not a number from 0 to 255"},
        {"car 71\n", "1: '71' is not a number from 0 to 70"},
        {"status 6 300\n", "1: '300' is not a valid number"},
        {"popup yes\n", "1: expected on or off, not 'yes'"},
        {"page radio\n", "1: unknown page 'radio'"},
        {"quit now\n", "1: wrong number of arguments for 'quit'"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(mcusim::ParseScript(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SimScriptTest, TheRunnerWaitsOnTheClockAndStopsAtQuit) {
    plat::VirtualClock clock(500);
    plat::ScopedClock scoped(clock);
    mcusim::CWireOutput output({});
    mcusim::CMcuSim sim({}, output, nullptr);
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(mcusim::ParseScript("page time\nwait 300\npage speed\naux on\nquit\npage fuel\n",
                                    steps, error));
    mcusim::CScriptRunner runner(steps);

    EXPECT_FALSE(runner.Run(sim));
    EXPECT_EQ(sim.Page(), mcusim::TripPage::kTripTime);
    EXPECT_EQ(runner.NextWakeIn(), 300u);
    clock.Advance(299);
    EXPECT_FALSE(runner.Run(sim));
    EXPECT_EQ(sim.Page(), mcusim::TripPage::kTripTime);
    clock.Advance(1);
    EXPECT_TRUE(runner.Run(sim));
    EXPECT_EQ(sim.Page(), mcusim::TripPage::kAverageSpeed);
    EXPECT_TRUE(sim.MarkOn(mcusim::Mark::kAux));
}

}  // namespace
