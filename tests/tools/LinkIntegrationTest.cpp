// The MCU link end to end over a real pty: the simulated MCU runs on its own thread at the far
// end of the line; the head unit's side is a real CSerialPort whose reader thread feeds the
// frame accumulator, the message handling and the mirror, and whose acknowledgements go back
// down the same line to the simulator, which paces its frames on them. The test thread
// changes the simulator's display and reads the mirror under its mutex while frames arrive.
// Real threads and time: every wait polls for its condition with bounds of seconds.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "mcu/FrameAccumulator.h"
#include "mcu/McuCommands.h"
#include "mcu/McuMessages.h"
#include "mcu/MirrorDisplay.h"
#include "mcu/SerialDataSink.h"
#include "mcu/SerialPort.h"
#include "mcu/VehicleState.h"
#include "mcusim/McuSim.h"
#include "mcusim/SimLine.h"
#include "platform/Clock.h"
#include "platform/Serial.h"
#include "platform/Surface.h"
#include "support/ChildProcess.h"
#include "support/RecordingMcuHost.h"
#include "support/TempDeviceRoot.h"
#include "tools/SimOnPty.h"

namespace {

using testsupport::SimOnPty;

using namespace std::chrono_literals;
using mcusim::CMcuSim;
using mcusim::CPagePicture;
using mcusim::Mark;
using mcusim::TripPage;

constexpr int kPort = 5;
constexpr plat::DWORD kBaud = 115200;
constexpr plat::COLORREF kBack = 0x00000000;
constexpr plat::COLORREF kLit = 0x0000FFFF;
// Generous: a sanitizer build on a loaded machine is many times slower than a plain one.
constexpr auto kStepBound = 20s;
// The line has carried nothing for this long once the simulator has nothing more to send.
constexpr uint32_t kQuietMs = 300;

// The trip window as frame handling sees it: it records every call (read by the test only
// after the reader has stopped) and writes its commands to the MCU through the port.
class PortHost final : public testsupport::RecordingMcuHost, public mcu::IByteWriter {
public:
    explicit PortHost(CSerialPort& port) : m_port(port) {}

    std::atomic<uint64_t> nAcksSent{0};

    int32_t Write(const uint8_t* data, int32_t count) override { return m_port.Write(data, count); }
    void SendCommand(uint8_t command, uint8_t value) override {
        RecordingMcuHost::SendCommand(command, value);
        if (command == 5 && value == 6) ++nAcksSent;
        mcu::SendCommand(*this, command, value);
    }
    void SendStart() override {
        RecordingMcuHost::SendStart();
        mcu::SendStart(*this);
    }

private:
    CSerialPort& m_port;
};

// The reader thread's side of the trip window: chunks into the accumulator, frames into the
// message handling, reads as long as the accumulator wants. Notes when the last bytes
// arrived, for the test to see the line fall quiet.
class Receiver final : public ISerialDataSink, public mcu::IFrameHost {
public:
    Receiver(mcu::McuMessages& messages, mcu::VehicleState& state)
        : m_messages(messages), m_accumulator(*this, {m_bPortChecked, state.m_bStatusArmed}) {
        m_accumulator.Allocate();
    }

    void OnSerialData(const uint8_t* data, int count) override {
        m_nLastDataAt = plat::GetTickCount();
        m_nBytes += uint64_t(count);
        m_accumulator.OnSerialData(data, count);
    }
    // As the trip window does: each read asks for what completes the frame in progress.
    int WantedCount(int bufferSize) override { return m_accumulator.WantedCount(bufferSize); }
    void DispatchFrame(const uint8_t* payload, int32_t length) override {
        m_messages.DispatchFrame(payload, length);
    }
    int32_t ForNavi() override { return 0; }
    bool IsShown() override { return false; }
    void OnFirstData() override {}

