// The simulated MCU against the head unit's own receive path (frame accumulator, MCU message
// handling, mirrored display) on the virtual clock: the mirror follows the car's display,
// each fault option is survived, key events and display marks reach the vehicle state, and
// the commands it receives do what they mean.
#include <gtest/gtest.h>

#include "SimLoopback.h"
#include "mcusim/Fingerprints.h"

namespace {

using mcusim::Mark;
using simtest::SimLoopback;

TEST(McuSimTest, SendsNothingBeforeTheStartCommandThenTheWholeDisplay) {
    SimLoopback loop;
    loop.Start();
    loop.Pump(2000);
    EXPECT_EQ(loop.nBytesOnLine, 0u);

    loop.SendStart();
    loop.Pump(50);
    EXPECT_TRUE(loop.host.Called("SendCommand 5 6"));
    EXPECT_TRUE(loop.HeadUnitShows(loop.sim->Picture()));
    EXPECT_EQ(loop.sim->Stats().fullRefreshes, 1u);
    EXPECT_TRUE(loop.portChecked);
}

TEST(McuSimTest, AutostartSendsWithoutTheStartCommand) {
    SimLoopback loop;
    loop.options.autoStart = true;
    loop.Start();
    loop.Pump(50);
    EXPECT_TRUE(loop.HeadUnitShows(loop.sim->Picture()));
}

TEST(McuSimTest, TheMirrorFollowsTheChangingDisplay) {
    SimLoopback loop;
    loop.Start();
    loop.SendStart();
    mcusim::CPagePicture first;
    for (int second = 0; second < 30; ++second) {
        loop.Pump(1000);
        if (second == 0) first = loop.sim->Picture();
        // Every frame is acknowledged within the millisecond, so what the simulator believes
        // the head unit holds is what it holds.
        ASSERT_TRUE(loop.HeadUnitShows(loop.sim->HeadUnitPicture())) << second;
    }
    loop.sim->SetPage(mcusim::TripPage::kTripTime);
    loop.Pump(150);
    EXPECT_TRUE(loop.HeadUnitShows(loop.sim->Picture()));
    EXPECT_FALSE(loop.sim->Picture() == first);
    const mcusim::SimStats& s = loop.sim->Stats();
    EXPECT_GT(s.screenFrames, 30u);
    EXPECT_EQ(s.acks, s.screenFrames);
    EXPECT_EQ(s.resends, 0u);
    EXPECT_EQ(s.fullRefreshes, 1u) << "after the first frame only changes are sent";
}

struct FaultCase {
    const char* name;
    void (*set)(SimLoopback&);
    uint64_t (*count)(const SimLoopback&);  // how often the fault was put in
    bool dropsFrames;                       // the head unit ignores the faulted frames
};

const FaultCase kFaultCases[] = {
    {"split", [](SimLoopback& l) { l.faults.split = true; },
     [](const SimLoopback& l) { return l.output->Counts().split; }, false},
    {"garbage", [](SimLoopback& l) { l.faults.garbage = true; },
     [](const SimLoopback& l) { return l.output->Counts().garbage; }, false},
    {"bad length", [](SimLoopback& l) { l.faults.badLengthEvery = 3; },
     [](const SimLoopback& l) { return l.output->Counts().badLength; }, true},
    {"bad rectangle", [](SimLoopback& l) { l.faults.badRectEvery = 4; },
     [](const SimLoopback& l) { return l.output->Counts().badRect; }, true},
    {"cut short", [](SimLoopback& l) { l.faults.cutShortEvery = 5; },
     [](const SimLoopback& l) { return l.output->Counts().cutShort; }, true},
    {"burst", [](SimLoopback& l) { l.options.burstEvery = 3; },
     [](const SimLoopback& l) { return l.output->Counts().bursts; }, false},
    {"pace", [](SimLoopback& l) { l.faults.pace = true; },
     [](const SimLoopback& l) { return l.sim->Stats().screenFrames; }, false},
    {"all at once",
     [](SimLoopback& l) {
         l.faults = {true, true, 3, 4, 5, true, 9};
         l.options.burstEvery = 7;
     },
     [](const SimLoopback& l) { return l.output->Counts().badRect; }, true},
};

TEST(McuSimTest, TheMirrorRecoversFromEveryFault) {
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        SimLoopback loop;
        c.set(loop);
        loop.Start();
        loop.SendStart();
        loop.Pump(20000);
        EXPECT_GT(c.count(loop), 2u);
        EXPECT_EQ(loop.sim->Stats().resends > 0, c.dropsFrames);
        // Once the car stands still, the head unit ends up with exactly its display.
        loop.sim->SetDriving(false);
        loop.Pump(3000);
        EXPECT_TRUE(loop.HeadUnitShows(loop.sim->Picture()));
        EXPECT_TRUE(loop.sim->HeadUnitPicture() == loop.sim->Picture());
    }
}

