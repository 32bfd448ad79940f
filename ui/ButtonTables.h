// Touch rectangles of the skin buttons (ids 0..44): the primary and secondary rectangle of
// every id for a skin, a resolution and a button variant, the ids whose secondary rectangle
// hit-testing uses, and the face of a button (where its picture is). Every rectangle is
// clipped to the screen; an id a skin leaves out is empty and can never be hit. A variant no
// car type reaches fills only the rectangles common to all variants.
//
// Pure lookups over constant tables: any thread, nothing blocks.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/Types.h"
#include "ui/SkinTables.h"

namespace ui {

constexpr int kButtonCount = 45;
constexpr int kAutoHideButton = 12;
using ButtonRects = std::array<plat::Rect, kButtonCount>;

struct SkinButtons {
    ButtonRects rcPrimary{};    // `m_rcButton`
    ButtonRects rcSecondary{};  // `m_rcButtonAlt`
};
SkinButtons ButtonRectsOf(SkinId skin, Res res, int nVariant);

// The button variants whose overlays a skin file carries ({0} for skins without variants).
std::span<const int> SkinVariants(SkinId skin);
// The ids whose rectangles belong to a variant (drawn by that variant's overlay), ascending.
std::vector<int> VariantButtonIds(SkinId skin, int nVariant);

// The skin's own secondary-id list (allnewK5_1, morningC; empty for the others).
std::span<const int> SkinSecondaryIds(SkinId skin);
// The ids whose secondary rectangle hit-testing tests instead of the primary one, by layout
// kind: kind 0 has a fixed list, kinds 8, 9, 11, 12, 13, 16, 17 and 18 use the skin's own
// list, every other kind none.
std::vector<int> HitTestSecondaryIds(int nLayoutKind, SkinId skin);

// Where the button's picture is: the part of its primary rectangle that a touch hits (the
// intersection with the secondary rectangle for the ids hit-tested by it). Empty for an id
// out of range or left out.
plat::Rect ButtonFace(const SkinButtons& buttons, std::span<const int> secondaryIds, int nId);

}  // namespace ui
