// Everything a renderer needs about one skin at one resolution and button variant, gathered
// from the skin, button and image tables: the layout values that skin set-up copies into the
// trip window (screen size, status and picture-in-picture rectangles, button rectangles,
// secondary ids, colours, margin, clock height) and the image positions it draws at set-up.
// The catalogue lists every position of the skin's file with its role and the rectangle it is
// drawn at, so the skin generator paints each button where its touch rectangle is.
//
// Pure functions of constant tables; any thread; nothing blocks.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "ui/ButtonTables.h"
#include "ui/SkinImageMap.h"
#include "ui/SkinTables.h"

namespace ui {

struct SkinLayout {
    SkinId skin = SkinId::Red;
    Res res = Res::W800;
    const char* pszName = "";
    std::string strFileName;  // "<name>_800.bin" or "<name>_1024.bin"
    int nLayoutKind = 0;
    int nButtonVariant = 0;
    int nClockFontHeight = 90;
    int nScreenWidth = 0, nScreenHeight = 0;
    plat::Rect rcStatus;
    int nPipWidth = kPipWidth, nPipHeight = kPipHeight, nPipMargin = 8;
    std::array<plat::Rect, kPipRectCount> rcPip{};
    ButtonRects rcButton{};
    ButtonRects rcButtonAlt{};
    std::vector<int> secondaryIds;     // the skin's own secondary-id list
    std::vector<int> hitSecondaryIds;  // the ids hit-testing tests by `rcButtonAlt`
    plat::COLORREF crBack = 0, crText = 0;
    // Images drawn at set-up (-1: none): base and alternate at (0, 0) of the two screen-size
    // surfaces, the overlay pair of the variant at (0, 0) over them, the third surface's
    // image, the glyph strip, the picture-in-picture background and its close button image.
    int nBaseImage = 0, nAlternateImage = 1, nGlyphImage = 2, nPipImage = 9;
    int nPressedSurfaceImage = -1, nPipCloseImage = -1;
    OverlayPair overlay;

    bool HasButton(int nId) const;
    // Where button `nId`'s picture is (see ButtonFace).
    plat::Rect Face(int nId) const;
    plat::Rect Screen() const { return {0, 0, nScreenWidth, nScreenHeight}; }
};

SkinLayout MakeSkinLayout(SkinId skin, Res res, int nButtonVariant);
inline SkinLayout MakeSkinLayout(const SkinChoice& choice) {
    SkinLayout layout = MakeSkinLayout(choice.skin, choice.res, choice.nButtonVariant);
    layout.nClockFontHeight = choice.nClockFontHeight;
    return layout;
}

// What a position of a skin file holds.
enum class ImageRole : uint8_t {
    Unused,            // nothing reads it; any small image will do
    Base,              // full-view background, released looks
    Alternate,         // full-view background, pressed looks
    PressedSurface,    // third screen-size surface (pressed looks of ids 20 and 25)
    GlyphStrip,        // 256 x 8, column v = the 8 pixels of byte value v
    PipBackground,     // 350 x 140 box background
    PipClose,          // close button drawn over the box background
    OverlayBase,       // variant's buttons over the base image
    OverlayAlternate,  // variant's buttons over the alternate image
    AutoHide,          // full-view auto-hide button for a timer type
    PipButton,         // picture-in-picture auto-hide button for a timer type
    ButtonImage,       // a button with images of its own
};

struct ImageEntry {
    ImageRole role = ImageRole::Unused;
    int nVariant = -1;      // overlays
    int nTimerType = -1;    // auto-hide images: 0..3 (0 also stands for "hold")
    int nButtonId = -1;     // button images (12 for the auto-hide button)
    bool bPressed = false;  // the pressed look
    // Where the image is drawn, in screen coordinates (box coordinates for the PIP images);
    // its size is the image's size. An image drawn at a button's top-left covers the button's
    // face; pixels of it outside the face are transparent.
    plat::Rect rcPlace;
};

// Every position of the skin's file, 0 .. count - 1 (the count is the vector's size).
std::vector<ImageEntry> SkinImageCatalogue(SkinId skin, Res res);

}  // namespace ui
