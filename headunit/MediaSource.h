// Media source detection: how the source keys (status codes 1 and 2) and the seek keys (4 and
// 5) reach each head-unit vendor, and which media player windows, found by title, receive
// them. Vendor 2 splits by model code: models 1 to 9 take keys, the others talk to players.
//
// Constant tables and lookups; any thread, nothing blocks.
#pragma once

#include <cstdint>
#include <span>

#include "platform/Types.h"

namespace headunit {

// The head unit as the media tables tell vendors apart.
enum class MediaUnit : uint8_t {
    kVendor0,
    kVendor1,
    kVendor2Keyed,   // vendor 2, model code 1 to 9
    kVendor2Player,  // vendor 2, any other model code
    kVendor3,
    kVendor4,
    kVendor5,
    kVendor6,
    kNone,  // any other vendor: no media handler
};
MediaUnit ClassifyMediaUnit(int32_t vendor, int32_t model);

enum class MediaAct : uint8_t {
    kKeyPress,          // synthesised press and release of virtual key a
    kKeyPressIfWindow,  // the same, only when the window titled "DMBAPP" exists
    kBroadcast,         // post message a with (b, 0) to the broadcast handle
    kSendKey,           // SendKey(a, b)
    kRunApp,            // "RunApp": mode messages with (a, 0); else broadcast 1146 with (b, 0)
    kPlayers,           // the first player window of the player table
};

struct MediaRow {
    MediaUnit unit;
    int32_t nCode;
    bool bActiveOnly;  // only while the MCU display is idle or the AUX input is on
    MediaAct act;
    int32_t a;
    int32_t b;
};
// The row of (unit, code); nullptr when there is none.
const MediaRow* FindMediaRow(MediaUnit unit, int32_t code);

// One player window and what it receives: message nMsg with (w, l), then, when w2 is not 0,
// nMsg again with (w2, 0).
struct PlayerRow {
    MediaUnit unit;
    int32_t nCode;
    const char16_t* title;
    plat::UINT nMsg;
    plat::WPARAM w;
    uint32_t l;  // the message's lParam bits (key-up flags, scan code, repeat count)
    plat::WPARAM w2;
};
// The player windows of (unit, code), in lookup order.
std::span<const PlayerRow> PlayerRows(MediaUnit unit, int32_t code);

constexpr char16_t kRunAppTitle[] = u"RunApp";
constexpr char16_t kDmbAppTitle[] = u"DMBAPP";

}  // namespace headunit
