// The auto-hide buttons and media captions: which picture a skin, timer type, hold flag and
// press choose (the rows that compute it stop at the types the button cycles through), where the
// picture lands, and which captions a car type has and draws.
#include <gtest/gtest.h>

#include <climits>

#include "PaintFixture.h"
#include "ui/ButtonPainting.h"
#include "ui/ButtonTables.h"

namespace {

using plat::Rect;
using ui::SkinId;
using enum ui::SkinId;

struct IndexCase {
    SkinId skin;
    int nType;
    bool bHold, bPressed;
    int nIndex;
};

// clang-format off
const IndexCase kAutoHideCases[] = {
    // skin           type     hold   pressed  image
    {ComBlue,         0,       false, false,   20},
    {ComBlue,         1,       false, true,    15},
    {ComBlue,         5,       false, false,   -1},  // no picture for other types
    {ComBlue,         5,       true,  false,   20},  // hold takes the first one whatever the type
    {Red,             3,       false, false,   36},
    {Starex,          2,       true,  true,    39},
    {ComRed,          2,       false, false,   16},
    {NewSportageQl,   1,       false, false,   14},
    {RextonSports,    0,       false, true,    22},
    {Morning2017NoBt, 3,       false, false,   19},
    {Sportage2018,    3,       false, false,   14},
    {Ray2020_1,       4,       false, false,   -1},
    {StarexCompact,   1,       false, false,   9},
    {StarexCompact,   -1,      false, false,   -1},
    // allnewK5_1, raycompact and morningC: 8 + 2 x type (+ 1 pressed), for the types the timer
    // button cycles through only: 4 and beyond would reach the pictures of other roles.
    {AllNewK5,        2,       false, false,   12},
    {MorningC,        3,       false, true,    15},
    {RayCompact,      4,       false, false,   -1},
    {MorningC,        4,       false, true,    -1},
    {AllNewK5,        45,      false, true,    -1},
    {AllNewK5,        INT_MAX, false, true,    -1},
    {RayCompact,      INT_MIN, false, false,   -1},
    {MorningC,        INT_MAX, true,  false,   8},
    {AllNewK5,        -1,      false, false,   -1},
};

const IndexCase kPipCases[] = {
    // skin           type     hold   pressed  image
    {StarexCompact,   0,       false, false,   8},
    {StarexCompact,   1,       false, true,    3},   // no pressed look
    {Morning2017,     2,       false, true,    10},
    {ComRed,          3,       false, true,    8},
    {Tucsan1,         9,       false, false,   -1},
    {RextonSports,    1,       true,  false,   13},
    {ComBlue,         2,       false, true,    5},
    {ComBlue,         5,       false, false,   -1},
    {Red,             1,       false, false,   13},
    {Starex,          0,       false, true,    22},
    // The last row: 3 with hold, else 3 + type for types 0 to 3; no pressed look.
    {AllNewK5,        0,       true,  false,   3},
    {Ray2020_0,       3,       false, true,    6},
    {AllNewK5,        4,       false, false,   -1},  // would be the close button (7)
    {Ray2020_0,       7,       false, true,    -1},
    {Avante2018,      96,      false, false,   -1},
    {MorningC,        INT_MAX, false, false,   -1},
    {RayCompact,      INT_MIN, true,  false,   3},
    {RayCompact,      -4,      false, false,   -1},
};
// clang-format on

TEST(AutoHideImage, FullViewButton) {
    for (const IndexCase& c : kAutoHideCases) {
        SCOPED_TRACE(testing::Message() << ui::SkinRowOf(c.skin).pszName << " type " << c.nType
                                        << " hold " << c.bHold << " pressed " << c.bPressed);
        EXPECT_EQ(ui::AutoHideImageIndex(c.skin, {c.nType, c.bHold, c.bPressed}), c.nIndex);
    }
}

TEST(AutoHideImage, PictureInPictureButton) {
    for (const IndexCase& c : kPipCases) {
        SCOPED_TRACE(testing::Message() << ui::SkinRowOf(c.skin).pszName << " type " << c.nType
                                        << " hold " << c.bHold << " pressed " << c.bPressed);
        EXPECT_EQ(ui::PipButtonImageIndex(c.skin, {c.nType, c.bHold, c.bPressed}), c.nIndex);
    }
}

struct CaptionTextCase {
    int nCarType;
    const char16_t* texts[3];
};
// clang-format off
const CaptionTextCase kCaptionTextCases[] = {
    {37,      {u"RDM",   u"RPT", u"SCAN"}},
    {33,      {nullptr,  u"RPT", u"RDM"}},
    {31,      {u"RPT",   u"RDM", nullptr}},
    {4,       {u"RPT",   u"RDM", nullptr}},
    {-7,      {u"RPT",   u"RDM", nullptr}},
    {32,      {u"RDM",   u"RPT", nullptr}},
    {39,      {u"RDM",   u"RPT", nullptr}},
    {INT_MAX, {u"RDM",   u"RPT", nullptr}},
};
// clang-format on

TEST(MediaCaptions, TextsByCarType) {
    for (const CaptionTextCase& c : kCaptionTextCases) {
        SCOPED_TRACE(c.nCarType);
        const auto texts = ui::MediaCaptionTexts(c.nCarType);
        for (int i = 0; i < 3; ++i) {
            const std::u16string got = texts[size_t(i)] ? texts[size_t(i)] : u"-";
            const std::u16string want = c.texts[i] ? c.texts[i] : u"-";
            EXPECT_EQ(got, want) << "caption " << i;
        }
    }
}

class ButtonDrawing : public testing::Test {
protected:
    testsupport::TempDeviceRoot root;
};

// The button rectangle shows the picture of the timer type, or, where there is none, the
// background of the base surface; nothing outside the rectangle changes.
TEST_F(ButtonDrawing, AutoHideButtonShowsItsPictureOrTheBackground) {
    painttest::WriteFlatSkin(root, ComBlue, ui::Res::W1024);
    struct Case {
        int nType;
        bool bPressed;
        int nImage;  // -1: the base surface's own colour
    } cases[] = {{1, false, 14}, {3, true, 19}, {5, false, -1}, {0, true, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.nType << " pressed " << c.bPressed);
        painttest::PaintRig rig(4, 0, 1);
        ASSERT_TRUE(rig.bLoaded);
        const Rect rc = rig.skin.m_layout.rcButton[ui::kAutoHideButton];
        plat::Surface window = rig.Window(false);
        ui::PaintState state;
        state.m_nTimerType = c.nType;
        ui::CPaintTarget dc = rig.pPainter->Target(window, window.Bounds());
        rig.pPainter->DrawAutoHideButton(dc, state, c.bPressed);
        const int nColour = c.nImage >= 0 ? c.nImage : rig.skin.m_layout.nBaseImage;
        EXPECT_EQ(painttest::CountNot(window, rc, painttest::FlatColor(nColour)), 0);
        EXPECT_EQ(painttest::CountNot(rig.skin.m_base, rc, painttest::FlatColor(nColour)), 0);
        EXPECT_EQ(painttest::CountNot(window, {0, 0, rig.skin.m_layout.nScreenWidth, rc.top},
                                      painttest::PaintRig::kUnpainted),
                  0);
    }
}

// The box's button shows the picture of the timer type; a hand-edited type 4 leaves the box
// background there (its formula would draw the close button, image 7, a second time).
TEST_F(ButtonDrawing, PipButtonIsDrawnIntoTheBoxSurface) {
    painttest::WriteFlatSkin(root, AllNewK5, ui::Res::W800);
    struct Case {
        int nType;
        int nImage;  // -1: the box background
    } cases[] = {{2, 5}, {4, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        painttest::PaintRig rig(22, 2, 0);
        ASSERT_TRUE(rig.bLoaded);
        plat::Surface window = rig.Window(true);
        ui::PaintState state;
        state.m_nTimerType = c.nType;
        ui::CPaintTarget dc = rig.pPainter->Target(window, window.Bounds());
        rig.pPainter->DrawPipButton(dc, state, true);
        const Rect rc = rig.skin.m_layout.rcPip[2];
        const int nColour = c.nImage >= 0 ? c.nImage : rig.skin.m_layout.nPipImage;
        EXPECT_EQ(painttest::CountNot(window, rc, painttest::FlatColor(nColour)), 0);
        EXPECT_EQ(painttest::CountNot(rig.skin.m_pip, rc, painttest::FlatColor(nColour)), 0);
        EXPECT_EQ(painttest::CountNot(window, {rc.right, 0, ui::kPipWidth, ui::kPipHeight},
                                      painttest::PaintRig::kUnpainted),
                  0);
    }
}

// Which captions leave ink: car type 4 has captions 0 and 1 only.
TEST_F(ButtonDrawing, MediaCaptionsDrawTheOnesAsked) {
    painttest::WriteFlatSkin(root, ComBlue, ui::Res::W1024);
    painttest::PaintRig rig(4, 0, 1);
    const Rect rc[3] = {{219, 434, 300, 464}, {300, 434, 404, 464}, {404, 434, 514, 464}};
    struct Case {
        int nWhich;
        bool bInk[3];
    } cases[] = {{-1, {true, true, false}},  {0, {true, false, false}},
                 {1, {false, true, false}},  {2, {false, false, false}},
                 {3, {false, false, false}}, {-2, {false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nWhich);
        plat::Surface window = rig.Window(false);
        ui::PaintState state;
        state.m_nCarType = 4;
        ui::CPaintTarget dc = rig.pPainter->Target(window, window.Bounds());
        rig.pPainter->DrawMediaCaptions(dc, state, c.nWhich);
        for (int i = 0; i < 3; ++i) {
            const int nInk = painttest::CountNot(window, rc[i], painttest::PaintRig::kUnpainted);
            EXPECT_EQ(nInk > 0, c.bInk[i]) << "caption " << i;
        }
        EXPECT_EQ(painttest::CountNot(window, {0, 0, 1024, 434}, painttest::PaintRig::kUnpainted),
                  0);
    }
}

TEST_F(ButtonDrawing, PerModelSkinsHaveNoCaptions) {
    painttest::WriteFlatSkin(root, Starex, ui::Res::W800);
    painttest::PaintRig rig(49, 0, 0);
    plat::Surface window = rig.Window(false);
    ui::CPaintTarget dc = rig.pPainter->Target(window, window.Bounds());
    rig.pPainter->DrawMediaCaptions(dc, ui::PaintState{}, -1);
    EXPECT_EQ(painttest::CountNot(window, window.Bounds(), painttest::PaintRig::kUnpainted), 0);
}

}  // namespace
