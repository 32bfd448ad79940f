// A person's finger on the head unit's screen, end to end: husim's finger touches the desktop's
// screen at screen coordinates, the trip program's screen finds the window under the point and
// the trip window gets the touch as from its live window. What it does is seen from outside:
// the keys the simulated MCU receives, where the trip window lies on the desktop, the settings
// file and the screen's picture.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Imaging.h"
#include "platform/Surface.h"
#include "support/HeadUnitScenario.h"
#include "ui/SkinLayout.h"
#include "ui/SkinTables.h"
#include "ui/TouchActions.h"

namespace {

using namespace std::chrono_literals;
using testsupport::HeadUnitScenario;
using testsupport::WaitFor;

constexpr int kBoxX = 200, kBoxY = 150;  // where the box starts

ui::SkinLayout LayoutOf(int carType) {
    return ui::MakeSkinLayout(ui::ChooseSkin(carType, 0, 0));
}

ui::ButtonCommand ActionOf(int carType, int id) {
    const ui::SkinLayout layout = LayoutOf(carType);
    const ui::ModelPairs* pairs = ui::ModelCommandPairs(carType, 0);
    return ui::ButtonActionOf({layout.nLayoutKind, layout.nButtonVariant, carType, 0}, id,
                              pairs ? *pairs : ui::ModelPairs{});
}

// A car whose skin has the screen-off button 28: for these cars its release is the
// screen-off key.
int CarWithScreenOffButton() {
    for (int car : {29, 30, 68})
        if (LayoutOf(car).HasButton(28)) return car;
    return -1;
}

plat::Rect Centre(const plat::Rect& r) {
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    return {x, y, x + 1, y + 1};
}

// Where the trip window lies on the desktop, as its program tells the others; empty while
// it is hidden.
plat::Rect TripWindowRect(const std::string& desktop) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(desktop + "/windows", error)) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            plat::Rect r;
            uint64_t hwnd = 0;
            std::string title;
            if (fields >> r.left >> r.top >> r.right >> r.bottom >> hwnd >> title &&
                title == "TRIP")
                return r;
        }
    }
    return {};
}

class TouchScenario : public ::testing::Test {
protected:
    // Starts the three programs; the trip window is up as the box, and frames arrive.
    void Start(int carType = 13) {
        m_nCarType = carType;
        testsupport::ScenarioSetup setup;
        setup.settings =
            "CAR_TYPE=" + std::to_string(carType) +
            "\nPORT=2\nRESET=1\nTIMER_TYPE=0\nPIP_POS=1\nPIP_POS_X=200\nPIP_POS_Y=150\n";
        setup.registryDetection = true;
        setup.mcuArgs = {"--car-type", std::to_string(carType)};  // the MCU's car type holds
        ASSERT_TRUE(m_hu.Start(setup)) << m_hu.TripLog();
        ASSERT_TRUE(WaitForTrip({kBoxX, kBoxY, kBoxX + 350, kBoxY + 140})) << m_hu.TripLog();
        // The first frames have arrived: the MCU answered the start command.
        ASSERT_TRUE(
            WaitFor([&] { return Has(m_hu.McuLog(), "received command   5 value   6"); }, 10s))
            << m_hu.McuLog();
    }

    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    bool WaitForTrip(const plat::Rect& where) {
        return WaitFor([&] { return TripWindowRect(m_hu.Folder() + "/desktop") == where; }, 10s);
    }
    bool WaitForMcu(const std::string& part) {
        return WaitFor([&] { return Has(m_hu.McuLog(), part); }, 10s);
    }
    bool WaitForSettings(const std::string& part) {
        return WaitFor([&] { return Has(m_hu.Settings(), part); }, 10s);
    }
    // mcusim's log from byte `from` on.
    size_t McuLogSize() const { return m_hu.McuLog().size(); }
    std::string McuLogSince(size_t from) const { return m_hu.McuLog().substr(from); }
    void Tap(int x, int y) { m_hu.Command("tap " + std::to_string(x) + " " + std::to_string(y)); }
    ui::SkinLayout Layout() const { return LayoutOf(m_nCarType); }
    void TapFullView() {
        // A tap on the box, off its two buttons, opens the full view.
        const plat::Rect close = Layout().rcPip[3], hide = Layout().rcPip[2];
        const int x = kBoxX + 250, y = kBoxY + 70;
        ASSERT_FALSE(close.Contains(x - kBoxX, y - kBoxY) || hide.Contains(x - kBoxX, y - kBoxY));
        Tap(x, y);
        ASSERT_TRUE(WaitForTrip({0, 0, 800, 480})) << m_hu.HuLog();
    }
    // The share of sampled screen pixels that are black, 0 to 100.
    int BlackPercent(const std::string& name) {
        const std::string path = m_hu.Folder() + "/" + name;
        if (!m_hu.Screenshot(path)) return -1;
        const std::string bytes = testsupport::ReadFile(path);
        plat::DecodedImage image;
        if (!plat::DecodeImage(bytes.data(), bytes.size(), image)) return -1;
        int black = 0, all = 0;
        for (int y = 0; y < image.height; y += 16)
            for (int x = 0; x < image.width; x += 16, ++all)
                black +=
                    (image.pixels[size_t(y) * size_t(image.width) + size_t(x)] & 0xFFFFFF) == 0;
        return all ? black * 100 / all : -1;
    }

