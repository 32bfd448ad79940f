#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "mcu/GlyphStrip.h"
#include "mcu/McuHost.h"
#include "mcu/McuMessages.h"
#include "mcu/MirrorDisplay.h"
#include "support/RecordingMcuHost.h"

using mcu::MirrorDisplay;
using mcu::ScreenRect;
using plat::PixelFromColor;

namespace {

constexpr plat::COLORREF kBack = plat::Rgb(0, 0, 40);
constexpr plat::COLORREF kLit = plat::Rgb(250, 250, 200);
constexpr plat::COLORREF kMarker = plat::Rgb(1, 2, 3);

class MirrorDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_display.Create(kBack, kLit)); }

    void SetIncoming(int page, int column, uint8_t value) {
        m_display.Incoming()[size_t(page * mcu::kColumns + column)] = value;
    }
    uint8_t ShownAt(int page, int column) {
        return m_display.Shown()[size_t(page * mcu::kColumns + column)];
    }
    uint32_t CanvasAt(int x, int y) { return m_display.Canvas().PixelAt(x, y); }

    MirrorDisplay m_display;
};

TEST(GlyphStripTest, ColumnShowsTheBitsOfItsValueTopDown) {
    plat::Surface strip;
    ASSERT_TRUE(mcu::BuildGlyphStrip(strip, kBack, kLit));
    ASSERT_EQ(strip.Width(), 256);
    ASSERT_EQ(strip.Height(), 8);
    for (int value = 0; value < 256; ++value)
        for (int row = 0; row < 8; ++row)
            ASSERT_EQ(strip.PixelAt(value, row), PixelFromColor((value >> row) & 1 ? kLit : kBack))
                << "value " << value << " row " << row;
}

TEST_F(MirrorDisplayTest, ChangedByteIsDrawnFromItsGlyphColumnAndStored) {
    SetIncoming(2, 5, 0x81);  // top and bottom pixel
    EXPECT_TRUE(m_display.UpdateMirror({0, 0, 319, 14}));
    EXPECT_EQ(ShownAt(2, 5), 0x81);
    EXPECT_EQ(CanvasAt(5, 16), PixelFromColor(kLit));
    for (int y = 17; y < 23; ++y) EXPECT_EQ(CanvasAt(5, y), PixelFromColor(kBack));
    EXPECT_EQ(CanvasAt(5, 23), PixelFromColor(kLit));
    EXPECT_EQ(CanvasAt(4, 16), PixelFromColor(kBack));
    EXPECT_EQ(CanvasAt(6, 16), PixelFromColor(kBack));
}

TEST_F(MirrorDisplayTest, UnchangedBytesAreNotDrawnAgain) {
    SetIncoming(0, 0, 0xFF);
    ASSERT_TRUE(m_display.UpdateMirror({0, 0, 0, 0}));
    m_display.Canvas().FillRect({0, 0, 1, 8}, kMarker);
    EXPECT_FALSE(m_display.UpdateMirror({0, 0, 0, 0}));
    EXPECT_EQ(CanvasAt(0, 0), PixelFromColor(kMarker));
}

// Each reader learns where the canvas was drawn since its own last look: the pages and the
// 8-column blocks of the bytes that changed (not the frame's whole rectangle), everything
// after a fill, and nothing twice.
TEST_F(MirrorDisplayTest, ChangesAreToldByPageAndColumnBlockSinceEachLook) {
    using plat::Rect;
    uint64_t painter = 0, other = 0;
    EXPECT_EQ(m_display.CanvasChangedSince(painter), (Rect{0, 0, 320, 120}));  // the fill of Create
    EXPECT_EQ(m_display.CanvasChangedSince(painter), Rect{});
    SetIncoming(2, 17, 0x81);
    SetIncoming(4, 30, 0x01);
    ASSERT_TRUE(m_display.UpdateMirror({0, 0, 319, 14}));
    EXPECT_EQ(m_display.CanvasChangedSince(painter), (Rect{16, 16, 32, 40}));
    EXPECT_FALSE(m_display.UpdateMirror({0, 0, 319, 14}));  // nothing differs: nothing drawn
    EXPECT_EQ(m_display.CanvasChangedSince(painter), Rect{});
    SetIncoming(14, 319, 0x80);
    ASSERT_TRUE(m_display.UpdateMirror({300, 14, 319, 14}));
    EXPECT_EQ(m_display.CanvasChangedSince(painter), (Rect{312, 112, 320, 120}));
    EXPECT_EQ(m_display.CanvasChangedSince(other), (Rect{0, 0, 320, 120}));
    m_display.FillCanvas(kBack);
    EXPECT_EQ(m_display.CanvasChangedSince(painter), (Rect{0, 0, 320, 120}));
}

TEST_F(MirrorDisplayTest, OnlyTheRectangleIsCopied) {
    SetIncoming(3, 100, 0x0F);
    SetIncoming(3, 102, 0xF0);
    EXPECT_TRUE(m_display.UpdateMirror({101, 3, 102, 3}));
    EXPECT_EQ(ShownAt(3, 100), 0x00);
    EXPECT_EQ(ShownAt(3, 102), 0xF0);
    EXPECT_FALSE(m_display.UpdateMirror({101, 4, 319, 14}));
}

