#include "SkinRender.h"

#include <algorithm>

#include "Look.h"

namespace skingen {
namespace {

using plat::Rect;
using ui::ImageRole;

Rect Offset(const Rect& rc, int dx, int dy) {
    return {rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

// Everything one skin's images are drawn from.
struct Scene {
    ui::SkinLayout layout;  // first variant
    Theme theme;
    Canvas background;
    Canvas base, alternate;
    Canvas pipPlain;  // box without auto-hide button (and without close when it has an image)
    std::vector<int> commonIds;
    TextPainter* pText = nullptr;

    bool CaptionRoom(int nId) const {
        return (layout.nLayoutKind == ui::kKindRed || layout.nLayoutKind == ui::kKindComBlue) &&
               nId >= 13 && nId <= 15;
    }
    // Button `nId` of `lay` in a look on `c`, whose origin is at (dx, dy) of the screen; the
    // auto-hide button shows timer type `nType`. The button is drawn in its face's own
    // coordinates and pasted, so it comes out the same bytes wherever it is drawn.
    void Draw(Canvas& c, const ui::SkinLayout& lay, int nId, Look look, int dx = 0, int dy = 0,
              int nType = 0) const {
        Rect rcFace = Offset(lay.Face(nId), -dx, -dy);
        if (rcFace.IsEmpty()) return;
        Canvas tile = c.Crop(rcFace);
        Rect rcLocal{0, 0, rcFace.Width(), rcFace.Height()};
        if (nId == ui::kAutoHideButton)
            DrawAutoHide(tile, rcLocal, nType, look != Look::Released, theme, *pText);
        else
            DrawButton(tile, rcLocal, nId, look, theme, *pText, CaptionRoom(nId));
        c.Paste(tile, rcFace.left, rcFace.top);
    }
};

Canvas Overlay(const Scene& s, const ui::ImageEntry& e) {
    Canvas c(e.rcPlace.Width(), e.rcPlace.Height());
    ui::SkinLayout lay = ui::MakeSkinLayout(s.layout.skin, s.layout.res, e.nVariant);
    for (int nId : ui::VariantButtonIds(s.layout.skin, e.nVariant))
        s.Draw(c, lay, nId, e.bPressed ? Look::Pressed : Look::Released);
    return c;
}

Canvas PressedSurface(const Scene& s) {
    Canvas c = s.base;
    for (int nId : {20, 25}) {
        Rect rcFace = s.layout.Face(nId);
        if (rcFace.IsEmpty()) continue;
        c.Paste(s.background.Crop(rcFace), rcFace.left, rcFace.top);
        s.Draw(c, s.layout, nId, Look::Lit);
    }
    return c;
}

Canvas PipImage(const Scene& s, const ui::ImageEntry& e) {
    const Rect& rc = e.rcPlace;
    Canvas c = s.pipPlain;
    if (e.role == ImageRole::PipClose)
        DrawPipClose(c, rc, s.theme);
    else
        DrawPipAutoHide(c, rc, e.nTimerType, e.bPressed, s.theme, *s.pText);
    return c.Crop(rc);
}

Canvas PipBackground(const Scene& s) {
    Canvas c = s.pipPlain;
    DrawPipAutoHide(c, s.layout.rcPip[2], 0, false, s.theme, *s.pText);
    return c;
}

Canvas ImageFor(const Scene& s, const ui::ImageEntry& e) {
    switch (e.role) {
        case ImageRole::Base:
            return s.base;
        case ImageRole::Alternate:
            return s.alternate;
        case ImageRole::PressedSurface:
            return PressedSurface(s);
        case ImageRole::GlyphStrip:
            return MakeGlyphStrip(s.theme);
        case ImageRole::PipBackground:
            return PipBackground(s);
        case ImageRole::PipClose:
        case ImageRole::PipButton:
            return PipImage(s, e);
        case ImageRole::OverlayBase:
        case ImageRole::OverlayAlternate:
            return Overlay(s, e);
        case ImageRole::AutoHide:
        case ImageRole::ButtonImage: {
            int nId = e.role == ImageRole::AutoHide ? ui::kAutoHideButton : e.nButtonId;
            Canvas c = s.background.Crop(e.rcPlace);
            s.Draw(c, s.layout, nId, e.bPressed ? Look::Pressed : Look::Released, e.rcPlace.left,
                   e.rcPlace.top, e.nTimerType);
            c.ClearOutside(Offset(s.layout.Face(nId), -e.rcPlace.left, -e.rcPlace.top));
            return c;
        }
        case ImageRole::Unused:
            break;
    }
    return Canvas(1, 1);
}

}  // namespace

Canvas RenderBackground(const ui::SkinLayout& layout) {
    Canvas c(layout.nScreenWidth, layout.nScreenHeight);
    DrawBackground(c, layout, ThemeOf(layout));
    return c;
}

RenderedSkin RenderSkin(ui::SkinId skin, ui::Res res, TextPainter& text) {
    Scene s;
    int nFirst = ui::SkinVariants(skin).front();
    s.layout = ui::MakeSkinLayout(skin, res, nFirst);
    s.theme = ThemeOf(s.layout);
    s.pText = &text;
    s.background = RenderBackground(s.layout);
    std::vector<int> variantIds = ui::VariantButtonIds(skin, nFirst);
    for (int nId = 0; nId < ui::kButtonCount; ++nId)
        if (s.layout.HasButton(nId) && !std::ranges::binary_search(variantIds, nId))
            s.commonIds.push_back(nId);
    s.base = s.background;
    s.alternate = s.background;
    for (int nId : s.commonIds) {
        s.Draw(s.base, s.layout, nId, Look::Released);
        s.Draw(s.alternate, s.layout, nId, Look::Pressed);
    }
    s.pipPlain = Canvas(ui::kPipWidth, ui::kPipHeight);
    DrawPipBox(s.pipPlain, s.layout, s.theme);
    if (s.layout.nPipCloseImage < 0) DrawPipClose(s.pipPlain, s.layout.rcPip[3], s.theme);

    RenderedSkin out;
    out.skin = skin;
    out.res = res;
    out.catalogue = ui::SkinImageCatalogue(skin, res);
    for (const ui::ImageEntry& e : out.catalogue) out.images.push_back(ImageFor(s, e));
    return out;
}

Canvas ComposeSurface(const RenderedSkin& rendered, int nVariant, bool bAlternate) {
    ui::SkinLayout layout = ui::MakeSkinLayout(rendered.skin, rendered.res, nVariant);
    int nImage = bAlternate ? layout.nAlternateImage : layout.nBaseImage;
    int nOverlay = bAlternate ? layout.overlay.nAlternate : layout.overlay.nBase;
    auto image = [&](int n) -> const Canvas* {
        return n >= 0 && size_t(n) < rendered.images.size() ? &rendered.images[n] : nullptr;
    };
    Canvas c(layout.nScreenWidth, layout.nScreenHeight, 0xFF000000u);
    if (const Canvas* p = image(nImage)) c.DrawImage(*p, 0, 0);
    if (const Canvas* p = image(nOverlay)) c.DrawImage(*p, 0, 0);
    return c;
}

Canvas ComposePip(const RenderedSkin& rendered, int nTimerType) {
    ui::SkinLayout layout = ui::MakeSkinLayout(rendered.skin, rendered.res, 0);
    Canvas c(ui::kPipWidth, ui::kPipHeight, 0xFF000000u);
    auto draw = [&](int n, int x, int y) {
        if (n >= 0 && size_t(n) < rendered.images.size()) c.DrawImage(rendered.images[n], x, y);
    };
    draw(layout.nPipImage, 0, 0);
    draw(layout.nPipCloseImage, layout.rcPip[3].left, layout.rcPip[3].top);
    draw(ui::PipButtonImage(rendered.skin, nTimerType, false, false), layout.rcPip[2].left,
         layout.rcPip[2].top);
    return c;
}

}  // namespace skingen
