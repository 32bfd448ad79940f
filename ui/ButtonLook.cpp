#include "ui/ButtonLook.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "ui/ButtonPainting.h"
#include "ui/ButtonTables.h"
#include "ui/SkinImageMap.h"

namespace ui {
namespace {

// A few button ids; unused places hold -1.
struct IdList {
    std::array<int, 3> nIds{-1, -1, -1};
    constexpr bool Contains(int nId) const {
        return std::find(nIds.begin(), nIds.end(), nId) != nIds.end();
    }
};
constexpr IdList Ids(std::initializer_list<int> ids) {
    IdList list;
    std::copy(ids.begin(), ids.end(), list.nIds.begin());
    return list;
}

// How a layout kind differs from "copy the rectangle from the alternate or base surface".
struct LookRow {
    int nLayoutKind;
    IdList silentIds;        // draw nothing
    bool bImageButtons;      // the skin's image buttons draw their images
    bool bCaptions;          // ids 13..15 draw their media caption again
    IdList thirdSurfaceIds;  // pressed look from the third surface
};
// clang-format off
constexpr LookRow kLookRows[] = {
    {kKindRed,           Ids({26, 27, 29}), true,  true,  Ids({})},
    {kKindComBlue,       Ids({26, 27}),     false, true,  Ids({})},
    {kKindStarex,        Ids({26, 27}),     false, false, Ids({})},
    {kKindTucsan,        Ids({26}),         false, false, Ids({})},
    {kKindStarexCompact, Ids({26, 27}),     false, false, Ids({})},
    {kKindMorning2017,   Ids({4, 26}),      false, false, Ids({})},
    {kKindRexton,        Ids({}),           false, false, Ids({20, 25})},
    {kKindAllNewK5,      Ids({26, 27}),     true,  false, Ids({})},
    {kKindRayCompact,    Ids({26, 27}),     true,  false, Ids({})},
    {kKindMorningC,      Ids({26, 27}),     true,  false, Ids({})},
};
// clang-format on
constexpr LookRow kCommonRule{-1, {}, false, false, {}};

constexpr int kFirstCaptionButton = 13;

const LookRow& LookRowOf(int nLayoutKind) {
    for (const LookRow& row : kLookRows)
        if (row.nLayoutKind == nLayoutKind) return row;
    return kCommonRule;
}

}  // namespace

bool PressedFromAlternate(const SkinLayout& layout, int nId) {
    if (nId < 0 || nId >= kButtonCount || nId == kAutoHideButton) return false;
    const LookRow& row = LookRowOf(layout.nLayoutKind);
    if (row.silentIds.Contains(nId) || layout.rcButton[size_t(nId)].IsEmpty()) return false;
    if (row.bImageButtons && ButtonImage(layout.skin, nId, true) >= 0) return false;
    return !(row.thirdSurfaceIds.Contains(nId) && layout.nPressedSurfaceImage >= 0);
}

void DrawButtonLook(CPaintTarget& dc, TripSkin& skin, const CSkinImageSet& images,
                    const TripFonts& fonts, const ButtonLookState& state, int nId, bool bPressed) {
    if (nId < 0 || nId >= kButtonCount) return;
    const LookRow& row = LookRowOf(skin.m_layout.nLayoutKind);
    if (row.silentIds.Contains(nId)) return;
    const plat::Rect& rc = skin.m_layout.rcButton[size_t(nId)];
    if (nId == kAutoHideButton) {
        DrawAutoHideButton(dc, skin, images, {state.nTimerType, state.bHold, bPressed});
        return;
    }
    if (rc.IsEmpty()) return;
    const int nImage = row.bImageButtons ? ButtonImage(skin.m_layout.skin, nId, bPressed) : -1;
    if (nImage >= 0) {
        DrawImage(images, &skin.m_base, nImage, rc.left, rc.top);
        dc.Copy(rc, skin.m_base);
    } else if (bPressed && row.thirdSurfaceIds.Contains(nId) && skin.m_pressed.IsValid()) {
        dc.Copy(rc, skin.m_pressed);
    } else if (bPressed) {
        if (const CRectSurface::Piece* piece = skin.m_alternate.Find(rc))
            dc.CopyAt(piece->kept.left, piece->kept.top, piece->pixels);
    } else {
        dc.Copy(rc, skin.m_base);
    }
    const int nCaption = nId - kFirstCaptionButton;
    if (row.bCaptions && nCaption >= 0 && nCaption < kCaptionCount)
        DrawMediaCaptions(dc, skin, fonts, state.nCarType, nCaption);
}

}  // namespace ui