TEST_F(MirrorDisplayTest, RectangleOutsideThePlaneChangesNothing) {
    SetIncoming(14, 319, 0x01);
    EXPECT_FALSE(m_display.UpdateMirror({319, 14, 320, 14}));
    EXPECT_FALSE(m_display.UpdateMirror({319, 14, 319, 15}));
    EXPECT_EQ(ShownAt(14, 319), 0x00);
}

TEST_F(MirrorDisplayTest, BottomRightByteReachesTheCanvasCorner) {
    SetIncoming(14, 319, 0x80);
    EXPECT_TRUE(m_display.UpdateMirror({319, 14, 319, 14}));
    EXPECT_EQ(CanvasAt(319, 119), PixelFromColor(kLit));
    EXPECT_EQ(CanvasAt(319, 118), PixelFromColor(kBack));
}

TEST_F(MirrorDisplayTest, BlankMeansAtMostFiveNonZeroBytes) {
    struct Case {
        int nonZero;
        bool blank;
    };
    for (const Case c : {Case{0, true}, Case{5, true}, Case{6, false}, Case{4800, false}}) {
        auto shown = m_display.ShownForWrite();
        std::fill(shown.begin(), shown.end(), uint8_t(0));
        // Spread the bytes over the plane, the last one at the very end.
        for (int k = 0; k < c.nonZero; ++k)
            shown[size_t(4799 - k * (4800 / std::max(c.nonZero, 1)))] = 1;
        EXPECT_EQ(m_display.IsBlank(), c.blank) << c.nonZero << " non-zero bytes";
    }
}

TEST_F(MirrorDisplayTest, UpdateThroughFrameHandlingSetsBlank) {
    testsupport::RecordingMcuHost host;
    mcu::VehicleState state;
    mcu::McuMessages messages(host, state, m_display);
    for (int k = 0; k < 5; ++k) SetIncoming(0, k, 0x10);
    messages.UpdateMirror({0, 0, 319, 0});
    EXPECT_TRUE(state.m_bBlank);
    SetIncoming(1, 0, 0x10);
    messages.UpdateMirror({0, 1, 0, 1});
    EXPECT_FALSE(state.m_bBlank);
}

TEST_F(MirrorDisplayTest, ClearShownZeroesThePlaneAndFillsTheCanvas) {
    SetIncoming(7, 7, 0xFF);
    ASSERT_TRUE(m_display.UpdateMirror({7, 7, 7, 7}));
    auto shown = m_display.ShownForWrite();
    std::fill(shown.begin(), shown.end(), uint8_t(0xA5));
    m_display.ClearShown(kMarker);
    for (int at = 0; at < mcu::kPlaneBytes; ++at) ASSERT_EQ(shown[size_t(at)], 0) << at;
    EXPECT_EQ(m_display.Incoming()[7 * 320 + 7], 0xFF) << "only the shown plane is cleared";
    EXPECT_EQ(CanvasAt(7, 56), PixelFromColor(kMarker));
    EXPECT_EQ(CanvasAt(319, 119), PixelFromColor(kMarker));
    // The byte now differs from the shown plane again, so it is drawn again.
    EXPECT_TRUE(m_display.UpdateMirror({7, 7, 7, 7}));
}

TEST_F(MirrorDisplayTest, SkinGlyphStripReplacesTheBuiltInOne) {
    plat::Surface small(255, 8, kMarker);
    EXPECT_FALSE(m_display.SetGlyphStrip(small));
    plat::Surface skin(256, 8, kMarker);
    ASSERT_TRUE(m_display.SetGlyphStrip(skin));
    SetIncoming(0, 0, 0x01);
    ASSERT_TRUE(m_display.UpdateMirror({0, 0, 0, 0}));
    EXPECT_EQ(CanvasAt(0, 0), PixelFromColor(kMarker));
    EXPECT_EQ(CanvasAt(0, 7), PixelFromColor(kMarker));
}

// Integration: the reader's drawing waits while the painter holds "BUFFER_MUTEX".
TEST(MirrorDisplayLockingTest, DrawingWaitsForThePainter) {
    MirrorDisplay display;
    ASSERT_TRUE(display.Create(kBack, kLit));
    const std::function<void()> operations[] = {
        [&] {
            display.UpdateMirror({0, 0, 319, 14});
        },
        [&] { display.ClearShown(kBack); },
        [&] { display.FillCanvas(kBack); },
    };
    plat::NamedMutex painter;
    ASSERT_TRUE(painter.Create(u"BUFFER_MUTEX"));
    for (const auto& operation : operations) {
        std::atomic<bool> done{false};
        painter.Wait();
        std::thread reader([&] {
            operation();
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done);
        painter.Release();
        reader.join();
        EXPECT_TRUE(done);
    }
}

}  // namespace
