// Which image position of a skin file holds what, beyond the four of the skins table (base,
// alternate, glyph strip, picture-in-picture background): the auto-hide button images with
// their pressed looks, the picture-in-picture auto-hide images, the image buttons, the variant
// overlay pairs, REXTON_STORTS's third screen-size surface and new_sportageQL's close button.
//
// The painting and touch tables name these by layout kind or car type; every such row selects
// exactly the skins listed here, so they are keyed by skin. Pure lookups; any thread; nothing
// blocks. -1 means "no image": a timer type outside 0..3 draws none in any row (the copy of
// the button rectangle still happens), as does an id without an image of its own.
#pragma once

#include <span>
#include <vector>

#include "ui/SkinTables.h"

namespace ui {

constexpr int kMaxSkinImages = 100;  // the image set holds at most this many

// Full-view auto-hide button (drawn at the top-left of button rectangle 12).
int AutoHideImage(SkinId skin, int nTimerType, bool bHold, bool bPressed);
// Picture-in-picture auto-hide button (drawn at the top-left of PIP rectangle 2).
int PipButtonImage(SkinId skin, int nTimerType, bool bHold, bool bPressed);
// Whether the picture-in-picture auto-hide button has pressed looks (index + 1).
bool PipButtonShowsPressed(SkinId skin);
// The released or pressed image of a button that has its own images, else -1.
int ButtonImage(SkinId skin, int nId, bool bPressed);
// The ids of the skin's image buttons, ascending.
std::vector<int> ImageButtonIds(SkinId skin);

// The overlay pair of a button variant: drawn at (0, 0) over the base image (first) and over
// the alternate image (second). {-1, -1} when the skin has none for that variant.
struct OverlayPair {
    int nBase = -1;
    int nAlternate = -1;
};
OverlayPair OverlayImages(SkinId skin, int nVariant);

// The screen-size image that gives ids 20 and 25 their pressed look (REXTON_STORTS), else -1.
int PressedSurfaceImage(SkinId skin);
// The image drawn at the top-left of PIP rectangle 3 over the box background, else -1.
int PipCloseImage(SkinId skin);

}  // namespace ui