    HeadUnitScenario m_hu;
    int m_nCarType = 13;
};

// A tap on the box opens the full view; a tap on a skin button sends its key, and the
// release follows.
TEST_F(TouchScenario, ATapOnASkinButtonSendsItsKeyToTheMcu) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(TapFullView());
    const ui::SkinLayout layout = Layout();
    const int id = 13;
    ASSERT_TRUE(layout.HasButton(id));
    const ui::ButtonCommand want = ActionOf(m_nCarType, id);
    ASSERT_EQ(want.action, ui::TouchAction::Command);
    const size_t from = McuLogSize();
    const plat::Rect at = Centre(layout.rcButton[id]);
    Tap(at.left, at.top);
    char key[64];
    std::snprintf(key, sizeof key, "received command %3d value %3d", want.nGroup, want.nCode);
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string since = McuLogSince(from);
            const size_t pressed = since.find(key);
            return pressed != std::string::npos &&
                   since.find("received command   5 value   3", pressed) != std::string::npos;
        },
        10s))
        << McuLogSince(from);
}

// Dragging the box moves it and stores its place; past the screen's edge it stays flush.
TEST_F(TouchScenario, DraggingTheBoxMovesItAndStoresItsPlace) {
    ASSERT_NO_FATAL_FAILURE(Start());
    m_hu.Command("drag 400 200 500 300 300");
    ASSERT_TRUE(WaitForTrip({300, 250, 650, 390})) << m_hu.HuLog();
    ASSERT_TRUE(WaitForSettings("PIP_POS_X=300")) << m_hu.Settings();
    EXPECT_TRUE(Has(m_hu.Settings(), "PIP_POS_Y=250")) << m_hu.Settings();

    m_hu.Command("drag 400 300 790 470 200");
    ASSERT_TRUE(WaitForTrip({450, 340, 800, 480})) << m_hu.HuLog();
    ASSERT_TRUE(WaitForSettings("PIP_POS_X=450")) << m_hu.Settings();
    EXPECT_TRUE(Has(m_hu.Settings(), "PIP_POS_Y=340")) << m_hu.Settings();
}

// The box's close button hides the trip window.
TEST_F(TouchScenario, TheCloseButtonHidesTheBox) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const plat::Rect at = Centre(Layout().rcPip[3]);
    Tap(kBoxX + at.left, kBoxY + at.top);
    ASSERT_TRUE(WaitForTrip({})) << m_hu.HuLog();
}

// A tap beside the box reaches what lies under it there: the head unit's player in front, a
// window of another program, gets the mouse messages at its own client coordinates.
TEST_F(TouchScenario, ATapBesideTheBoxReachesThePlayerUnderIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    m_hu.Command("front AudioPlayer");
    ASSERT_TRUE(m_hu.WaitForLog("AudioPlayer in front", 5s));
    const size_t from = m_hu.Received().size();
    m_hu.Command("tap 50 60");
    const auto mouse = [](const testsupport::HuLine& l) {
        return l.window == "AudioPlayer" && (l.number == 513 || l.number == 514);
    };
    ASSERT_TRUE(WaitFor([&] { return m_hu.Texts(from, mouse).size() >= 2; }, 10s)) << m_hu.HuLog();
    const std::vector<std::string> want = {"AudioPlayer 513 1 " + std::to_string(50 | (60 << 16)),
                                           "AudioPlayer 514 0 " + std::to_string(50 | (60 << 16))};
    EXPECT_EQ(m_hu.Texts(from, mouse), want);
    // The trip window got nothing of it: the box is where it was, still the box.
    EXPECT_EQ(TripWindowRect(m_hu.Folder() + "/desktop"),
              (plat::Rect{kBoxX, kBoxY, kBoxX + 350, kBoxY + 140}));
}

// The screen-off button turns the screen black; the next tap anywhere ends that.
TEST_F(TouchScenario, TheBlackScreenButtonAndTheTapThatEndsIt) {
    const int car = CarWithScreenOffButton();
    ASSERT_GE(car, 0);
    ASSERT_NO_FATAL_FAILURE(Start(car));
    ASSERT_NO_FATAL_FAILURE(TapFullView());
    const ui::SkinLayout layout = Layout();
    const int id = 28;
    ASSERT_TRUE(layout.HasButton(id));
    ASSERT_LT(BlackPercent("before.png"), 50);
    const plat::Rect at = Centre(layout.rcButton[id]);
    Tap(at.left, at.top);
    ASSERT_TRUE(WaitFor([&] { return BlackPercent("black.png") == 100; }, 10s));
    Tap(400, 240);
    ASSERT_TRUE(WaitFor([&] { return BlackPercent("after.png") < 50; }, 10s));
    EXPECT_EQ(TripWindowRect(m_hu.Folder() + "/desktop"), (plat::Rect{0, 0, 800, 480}));
}

}  // namespace