TEST(McuSimTest, PacedFramesTakeTheWireTime) {
    SimLoopback loop;
    loop.faults.pace = true;
    loop.Start();
    loop.SendStart();
    // The whole display is several kilobytes: at 11,520 bytes a second it needs a while.
    loop.Pump(20);
    EXPECT_FALSE(loop.host.Called("SendCommand 5 6"));
    EXPECT_LE(loop.nBytesOnLine, 21u * 11520 / 1000 + 32);
    loop.Pump(1500);
    EXPECT_TRUE(loop.host.Called("SendCommand 5 6"));
}

TEST(McuSimTest, KeyEventsReachTheHeadUnitAndItsRequestForTheDisplayIsAnswered) {
    SimLoopback loop;
    loop.Start();
    loop.SendStart();
    loop.Pump(100);
    loop.host.Take();
    const uint64_t refreshes = loop.sim->Stats().fullRefreshes;

    loop.sim->QueueStatusEvent(6);
    loop.Pump(50);
    EXPECT_EQ(loop.state.m_nStatusCode, 6);
    EXPECT_TRUE(loop.host.Called("SendCommand 5 2"));
    EXPECT_TRUE(loop.host.Called("SetTimer 6 80"));
    EXPECT_EQ(loop.sim->Stats().fullRefreshes, refreshes + 1) << "(5, 2) sends it all again";

    // Code 10 carries the idle flag in its state byte.
    loop.Pump(200);
    loop.sim->SetMark(Mark::kIdle, true);
    loop.sim->QueueStatusEvent(10);
    loop.Pump(50);
    EXPECT_EQ(loop.state.m_nStatusCode, 10);
    EXPECT_TRUE(loop.state.m_bIdle);
}

struct MarkCase {
    const char* name;
    mcusim::CarModel car;
    Mark mark;
    bool (*seen)(const SimLoopback&);
};

bool MediaSeen(const SimLoopback& l) {
    return l.state.m_bMediaScreen;
}
bool AuxSeen(const SimLoopback& l) {
    return l.state.m_bAuxOn;
}
bool IdleSeen(const SimLoopback& l) {
    return l.state.m_bIdle;
}
bool PopupSeen(const SimLoopback& l) {
    return l.state.m_bPatternPopup;
}

TEST(McuSimTest, DisplayMarksMakeTheHeadUnitsDetectorsFireAndStop) {
    const MarkCase cases[] = {
        {"pop-up, car 2", {2, 0, 0}, Mark::kPopup, PopupSeen},
        {"pop-up, car 7 on MCU type 1", {7, 0, 1}, Mark::kPopup, PopupSeen},
        {"pop-up, car 22 year 3", {22, 3, 0}, Mark::kPopup, PopupSeen},
        {"media screen, car 2", {2, 0, 0}, Mark::kMedia, MediaSeen},
        {"media screen, car 24", {24, 0, 0}, Mark::kMedia, MediaSeen},
        {"AUX, car 2", {2, 0, 0}, Mark::kAux, AuxSeen},
        {"AUX, car 34 (counted bytes)", {34, 0, 0}, Mark::kAux, AuxSeen},
        {"AUX, car 7 year 1", {7, 1, 0}, Mark::kAux, AuxSeen},
        {"AUX in the version byte, car 26", {26, 0, 0}, Mark::kAux, AuxSeen},
        {"AUX in the version byte only, car 60", {60, 0, 0}, Mark::kAux, AuxSeen},
        {"idle by the picture, car 16", {16, 0, 0}, Mark::kIdle, IdleSeen},
        {"idle by the picture, car 23", {23, 0, 0}, Mark::kIdle, IdleSeen},
        {"idle by the frame's flag, car 1", {1, 0, 0}, Mark::kIdle, IdleSeen},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimLoopback loop;
        loop.options.car = c.car;
        loop.options.parked = true;
        loop.Start();
        loop.SendStart();
        loop.Pump(100);
        EXPECT_FALSE(c.seen(loop));
        // The media-screen detector looks at the picture held before each frame, so it needs
        // the next one: the keep-alive frame brings it within a second.
        loop.sim->SetMark(c.mark, true);
        loop.Pump(1100);
        EXPECT_TRUE(c.seen(loop));
        if (c.mark == Mark::kPopup) {
            EXPECT_TRUE(loop.host.Called("ShowPipQuiet 0"));
        }
        loop.sim->SetMark(c.mark, false);
        loop.Pump(1100);
        EXPECT_FALSE(c.seen(loop));
    }
}

