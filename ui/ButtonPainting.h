// The parts of the trip window that painting and the touch buttons both draw: the full-view
// auto-hide button (the auto-hide time as a picture, at button rectangle 12), the
// picture-in-picture auto-hide button (at PIP rectangle 2) and the captions of the three
// media buttons of the generic skins.
//
// An auto-hide button is blended into its surface (the base surface, the PIP surface) at the
// top-left of its rectangle and the rectangle is then copied to the target, so the surface
// keeps the look the touch code copies from. A missing image draws nothing; the copy still
// happens and shows the background.
//
// Window thread; the caller holds "CDC_MUTEX" (it guards the target and the skin's surfaces).
// Nothing blocks or allocates.
#pragma once

#include <array>

#include "ui/PaintTarget.h"
#include "ui/SkinImage.h"
#include "ui/SkinSetup.h"
#include "ui/TripFonts.h"

namespace ui {

// What chooses an auto-hide picture: m_nTimerType (0 none, 1 = 3 s, 2 = 5 s, 3 = 7 s),
// m_bHold (the first picture whatever the type) and the pressed look.
struct AutoHideLook {
    int nTimerType = 0;
    bool bHold = false;
    bool bPressed = false;
};

// The timer types the timer button cycles through: 0 to 3.
constexpr int kTimerTypeCount = 4;

// Image position of the full-view and the PIP auto-hide button, -1 for none. Every skin has
// pictures for types 0..3 only (some rows compute the position from the type); a hand-edited
// type outside them draws no picture, unless the hold flag chooses the first one.
int AutoHideImageIndex(SkinId skin, const AutoHideLook& look);
int PipButtonImageIndex(SkinId skin, const AutoHideLook& look);

void DrawAutoHideButton(CPaintTarget& dc, TripSkin& skin, const CSkinImageSet& images,
                        const AutoHideLook& look);
void DrawPipButton(CPaintTarget& dc, TripSkin& skin, const CSkinImageSet& images,
                   const AutoHideLook& look);

constexpr int kCaptionCount = 3;
constexpr int kAllCaptions = -1;
constexpr plat::COLORREF kCaptionColor = 0xFFFFFF;

// The caption texts of a car type; nullptr where the car type has no caption.
std::array<const char16_t*, kCaptionCount> MediaCaptionTexts(int nCarType);
// Caption `nWhich` (0..2) or every caption (kAllCaptions) of the generic skins, in white
// with format 33; nothing for other skins or other values of `nWhich`.
void DrawMediaCaptions(CPaintTarget& dc, const TripSkin& skin, const TripFonts& fonts, int nCarType,
                       int nWhich);

}  // namespace ui
