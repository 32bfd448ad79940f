#include <gtest/gtest.h>

#include <string>

#include "FrameBuilders.h"
#include "McuFixture.h"

using mcutest::AddRun;
using mcutest::Bytes;
using mcutest::Calls;
using mcutest::FillRuns;
using mcutest::ScreenFrame;
using mcutest::ScreenHeader;

namespace {

// Frames that leave the idle value alone (car type 13 takes the frame's idle flag, which
// starts set) unless a case says otherwise.
constexpr ScreenHeader kQuiet{.idle = 1};
const mcu::ScreenRect kSmall{10, 2, 12, 3};  // 3 columns x 2 pages, clear of every fingerprint

Bytes SmallFrame(uint8_t value, ScreenHeader h = kQuiet) {
    return ScreenFrame(h, kSmall.left, kSmall.top, kSmall.right, kSmall.bottom,
                       FillRuns(kSmall, value));
}

Bytes Frame(mcu::ScreenRect r, Bytes runs, ScreenHeader h = kQuiet) {
    return ScreenFrame(h, r.left, r.top, r.right, r.bottom, runs);
}

struct HostSetup {
    bool shown = false;
    bool pip = false;
};

struct ScreenCase {
    std::string name;
    HostSetup host;
    Bytes frame;
    Calls calls;
    bool acknowledged;  // the incoming bytes reached the shown plane
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenFrameTest : public mcutest::McuFixture,
                        public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenFrameTest, AcknowledgesCompleteFramesAndRepaints) {
    const ScreenCase& c = GetParam();
    host.state.m_bShown = c.host.shown;
    host.state.m_bPip = c.host.pip;
    Dispatch(c.frame);
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(ShownAt(2 * 320 + 10) != 0, c.acknowledged);
}

const Calls kAck = {"SendCommand 5 6"};

Bytes Runs(std::initializer_list<std::pair<int, int>> runs) {
    Bytes out;
    for (auto [value, count] : runs) AddRun(out, uint8_t(value), count);
    return out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ScreenFrameTest, ::testing::Values(
    ScreenCase{"ExactCoverIsAcknowledged", {}, SmallFrame(0x11), kAck, true},
    ScreenCase{"OneRunShortIsIgnored", {}, Frame(kSmall, Runs({{0x11, 3}, {0x11, 2}})), {}, false},
    ScreenCase{"OneRunTooManyIsIgnored", {}, Frame(kSmall, Runs({{0x11, 3}, {0x11, 3}, {0x11, 1}})), {}, false},
    ScreenCase{"RunPastTheRightEdgeIsIgnored", {}, Frame(kSmall, Runs({{0x11, 2}, {0x11, 4}})), {}, false},
    ScreenCase{"Count255Plus10IsAcknowledged", {}, Frame({10, 2, 274, 2}, Runs({{0x11, 265}})), kAck, true},
    ScreenCase{"Count255Plus0IsAcknowledged", {}, Frame({10, 2, 264, 2}, Runs({{0x11, 255}})), kAck, true},
    ScreenCase{"RightBeyondColumn319IsIgnored", {}, Frame({10, 2, 320, 2}, Runs({{0x11, 311}})), {}, false},
    ScreenCase{"BottomBeyondPage14IsIgnored", {}, Frame({10, 14, 10, 15}, Runs({{0x11, 1}, {0x11, 1}})), {}, false},
    ScreenCase{"FarOutRectangleIsIgnored", {}, Frame({65000, 2, 65535, 2}, Runs({{0x11, 255}})), {}, false},
    ScreenCase{"WidestRectangleIsIgnored", {}, Frame({0, 0, 65535, 65535}, Runs({{0x11, 255}})), {}, false},
    ScreenCase{"LeftAfterRightIsIgnored", {}, Frame({12, 2, 10, 3}, Runs({{0x11, 3}, {0x11, 3}})), {}, false},
    ScreenCase{"NoRunsAreIgnored", {}, Frame(kSmall, {}), {}, false},
    ScreenCase{"ShownFullScreenRepaintsTheMirrorArea", {.shown = true}, SmallFrame(0x11), {"SendCommand 5 6", "Invalidate status"}, true},
    ScreenCase{"ShownWithNewStatusFlagRepaintsAll", {.shown = true}, SmallFrame(0x11, {.flag = 1, .idle = 1}), {"SendCommand 5 6", "Invalidate whole"}, true},
    ScreenCase{"ShownAsPipRepaintsAll", {.shown = true, .pip = true}, SmallFrame(0x11), {"SendCommand 5 6", "Invalidate whole"}, true},
    ScreenCase{"NoChangedByteRepaintsNothing", {.shown = true}, SmallFrame(0x00), kAck, false},
    ScreenCase{"ReportedCarType75BecomesFour", {}, SmallFrame(0x11, {.carType = 75, .idle = 1}),
               {"SendCommand 5 6", "SetCarType 4", "SaveConfig", "Invalidate corner"}, true},
    ScreenCase{"ReportedCarTypeZeroChangesNothing", {}, SmallFrame(0x11, {.carType = 0, .idle = 1}), kAck, true}
), [](const auto& tc) { return tc.param.name; });
// clang-format on

class ScreenFrameStateTest : public mcutest::McuFixture {};

TEST_F(ScreenFrameStateTest, PayloadTooShortForTheRectangleOnlyTakesTheHeader) {
    for (int n = 11; n <= 18; ++n) {
        Bytes frame = SmallFrame(0x11, {.version = 0x25, .idle = 1});
        frame.resize(size_t(n));
        frame[1] = uint8_t(n);
        state.m_nMcuVersion = 0;
        state.m_nBootStage = 0;
        Dispatch(frame);
        EXPECT_EQ(host.Take(), Calls()) << n << " bytes";
        EXPECT_EQ(state.m_nMcuVersion, 0x25) << n << " bytes";
        EXPECT_EQ(state.m_nBootStage, 1) << n << " bytes";
        EXPECT_EQ(ShownAt(2 * 320 + 10), 0) << n << " bytes";
    }
}

TEST_F(ScreenFrameStateTest, FramesFailingTheLengthChecksOrDuringTheBootloaderAreDropped) {
    Bytes wrongLength = SmallFrame(0x11, {.version = 0x25, .idle = 1});
    wrongLength[1] ^= 1;
    Bytes tooShort = mcutest::StatusFrame({.version = 0x25});
    tooShort.resize(9);
    tooShort[1] = 9;
    for (const Bytes& frame : {wrongLength, tooShort}) {
        Dispatch(frame);
        EXPECT_EQ(state.m_nMcuVersion, 0);
    }
    state.m_bBootActive = true;
    Dispatch(SmallFrame(0x11, {.version = 0x25, .idle = 1}));
    Dispatch(mcutest::StatusFrame({.version = 0x25, .carType = 4}));
    EXPECT_EQ(state.m_nMcuVersion, 0);
    EXPECT_EQ(state.m_nBootStage, 0);
    EXPECT_EQ(host.calls, Calls());
    EXPECT_EQ(ShownAt(2 * 320 + 10), 0);
}

TEST_F(ScreenFrameStateTest, AcceptedFramesMarkTheApplicationRunningOnlyFromStage0) {
    struct Case {
        int before, after;
    };
    for (const Case c : {Case{0, 1}, Case{2, 2}, Case{1, 1}}) {
        for (const Bytes& frame : {SmallFrame(0x11), mcutest::StatusFrame({})}) {
            state.m_nBootStage = c.before;
            Dispatch(frame);
            EXPECT_EQ(state.m_nBootStage, c.after) << "from " << c.before;
        }
    }
}

TEST_F(ScreenFrameStateTest, NotInstalledAsksForOneFirmwareCheckAtATime) {
    host.state.m_nReset = 0;
    Dispatch(SmallFrame(0x11, {.version = 0x31, .carType = 4, .idle = 1}));
    Dispatch(SmallFrame(0x11, {.version = 0x32, .idle = 1}));
    EXPECT_EQ(host.Take(), Calls({"FirmwareCheck"}));
    EXPECT_EQ(state.m_nMcuVersion, 0x32);
    EXPECT_EQ(state.m_nBootStage, 0) << "a frame of an uninstalled MCU is not taken further";
    EXPECT_EQ(ShownAt(2 * 320 + 10), 0);
    // The window ran the check; the next frame may ask again.
    state.m_bFirmwareCheckPending = false;
    Dispatch(SmallFrame(0x11));
    EXPECT_EQ(host.Take(), Calls({"FirmwareCheck"}));
}

TEST_F(ScreenFrameStateTest, MediaScreenPopsUpFromThePictureShownBefore) {
    host.state.m_nCarType = 5;
    host.state.m_nPipPos = 0;
    SetShown(1011, 0xFF);  // the media screen of car type 5, already on the display
    SetShown(1012, 0xFF);
    SetShown(1939, 0xFF);
    Dispatch(SmallFrame(0x11));
    EXPECT_TRUE(state.m_bMediaScreen);
    // The box it asks for counts as shown for the rest of the frame, so the change repaints.
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "ShowPipQuiet 0", "Invalidate whole"}));

    host.state.m_bShown = true;
    Dispatch(SmallFrame(0x22));
    EXPECT_TRUE(state.m_bMediaScreen);
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "Invalidate status"}));

    // The frame wipes the media screen: it is seen gone at the next frame.
    Dispatch(Frame({0, 3, 319, 3}, Runs({{0, 320}})));
    EXPECT_TRUE(state.m_bMediaScreen);
    Dispatch(SmallFrame(0x33));
    EXPECT_FALSE(state.m_bMediaScreen);
}

