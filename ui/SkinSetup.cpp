#include "ui/SkinSetup.h"

#include <set>
#include <vector>

#include "platform/Text.h"
#include "ui/ButtonLook.h"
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

// Every look an auto-hide button can take: the timer types that have pictures (any other
// stored type draws none), with and without the hold flag, pressed or not.
template <typename Fn>
void ForEachAutoHideLook(Fn&& fn) {
    for (int t = 0; t < kTimerTypeCount; ++t)
        for (bool hold : {false, true})
            for (bool pressed : {false, true}) fn(AutoHideLook{t, hold, pressed});
}

// The positions painting and touch may draw while the window runs.
std::set<int> DrawnAtRunTime(SkinId skin) {
    std::set<int> drawn;
    ForEachAutoHideLook([&](const AutoHideLook& look) {
        drawn.insert(AutoHideImageIndex(skin, look));
        drawn.insert(PipButtonImageIndex(skin, look));
    });
    for (int id = 0; id < kButtonCount; ++id)
        for (bool pressed : {false, true}) drawn.insert(ButtonImage(skin, id, pressed));
    return drawn;
}

// The pictures a paint of the PIP box draws: its background and close image (in the PIP
// surface), the glyph strip's picture (the reader draws the mirror with it), and the box's
// auto-hide button in every look.
std::set<int> PipViewPictures(const SkinLayout& layout) {
    std::set<int> pictures = {layout.nPipImage, layout.nPipCloseImage, layout.nGlyphImage};
    ForEachAutoHideLook(
        [&](const AutoHideLook& look) { pictures.insert(PipButtonImageIndex(layout.skin, look)); });
    return pictures;
}

// The same composition kept only inside the button rectangles: each piece on its own, so the
// whole screen-size surface never exists.
void Compose(CRectSurface& surface, const SkinLayout& layout, const CSkinImageSet& images,
             Layer first, Layer second) {
    std::vector<plat::Rect> pressed;
    for (int id = 0; id < kButtonCount; ++id)
        if (PressedFromAlternate(layout, id)) pressed.push_back(layout.rcButton[size_t(id)]);
    surface.Create(layout.nScreenWidth, layout.nScreenHeight, pressed, kSurfaceFill);
    for (CRectSurface::Piece& piece : surface.Pieces())
        for (const Layer& layer : {first, second})
            DrawImage(images, &piece.pixels, layer.nImage, layer.x - piece.kept.left,
                      layer.y - piece.kept.top);
}

// A screen-size surface (or one kept inside the button rectangles) and the two pictures
// composed into it.
struct ScreenSurface {
    plat::Surface* surface;
    CRectSurface* buttons;
    Layer first, second;
};

// The screen-size surfaces one after the other, each picture decoded just before its surface
// is composed and freed right after unless painting draws it or a later surface needs it: at
// 1024 by 600 one background picture is 2.4 MB.
void ComposeScreenSurfaces(const std::vector<ScreenSurface>& surfaces, const SkinLayout& layout,
                           const std::set<int>& drawn, CSkinImageSet& images) {
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const ScreenSurface& s = surfaces[i];
        images.DecodeRead([&](int p) { return p == s.first.nImage || p == s.second.nImage; });
        if (s.surface)
            Compose(*s.surface, layout.nScreenWidth, layout.nScreenHeight, images, s.first,
                    s.second);
        else
            Compose(*s.buttons, layout, images, s.first, s.second);
        std::set<int> kept = drawn;
        for (size_t later = i + 1; later < surfaces.size(); ++later)
            kept.insert({surfaces[later].first.nImage, surfaces[later].second.nImage});
        images.ReleasePictures([&](int p) {
            return (p == s.first.nImage || p == s.second.nImage) && !kept.contains(p);
        });
    }
}

}  // namespace

plat::Rect TripSkin::Crop(int nCarType) const {
    if (nCarType < 0 || nCarType >= kCropCount) return {};
    return m_rcCrop[size_t(nCarType)];
}

bool SetupSkin(const SkinSettings& settings, CSkinImageSet& images, TripSkin& skin) {
    const bool bLoaded = StartSkinSetup(settings, images, skin);
    FinishSkinSetup(images, skin);
    return bLoaded;
}

bool StartSkinSetup(const SkinSettings& settings, CSkinImageSet& images, TripSkin& skin) {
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
    skin.m_bSkinLoaded = images.Read(plat::FromUtf8(layout.strFileName));
    skin.m_rcCrop = CropTable();

    const std::set<int> first = PipViewPictures(layout);
    images.DecodeRead([&](int position) { return first.contains(position); });
    Compose(skin.m_glyphStrip, kGlyphStripWidth, kGlyphStripHeight, images, {layout.nGlyphImage});
    const plat::Rect& rcBox = layout.rcPip[0];
    const plat::Rect& rcClose = layout.rcPip[3];
    Compose(skin.m_pip, rcBox.Width(), rcBox.Height(), images, {layout.nPipImage},
            {layout.nPipCloseImage, rcClose.left, rcClose.top});
    skin.m_base.Release();
    skin.m_alternate.Release();
    skin.m_pressed.Release();
    skin.m_bFinishPending = true;
    return skin.m_bSkinLoaded;
}

bool FinishSkinSetup(CSkinImageSet& images, TripSkin& skin) {
    if (!skin.m_bFinishPending) return false;
    skin.m_bFinishPending = false;
    const SkinLayout& layout = skin.m_layout;
    const std::set<int> drawn = DrawnAtRunTime(layout.skin);
    // The full-view backgrounds: image, then the variant's overlay (generic and com_red).
    std::vector<ScreenSurface> surfaces = {
        {&skin.m_base, nullptr, {layout.nBaseImage}, {layout.overlay.nBase}},
        {nullptr, &skin.m_alternate, {layout.nAlternateImage}, {layout.overlay.nAlternate}}};
    if (layout.nPressedSurfaceImage >= 0)
        surfaces.push_back({&skin.m_pressed, nullptr, {layout.nPressedSurfaceImage}, {}});
    ComposeScreenSurfaces(surfaces, layout, drawn, images);

    // Only the pictures painting and touch draw are kept, each decoded at its first draw: the
    // composed ones and those of the skin's other variants go (and the latter are never
    // decoded).
    images.ReleasePictures([&](int position) { return !drawn.contains(position); });
    images.KeepForDrawing([&](int position) { return drawn.contains(position); });
    return true;
}

}  // namespace ui
