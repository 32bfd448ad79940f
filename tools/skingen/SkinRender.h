// Renders every image of one skin file from the skin's layout and image catalogue (ui/
// SkinLayout.h): base and alternate backgrounds with each button drawn on its face, the
// variant overlays, the glyph strip, the picture-in-picture box and its buttons, the
// auto-hide images and the image buttons. A button's own images are cut from the same drawing
// as the background at its face, so a press never shows a seam.
//
// Any thread, each with its own TextPainter; nothing blocks.
#pragma once

#include <vector>

#include "Canvas.h"
#include "Text.h"
#include "ui/SkinLayout.h"

namespace skingen {

struct RenderedSkin {
    ui::SkinId skin = ui::SkinId::Red;
    ui::Res res = ui::Res::W800;
    std::vector<ui::ImageEntry> catalogue;
    std::vector<Canvas> images;  // one per catalogue entry; 1 x 1 transparent when unused
};

RenderedSkin RenderSkin(ui::SkinId skin, ui::Res res, TextPainter& text);

// The full-view background alone, without buttons (what the buttons are drawn on).
Canvas RenderBackground(const ui::SkinLayout& layout);

// The base (or alternate) surface as skin set-up composes it: the image, then the variant's
// overlay blended at (0, 0) the way the program draws images.
Canvas ComposeSurface(const RenderedSkin& rendered, int nVariant, bool bAlternate);
// The picture-in-picture surface with its close image and the auto-hide button of a type.
Canvas ComposePip(const RenderedSkin& rendered, int nTimerType);

}  // namespace skingen
