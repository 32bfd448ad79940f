// The status dialog on the host screen, over the trip window that owns it: after the car type
// was applied (state 1) the dialog is seen over the full-screen trip window, stays in front
// when the trip window is placed again, and its "Close" can be tapped.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/TripDlg.h"
#include "platform/Imaging.h"
#include "platform/Screen.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "statusdlg/SetCarTypeTemplate.h"
#include "support/BuiltSkins.h"
#include "support/TempDeviceRoot.h"

using namespace plat;

namespace {

constexpr uint32_t kFace = 0xD4D0C8;  // the dialog face colour, as a pixel

class StatusDialogScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::InstallBuiltSkins(m_root.HostPath("Trip")));
        m_root.WriteHostFile("Trip/Q9info.txt", "RESET=1\nPORT=7\nTIMER_TYPE=0\nCAR_TYPE=13\n");
        ScreenOptions options;
        ASSERT_TRUE(m_screen.Start(options));
        m_dlg = std::make_unique<CTripDlg>();
        ASSERT_TRUE(m_dlg->CreateModeless(Hwnd{}));
    }
    void TearDown() override {
        m_dlg.reset();
        m_screen.Stop();
    }
    uint32_t Pixel(int x, int y) {
        PumpMessages();
        m_screen.Compose();
        return m_screen.Picture().PixelAt(x, y) & 0xFFFFFF;
    }
    Hwnd Status() { return m_dlg->m_pSetCarTypeDlg->GetSafeHwnd(); }
    // A screen point of the status dialog's control, in the middle.
    Point Middle(int id) {
        const Rect r = m_dlg->m_pSetCarTypeDlg->DluToPixels(
            m_dlg->m_pSetCarTypeDlg->GetDlgItem(id)->GetRect());
        const Rect at = GetWindowRect(Status());
        return {at.left + (r.left + r.right) / 2, at.top + (r.top + r.bottom) / 2};
    }

    testsupport::TempDeviceRoot m_root;
    HostScreen m_screen;
    std::unique_ptr<CTripDlg> m_dlg;
};

TEST_F(StatusDialogScreenTest, CarTypeSetIsSeenOverTheFullScreenTripWindowAndCloses) {
    m_dlg->ShowTripWindow(1);
    const uint32_t tripOnly = Pixel(700, 400);
    ASSERT_NE(tripOnly, kFace);
    m_dlg->ApplySelectedCarType();
    EXPECT_EQ(Pixel(700, 400), kFace);
    // The trip window placed on top again (a key, a request) does not hide its dialog.
    m_dlg->ShowTripWindow(1);
    EXPECT_EQ(Pixel(700, 400), kFace);

    // A screenshot shows it too, the message written in ink on the face.
    const std::string shot = m_root.HostPath("state1.png");
    ASSERT_TRUE(m_screen.WriteScreenshot(shot));
    std::vector<uint8_t> bytes;
    {
        FILE* f = std::fopen(shot.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), image));
    const Point text = Middle(statusdlg::kIdMessageText);
    int ink = 0;
    for (int y = text.y - 40; y < text.y + 40; ++y)
        for (int x = 20; x < 700; ++x)
            ink += (image.pixels[size_t(y) * 800 + size_t(x)] & 0xFF) < 0x40;
    EXPECT_GT(ink, 300);

    // "Close" is where it is drawn and takes the tap: the trip window is seen again.
    const Point close = Middle(statusdlg::kIdClose);
    ASSERT_TRUE(m_screen.InjectPointer(PointerAction::Down, close.x, close.y, 1));
    ASSERT_TRUE(m_screen.InjectPointer(PointerAction::Up, close.x, close.y, 1));
    PumpMessages();
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(Status()));
    EXPECT_EQ(Pixel(700, 400), tripOnly);
}

}  // namespace