// One frame with both the media screen and the pop-up of car type 5, while hidden: one show,
// and the frame counts the window as shown by it, so the pop-up is not marked as its own.
TEST_F(ScreenFrameStateTest, MediaScreenAndPopupInOneFrameAskForOneShow) {
    host.state.m_nCarType = 5;
    for (int at : {1011, 1012, 1939}) SetShown(at, 0xFF);  // media screen
    for (int at : {737, 738}) SetShown(at, 0xF8);          // pop-up
    Dispatch(SmallFrame(0x11));
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "ShowPipQuiet 1", "Invalidate whole"}));
    EXPECT_FALSE(state.m_bPatternPopup);

    // Without the picture-in-picture box the show does nothing: the window stays hidden.
    host.state.m_bPipAllowed = false;
    Dispatch(SmallFrame(0x22));
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "ShowPipQuiet 1", "ShowPipQuiet 1"}));
    EXPECT_TRUE(state.m_bPatternPopup);
}

TEST_F(ScreenFrameStateTest, PopupDetectorPopsUpOnceUntilThePictureGoes) {
    const mcu::ScreenRect popupBytes{90, 2, 91, 2};  // 730, 731: the pop-up of car type 13
    const Bytes popup = Frame(popupBytes, Runs({{0xF8, 2}}));
    const Bytes gone = Frame(popupBytes, Runs({{0x00, 2}}));

    Dispatch(popup);
    EXPECT_TRUE(state.m_bPatternPopup);
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "ShowPipQuiet 1"}));
    Dispatch(SmallFrame(0x11));  // still hidden (the window has not shown it yet)
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6"}));

    host.state.m_bShown = true;
    Dispatch(SmallFrame(0x22));
    EXPECT_TRUE(state.m_bPatternPopup) << "kept while the picture stays";
    Dispatch(gone);
    EXPECT_FALSE(state.m_bPatternPopup);
    host.Take();

    host.state.m_bShown = false;
    Dispatch(popup);
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "ShowPipQuiet 1"}));
    Dispatch(gone);
    EXPECT_FALSE(state.m_bPatternPopup);
    Dispatch(popup);
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "SendCommand 5 6", "ShowPipQuiet 1"}));
}

