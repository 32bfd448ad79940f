#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FrameBuilders.h"
#include "McuFixture.h"

using mcutest::Calls;
using mcutest::StatusBytes;
using mcutest::StatusFrame;

namespace {

struct HostSetup {
    bool shown = false;
    bool pipAllowed = true;
    int carType = 13;
    int carYear = 0;
    int timerType = 1;
    int vendor = 0;
};

struct StatusCase {
    std::string name;
    HostSetup host;
    StatusBytes frame;
    Calls calls;
    // Vehicle state before the frame, and what must hold after it (unset: not checked).
    bool armed = true;
    bool idle = true;
    std::optional<bool> armedAfter = {};
    std::optional<bool> idleAfter = {};
    std::optional<bool> flagAfter = {};
    std::optional<int> carTypeAfter = {};
};

// Parameters print as their names.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusFrameTest : public mcutest::McuFixture,
                        public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusFrameTest, StepsOfTheStatusFrame) {
    const StatusCase& c = GetParam();
    host.state.m_bShown = c.host.shown;
    host.state.m_bPipAllowed = c.host.pipAllowed;
    host.state.m_nCarType = c.host.carType;
    host.state.m_nCarYear = c.host.carYear;
    host.state.m_nTimerType = c.host.timerType;
    host.state.m_nHuVendor = c.host.vendor;
    state.m_bStatusArmed = c.armed;
    state.m_bIdle = c.idle;

    Dispatch(StatusFrame(c.frame));

    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(state.m_nMcuVersion, c.frame.version);
    EXPECT_EQ(state.m_nStatusCode, c.frame.code);
    if (c.armedAfter) {
        EXPECT_EQ(state.m_bStatusArmed, *c.armedAfter);
    }
    if (c.idleAfter) {
        EXPECT_EQ(state.m_bIdle, *c.idleAfter);
    }
    if (c.flagAfter) {
        EXPECT_EQ(state.m_bStatusFlag, *c.flagAfter);
    }
    if (c.carTypeAfter) {
        EXPECT_EQ(host.state.m_nCarType, *c.carTypeAfter);
    }
}

HostSetup Shown() {
    return {.shown = true};
}
HostSetup Hidden() {
    return {};
}
HostSetup NoPip(bool shown = false) {
    return {.shown = shown, .pipAllowed = false};
}
HostSetup Car(int type, int year = 0) {
    return {.carType = type, .carYear = year};
}
HostSetup ShownTimer(int timerType) {
    return {.shown = true, .timerType = timerType};
}
HostSetup AuxCar(int year) {
    return {.carType = 7, .carYear = year, .vendor = 5};
}

