#include "ui/SkinSetup.h"

#include <set>

#include "platform/Text.h"
#include "ui/ButtonPainting.h"
#include "ui/SkinImageMap.h"

namespace ui {
namespace {

// A surface of the given size in the fill colour with one image, then a second one, drawn at
// their positions; a missing image (-1 or not in the file) draws nothing.
struct Layer {
    int nImage = -1;
    int x = 0, y = 0;
};
void Compose(plat::Surface& surface, int nWidth, int nHeight, const CSkinImageSet& images,
             Layer first, Layer second = {}) {
    surface.Create(nWidth, nHeight, kSurfaceFill);
    DrawImage(images, &surface, first.nImage, first.x, first.y);
    DrawImage(images, &surface, second.nImage, second.x, second.y);
}

// The positions painting and touch may draw while the window runs. The auto-hide images
// follow the stored timer type, which may hold any value, so every type that names a
// position in the file counts.
std::set<int> DrawnAtRunTime(SkinId skin) {
    std::set<int> drawn;
    for (int t = -kMaxSkinImages; t <= kMaxSkinImages; ++t)
        for (bool hold : {false, true})
            for (bool pressed : {false, true}) {
                drawn.insert(AutoHideImageIndex(skin, {t, hold, pressed}));
                drawn.insert(PipButtonImageIndex(skin, {t, hold, pressed}));
            }
    for (int id = 0; id < kButtonCount; ++id)
        for (bool pressed : {false, true}) drawn.insert(ButtonImage(skin, id, pressed));
    return drawn;
}

// Once the surfaces are composed, only the pictures painting and touch draw are kept: the
// composed ones and those of the skin's other variants go. At 1024 by 600 the two
// backgrounds alone are 4.9 MB.
void ReleaseUndrawnPictures(SkinId skin, CSkinImageSet& images) {
    const std::set<int> drawn = DrawnAtRunTime(skin);
    images.ReleasePictures([&](int position) { return !drawn.contains(position); });
}

}  // namespace

plat::Rect TripSkin::Crop(int nCarType) const {
    if (nCarType < 0 || nCarType >= kCropCount) return {};
    return m_rcCrop[size_t(nCarType)];
}

bool SetupSkin(const SkinSettings& settings, CSkinImageSet& images, TripSkin& skin) {
    // The skin, its layout kind and variant, and the values set before it is made.
    const SkinChoice choice =
        ChooseSkin(settings.m_nCarType, settings.m_nCarYear, settings.m_nResType);
    skin.m_modelPairs = {};
    if (const ModelPairs* pairs = ModelCommandPairs(settings.m_nCarType, settings.m_nCarYear))
        skin.m_modelPairs = *pairs;

    // Layout kind, screen size, status rectangle, file name, PIP size and margin, colours,
    // button rectangles, PIP rectangles: all one row set of the tables.
    skin.m_layout = MakeSkinLayout(choice);
    const SkinLayout& layout = skin.m_layout;
    skin.m_bSkinLoaded = images.Load(plat::FromUtf8(layout.strFileName));

    // The full-view backgrounds: image, then the variant's overlay (generic and com_red).
    Compose(skin.m_base, layout.nScreenWidth, layout.nScreenHeight, images, {layout.nBaseImage},
            {layout.overlay.nBase});
    Compose(skin.m_alternate, layout.nScreenWidth, layout.nScreenHeight, images,
            {layout.nAlternateImage}, {layout.overlay.nAlternate});
    if (layout.nPressedSurfaceImage >= 0)
        Compose(skin.m_pressed, layout.nScreenWidth, layout.nScreenHeight, images,
                {layout.nPressedSurfaceImage});
    else
        skin.m_pressed.Release();

    skin.m_rcCrop = CropTable();

    Compose(skin.m_glyphStrip, kGlyphStripWidth, kGlyphStripHeight, images, {layout.nGlyphImage});
    const plat::Rect& rcBox = layout.rcPip[0];
    const plat::Rect& rcClose = layout.rcPip[3];
    Compose(skin.m_pip, rcBox.Width(), rcBox.Height(), images, {layout.nPipImage},
            {layout.nPipCloseImage, rcClose.left, rcClose.top});
    ReleaseUndrawnPictures(choice.skin, images);
    return skin.m_bSkinLoaded;
}

}  // namespace ui
