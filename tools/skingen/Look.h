// The look of the generated skins: a dark, clean car-display style with one accent colour per
// skin (taken from the skin's own colours). Draws the screen background with the bezel of the
// mirrored display, the buttons in their released, pressed and lit looks (label or icon by
// button id), the auto-hide buttons, the picture-in-picture box parts and the glyph strip.
// Every function draws only inside the rectangle it is given. Any thread, each with its own
// TextPainter; nothing blocks.
#pragma once

#include <string>

#include "Canvas.h"
#include "Text.h"
#include "ui/SkinLayout.h"

namespace skingen {

struct Theme {
    ui::SkinId skin = ui::SkinId::Red;
    Rgb accent;
    Rgb back;             // `m_crBack`: empty mirror area
    Rgb lit;              // `m_crText`: lit pixels of the mirror
    float fScale = 1.0f;  // 1 at 800 x 480, larger at 1024 x 600
};
Theme ThemeOf(const ui::SkinLayout& layout);

enum class Look { Released, Pressed, Lit };

// The text on button `nId` of a skin; empty for the ids drawn as an icon or not at all.
std::string ButtonLabel(ui::SkinId skin, int nId);

// Full-view background: gradient, glow and the bezel around the status rectangle, whose
// inside is `m_crBack`.
void DrawBackground(Canvas& c, const ui::SkinLayout& layout, const Theme& theme);
// Button `nId` drawn inside `rcFace`. `bCaptionRoom` keeps the lower part free for the media
// captions that the program writes over ids 13..15 of the generic skins.
void DrawButton(Canvas& c, const plat::Rect& rcFace, int nId, Look look, const Theme& theme,
                TextPainter& text, bool bCaptionRoom);
// The full-view auto-hide button for a timer type (0 also stands for "hold": no auto-hide).
void DrawAutoHide(Canvas& c, const plat::Rect& rcFace, int nTimerType, bool bPressed,
                  const Theme& theme, TextPainter& text);

// Picture-in-picture box: background and mirror frame; the close button; the auto-hide button.
void DrawPipBox(Canvas& c, const ui::SkinLayout& layout, const Theme& theme);
void DrawPipClose(Canvas& c, const plat::Rect& rc, const Theme& theme);
void DrawPipAutoHide(Canvas& c, const plat::Rect& rc, int nTimerType, bool bPressed,
                     const Theme& theme, TextPainter& text);

// The 256 x 8 glyph strip: pixel (v, r) is lit when bit r of v is set (bit 0 the top row).
Canvas MakeGlyphStrip(const Theme& theme);

}  // namespace skingen
