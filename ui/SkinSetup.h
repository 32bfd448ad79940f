// Skin set-up of the trip window: chooses the skin from the car type, the model year and the
// resolution type, loads its file from the executable's folder into the caller's image set,
// and composes once the surfaces that painting copies from, so that no paint decodes or
// blends a background again:
//   base surface       screen size: the skin's base image, then the variant overlay
//   alternate surface  screen size: the skin's alternate image, then the variant overlay, kept
//                      only inside the rectangles of the buttons whose pressed look it is
//                      (the presses copy from nowhere else)
//   pressed surface    REXTON_STORTS only: the third screen-size image (empty otherwise)
//   glyph strip        256 x 8: the skin's glyph-strip image (for the mirror display)
//   PIP surface        the size of PIP rectangle 0: the box background, and for
//                      new_sportageQL its close image at PIP rectangle 3
// A new surface starts in white, the background colour of a new device context, and keeps it
// wherever an image is missing or transparent.
//
// The window's own steps of set-up stay with the caller, around this call: the start values
// of touch and status state and the settings before it; the receive accumulator, the mirror
// canvas filled with m_crBack, the glyph strip handed to the mirror display and the port-try
// counter reset after it.
//
// Set-up comes in two parts so that the first paint waits only for what it draws. The start
// reads the file and makes the layout, the glyph strip, the PIP surface and the pictures of the
// PIP box's auto-hide button: all that a paint of the PIP box (the view a start shows) needs.
// The finish decodes the rest, composes the screen-size surfaces and frees the pictures
// nothing draws any more; whoever paints anything else, or touches, runs it first. Either way
// the surfaces and pictures end up exactly as one whole set-up leaves them.
//
// Window thread, once at start-up. Blocks while the file is read and decoded.
#pragma once

#include <array>

#include "platform/Surface.h"
#include "platform/Types.h"
#include "ui/RectSurface.h"
#include "ui/SkinImage.h"
#include "ui/SkinLayout.h"
#include "ui/SkinTables.h"

namespace ui {

// The settings skin set-up reads.
struct SkinSettings {
    int m_nCarType = 0;
    int m_nCarYear = 0;
    int m_nResType = 0;  // 1: 1024 x 600, anything else 800 x 480
};

// Colour of a new surface where no image covers it.
constexpr plat::COLORREF kSurfaceFill = 0xFFFFFF;
constexpr int kGlyphStripWidth = 256;
constexpr int kGlyphStripHeight = 8;

// Everything skin set-up decides and composes. Nothing changes it after set-up except the
// button drawing, which blends button looks into the base and PIP surfaces. Between the start
// and the finish of set-up the base, alternate and pressed surfaces are not made yet.
struct TripSkin {
    // Layout kind, button variant, clock font height, screen size, m_rcStatus, PIP rectangles
    // and margin, button rectangles and secondary ids, m_crBack and m_crText, image positions.
    SkinLayout m_layout;
    std::array<plat::Rect, kCropCount> m_rcCrop{};  // by car type
    ModelPairs m_modelPairs{};                      // zero unless the car type sets them
    bool m_bSkinLoaded = false;
    plat::Surface m_base;
    CRectSurface m_alternate;  // inside the rectangles PressedFromAlternate names
    plat::Surface m_pressed;
    plat::Surface m_glyphStrip;
    plat::Surface m_pip;
    bool m_bFinishPending = false;  // started, not finished yet

    // The crop of the mirror canvas for a car type; empty outside 0..70.
    plat::Rect Crop(int nCarType) const;
};

// Runs skin set-up into `skin`, loading the skin file into `images` (which must live as long
// as the skin is painted: the auto-hide buttons are drawn from it). Returns m_bSkinLoaded:
// false when the skin file is missing or its first image is 2000 bytes or smaller; the
// surfaces and layout are made either way.
bool SetupSkin(const SkinSettings& settings, CSkinImageSet& images, TripSkin& skin);

// The two parts of SetupSkin. StartSkinSetup returns what SetupSkin returns; FinishSkinSetup
// does its work once after a start and nothing otherwise, and returns whether it did.
bool StartSkinSetup(const SkinSettings& settings, CSkinImageSet& images, TripSkin& skin);
bool FinishSkinSetup(CSkinImageSet& images, TripSkin& skin);

}  // namespace ui