    bool QuietFor(uint32_t ms) const {
        return m_nBytes > 0 && plat::TicksSince(plat::GetTickCount(), m_nLastDataAt) >= ms;
    }

private:
    mcu::McuMessages& m_messages;
    std::atomic<bool> m_bPortChecked{false};
    mcu::CFrameAccumulator m_accumulator;
    std::atomic<uint32_t> m_nLastDataAt{0};
    std::atomic<uint64_t> m_nBytes{0};
};

struct Change {
    const char* name;
    std::function<void(CMcuSim&)> apply;
    bool bPictureChanges = true;  // false: only a frame header field changes
};

// Pages, marks and the status flag in turn; from the fourth change on the car drives and its
// values move as well.
const Change kChanges[] = {
    {"range page", [](CMcuSim& s) { s.SetPage(TripPage::kDistanceToEmpty); }},
    {"pop-up mark", [](CMcuSim& s) { s.SetMark(Mark::kPopup, true); }},
    {"trip time page, pop-up gone",
     [](CMcuSim& s) {
         s.SetMark(Mark::kPopup, false);
         s.SetPage(TripPage::kTripTime);
     }},
    {"the car drives off: the trip time counts on", [](CMcuSim& s) { s.SetDriving(true); }},
    {"media-screen mark", [](CMcuSim& s) { s.SetMark(Mark::kMedia, true); }},
    {"average speed page with AUX",
     [](CMcuSim& s) {
         s.SetMark(Mark::kMedia, false);
         s.SetMark(Mark::kAux, true);
         s.SetPage(TripPage::kAverageSpeed);
     }},
    {"status flag only", [](CMcuSim& s) { s.SetStatusFlag(true); }, false},
    // The AUX mark is drawn over the bytes of the idle look, so the two take turns.
    {"idle look, AUX gone",
     [](CMcuSim& s) {
         s.SetMark(Mark::kAux, false);
         s.SetMark(Mark::kIdle, true);
     }},
    {"next page (fuel), AUX back, idle look gone",
     [](CMcuSim& s) {
         s.SetMark(Mark::kIdle, false);
         s.SetMark(Mark::kAux, true);
         s.StepPage(1);
     }},
};

class LinkIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_options.car = {2, 0, 0};
        m_options.parked = true;
        // No keep-alive frames, so that the line falls quiet once the display holds still.
        m_options.keepAliveMs = 3600 * 1000;
        // Long enough that a slow acknowledgement is never taken for a lost one.
        m_options.ackTimeoutMs = 5000;
        m_host.state.m_nReset = 1;
        m_host.state.m_nCarType = m_options.car.carType;
        m_host.state.m_bPipAllowed = true;
        m_host.state.m_crBack = kBack;
        ASSERT_TRUE(m_display.Create(kBack, kLit));
    }
    void TearDown() override {
        m_port.Close();
        if (m_sim) m_sim->Stop();
        plat::SetSerialOverride(kPort, "");
    }

    // The simulator on its pty, the port on the pty's other end, then the start command, as
    // window initialisation sends it once the port runs.
    void StartLink() {
        m_sim = std::make_unique<SimOnPty>(m_options, m_faults);
        ASSERT_TRUE(m_sim->Start());
        plat::SetSerialOverride(kPort, m_sim->Path());
        m_port.SetSink(&m_receiver);
        ASSERT_TRUE(m_port.Start(kPort, kBaud));
        m_host.SendStart();
        ASSERT_TRUE(WaitCaughtUp()) << "the first display never arrived";
    }

    // Waits until the simulator holds as acknowledged everything it shows, other than
    // `before` unless that is null, and the mirror shows that too. Reads the mirror while
    // frames may be arriving.
    bool WaitCaughtUp(const CPagePicture* before = nullptr) {
        return testsupport::WaitFor(
            [&] {
                CPagePicture held;
                const bool caughtUp = m_sim->With([&](CMcuSim& s, mcusim::CWireOutput&) {
                    held = s.HeadUnitPicture();
                    return held == s.Picture() && (!before || !(held == *before));
                });
                return caughtUp && MirrorHolds(held);
            },
            kStepBound);
    }

    void DriveThroughChanges() {
        for (const Change& c : kChanges) {
            SCOPED_TRACE(c.name);
            const CPagePicture before = m_sim->With([&](CMcuSim& s, mcusim::CWireOutput&) {
                CPagePicture shown = s.Picture();
                if (c.apply) c.apply(s);
                return shown;
            });
            EXPECT_TRUE(WaitCaughtUp(c.bPictureChanges ? &before : nullptr));
        }
    }

    // The car stops (its values hold), then the simulator sends what is left and the line
    // falls quiet: the simulator holds its whole display as acknowledged, has nothing left to
    // write and has heard back for every whole frame, and the line has been still for a
    // while. The simulator stops there, so no re-send can follow; then the port.
    void StopChangesAndWaitQuiet() {
        m_sim->With([](CMcuSim& s, mcusim::CWireOutput&) { s.SetDriving(false); });
        const bool quiet = testsupport::WaitFor(
            [&] {
                return m_receiver.QuietFor(kQuietMs) &&
                       m_sim->StopIf([](CMcuSim& s, mcusim::CWireOutput& out) {
                           const mcusim::SimStats& n = s.Stats();
                           return s.HeadUnitPicture() == s.Picture() && !out.Busy() &&
                                  n.acks + n.strayAcks >= n.completeScreenFrames;
                       });
            },
            kStepBound);
        EXPECT_TRUE(quiet) << "the link never fell quiet";
        m_sim->Stop();
        m_port.Stop();
        ASSERT_FALSE(m_sim->LineFailed());
    }

    bool MirrorHolds(const CPagePicture& picture) {
        plat::MutexLock lock(m_display.Mutex());
        const mcu::ShownPlane shown = m_display.Shown();
        return std::equal(shown.begin(), shown.end(), picture.Data());
    }

    // Every pixel of the mirror canvas is lit exactly where the picture is.
    int CanvasMismatches(const CPagePicture& picture) {
        plat::MutexLock lock(m_display.Mutex());
        const plat::Surface& canvas = m_display.Canvas();
        const uint32_t lit = plat::PixelFromColor(kLit), back = plat::PixelFromColor(kBack);
        int wrong = 0;
        for (int y = 0; y < CPagePicture::kHeight; ++y)
            for (int x = 0; x < CPagePicture::kWidth; ++x)
                if (canvas.Row(y)[x] != (picture.Pixel(x, y) ? lit : back)) ++wrong;
        return wrong;
    }

    // The mirror and its canvas show the simulator's display byte for byte, and every frame
    // that reached the head unit whole was acknowledged exactly once, over the line.
    void ExpectMirrorAndAcknowledgements() {
        CPagePicture picture;
        mcusim::SimStats stats;
        m_sim->With([&](CMcuSim& s, mcusim::CWireOutput&) {
            picture = s.Picture();
            stats = s.Stats();
        });
        EXPECT_TRUE(MirrorHolds(picture));
        EXPECT_EQ(CanvasMismatches(picture), 0);
        EXPECT_GT(stats.completeScreenFrames, uint64_t(std::size(kChanges)));
        EXPECT_EQ(stats.acks + stats.strayAcks, stats.completeScreenFrames);
        EXPECT_EQ(m_host.nAcksSent.load(), stats.acks + stats.strayAcks);
    }

    mcusim::SimOptions m_options;
    mcusim::FaultOptions m_faults;
    testsupport::TempDeviceRoot m_root;  // an empty registry: only the override maps the port
    mcu::VehicleState m_state;
    mcu::MirrorDisplay m_display;
    PortHost m_host{m_port};
    mcu::McuMessages m_messages{m_host, m_state, m_display};
    Receiver m_receiver{m_messages, m_state};
    std::unique_ptr<SimOnPty> m_sim;
    CSerialPort m_port;  // declared last: its reader is joined before the rest goes
};

