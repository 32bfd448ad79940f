// Firmware installation end to end: the whole trip window, its link thread and its timers on
// one side of a real pty, the simulated MCU with its bootloader and flash model on the other,
// from a first start with RESET 0 to the MCU running its new application (or, when a fault
// is injected, to the failure the user is shown). The flash is compared with the image as an
// independent reader of Intel HEX sees it. Real threads and time: every wait polls for its
// condition with bounds of seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/TripDlg.h"
#include "firmware/FirmwareResources.h"
#include "platform/Imaging.h"
#include "platform/Screen.h"
#include "platform/Serial.h"
#include "platform/Window.h"
#include "statusdlg/SetCarTypeTemplate.h"
#include "support/BuiltSkins.h"
#include "support/HexLine.h"
#include "support/TempDeviceRoot.h"
#include "tools/SimOnPty.h"

namespace {

using namespace std::chrono_literals;
using Flash = std::map<uint32_t, uint8_t>;
constexpr int kPort = 7;
constexpr auto kBound = 60s;  // generous: sanitizer builds on a loaded machine

// The data bytes of an Intel HEX text by physical address (bit 29 and up dropped, as the
// MCU's flash is addressed).
Flash ImageBytes(const std::string& text) {
    Flash bytes;
    uint32_t base = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() < 11 || line[0] != ':') continue;
        auto byte = [&](size_t i) {
            return uint8_t(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16));
        };
        const uint8_t n = byte(0), type = byte(3);
        const uint32_t offset = uint32_t(byte(1) << 8 | byte(2));
        if (type == 0)
            for (uint8_t i = 0; i < n; ++i) bytes[(base + offset + i) & 0x1FFFFFFF] = byte(4 + i);
        else if (type == 4)
            base = uint32_t(byte(4) << 8 | byte(5)) << 16;
        else if (type == 2)  // shifted by 8, as the head unit and its MCU read it
            base = uint32_t(byte(4) << 8 | byte(5)) << 8;
    }
    return bytes;
}

// How the flash differs from the image: image bytes missing or wrong, and bytes written that
// the image does not hold. Erased bytes read 0xFF, so an image byte 0xFF needs no write.
std::string FlashDiff(const Flash& image, const Flash& flash) {
    size_t wrong = 0, extra = 0;
    uint32_t firstWrong = 0;
    for (const auto& [address, value] : image) {
        auto it = flash.find(address);
        const uint8_t got = it == flash.end() ? 0xFF : it->second;
        if (got != value && wrong++ == 0) firstWrong = address;
    }
    for (const auto& [address, value] : flash) extra += image.count(address) == 0;
    if (wrong == 0 && extra == 0) return "";
    char text[128];
    std::snprintf(text, sizeof text, "%zu bytes wrong (first at %08X), %zu bytes outside the image",
                  wrong, firstWrong, extra);
    return text;
}

// A small MIPS-class image: program flash across two 64 KiB segments, then boot flash, so
// address records fall inside what would otherwise be one program frame.
std::string SmallMipsImage() {
    std::string text = testsupport::HexLine(4, 0, {0x1D, 0x00});
    for (int i = 0; i < 60; ++i)
        text += testsupport::HexLine(0, uint16_t(0xFD00 + i * 16),
                                     std::vector<uint8_t>(16, uint8_t(i)));
    text += testsupport::HexLine(4, 0, {0x1D, 0x01});
    for (int i = 0; i < 40; ++i)
        text +=
            testsupport::HexLine(0, uint16_t(i * 16), std::vector<uint8_t>(16, uint8_t(0x80 + i)));
    text += testsupport::HexLine(4, 0, {0x1F, 0xC0});
    for (int i = 0; i < 5; ++i)
        text += testsupport::HexLine(0, uint16_t(i * 16), std::vector<uint8_t>(16, 0x55));
    return text + ":00000001FF\r\n";
}

// A small Cortex-M-class image: its flash from 0x08007000, across a 64 KiB boundary.
std::string SmallCortexImage() {
    std::string text = testsupport::HexLine(4, 0, {0x08, 0x00});
    for (int i = 0; i < 64; ++i)
        text += testsupport::HexLine(0, uint16_t(0xFC00 + i * 16),
                                     std::vector<uint8_t>(16, uint8_t(0x20 + i)));
    text += testsupport::HexLine(4, 0, {0x08, 0x01});
    for (int i = 0; i < 30; ++i)
        text += testsupport::HexLine(0, uint16_t(i * 16), std::vector<uint8_t>(16, uint8_t(i)));
    return text + ":00000001FF\r\n";
}