const Calls kNone = {};
const Calls kRoute = {"SendCommand 5 2", "SetTimer 6 80"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, StatusFrameTest, ::testing::Values(
    // Version, car type and status flag, with or without an event.
    StatusCase{"NoEventStillTakesVersionCarTypeAndFlag", Hidden(), {.version = 0x31, .carType = 4, .flag = 1},
               {"SetCarType 4", "SaveConfig", "Invalidate corner"}, true, true, true, {}, true, 4},
    StatusCase{"ShownWindowKeepsTheStatusFlag", Shown(), {.flag = 1}, kNone, true, true, {}, {}, false},
    StatusCase{"ReportedCarType75BecomesFour", Hidden(), {.carType = 75},
               {"SetCarType 4", "SaveConfig", "Invalidate corner"}, true, true, {}, {}, {}, 4},
    StatusCase{"SteadyCarType75IsNotSavedAgain", Car(4), {.carType = 75}, kNone, true, true, {}, {}, {}, 4},
    StatusCase{"ReportedCarType71BecomesZero", Hidden(), {.carType = 71},
               {"SetCarType 0", "SaveConfig", "Invalidate corner"}, true, true, {}, {}, {}, 0},
    StatusCase{"ReportedCarTypeZeroChangesNothing", Hidden(), {.carType = 0}, kNone, true, true, {}, {}, {}, 13},
    StatusCase{"OutOfRangeSettingIsReplacedByTheReport", Car(1000), {.carType = 5},
               {"SetCarType 5", "SaveConfig", "Invalidate corner"}, true, true, {}, {}, {}, 5},

    // Status code 254: the MCU restarted its display.
    StatusCase{"Code254SendsStartAgain", Shown(), {.event = 1, .code = 254}, {"SendStart"}, false, true, false},

    // Status code 10: the idle flag.
    StatusCase{"Code10TakesIdleAndRoutes", Hidden(), {.event = 1, .code = 10, .state = 0},
               {"SetTimer 6 80", "Invalidate whole"}, false, true, false, false},
    StatusCase{"Code10ForCar23KeepsIdle", Car(23), {.event = 1, .code = 10, .state = 0},
               {"SetTimer 6 80", "Invalidate whole"}, true, true, {}, true},
    StatusCase{"Code10ForCar33OnlyTakesIdle", Car(33), {.event = 1, .code = 10, .state = 0}, kNone, true, true, {}, false},
    StatusCase{"Code10WithoutPipOnlyTakesIdle", NoPip(), {.event = 1, .code = 10, .state = 1}, kNone, true, false, {}, true},

    // Other codes.
    StatusCase{"DisarmedIgnoresEvents", Shown(), {.event = 1, .code = 5}, kNone, false, true, false},
    StatusCase{"Code0WhileShownRestartsAutoHide3s", ShownTimer(1), {.event = 1, .code = 0},
               {"SetTimer 1 3000", "SetTimer 100 100"}, true, true, false},
    StatusCase{"Code0WhileShownRestartsAutoHide5s", ShownTimer(2), {.event = 1, .code = 0},
               {"SetTimer 1 5000", "SetTimer 100 100"}, true, true, false},
    StatusCase{"Code0WhileShownRestartsAutoHide7s", ShownTimer(3), {.event = 1, .code = 0},
               {"SetTimer 1 7000", "SetTimer 100 100"}, true, true, false},
    StatusCase{"Code0WhileShownWithoutAutoHideStopsIt", ShownTimer(0), {.event = 1, .code = 0},
               {"KillTimer 1", "SetTimer 100 100"}, true, true, false},
    StatusCase{"Code0WhileShownTimerType4StopsIt", ShownTimer(4), {.event = 1, .code = 0},
               {"KillTimer 1", "SetTimer 100 100"}, true, true, false},
    StatusCase{"HiddenIdleIgnoresCode0", Hidden(), {.event = 1, .code = 0}, kNone, true, true, true},
    StatusCase{"HiddenIdleIgnoresCode23", Hidden(), {.event = 1, .code = 23}, kNone, true, true, true},
    StatusCase{"HiddenIdleIgnoresCode24", Hidden(), {.event = 1, .code = 24}, kNone, true, true, true},
    StatusCase{"HiddenIdleRoutesOtherCodes", Hidden(), {.event = 1, .code = 7}, kRoute, true, true, false},
    StatusCase{"HiddenBusyRoutesCode0", Hidden(), {.event = 1, .code = 0}, kRoute, true, false, false},
    StatusCase{"ShownRoutesAKey", Shown(), {.event = 1, .code = 5}, kRoute, true, true, false},
    StatusCase{"WithoutPipNothingIsRouted", NoPip(true), {.event = 1, .code = 5}, kNone, true, true, true},

    // Car type 7 of year 0 carries the AUX state in byte 8 (1: AUX off).
    StatusCase{"Car7Year0AuxOffFromByte8", AuxCar(0), {.state = 1}, {"SendKey 139 0"}},
    StatusCase{"Car7OtherYearsHaveNoAuxInStatus", AuxCar(1), {.state = 1}, kNone}
), [](const auto& tc) { return tc.param.name; });
// clang-format on

class StatusFrameDisplayTest : public mcutest::McuFixture {};

TEST_F(StatusFrameDisplayTest, Code254ClearsTheShownPlaneAndTheCanvas) {
    host.state.m_crBack = plat::Rgb(9, 8, 7);
    SetShown(100, 0xFF);
    display.Canvas().FillRect({0, 0, 320, 120}, plat::Rgb(200, 0, 0));
    Dispatch(StatusFrame({.event = 1, .code = 254}));
    EXPECT_EQ(ShownAt(100), 0);
    EXPECT_TRUE(display.IsBlank());
    EXPECT_EQ(CanvasAt(0, 0), plat::PixelFromColor(plat::Rgb(9, 8, 7)));
    EXPECT_EQ(CanvasAt(319, 119), plat::PixelFromColor(plat::Rgb(9, 8, 7)));
}

TEST_F(StatusFrameDisplayTest, Car7Year0AuxOnFromThePicture) {
    host.state.m_nCarType = 7;
    host.state.m_nHuVendor = 5;
    SetShown(681, 0x8F);  // the AUX picture of car type 7
    Dispatch(StatusFrame({.state = 0}));
    EXPECT_TRUE(state.m_bAuxOn);
    EXPECT_EQ(host.Take(), Calls({"SendKey 140 0"}));
    Dispatch(StatusFrame({.state = 0}));
    EXPECT_EQ(host.Take(), Calls()) << "an unchanged AUX state is not sent again";
    Dispatch(StatusFrame({.state = 1}));
    EXPECT_FALSE(state.m_bAuxOn);
    EXPECT_EQ(host.Take(), Calls({"SendKey 139 0"}));
}

}  // namespace
