#include "ui/SkinLayout.h"

#include <algorithm>

namespace ui {
namespace {

using plat::Rect;

constexpr Rect kGlyphStripRect{0, 0, 256, 8};
constexpr Rect kPipBoxRect{0, 0, kPipWidth, kPipHeight};

// Images drawn at a button's top-left reach from there to the bottom-right of its face.
Rect ImageRectAt(const SkinLayout& layout, int nId) {
    const Rect& rc = layout.rcButton[nId];
    Rect rcFace = layout.Face(nId);
    if (rc.IsEmpty() || rcFace.IsEmpty()) return {};
    return {rc.left, rc.top, rcFace.right, rcFace.bottom};
}

// A variant's overlay spans the screen's width from the top edge down to its lowest button.
Rect OverlayRect(SkinId skin, Res res, int nVariant) {
    SkinLayout layout = MakeSkinLayout(skin, res, nVariant);
    int nBottom = 0;
    for (int nId : VariantButtonIds(skin, nVariant))
        nBottom = std::max(nBottom, layout.rcButton[nId].bottom);
    return nBottom > 0 ? Rect{0, 0, layout.nScreenWidth, nBottom} : Rect{};
}

class Catalogue {
public:
    void Set(int nIndex, ImageEntry entry) {
        if (nIndex < 0 || nIndex >= kMaxSkinImages) return;
        if (static_cast<size_t>(nIndex) >= m_entries.size()) m_entries.resize(nIndex + 1);
        m_entries[nIndex] = entry;
    }
    std::vector<ImageEntry> Take() { return std::move(m_entries); }

private:
    std::vector<ImageEntry> m_entries;
};

void AddSurfaces(Catalogue& cat, const SkinLayout& layout) {
    Rect rcScreen = layout.Screen();
    cat.Set(layout.nBaseImage, {ImageRole::Base, -1, -1, -1, false, rcScreen});
    cat.Set(layout.nAlternateImage, {ImageRole::Alternate, -1, -1, -1, true, rcScreen});
    cat.Set(layout.nPressedSurfaceImage, {ImageRole::PressedSurface, -1, -1, -1, true, rcScreen});
    cat.Set(layout.nGlyphImage, {ImageRole::GlyphStrip, -1, -1, -1, false, kGlyphStripRect});
    cat.Set(layout.nPipImage, {ImageRole::PipBackground, -1, -1, -1, false, kPipBoxRect});
    cat.Set(layout.nPipCloseImage, {ImageRole::PipClose, -1, -1, -1, false, layout.rcPip[3]});
}

void AddAutoHide(Catalogue& cat, const SkinLayout& layout) {
    Rect rcButton = ImageRectAt(layout, kAutoHideButton);
    for (int nType = 0; nType <= 3; ++nType) {
        for (bool bPressed : {false, true}) {
            cat.Set(AutoHideImage(layout.skin, nType, false, bPressed),
                    {ImageRole::AutoHide, -1, nType, kAutoHideButton, bPressed, rcButton});
            if (bPressed && !PipButtonShowsPressed(layout.skin)) continue;
            cat.Set(PipButtonImage(layout.skin, nType, false, bPressed),
                    {ImageRole::PipButton, -1, nType, -1, bPressed, layout.rcPip[2]});
        }
    }
}

void AddButtonImages(Catalogue& cat, const SkinLayout& layout) {
    for (int nId : ImageButtonIds(layout.skin))
        for (bool bPressed : {false, true})
            cat.Set(ButtonImage(layout.skin, nId, bPressed),
                    {ImageRole::ButtonImage, -1, -1, nId, bPressed, ImageRectAt(layout, nId)});
}

void AddOverlays(Catalogue& cat, SkinId skin, Res res) {
    for (int nVariant : SkinVariants(skin)) {
        OverlayPair pair = OverlayImages(skin, nVariant);
        Rect rc = OverlayRect(skin, res, nVariant);
        cat.Set(pair.nBase, {ImageRole::OverlayBase, nVariant, -1, -1, false, rc});
        cat.Set(pair.nAlternate, {ImageRole::OverlayAlternate, nVariant, -1, -1, true, rc});
    }
}

}  // namespace

bool SkinLayout::HasButton(int nId) const {
    return nId >= 0 && nId < kButtonCount && !rcButton[nId].IsEmpty();
}

Rect SkinLayout::Face(int nId) const {
    return ButtonFace({rcButton, rcButtonAlt}, hitSecondaryIds, nId);
}

SkinLayout MakeSkinLayout(SkinId skin, Res res, int nButtonVariant) {
    const SkinRow& row = SkinRowOf(skin);
    SkinLayout layout;
    layout.skin = skin;
    layout.res = res;
    layout.pszName = row.pszName;
    layout.strFileName = SkinFileName(skin, res);
    layout.nLayoutKind = row.nLayoutKind;
    layout.nButtonVariant = nButtonVariant;
    layout.nClockFontHeight = res == Res::W1024 ? row.nClockHeight1024 : row.nClockHeight800;
    ScreenSize size = ScreenSizeOf(res);
    layout.nScreenWidth = size.nWidth;
    layout.nScreenHeight = size.nHeight;
    layout.rcStatus = StatusRect(skin, res);
    layout.nPipMargin = row.nPipMargin;
    layout.rcPip = PipRects(skin);
    SkinButtons buttons = ButtonRectsOf(skin, res, nButtonVariant);
    layout.rcButton = buttons.rcPrimary;
    layout.rcButtonAlt = buttons.rcSecondary;
    std::span<const int> own = SkinSecondaryIds(skin);
    layout.secondaryIds.assign(own.begin(), own.end());
    layout.hitSecondaryIds = HitTestSecondaryIds(row.nLayoutKind, skin);
    layout.crBack = row.crBack;
    layout.crText = row.crText;
    layout.nBaseImage = row.nBaseImage;
    layout.nAlternateImage = row.nAlternateImage;
    layout.nGlyphImage = row.nGlyphImage;
    layout.nPipImage = row.nPipImage;
    layout.nPressedSurfaceImage = PressedSurfaceImage(skin);
    layout.nPipCloseImage = PipCloseImage(skin);
    layout.overlay = OverlayImages(skin, nButtonVariant);
    return layout;
}

std::vector<ImageEntry> SkinImageCatalogue(SkinId skin, Res res) {
    SkinLayout layout = MakeSkinLayout(skin, res, SkinVariants(skin).front());
    Catalogue cat;
    AddSurfaces(cat, layout);
    AddAutoHide(cat, layout);
    AddButtonImages(cat, layout);
    AddOverlays(cat, skin, res);
    return cat.Take();
}

}  // namespace ui