TEST_F(ScreenFrameStateTest, AuxStateFromTheVersionByteOrThePicture) {
    host.state.m_nHuVendor = 1;
    host.state.m_nCarType = 26;  // AUX state in byte 2
    Dispatch(SmallFrame(0x11, {.version = 1, .idle = 1}));
    EXPECT_TRUE(state.m_bAuxOn);
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "PostToAllWindows 49236 140 0"}));

    host.state.m_nCarType = 13;  // AUX state from the picture: 680, 688, 700 = 0F, 0F, EF
    const Bytes aux =
        Frame({40, 2, 60, 2}, Runs({{0x0F, 1}, {0, 7}, {0x0F, 1}, {0, 11}, {0xEF, 1}}));
    Dispatch(aux);
    EXPECT_TRUE(state.m_bAuxOn);
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6"})) << "unchanged AUX state is not sent";
    Dispatch(Frame({40, 2, 60, 2}, Runs({{0, 21}})));
    EXPECT_FALSE(state.m_bAuxOn);
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "PostToAllWindows 49236 139 0"}));
    Dispatch(Frame({40, 2, 60, 2}, Runs({{0, 21}}), {.version = 1, .idle = 1}));
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6"})) << "no byte changed: AUX not looked at";
}

TEST_F(ScreenFrameStateTest, IdleRuleByCarType) {
    host.state.m_nCarType = 2;  // idle when 680, 688 and 700 are all 0
    Dispatch(SmallFrame(0x11, {.idle = 0}));
    EXPECT_TRUE(state.m_bIdle) << "the picture decides, not the frame's flag";
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6"}));
    Dispatch(Frame({48, 2, 48, 2}, Runs({{0x01, 1}}), {.idle = 1}));
    EXPECT_FALSE(state.m_bIdle);
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "Invalidate whole"}));

    host.state.m_nCarType = 13;  // the frame's flag
    Dispatch(SmallFrame(0x22, {.idle = 1}));
    EXPECT_TRUE(state.m_bIdle);
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6", "Invalidate whole"}));
    Dispatch(SmallFrame(0x22, {.idle = 1}));
    EXPECT_EQ(host.Take(), Calls({"SendCommand 5 6"}));
}

TEST_F(ScreenFrameStateTest, Car23BlanksTheCanvasWhenItsIdlePictureIsMissing) {
    host.state.m_nCarType = 23;
    const uint32_t back = plat::PixelFromColor(mcutest::kBack);
    const uint32_t lit = plat::PixelFromColor(mcutest::kLit);
    Dispatch(SmallFrame(0xFF, {.idle = 0}));
    EXPECT_EQ(CanvasAt(10, 16), lit) << "without the frame's idle flag the canvas stays";
    Dispatch(SmallFrame(0x0F, {.idle = 1}));
    EXPECT_EQ(CanvasAt(10, 16), back);
    EXPECT_EQ(CanvasAt(10, 23), back);
    EXPECT_FALSE(state.m_bIdle);

    // With its idle picture (bytes 1108-1110 and 1428-1430 all 7) nothing is blanked.
    Dispatch(Frame({148, 3, 150, 4}, Runs({{7, 3}, {7, 3}}), {.idle = 1}));
    EXPECT_TRUE(state.m_bIdle);
    EXPECT_EQ(CanvasAt(148, 24), lit);
}

}  // namespace