TEST(McuSimTest, WithoutAcknowledgementsFramesAreSentAgainThenPaused) {
    SimLoopback loop;
    loop.options.autoStart = true;
    loop.options.parked = true;
    loop.host.bAcknowledge = false;
    loop.Start();
    const uint64_t wholeFrame = [&] {
        loop.Pump(1);
        return loop.nBytesOnLine;
    }();
    loop.Pump(1198);  // re-sends at 300, 600 and 900 ms
    EXPECT_EQ(loop.sim->Stats().resends, 3u);
    EXPECT_EQ(loop.nBytesOnLine, 4 * wholeFrame);
    loop.Pump(10);  // the third re-send times out too: a pause
    EXPECT_EQ(loop.sim->Stats().givenUp, 1u);
    loop.Pump(900);
    EXPECT_EQ(loop.nBytesOnLine, 4 * wholeFrame);

    loop.host.bAcknowledge = true;
    loop.Pump(200);  // after the pause the display goes again, and is taken
    EXPECT_EQ(loop.nBytesOnLine, 5 * wholeFrame);
    EXPECT_TRUE(loop.sim->HeadUnitPicture() == loop.sim->Picture());
}

void Command(SimLoopback& loop, uint8_t command, uint8_t value) {
    const uint8_t frame[] = {0xCA, command, value, 0xCF};
    loop.sim->OnReceived(frame, sizeof frame);
}

TEST(McuSimTest, AConfirmedCarTypeBecomesTheReportedOne) {
    const struct {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> commands;
        int carType;
    } cases[] = {
        {"confirmed", {{31, 16}, {224, 239}}, 16},
        {"wrong complement", {{31, 16}, {224, 238}}, 2},
        {"confirmation alone", {{224, 239}}, 2},
        {"beyond the table", {{31, 75}, {224, 180}}, 2},
        {"centre key between", {{31, 9}, {30, 1}, {225, 254}, {224, 246}}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimLoopback loop;
        loop.Start();
        loop.SendStart();
        loop.Pump(50);
        for (const auto& [command, value] : c.commands) Command(loop, command, value);
        EXPECT_EQ(loop.sim->Car().carType, c.carType);
        loop.sim->StepPage(1);  // a change, so a frame goes out with the car type
        loop.Pump(150);
        EXPECT_EQ(loop.host.state.m_nCarType, c.carType);
    }
}

TEST(McuSimTest, DirectionKeysTurnThePages) {
    SimLoopback loop;
    loop.Start();
    Command(loop, 3, 3);
    EXPECT_EQ(loop.sim->Page(), mcusim::TripPage::kDistanceToEmpty);
    Command(loop, 3, 4);
    Command(loop, 3, 4);
    EXPECT_EQ(loop.sim->Page(), mcusim::TripPage::kAverageSpeed);
    Command(loop, 3, 5);  // another panel key: the page stays
    EXPECT_EQ(loop.sim->Page(), mcusim::TripPage::kAverageSpeed);
}

TEST(McuSimTest, ABootloaderRequestSilencesTheMcuUntilTheHeadUnitGivesUp) {
    SimLoopback loop;
    loop.Start();
    loop.SendStart();
    loop.Pump(50);
    Command(loop, 47, 34);
    Command(loop, 208, 221);
    EXPECT_TRUE(loop.sim->Silent());
    const uint64_t before = loop.nBytesOnLine;
    loop.sim->QueueStatusEvent(6);
    loop.sim->StepPage(1);
    loop.Pump(2000);
    EXPECT_EQ(loop.nBytesOnLine, before);

    Command(loop, 6, 17);
    loop.Pump(50);
    EXPECT_FALSE(loop.sim->Silent());
    EXPECT_TRUE(loop.HeadUnitShows(loop.sim->Picture()));
}

TEST(McuSimTest, LogsEveryReceivedCommandWithTimeValueAndMeaning) {
    SimLoopback loop;
    loop.Start();
    loop.Pump(1234);
    Command(loop, 7, 2);
    const uint8_t noise[] = {0x11, 0xCA, 0x05};
    loop.sim->OnReceived(noise, sizeof noise);
    ASSERT_FALSE(loop.log.empty());
    EXPECT_EQ(loop.log.back(), "[     1.234] received command   7 value   2: trip window hidden");
    EXPECT_EQ(loop.sim->Stats().commands, 1u);
}

// The bootloader's lines carry the time of every other line of the log.
TEST(McuSimTest, BootloaderLinesCarryTheLogsTime) {
    SimLoopback loop;
    loop.options.bootloader.enabled = true;
    loop.Start();
    loop.Pump(2000);
    Command(loop, 47, 34);
    Command(loop, 208, 221);
    loop.Pump(1500);
    const uint8_t erase[] = {0x01, 0x02, 0x42, 0x20, 0x04};
    loop.sim->OnReceived(erase, sizeof erase);
    ASSERT_FALSE(loop.log.empty());
    EXPECT_EQ(loop.log.back().rfind("[     3.500] bootloader: flash erased; wire so far", 0), 0u)
        << loop.log.back();
}

}  // namespace
