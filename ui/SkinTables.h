// The skins of the trip window and the layout values that come with them: which skin a car
// type and model year use, the layout kind, the screen size by resolution type, the status
// and picture-in-picture rectangles, the colours, the picture-in-picture margin, the clock
// font height, the button variant of the generic skins, the model command pairs and the crop
// of the mirror canvas by car type.
//
// Pure tables and lookups: no state, any thread, nothing blocks. Every lookup takes any
// integer: a car type without a skin of its own (negative and huge ones included) takes the
// generic path, a resolution type other than 1 means 800 x 480, a car type outside 0..70
// crops nothing, a year no row names takes the "any other" row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace ui {

// Every skin the program knows, in the order of the skins table.
enum class SkinId : uint8_t {
    Starex,
    StarexCompact,
    Morning2017,
    Morning2017NoBt,
    ChevroletTrax,
    RextonSports,
    Tucsan1,
    AllNewK5,
    Sportage2018,
    Avante2018,
    Ray2020_0,
    Ray2020_1,
    NewSportageQl,
    NewSportageQlNoBt,
    RayCompact,
    MorningC,
    ComRed,
    ComBlue,
    Red,
};
constexpr int kSkinCount = 19;

// Layout kinds: the process-wide number naming the skin family that painting and touch
// choose their variants by.
enum : int {
    kKindRed = 0,
    kKindComBlue = 1,
    kKindStarex = 2,
    kKindComRed = 4,
    kKindTucsan = 6,
    kKindAllNewK5 = 8,
    kKindSportageQl = 9,
    kKindRayCompact = 11,
    kKindMorningC = 12,
    kKindStarexCompact = 13,
    kKindMorning2017 = 14,
    kKindTrax = 15,
    kKindRexton = 16,
    kKindSportage2018 = 17,
    kKindRay2020 = 18,
};

constexpr int kPipWidth = 350;
constexpr int kPipHeight = 140;
constexpr int kPipRectCount = 4;  // 0 whole box, 1 mirror frame, 2 auto-hide, 3 close
constexpr int kCropCount = 71;    // one crop rectangle per car type 0..70
constexpr int kModelPairCount = 7;

// The two screen resolutions; each skin has one file per resolution.
enum class Res : uint8_t { W800, W1024 };
constexpr Res kAllRes[] = {Res::W800, Res::W1024};
// 1 means 1024 x 600; every other value means 800 x 480.
constexpr Res ResFromResType(int nResType) {
    return nResType == 1 ? Res::W1024 : Res::W800;
}
struct ScreenSize {
    int nWidth = 0;
    int nHeight = 0;
};
constexpr ScreenSize ScreenSizeOf(Res res) {
    return res == Res::W1024 ? ScreenSize{1024, 600} : ScreenSize{800, 480};
}

// One row of the skins table.
struct SkinRow {
    SkinId id;
    const char* pszName;  // the file name stem
    int nLayoutKind;
    int nBaseImage, nAlternateImage, nGlyphImage, nPipImage;
    plat::COLORREF crBack, crText;
    int nPipMargin;
    int nClockHeight800, nClockHeight1024;
};
const SkinRow& SkinRowOf(SkinId id);
std::span<const SkinRow> AllSkins();
std::optional<SkinId> SkinByName(std::string_view name);
// "starex_800.bin", "starex_1024.bin", ...
std::string SkinFileName(SkinId id, Res res);

// Generic kind of a car type without a skin of its own: 1 or 0.
int GenericKind(int nCarType);
// `m_nButtonVariant` of the com_blue (kind 1) and red (kind 0) skins.
int GenericButtonVariant(int nGenericKind, int nCarType, int nCarYear);
// The com_red skin's own variant (it picks the top-row buttons and the overlay pair).
int ComRedVariant(int nCarType, int nCarYear);

// What skin set-up decides from the settings before it builds the skin.
struct SkinChoice {
    SkinId skin = SkinId::Red;
    Res res = Res::W800;
    int nLayoutKind = 0;
    int nButtonVariant = 0;  // generic skins; 0 for the others
    int nClockFontHeight = 90;
};
SkinChoice ChooseSkin(int nCarType, int nCarYear, int nResType);

plat::Rect StatusRect(SkinId id, Res res);
// Rectangles 0..3 of the picture-in-picture box, in box coordinates (same at both resolutions).
std::array<plat::Rect, kPipRectCount> PipRects(SkinId id);

// Crop of the 320 x 120 mirror canvas shown for a car type; empty outside 0..70 and for the
// types the table does not list.
plat::Rect CropRect(int nCarType);
std::array<plat::Rect, kCropCount> CropTable();

// Model command pairs (group, code) that the buttons of some per-model skins send.
struct CommandPair {
    uint8_t nGroup = 0;
    uint8_t nCode = 0;
    friend constexpr bool operator==(const CommandPair&, const CommandPair&) = default;
};
using ModelPairs = std::array<CommandPair, kModelPairCount>;
// The pairs a car type sets, or nullptr when it leaves them as they are.
const ModelPairs* ModelCommandPairs(int nCarType, int nCarYear);

}  // namespace ui
