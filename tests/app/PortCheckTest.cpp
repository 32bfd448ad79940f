// The port check of timer 25 against a fake port: retries, giving up, navigation mode 1, and
// what a successful open leads to.
#include <gtest/gtest.h>

#include <vector>

#include "app/PortCheck.h"

namespace {

struct FakeHost : IPortCheckHost {
    bool open = false;
    bool openSucceeds = false;
    int32_t reset = 0, forNavi = 0;
    bool applyRequest = false;
    int opens = 0, starts = 0, closes = 0, applied = 0, firmwareChecks = 0;
    std::vector<uint32_t> timers;  // periods the check was re-armed with

    bool IsPortOpen() override { return open; }
    bool OpenPort() override {
        ++opens;
        open = openSucceeds;
        return openSucceeds;
    }
    bool StartPort() override { return ++starts, open = true; }
    void ClosePort() override { ++closes, open = false; }
    void StartCheckTimer(uint32_t periodMs) override { timers.push_back(periodMs); }
    int32_t Reset() override { return reset; }
    int32_t ForNavi() override { return forNavi; }
    bool TakeApplyCarTypeRequest() override {
        const bool was = applyRequest;
        applyRequest = false;
        return was;
    }
    void ApplySelectedCarType() override { ++applied; }
    void CheckFirmwareAfterOpen() override { ++firmwareChecks; }
};

// Runs the check as its timer would: once, then again whenever it re-armed itself.
void RunUntilIdle(PortCheck& state, FakeHost& host, int maxRuns = 100) {
    size_t seen = 0;
    RunPortCheck(state, host);
    while (host.timers.size() > seen && maxRuns-- > 0) {
        seen = host.timers.size();
        RunPortCheck(state, host);
    }
}

TEST(PortCheckTest, AbsentPortIsTriedFifteenTimesThenGivenUp) {
    PortCheck state;
    FakeHost host;
    RunUntilIdle(state, host);
    EXPECT_EQ(host.opens, 15);
    EXPECT_EQ(state.m_nPortTries, 15);
    EXPECT_EQ(host.timers, std::vector<uint32_t>(14, 500));
    EXPECT_TRUE(state.m_bPortChecked);  // given up: painting stops showing the connecting text
    EXPECT_EQ(host.closes, 0);          // nothing was open, nothing is closed
}

TEST(PortCheckTest, NavigationModeOneKeepsTryingEveryTwoSeconds) {
    PortCheck state;
    FakeHost host;
    host.forNavi = 1;
    RunUntilIdle(state, host, 30);
    EXPECT_GT(host.opens, 20);
    EXPECT_EQ(host.timers[13], 500u);
    EXPECT_EQ(host.timers[14], 2000u);
    EXPECT_FALSE(state.m_bPortChecked);
}

TEST(PortCheckTest, OpenPortWithoutFramesIsClosedAtTheLimit) {
    PortCheck state;
    FakeHost host;
    host.open = true;
    RunUntilIdle(state, host);
    EXPECT_EQ(state.m_nPortTries, 15);
    EXPECT_EQ(host.closes, 1);
    EXPECT_TRUE(state.m_bPortChecked);
}

TEST(PortCheckTest, FramesArrivedResetsTheCount) {
    PortCheck state;
    FakeHost host;
    host.open = true;
    state.m_nPortTries = 7;
    state.m_bPortChecked = true;
    RunPortCheck(state, host);
    EXPECT_EQ(state.m_nPortTries, 0);
    EXPECT_TRUE(host.timers.empty());
}

struct OpenCase {
    const char* name;
    int32_t reset;
    bool applyRequest;
    int starts, applied, firmwareChecks;
};

TEST(PortCheckTest, SuccessfulOpenLeadsToReaderApplyOrFirmwareCheck) {
    const OpenCase cases[] = {
        {"reset 1 starts the reader", 1, false, 1, 0, 0},
        {"apply request applies the car type", 0, true, 0, 1, 0},
        {"otherwise the firmware is checked", 0, false, 0, 0, 1},
    };
    for (const OpenCase& c : cases) {
        PortCheck state;
        FakeHost host;
        host.openSucceeds = true;
        host.reset = c.reset;
        host.applyRequest = c.applyRequest;
        RunPortCheck(state, host);
        EXPECT_EQ(host.starts, c.starts) << c.name;
        EXPECT_EQ(host.applied, c.applied) << c.name;
        EXPECT_EQ(host.firmwareChecks, c.firmwareChecks) << c.name;
        EXPECT_FALSE(host.applyRequest) << c.name;
        EXPECT_TRUE(host.timers.empty()) << c.name;
    }
}

}  // namespace
