#include "ui/ButtonPainting.h"

#include <algorithm>
#include <climits>
#include <span>

#include "ui/ButtonTables.h"
#include "ui/SkinImageMap.h"
#include "ui/StatusText.h"

namespace ui {
namespace {

using plat::Rect;
using enum SkinId;

// Rows of the auto-hide tables that give the position as first + step x type (a set hold flag
// counts as type 0); the pressed look is the next position where the row shows one. The
// formula holds only for the timer types the timer button cycles through: past them it would
// land on pictures of other roles (a second close button, a piece of the box background), so
// any other type, which only a hand-edited TIMER_TYPE can give, draws no picture.
struct FormulaRow {
    std::span<const SkinId> skins;
    int nFirst;
    int nStep;
    bool bPressedShown;
};
constexpr SkinId kFormulaAutoHideSkins[] = {AllNewK5, RayCompact, MorningC};
constexpr SkinId kFormulaPipSkins[] = {AllNewK5,   RayCompact, MorningC, Sportage2018,
                                       Avante2018, Ray2020_0,  Ray2020_1};
constexpr FormulaRow kFormulaAutoHide{kFormulaAutoHideSkins, 8, 2, true};
constexpr FormulaRow kFormulaPip{kFormulaPipSkins, 3, 1, false};

bool InRow(const FormulaRow& row, SkinId skin) {
    return std::find(row.skins.begin(), row.skins.end(), skin) != row.skins.end();
}

int FormulaIndex(const FormulaRow& row, const AutoHideLook& look) {
    const int nType = look.bHold ? 0 : look.nTimerType;
    if (nType < 0 || nType >= kTimerTypeCount) return -1;
    return row.nFirst + row.nStep * nType + (look.bPressed && row.bPressedShown ? 1 : 0);
}

// Media caption rectangles of the generic skins by layout kind and resolution.
struct CaptionRow {
    int nLayoutKind;
    Res res;
    plat::Font TripFonts::*font;
    Rect rc[kCaptionCount];
};
// clang-format off
constexpr CaptionRow kCaptionRows[] = {
    {kKindRed,     Res::W1024, &TripFonts::m_fontMedium, {{250, 435, 320, 462}, {331, 435, 414, 462}, {423, 435, 512, 462}}},
    {kKindRed,     Res::W800,  &TripFonts::m_fontSmall,  {{195, 347, 240, 370}, {252, 347, 328, 370}, {328, 347, 400, 370}}},
    {kKindComBlue, Res::W1024, &TripFonts::m_fontMedium, {{219, 434, 300, 464}, {300, 434, 404, 464}, {404, 434, 514, 464}}},
    {kKindComBlue, Res::W800,  &TripFonts::m_fontSmall,  {{184, 348, 218, 364}, {260, 348, 294, 364}, {315, 348, 401, 366}}},
};

// Caption texts by car type; the first row whose range holds the car type wins.
struct CaptionTextRow {
    int nFrom, nTo;
    std::array<const char16_t*, kCaptionCount> texts;
};
constexpr CaptionTextRow kCaptionTexts[] = {
    {37,      37,      {u"RDM",   u"RPT", u"SCAN"}},
    {33,      33,      {nullptr,  u"RPT", u"RDM"}},
    {INT_MIN, 31,      {u"RPT",   u"RDM", nullptr}},
    {32,      INT_MAX, {u"RDM",   u"RPT", nullptr}},
};
// clang-format on

const CaptionRow* CaptionRowOf(const SkinLayout& layout) {
    for (const CaptionRow& row : kCaptionRows)
        if (row.nLayoutKind == layout.nLayoutKind && row.res == layout.res) return &row;
    return nullptr;
}

}  // namespace

int AutoHideImageIndex(SkinId skin, const AutoHideLook& look) {
    if (InRow(kFormulaAutoHide, skin)) return FormulaIndex(kFormulaAutoHide, look);
    return AutoHideImage(skin, look.nTimerType, look.bHold, look.bPressed);
}

int PipButtonImageIndex(SkinId skin, const AutoHideLook& look) {
    if (InRow(kFormulaPip, skin)) return FormulaIndex(kFormulaPip, look);
    return PipButtonImage(skin, look.nTimerType, look.bHold, look.bPressed);
}

void DrawAutoHideButton(CPaintTarget& dc, TripSkin& skin, const CSkinImageSet& images,
                        const AutoHideLook& look) {
    const Rect& rc = skin.m_layout.rcButton[kAutoHideButton];
    if (!rc.IsEmpty())
        DrawImage(images, &skin.m_base, AutoHideImageIndex(skin.m_layout.skin, look), rc.left,
                  rc.top);
    dc.Copy(rc, skin.m_base);
}

void DrawPipButton(CPaintTarget& dc, TripSkin& skin, const CSkinImageSet& images,
                   const AutoHideLook& look) {
    const Rect& rc = skin.m_layout.rcPip[2];
    if (!rc.IsEmpty())
        DrawImage(images, &skin.m_pip, PipButtonImageIndex(skin.m_layout.skin, look), rc.left,
                  rc.top);
    dc.Copy(rc, skin.m_pip);
}

std::array<const char16_t*, kCaptionCount> MediaCaptionTexts(int nCarType) {
    for (const CaptionTextRow& row : kCaptionTexts)
        if (nCarType >= row.nFrom && nCarType <= row.nTo) return row.texts;
    return {};
}

void DrawMediaCaptions(CPaintTarget& dc, const TripSkin& skin, const TripFonts& fonts, int nCarType,
                       int nWhich) {
    const CaptionRow* row = CaptionRowOf(skin.m_layout);
    if (!row || nWhich < kAllCaptions || nWhich >= kCaptionCount) return;
    const auto texts = MediaCaptionTexts(nCarType);
    for (int i = 0; i < kCaptionCount; ++i) {
        if ((nWhich != kAllCaptions && nWhich != i) || !texts[size_t(i)]) continue;
        dc.Text(fonts.*(row->font), texts[size_t(i)], row->rc[i], kCaptionFormat, kCaptionColor);
    }
}

}  // namespace ui