struct InstallSetup {
    int carType = 13;
    int mcuType = 0;
    uint8_t bootMajor = 2, bootMinor = 5;
    std::string placedImage;  // put beside the program as placedName (wins over the resource)
    std::string placedName = "88.hex";
    std::vector<mcusim::AnswerFault> faults;
    bool wrongCrc = false;
    bool answerBootInfo = true;
    int busyEvery = 0;
    uint32_t busyMs = 0;
    uint8_t appVersion = 10;  // reported by the MCU's application before the update
    int newVersion = 146;     // after the jump; -1 keeps the old one
    bool screen = false;      // the host screen composes the windows, for screenshots
};

class FirmwareInstallTest : public testing::Test {
protected:
    void Start(const InstallSetup& setup) {
        ASSERT_TRUE(testsupport::InstallBuiltSkins(m_root.HostPath("Trip")));
        mcusim::SimOptions options;
        options.car = {setup.carType, 0, setup.mcuType};
        options.bootloader.enabled = true;
        options.bootloader.major = setup.bootMajor;
        options.bootloader.minor = setup.bootMinor;
        options.version = setup.appVersion;
        options.bootloader.newVersion = setup.newVersion;
        options.bootloader.faults = setup.faults;
        options.bootloader.wrongCrc = setup.wrongCrc;
        options.bootloader.answerBootInfo = setup.answerBootInfo;
        options.bootloader.busyEvery = setup.busyEvery;
        options.bootloader.busyMs = setup.busyMs;
        m_sim = std::make_unique<testsupport::SimOnPty>(options, mcusim::FaultOptions{});
        ASSERT_TRUE(m_sim->Start());
        plat::SetSerialOverride(kPort, m_sim->Path());
        if (!setup.placedImage.empty())
            m_root.WriteHostFile("Trip/" + setup.placedName, setup.placedImage);
        m_root.WriteHostFile(
            "Trip/Q9info.txt",
            "CAR_TYPE=" + std::to_string(setup.carType) + "\nPORT=" + std::to_string(kPort) +
                "\nRESET=0\nTIMER_TYPE=0\nMCU_TYPE=" + std::to_string(setup.mcuType) + "\n");
        plat::ClearMessageBoxes();
        if (setup.screen) {
            m_screen = std::make_unique<plat::HostScreen>();
            ASSERT_TRUE(m_screen->Start(plat::ScreenOptions{}));
        }
        m_dlg = std::make_unique<CTripDlg>();
        ASSERT_TRUE(m_dlg->CreateModeless(plat::Hwnd{}));
    }
    void TearDown() override {
        m_dlg.reset();
        if (m_screen) m_screen->Stop();
        m_sim.reset();
        plat::SetSerialOverride(kPort, "");
    }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds bound = kBound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < end) {
            plat::PumpMessages();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    void PumpFor(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            plat::PumpMessages();
            std::this_thread::sleep_for(2ms);
        }
    }

    bool ResetSaved() {
        return m_root.ReadHostFile("Trip/Q9info.txt").find("RESET=1") != std::string::npos;
    }
    plat::WString DialogText() {
        plat::Control* text = m_dlg->m_pSetCarTypeDlg->GetDlgItem(1009);
        return text ? text->Text() : plat::WString();
    }
    bool DialogShows(plat::WStringView part) {
        return plat::IsWindowVisible(m_dlg->m_pSetCarTypeDlg->GetSafeHwnd()) &&
               DialogText().find(part) != plat::WString::npos;
    }
    // A failure view: the reason, the restart line at its end and "Close" to leave it.
    bool FailureShown() {
        const plat::WString text = DialogText();
        const plat::WStringView restart = u"\n재부팅해 주십시오.";
        plat::Control* close = m_dlg->m_pSetCarTypeDlg->GetDlgItem(statusdlg::kIdClose);
        return DialogShows(u"펌웨어를 설치하지 못했습니다.") && text.ends_with(restart) && close &&
               close->IsVisible();
    }
    mcusim::BootStats BootStats() {
        return m_sim->With([](auto& sim, auto&) {
            return sim.Bootloader() ? sim.Bootloader()->Stats() : mcusim::BootStats{};
        });
    }
    Flash FlashNow() {
        return m_sim->With([](auto& sim, auto&) {
            return sim.Bootloader() ? sim.Bootloader()->Flash() : Flash{};
        });
    }
    uint64_t AcksNow() {
        return m_sim->With([](auto& sim, auto&) { return sim.Stats().acks; });
    }
    // The update ran to the end: the new application's frames are acknowledged again, RESET 1
    // is saved, the status dialog shows state 1 and the image file is gone.
    void ExpectInstalled(const std::string& imageText, const std::string& fileName) {
        ASSERT_TRUE(PumpUntil([&] { return ResetSaved(); })) << "RESET=1 never saved";
        const uint64_t acks = AcksNow();
        EXPECT_TRUE(PumpUntil([&] { return AcksNow() >= acks + 5; }))
            << "the new application's frames are not acknowledged";
        EXPECT_TRUE(DialogShows(u"로 설정 되었습니다.")) << "state 1 not shown";
        EXPECT_EQ(FlashDiff(ImageBytes(imageText), FlashNow()), "");
        EXPECT_EQ(BootStats().jumps, 1u);
        EXPECT_FALSE(m_root.HostExists("Trip/" + fileName));
        EXPECT_FALSE(FailureShown());
    }

    testsupport::TempDeviceRoot m_root;
    std::unique_ptr<testsupport::SimOnPty> m_sim;
    std::unique_ptr<plat::HostScreen> m_screen;
    std::unique_ptr<CTripDlg> m_dlg;
};

