// The whole trip window against the simulated MCU on a real pty: its reader thread decodes
// frames into the mirror while the window thread paints it into the skin, as in a car. Real
// threads and time; every wait polls for its condition with bounds of seconds, so the test
// also runs under the sanitizers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "app/TripDlg.h"
#include "platform/Serial.h"
#include "platform/Window.h"
#include "support/BuiltSkins.h"
#include "support/TempDeviceRoot.h"
#include "tools/SimOnPty.h"

namespace {

using namespace std::chrono_literals;
constexpr int kPort = 6;

class TripLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::InstallBuiltSkins(m_root.HostPath("Trip")));
        mcusim::SimOptions options;
        options.car = {13, 0, 0};
        m_sim = std::make_unique<testsupport::SimOnPty>(options, mcusim::FaultOptions{});
        ASSERT_TRUE(m_sim->Start());
        plat::SetSerialOverride(kPort, m_sim->Path());
        m_root.WriteHostFile("Trip/Q9info.txt", "CAR_TYPE=13\nPORT=6\nRESET=1\nTIMER_TYPE=0\n");
    }
    void TearDown() override {
        m_dlg.reset();  // stops the reader first
        m_sim.reset();
        plat::SetSerialOverride(kPort, "");
    }

    // Runs the window thread until `done` holds, repainting all the while.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < end) {
            plat::InvalidateRect(m_dlg->GetSafeHwnd(), nullptr, false);
            plat::PumpMessages();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    bool MirrorMatchesSimulator() {
        const auto sent = m_sim->With([](auto& sim, auto&) { return sim.HeadUnitPicture(); });
        plat::MutexLock lock(m_dlg->m_mirror.Mutex());
        return std::memcmp(m_dlg->m_mirror.Shown().data(), sent.Data(), sent.kSize) == 0;
    }

    testsupport::TempDeviceRoot m_root;
    std::unique_ptr<testsupport::SimOnPty> m_sim;
    std::unique_ptr<CTripDlg> m_dlg;
};

TEST_F(TripLiveTest, MirrorStreamsIntoTheSkinWhileTheWindowPaints) {
    m_dlg = std::make_unique<CTripDlg>();
    ASSERT_TRUE(m_dlg->CreateModeless(plat::Hwnd{}));
    ASSERT_TRUE(m_dlg->m_Serial.IsOpen());
    // The start command reached the simulator, which streams its changing display.
    ASSERT_TRUE(PumpUntil(
        [&] { return m_sim->With([](auto& sim, auto&) { return sim.Stats().acks; }) >= 20; }, 30s));
    EXPECT_TRUE(m_dlg->m_portCheck.m_bPortChecked);

    // Pages change while frames keep coming and the window keeps painting.
    for (int page = 0; page < 3; ++page) {
        m_sim->With([](auto& sim, auto&) { return sim.StepPage(1), 0; });
        EXPECT_TRUE(PumpUntil([&] { return MirrorMatchesSimulator(); }, 30s)) << "page " << page;
    }

    // The mirror area of the picture-in-picture box shows the lit pixels of the display.
    const plat::Surface* surface = plat::GetWindowSurface(m_dlg->GetSafeHwnd());
    ASSERT_NE(surface, nullptr);
    const plat::Rect box = m_dlg->m_skin.m_layout.rcPip[1];
    const uint32_t lit = plat::PixelFromColor(m_dlg->m_skin.m_layout.crText);
    int litPixels = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            litPixels += (surface->PixelAt(x, y) & 0xFFFFFF) == lit;
    EXPECT_GT(litPixels, 200);
}

}  // namespace
