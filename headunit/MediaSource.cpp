// The source and seek keys by vendor, and the player windows that receive them.
#include "headunit/MediaSource.h"

#include <algorithm>

#include "headunit/KeyRouting.h"

namespace headunit {

namespace {

using U = MediaUnit;
using A = MediaAct;

// Codes 1 and 2 select the media source; 5 is seek up and 4 seek down.
constexpr MediaRow kMedia[] = {
    {U::kVendor0, 1, false, A::kKeyPress, 0xC0, 0},
    {U::kVendor0, 2, false, A::kKeyPress, 0xC3, 0},
    {U::kVendor0, 4, false, A::kPlayers, 0, 0},
    {U::kVendor0, 5, false, A::kPlayers, 0, 0},
    {U::kVendor1, 1, false, A::kBroadcast, keymsg::kFineKey, 112},
    {U::kVendor1, 2, false, A::kBroadcast, keymsg::kFineKey, 113},
    {U::kVendor1, 4, false, A::kBroadcast, keymsg::kFineKey, 119},
    {U::kVendor1, 5, false, A::kBroadcast, keymsg::kFineKey, 118},
    {U::kVendor2Keyed, 1, false, A::kSendKey, 112, 0},
    {U::kVendor2Keyed, 2, false, A::kSendKey, 113, 0},
    {U::kVendor2Keyed, 4, true, A::kSendKey, 119, 0},
    {U::kVendor2Keyed, 5, true, A::kSendKey, 118, 0},
    {U::kVendor2Player, 1, false, A::kRunApp, 6, 119},
    {U::kVendor2Player, 2, false, A::kRunApp, 7, 121},
    {U::kVendor2Player, 4, true, A::kPlayers, 0, 0},
    {U::kVendor2Player, 5, true, A::kPlayers, 0, 0},
    {U::kVendor3, 1, false, A::kKeyPress, 0x79, 0},
    {U::kVendor3, 2, false, A::kKeyPress, 0x7A, 0},
    {U::kVendor3, 4, true, A::kKeyPressIfWindow, 0x26, 0},
    {U::kVendor3, 5, true, A::kKeyPressIfWindow, 0x28, 0},
    {U::kVendor4, 1, false, A::kBroadcast, keymsg::kMandoKey, 118},
    {U::kVendor4, 2, false, A::kBroadcast, keymsg::kMandoKey, 119},
    {U::kVendor4, 4, false, A::kPlayers, 0, 0},
    {U::kVendor4, 5, false, A::kPlayers, 0, 0},
    {U::kVendor5, 1, false, A::kSendKey, 0, 1},
    {U::kVendor5, 2, false, A::kSendKey, 0, 3},
    {U::kVendor5, 4, true, A::kSendKey, 90, 0},
    {U::kVendor5, 5, true, A::kSendKey, 88, 0},
    {U::kVendor6, 1, false, A::kSendKey, keycode::kCnsCommand, 0},
    {U::kVendor6, 2, false, A::kSendKey, keycode::kCnsCommand, 1},
    {U::kVendor6, 4, true, A::kSendKey, keycode::kCnsCommand, 6},
    {U::kVendor6, 5, true, A::kSendKey, keycode::kCnsCommand, 5},
};

constexpr plat::UINT kUp = keymsg::kKeyUp;
constexpr plat::UINT kMando = keymsg::kMandoKey;

// Rows of one (unit, code) stay together, in the order the windows are looked up.
constexpr PlayerRow kPlayers[] = {
    {U::kVendor0, 4, u"TDmbPlayer", kUp, 210, 0xC0AF0001, 0},
    {U::kVendor0, 4, u"AudioPlayer", kUp, 200, 0xC0B50001, 0},
    {U::kVendor0, 5, u"TDmbPlayer", kUp, 211, 0xC02F0001, 0},
    {U::kVendor0, 5, u"AudioPlayer", kUp, 203, 0xC0B50001, 0},
    {U::kVendor2Player, 4, u"MusicPlayer", kUp, 0x22, 0, 0},
    {U::kVendor2Player, 4, u"DmbApp", kUp, 0x22, 0, 0},
    {U::kVendor2Player, 4, u"MA_DMB", kMando, 38, 0, 177},
    {U::kVendor2Player, 4, u"MA_MP3", kMando, 129, 0, 0},
    {U::kVendor2Player, 5, u"MusicPlayer", kUp, 0x21, 0, 0},
    {U::kVendor2Player, 5, u"DmbApp", kUp, 0x21, 0, 0},
    {U::kVendor2Player, 5, u"MA_DMB", kMando, 40, 0, 176},
    {U::kVendor2Player, 5, u"MA_MP3", kMando, 130, 0, 0},
    {U::kVendor4, 4, u"MA_DMB", kMando, 38, 0, 0},
    {U::kVendor4, 4, u"MA_MP3", kMando, 126, 0, 0},
    {U::kVendor4, 5, u"MA_DMB", kMando, 40, 0, 0},
    {U::kVendor4, 5, u"MA_MP3", kMando, 128, 0, 0},
};

// Vendor codes as the media tables use them; vendor 2 is looked at again by model.
constexpr MediaUnit kByVendor[] = {
    U::kVendor0, U::kVendor1, U::kVendor2Keyed, U::kVendor3, U::kVendor4, U::kVendor5, U::kVendor6,
};

}  // namespace

MediaUnit ClassifyMediaUnit(int32_t vendor, int32_t model) {
    if (vendor < 0 || vendor >= int32_t(std::size(kByVendor))) return U::kNone;
    if (vendor == 2) return model >= 1 && model <= 9 ? U::kVendor2Keyed : U::kVendor2Player;
    return kByVendor[vendor];
}

const MediaRow* FindMediaRow(MediaUnit unit, int32_t code) {
    for (const MediaRow& row : kMedia)
        if (row.unit == unit && row.nCode == code) return &row;
    return nullptr;
}

std::span<const PlayerRow> PlayerRows(MediaUnit unit, int32_t code) {
    const auto match = [&](const PlayerRow& r) { return r.unit == unit && r.nCode == code; };
    const PlayerRow* first = std::find_if(std::begin(kPlayers), std::end(kPlayers), match);
    const PlayerRow* last = std::find_if_not(first, std::end(kPlayers), match);
    return {first, last};
}

}  // namespace headunit