constexpr uint32_t kFace = 0xD4D0C8;  // the dialog face colour, as a pixel

// Each image family from its built-in resource: the MIPS-class image is confirmed by the
// read-CRC request, the Cortex-M one (MCU type 1) jumps without it.
TEST_F(FirmwareInstallTest, MipsImageIsInstalledAndConfirmedByItsCrc) {
    InstallSetup setup;
    setup.screen = true;
    Start(setup);
    ExpectInstalled(std::string(firmware::FindFirmwareResource(173)), "88.hex");
    EXPECT_EQ(BootStats().requests[4], 1u);

    // A screenshot shows the car-type-set message over the full-screen trip window: the
    // dialog (it covers the largest screen) in its face colour wherever it has no control, and
    // its message in ink. The trip window under it would show its skin instead.
    const plat::Hwnd status = m_dlg->m_pSetCarTypeDlg->GetSafeHwnd();
    ASSERT_EQ(plat::GetWindowRect(m_dlg->GetSafeHwnd()), (plat::Rect{0, 0, 800, 480}));
    ASSERT_EQ(plat::GetWindowRect(status).left, 0);
    ASSERT_EQ(plat::GetWindowRect(status).top, 0);
    auto pixelsOf = [&](int id) {
        return m_dlg->m_pSetCarTypeDlg->DluToPixels(
            m_dlg->m_pSetCarTypeDlg->GetDlgItem(id)->GetRect());
    };
    const plat::Rect text = pixelsOf(statusdlg::kIdMessageText);
    const plat::Rect close = pixelsOf(statusdlg::kIdClose);
    ASSERT_TRUE(m_screen->WriteScreenshot(m_root.HostPath("installed.png")));
    const std::string png = m_root.ReadHostFile("installed.png");
    plat::DecodedImage shot;
    ASSERT_TRUE(plat::DecodeImage(png.data(), png.size(), shot));
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 480);
    auto pixel = [&](int x, int y) { return shot.pixels[size_t(y) * 800 + size_t(x)] & 0xFFFFFF; };
    auto inside = [](const plat::Rect& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    int samples = 0, face = 0;
    for (int y = 2; y < 480; y += 8)
        for (int x = 2; x < 800; x += 8) {
            if (inside(text, x, y) || inside(close, x, y)) continue;
            ++samples;
            face += pixel(x, y) == kFace;
        }
    EXPECT_EQ(face, samples);
    int ink = 0;
    for (int y = text.top; y < std::min(text.bottom, 480); ++y)
        for (int x = text.left; x < std::min(text.right, 800); ++x)
            ink += (pixel(x, y) & 0xFF) < 0x40;
    EXPECT_GT(ink, 300);
}

TEST_F(FirmwareInstallTest, CortexImageIsInstalledWithoutACrcRequest) {
    InstallSetup setup;
    setup.mcuType = 1;
    setup.bootMajor = 3, setup.bootMinor = 0;
    Start(setup);
    ExpectInstalled(std::string(firmware::FindFirmwareResource(185)), "88_1.hex");
    EXPECT_EQ(BootStats().requests[4], 0u);
}

