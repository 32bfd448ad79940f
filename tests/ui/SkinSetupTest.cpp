// Skin set-up: the file chosen and loaded, the surfaces composed from the right images in the
// right order (flat skins tell by colour), the model command pairs, a missing file, and the
// generator's real skins composed exactly as the generator itself composes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "Generate.h"
#include "PaintFixture.h"
#include "SkinRender.h"
#include "Text.h"
#include "platform/Text.h"
#include "ui/ButtonLook.h"
#include "ui/ButtonPainting.h"
#include "ui/SkinImageMap.h"
#include "ui/SkinSetup.h"

namespace {

using painttest::CountNot;
using painttest::FlatColor;
using plat::Rect;
using ui::Res;
using ui::SkinId;

struct SetupCase {
    int nCarType, nCarYear, nResType;
    SkinId skin;
    Res res;
};

// clang-format off
const SetupCase kSetupCases[] = {
    {49, 0, 0, SkinId::Starex,        Res::W800},
    {49, 0, 7, SkinId::Starex,        Res::W800},   // any resolution type but 1: 800 x 480
    {26, 0, 1, SkinId::Morning2017,   Res::W1024},  // base image 1, glyph strip 0
    {60, 0, 0, SkinId::RextonSports,  Res::W800},   // a third screen-size surface
    {22, 4, 1, SkinId::NewSportageQl, Res::W1024},  // a close image over the box
    {22, 3, 0, SkinId::ComRed,        Res::W800},   // generic path, below 31: com_red
    {48, 0, 1, SkinId::ComBlue,       Res::W1024},  // kind 1, variant 2
    {40, 0, 0, SkinId::Red,           Res::W800},   // kind 0 above 30, variant 3
};
// clang-format on

class SkinSetupTest : public testing::Test {
protected:
    testsupport::TempDeviceRoot root;
};

// Each surface shows its image; an overlay covers the right half of its band (its left half
// is transparent) over the base and the alternate image.
TEST_F(SkinSetupTest, ComposesTheSkinsImages) {
    for (const SetupCase& c : kSetupCases) {
        SCOPED_TRACE(testing::Message()
                     << c.nCarType << "/" << c.nCarYear << " res " << c.nResType);
        painttest::WriteFlatSkin(root, c.skin, c.res);
        CSkinImageSet images;
        ui::TripSkin skin;
        ASSERT_TRUE(ui::SetupSkin({c.nCarType, c.nCarYear, c.nResType}, images, skin));
        const ui::SkinLayout& layout = skin.m_layout;
        EXPECT_EQ(layout.skin, c.skin);
        EXPECT_EQ(plat::ToUtf8(images.Path()), "\\Trip\\" + ui::SkinFileName(c.skin, c.res));
        const Rect screen = layout.Screen();
        ASSERT_EQ(skin.m_base.Width(), screen.Width());
        ASSERT_EQ(skin.m_base.Height(), screen.Height());

        const ui::OverlayPair overlay = layout.overlay;
        auto loaded = [](const CSkinImageSet& set, int position) {
            const CSkinImage* image = set.Find(position);
            return image && image->IsLoaded();
        };
        // The pictures only composed into surfaces are released once composed.
        for (int position : {layout.nBaseImage, layout.nAlternateImage}) {
            ASSERT_NE(images.Find(position), nullptr) << "image " << position;
            EXPECT_FALSE(images.Find(position)->IsLoaded()) << "image " << position;
        }
        CSkinImageSet file;
        file.Load(plat::FromUtf8(ui::SkinFileName(c.skin, c.res)));
        if (overlay.nBase >= 0) {
            ASSERT_NE(file.Find(overlay.nBase), nullptr);
        }
        const int nBand = overlay.nBase >= 0 ? file.Find(overlay.nBase)->Height() : 0;
        // What painting draws later stays: the auto-hide looks of every timer type (also
        // one outside 0..3, as a stored value may be) and the buttons' own images.
        std::vector<int> later;
        for (int t : {0, 1, 2, 3, 7})
            for (bool pressed : {false, true}) {
                later.push_back(ui::AutoHideImageIndex(c.skin, {t, false, pressed}));
                later.push_back(ui::PipButtonImageIndex(c.skin, {t, false, pressed}));
            }
        for (int id : ui::ImageButtonIds(c.skin))
            for (bool pressed : {false, true})
                later.push_back(ui::ButtonImage(c.skin, id, pressed));
        for (int position : later) {
            if (loaded(file, position)) {
                ASSERT_NE(images.Find(position), nullptr) << "image " << position;
                EXPECT_TRUE(images.Find(position)->IsLoaded()) << "image " << position;
            }
        }
        const Rect left{0, nBand, screen.right, screen.bottom};
        const Rect right{screen.right / 2, 0, screen.right, nBand};
        EXPECT_EQ(CountNot(skin.m_base, left, FlatColor(layout.nBaseImage)), 0);
        // The alternate surface is kept inside the rectangles of the buttons whose pressed
        // look it is, and only there.
        size_t nPressed = 0;
        for (int id = 0; id < ui::kButtonCount; ++id) {
            const Rect& rc = layout.rcButton[size_t(id)];
            if (ui::PressedFromAlternate(layout, id)) {
                ++nPressed;
                EXPECT_NE(skin.m_alternate.Find(rc), nullptr) << "button " << id;
            }
        }
        EXPECT_LE(skin.m_alternate.Pieces().size(), nPressed);
        EXPECT_EQ(CountNot(skin.m_alternate, left, FlatColor(layout.nAlternateImage)), 0);
        if (overlay.nBase >= 0) {
            EXPECT_GT(nBand, 0);
            EXPECT_EQ(CountNot(skin.m_base, right, FlatColor(overlay.nBase)), 0);
            EXPECT_EQ(CountNot(skin.m_alternate, right, FlatColor(overlay.nAlternate)), 0);
            EXPECT_EQ(CountNot(skin.m_base, {0, 0, screen.right / 2, nBand},
                               FlatColor(layout.nBaseImage)),
                      0);
        }

        if (c.skin == SkinId::RextonSports)
            EXPECT_EQ(CountNot(skin.m_pressed, screen, FlatColor(2)), 0);
        else
            EXPECT_FALSE(skin.m_pressed.IsValid());

        ASSERT_EQ(skin.m_glyphStrip.Width(), 256);
        ASSERT_EQ(skin.m_glyphStrip.Height(), 8);
        EXPECT_EQ(CountNot(skin.m_glyphStrip, {0, 0, 1, 8}, layout.crBack), 0);
        EXPECT_EQ(CountNot(skin.m_glyphStrip, {255, 0, 256, 8}, painttest::kGlyphLit), 0);

        ASSERT_EQ(skin.m_pip.Width(), ui::kPipWidth);
        ASSERT_EQ(skin.m_pip.Height(), ui::kPipHeight);
        const Rect rcClose = layout.rcPip[3];
        if (layout.nPipCloseImage >= 0) {
            EXPECT_EQ(CountNot(skin.m_pip, rcClose, FlatColor(layout.nPipCloseImage)), 0);
            EXPECT_EQ(
                CountNot(skin.m_pip, {rcClose.right, 0, 350, 140}, FlatColor(layout.nPipImage)), 0);
        } else {
            EXPECT_EQ(CountNot(skin.m_pip, skin.m_pip.Bounds(), FlatColor(layout.nPipImage)), 0);
        }
        EXPECT_EQ(skin.Crop(c.nCarType), ui::CropRect(c.nCarType));
    }
}

// Set-up in two parts: the start alone makes the PIP box's surface, the glyph strip and the
// box's auto-hide pictures, and nothing of the full view; the finish, once, leaves surfaces
// and pictures exactly as one whole set-up does.
TEST_F(SkinSetupTest, StartMakesThePipBoxAndTheFinishOnceTheRest) {
    auto same = [](const plat::Surface& a, const plat::Surface& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
        for (int y = 0; y < a.Height(); ++y)
            if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
        return true;
    };
    auto loaded = [](const CSkinImageSet& images) {
        std::vector<int> positions;
        for (int p = 0; p < CSkinImageSet::kMaxImages; ++p)
            if (const CSkinImage* image = images.Find(p); image && image->IsLoaded())
                positions.push_back(p);
        return positions;
    };
    for (const SetupCase& c : kSetupCases) {
        SCOPED_TRACE(testing::Message()
                     << c.nCarType << "/" << c.nCarYear << " res " << c.nResType);
        painttest::WriteFlatSkin(root, c.skin, c.res);
        const ui::SkinSettings settings{c.nCarType, c.nCarYear, c.nResType};
        CSkinImageSet wholeImages, images;
        ui::TripSkin whole, skin;
        ASSERT_TRUE(ui::SetupSkin(settings, wholeImages, whole));
        EXPECT_FALSE(whole.m_bFinishPending);

        ASSERT_TRUE(ui::StartSkinSetup(settings, images, skin));
        EXPECT_TRUE(skin.m_bFinishPending);
        EXPECT_TRUE(same(skin.m_pip, whole.m_pip));
        EXPECT_TRUE(same(skin.m_glyphStrip, whole.m_glyphStrip));
        EXPECT_FALSE(skin.m_base.IsValid());
        EXPECT_FALSE(skin.m_alternate.IsValid());
        for (int t = 0; t <= 3; ++t)
            for (bool pressed : {false, true}) {
                const int p = ui::PipButtonImageIndex(c.skin, {t, false, pressed});
                const CSkinImage* image = images.Find(p);
                EXPECT_EQ(image && image->IsLoaded(), wholeImages.Find(p) != nullptr)
                    << "PIP button picture " << p;
            }

        EXPECT_TRUE(ui::FinishSkinSetup(images, skin));
        EXPECT_FALSE(ui::FinishSkinSetup(images, skin));
        EXPECT_TRUE(same(skin.m_base, whole.m_base));
        ASSERT_EQ(skin.m_alternate.Pieces().size(), whole.m_alternate.Pieces().size());
        for (size_t i = 0; i < skin.m_alternate.Pieces().size(); ++i) {
            EXPECT_EQ(skin.m_alternate.Pieces()[i].rc, whole.m_alternate.Pieces()[i].rc);
            EXPECT_TRUE(
                same(skin.m_alternate.Pieces()[i].pixels, whole.m_alternate.Pieces()[i].pixels));
        }
        EXPECT_TRUE(same(skin.m_pressed, whole.m_pressed));
        EXPECT_TRUE(same(skin.m_pip, whole.m_pip));
        EXPECT_EQ(loaded(images), loaded(wholeImages));
    }
}

TEST_F(SkinSetupTest, ModelCommandPairsOnlyForTheTypesThatSetThem) {
    struct Case {
        int nCarType, nCarYear;
        SkinId skin;
        ui::CommandPair pair3;
    } cases[] = {{16, 0, SkinId::ComRed, {3, 1}},
                 {22, 2, SkinId::AllNewK5, {3, 7}},
                 {24, 0, SkinId::MorningC, {3, 7}},
                 {49, 0, SkinId::Starex, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCarType);
        painttest::WriteFlatSkin(root, c.skin, Res::W800);
        CSkinImageSet images;
        ui::TripSkin skin;
        skin.m_modelPairs[3] = {9, 9};  // a previous run's pairs never survive
        ui::SetupSkin({c.nCarType, c.nCarYear, 0}, images, skin);
        EXPECT_EQ(skin.m_modelPairs[3], c.pair3);
    }
}

// Without the file the skin is not loaded, but the layout and the surfaces exist, white.
TEST_F(SkinSetupTest, MissingFileIsReportedAndLeavesPlainSurfaces) {
    CSkinImageSet images;
    ui::TripSkin skin;
    EXPECT_FALSE(ui::SetupSkin({49, 0, 1}, images, skin));
    EXPECT_FALSE(skin.m_bSkinLoaded);
    EXPECT_EQ(skin.m_layout.nScreenWidth, 1024);
    EXPECT_EQ(CountNot(skin.m_base, skin.m_base.Bounds(), ui::kSurfaceFill), 0);
    EXPECT_EQ(CountNot(skin.m_pip, skin.m_pip.Bounds(), ui::kSurfaceFill), 0);
    EXPECT_EQ(CountNot(skin.m_glyphStrip, skin.m_glyphStrip.Bounds(), ui::kSurfaceFill), 0);
}

TEST(SkinSetupCrop, OutsideTheCarTypesIsEmpty) {
    ui::TripSkin skin;
    skin.m_rcCrop = ui::CropTable();
    for (int nType : {-1, 71, 1 << 30}) EXPECT_TRUE(skin.Crop(nType).IsEmpty()) << nType;
    EXPECT_FALSE(skin.Crop(70).IsEmpty());
}

// What set-up keeps, for every skin the settings can choose: each picture that painting may
// draw later (the auto-hide looks of all four timer types, the buttons' own images) stays,
// the box's decoded and the full view's encoded until drawn; whatever only composes surfaces
// or nothing reads is freed (or never decoded). Each skin's own file has a picture at every
// position, so a kept set narrowed by a single timer type shows.
TEST_F(SkinSetupTest, KeepsExactlyThePicturesPaintingDrawsForEverySkin) {
    struct Choice {
        int nCarType, nCarYear, nResType;
    };
    // The positions do not depend on the resolution: the smaller one is enough.
    const Res res = Res::W800;
    std::map<SkinId, Choice> chosen;
    for (int nCarType = 0; nCarType <= 70; ++nCarType)
        for (int nCarYear = 0; nCarYear <= 9; ++nCarYear)
            chosen.try_emplace(ui::ChooseSkin(nCarType, nCarYear, 0).skin,
                               Choice{nCarType, nCarYear, 0});
    for (const auto& [id, c] : chosen) {
        SCOPED_TRACE(ui::SkinFileName(id, res));
        painttest::WriteFlatSkin(root, id, res);
        CSkinImageSet images;
        ui::TripSkin skin;
        ASSERT_TRUE(ui::SetupSkin({c.nCarType, c.nCarYear, c.nResType}, images, skin));
        const std::vector<ui::ImageEntry> catalogue = ui::SkinImageCatalogue(id, res);
        for (size_t i = 0; i < catalogue.size(); ++i) {
            const ui::ImageRole role = catalogue[i].role;
            // A picture nothing draws may never have been decoded at all.
            const CSkinImage* picture = images.Find(int(i));
            const bool bKept = picture && picture->IsLoaded();
            switch (role) {
                case ui::ImageRole::PipButton:
                    EXPECT_TRUE(bKept)
                        << "image " << i << ", timer type " << catalogue[i].nTimerType;
                    break;
                // The full view's pictures wait for their first draw, encoded.
                case ui::ImageRole::AutoHide:
                    EXPECT_TRUE(bKept && !picture->IsDecoded())
                        << "image " << i << ", timer type " << catalogue[i].nTimerType;
                    break;
                case ui::ImageRole::ButtonImage:
                    EXPECT_TRUE(bKept && !picture->IsDecoded()) << "image " << i;
                    break;
                case ui::ImageRole::Unused:
                case ui::ImageRole::Base:
                case ui::ImageRole::Alternate:
                case ui::ImageRole::GlyphStrip:
                case ui::ImageRole::PipBackground:
                case ui::ImageRole::OverlayBase:
                case ui::ImageRole::OverlayAlternate:
                    EXPECT_FALSE(bKept) << "image " << i;
                    break;
                default:
                    break;
            }
        }
    }
}

// The generator's skins (soft-edged overlays, real pictures) come out of set-up exactly as
// the generator composes them itself.
TEST_F(SkinSetupTest, GeneratedSkinsComposeAsTheGeneratorDoes) {
    struct Case {
        int nCarType, nCarYear, nResType;
        SkinId skin;
        Res res;
    } cases[] = {{49, 0, 0, SkinId::Starex, Res::W800},
                 {4, 0, 1, SkinId::ComBlue, Res::W1024},
                 {33, 0, 0, SkinId::Red, Res::W800}};
    skingen::GenerateOptions options;
    options.strOutDir = root.HostPath("Trip");
    options.bQuiet = true;
    for (const auto& c : cases) options.skins.push_back(c.skin);
    std::stringstream out, err;
    ASSERT_EQ(skingen::Generate(options, out, err), skingen::kExitOk) << err.str();
    skingen::TextPainter text;
    ASSERT_TRUE(text.Open(skingen::FindKoreanFont()));
    for (const auto& c : cases) {
        SCOPED_TRACE(ui::SkinFileName(c.skin, c.res));
        CSkinImageSet images;
        ui::TripSkin skin;
        ASSERT_TRUE(ui::SetupSkin({c.nCarType, c.nCarYear, c.nResType}, images, skin));
        const skingen::RenderedSkin rendered = skingen::RenderSkin(c.skin, c.res, text);
        const int nVariant = skin.m_layout.nButtonVariant;
        auto same = [](const plat::Surface& s, const skingen::Canvas& want) {
            if (s.Width() != want.Width() || s.Height() != want.Height()) return -1;
            int n = 0;
            for (int y = 0; y < s.Height(); ++y)
                for (int x = 0; x < s.Width(); ++x)
                    n += !painttest::SameRgb(s.PixelAt(x, y), want.At(x, y));
            return n;
        };
        EXPECT_EQ(same(skin.m_base, skingen::ComposeSurface(rendered, nVariant, false)), 0);
        // The alternate surface inside the buttons, where the presses copy from.
        const skingen::Canvas alternate = skingen::ComposeSurface(rendered, nVariant, true);
        int nAlternateDiffer = 0;
        for (const ui::CRectSurface::Piece& piece : skin.m_alternate.Pieces())
            for (int y = 0; y < piece.kept.Height(); ++y)
                for (int x = 0; x < piece.kept.Width(); ++x)
                    nAlternateDiffer +=
                        !painttest::SameRgb(piece.pixels.PixelAt(x, y),
                                            alternate.At(piece.kept.left + x, piece.kept.top + y));
        EXPECT_FALSE(skin.m_alternate.Pieces().empty());
        EXPECT_EQ(nAlternateDiffer, 0);
        EXPECT_EQ(same(skin.m_glyphStrip, rendered.images[size_t(skin.m_layout.nGlyphImage)]), 0);
        // The box surface gets its auto-hide button at paint time.
        plat::Surface window(ui::kPipWidth, ui::kPipHeight);
        ui::CPaintTarget dc(window, window.Bounds());
        ui::DrawPipButton(dc, skin, images, {2, false, false});
        EXPECT_EQ(same(skin.m_pip, skingen::ComposePip(rendered, 2)), 0);
    }
}

}  // namespace

namespace {

// A surface kept inside rectangles holds one piece per distinct rectangle that reaches into
// it, cut to it, and nothing for one that lies outside.
TEST(RectSurfaceTest, KeepsOnlyItsRectanglesCutToTheSurface) {
    ui::CRectSurface s;
    const Rect rects[] = {{10, 10, 20, 20}, {90, 40, 120, 60}, {10, 10, 20, 20}, {200, 0, 210, 5}};
    ASSERT_TRUE(s.Create(100, 50, rects, plat::Rgb(1, 2, 3)));
    ASSERT_EQ(s.Pieces().size(), 2u);
    ASSERT_NE(s.Find({90, 40, 120, 60}), nullptr);
    EXPECT_EQ(s.Find({90, 40, 120, 60})->kept, (Rect{90, 40, 100, 50}));
    EXPECT_EQ(s.Find({200, 0, 210, 5}), nullptr);
    EXPECT_EQ(s.ByteSize(), size_t(100 + 100) * 4);
    EXPECT_EQ(painttest::CountNot(s, {0, 0, 100, 50}, plat::Rgb(1, 2, 3)), 0);
    EXPECT_FALSE(s.Create(0, 50, rects, 0));
    EXPECT_FALSE(s.IsValid());
}

}  // namespace
