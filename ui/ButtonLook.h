// The released and pressed look of a touched skin button, drawn straight onto the window
// without a paint: the button's rectangle copied from the alternate surface (pressed) or the
// base surface (released), with the differences of each layout kind: buttons that draw
// nothing, buttons with images of their own (blended into the base surface first), the
// auto-hide button (id 12, its time picture), the media captions of the generic skins drawn
// again over their buttons, and REXTON_STORTS's third surface for two pressed looks.
//
// Window thread; the caller holds "CDC_MUTEX" (it guards the target and the skin's surfaces).
// Nothing blocks or allocates.
#pragma once

#include <cstdint>

#include "ui/PaintTarget.h"
#include "ui/SkinImage.h"
#include "ui/SkinSetup.h"
#include "ui/TripFonts.h"

namespace ui {

// The window state a button look reads.
struct ButtonLookState {
    int32_t nCarType = 0;
    int32_t nTimerType = 0;
    bool bHold = false;
};

// Whether the pressed look of button `nId` is its rectangle of the alternate surface (not a
// picture of its own, the third surface, the auto-hide picture or nothing): the rectangles
// skin set-up keeps of the alternate surface.
bool PressedFromAlternate(const SkinLayout& layout, int nId);

// Draws the look of button `nId` (pressed or released) into `dc`; an id outside 0..44 or one
// the skin leaves out draws nothing.
void DrawButtonLook(CPaintTarget& dc, TripSkin& skin, const CSkinImageSet& images,
                    const TripFonts& fonts, const ButtonLookState& state, int nId, bool bPressed);

}  // namespace ui