// Answers lost, damaged, late or twice, and a device that loses frames while it writes: the
// flash still equals the image, and the update ends as usual.
struct LineFault {
    const char* pszName;
    std::vector<mcusim::AnswerFault> faults;
    int busyEvery;
    uint32_t busyMs;
    int mcuType = 0;  // 1: a Cortex-M image, installed without the read-CRC that would see a hole
};
using K = mcusim::AnswerFaultKind;
// Several faults share one installation (on frames far enough apart), to keep the runs few.
const LineFault kLineFaults[] = {
    {"answers lost or damaged",
     {{K::kDrop, 3, 4, 0}, {K::kCorrupt, 3, 8, 0}, {K::kDrop, 1, 1, 0}},
     0,
     0},
    {"answers twice or late",
     {{K::kDuplicate, 2, 1, 0}, {K::kDuplicate, 3, 3, 0}, {K::kLate, 3, 7, 700}},
     0,
     0},
    {"device busy after every fifth frame", {}, 5, 30},
    // The first copy's answer overtaken by the resend's, and arriving after the moment one
    // time-out past that answer; the next frame lost on the line meanwhile.
    {"answer overtaken past the lost next frame",
     {{K::kOvertaken, 3, 5, 1200}, {K::kLoseRequest, 3, 7, 0}},
     0,
     0,
     1},
};

void PrintTo(const LineFault& fault, std::ostream* os) {
    *os << fault.pszName;
}

class FirmwareLineFaultTest : public FirmwareInstallTest,
                              public testing::WithParamInterface<LineFault> {};

TEST_P(FirmwareLineFaultTest, LeavesNoHoleInTheFlash) {
    InstallSetup setup;
    setup.placedImage = SmallMipsImage();
    setup.faults = GetParam().faults;
    setup.busyEvery = GetParam().busyEvery;
    setup.busyMs = GetParam().busyMs;
    if (GetParam().mcuType == 1) {
        setup.mcuType = 1;
        setup.bootMajor = 3, setup.bootMinor = 0;
        setup.placedImage = SmallCortexImage();
        setup.placedName = "88_1.hex";
    }
    Start(setup);
    ExpectInstalled(setup.placedImage, setup.placedName);
}

std::string FaultName(const testing::TestParamInfo<LineFault>& param) {
    std::string name;
    for (const char* p = param.param.pszName; *p; ++p)
        if (std::isalnum(uint8_t(*p))) name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, FirmwareLineFaultTest, testing::ValuesIn(kLineFaults), FaultName);

// A damaged, empty or unverifiable image never takes the MCU into its bootloader: nothing is
// erased, RESET stays 0 and the file stays, the user is told, and the run goes on as a normal
// one: the MCU's application is started, its frames are mirrored and acknowledged. The next
// start tries the installation again.
TEST_F(FirmwareInstallTest, RefusedImageNeverReachesTheMcuAndTheDisplayLives) {
    std::string truncated = SmallMipsImage();
    truncated.erase(truncated.size() - 13);  // no end record: a truncated file
    // Boot flash only: MCU type 0 verifies, and the read-CRC request would cover nothing.
    const std::string bootFlashOnly = testsupport::HexLine(4, 0, {0x1F, 0xC0}) +
                                      testsupport::HexLine(0, 0, std::vector<uint8_t>(16, 1)) +
                                      ":00000001FF\r\n";
    for (const std::string& image : {truncated, std::string(), bootFlashOnly}) {
        SCOPED_TRACE(image.empty() ? "empty image" : image.substr(0, 16));
        InstallSetup setup;
        setup.placedImage = image;
        Start(setup);
        if (image.empty()) m_root.WriteHostFile("Trip/88.hex", "");
        ASSERT_TRUE(PumpUntil([&] { return FailureShown(); }));
        if (!image.empty()) {
            EXPECT_NE(DialogText().find(u"line"), plat::WString::npos);
        }
        EXPECT_TRUE(PumpUntil([&] { return AcksNow() >= 5; })) << "the display is dead";
        EXPECT_TRUE(PumpUntil([&] { return bool(m_dlg->m_portCheck.m_bPortChecked); }));
        EXPECT_FALSE(m_dlg->PaintSnapshot().m_bWaitingForBootloader);
        EXPECT_TRUE(FailureShown());  // the reason stays on the screen
        EXPECT_FALSE(m_sim->With([](auto& sim, auto&) { return sim.Bootloader() != nullptr; }));
        EXPECT_FALSE(ResetSaved());
        EXPECT_TRUE(m_root.HostExists("Trip/88.hex"));
        // The next start, with the same files, tries again.
        m_dlg.reset();
        m_dlg = std::make_unique<CTripDlg>();
        ASSERT_TRUE(m_dlg->CreateModeless(plat::Hwnd{}));
        EXPECT_TRUE(PumpUntil([&] { return FailureShown(); }));
        TearDown();
    }
}