TEST_F(LinkIntegrationTest, SplitFramesAmidGarbageKeepTheMirrorExactAndEachFrameAcknowledged) {
    m_faults.split = true;
    m_faults.garbage = true;
    m_faults.seed = 7;
    ASSERT_NO_FATAL_FAILURE(StartLink());
    DriveThroughChanges();
    ASSERT_NO_FATAL_FAILURE(StopChangesAndWaitQuiet());

    ExpectMirrorAndAcknowledgements();
    const mcusim::SimStats stats = m_sim->With([](CMcuSim& s, auto&) { return s.Stats(); });
    // Nothing was lost on the way: no frame had to go again, no acknowledgement was extra.
    EXPECT_EQ(stats.resends, 0u);
    EXPECT_EQ(stats.strayAcks, 0u);
    const mcusim::FaultCounts faults =
        m_sim->With([](CMcuSim&, mcusim::CWireOutput& out) { return out.Counts(); });
    EXPECT_GT(faults.split, 0u);
    EXPECT_GT(faults.garbage, 0u);
    // The vehicle state follows the last picture: AUX mark on, no idle look, flag set.
    EXPECT_TRUE(m_state.m_bAuxOn);
    EXPECT_FALSE(m_state.m_bIdle);
    EXPECT_TRUE(m_state.m_bStatusFlag);
    EXPECT_FALSE(m_state.m_bBlank);
    // The hidden window was asked to pop up (by the pop-up and the media-screen marks).
    const auto calls = m_host.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ShowPipQuiet 0"), calls.end());
}

TEST_F(LinkIntegrationTest, FramesWithBadRectanglesOrCutShortAreDroppedAndTheMirrorConverges) {
    m_faults.split = true;
    m_faults.badRectEvery = 5;
    m_faults.cutShortEvery = 7;
    m_faults.seed = 11;
    // Each faulted frame waits this long for the acknowledgement that never comes before it
    // goes again.
    m_options.ackTimeoutMs = 500;
    ASSERT_NO_FATAL_FAILURE(StartLink());
    DriveThroughChanges();
    ASSERT_NO_FATAL_FAILURE(StopChangesAndWaitQuiet());

    ExpectMirrorAndAcknowledgements();
    const mcusim::FaultCounts faults =
        m_sim->With([](CMcuSim&, mcusim::CWireOutput& out) { return out.Counts(); });
    EXPECT_GT(faults.badRect, 0u);
    EXPECT_GT(faults.cutShort, 0u);
}

}  // namespace