// The CRC the MCU reports differs: no jump, RESET stays 0, the user is told.
TEST_F(FirmwareInstallTest, CrcMismatchNeverJumps) {
    InstallSetup setup;
    setup.placedImage = SmallMipsImage();
    setup.wrongCrc = true;
    Start(setup);
    ASSERT_TRUE(PumpUntil([&] { return FailureShown(); }));
    PumpFor(3500ms);
    EXPECT_EQ(BootStats().requests[4], 1u);
    EXPECT_EQ(BootStats().jumps, 0u);
    EXPECT_FALSE(ResetSaved());
    EXPECT_TRUE(m_sim->With([](auto& sim, auto&) { return sim.InBootloader(); }));
}

// Every attempt of one program frame goes unanswered: the message box and the failure view,
// the MCU left in its bootloader, RESET 0.
TEST_F(FirmwareInstallTest, LostProgramFrameIsShownAndNeverJumps) {
    InstallSetup setup;
    setup.placedImage = SmallMipsImage();
    setup.faults = {{K::kDrop, 3, 3, 0}, {K::kDrop, 3, 4, 0}, {K::kDrop, 3, 5, 0}};
    Start(setup);
    ASSERT_TRUE(PumpUntil([&] { return FailureShown(); }));
    bool boxShown = false;
    for (const auto& box : plat::MessageBoxes()) boxShown |= box.text == u"TransMission Failure=3";
    EXPECT_TRUE(boxShown);
    PumpFor(3500ms);
    EXPECT_EQ(BootStats().jumps, 0u);
    EXPECT_FALSE(ResetSaved());
}

// The image is damaged while the MCU already waits in its bootloader: nothing is erased, the
// jump takes the MCU back to its old application, RESET stays 0 and the user is told.
TEST_F(FirmwareInstallTest, ImageDamagedInTheBootloaderSendsTheMcuBack) {
    InstallSetup setup;
    setup.placedImage = SmallMipsImage();
    setup.appVersion = 99;  // the old application, back after the jump
    setup.newVersion = -1;
    Start(setup);
    ASSERT_TRUE(PumpUntil(
        [&] { return m_sim->With([](auto& sim, auto&) { return sim.InBootloader(); }); }));
    m_root.WriteHostFile("Trip/88.hex", setup.placedImage.substr(0, 200));
    ASSERT_TRUE(PumpUntil([&] { return FailureShown(); }));
    EXPECT_EQ(BootStats().requests[2], 0u);
    EXPECT_EQ(BootStats().jumps, 1u);
    // The application sends again and the window mirrors and acknowledges its frames, as in
    // any normal run; the car type is not applied.
    EXPECT_FALSE(m_sim->With([](auto& sim, auto&) { return sim.InBootloader(); }));
    EXPECT_TRUE(PumpUntil([&] { return bool(m_dlg->m_portCheck.m_bPortChecked); }));
    const uint64_t acks = AcksNow();
    EXPECT_TRUE(PumpUntil([&] { return AcksNow() >= acks + 5; }));
    PumpFor(1000ms);
    EXPECT_FALSE(ResetSaved());
}

// A bootloader that never answers is never erased; the waiting goes on.
TEST_F(FirmwareInstallTest, SilentBootloaderIsNeverErased) {
    InstallSetup setup;
    setup.placedImage = SmallMipsImage();
    setup.answerBootInfo = false;
    Start(setup);
    PumpFor(5000ms);
    EXPECT_GE(BootStats().requests[1], 2u);
    EXPECT_EQ(BootStats().requests[2], 0u);
    EXPECT_FALSE(ResetSaved());
    EXPECT_TRUE(m_dlg->m_update.WaitingForBootloader());
}

}  // namespace
