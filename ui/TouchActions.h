// What a touched skin button does: the button-to-command tables by layout kind and car type.
// The generic red skins and starex/tucsan_1 share one table, com_blue has its own, com_red
// changes a few rows of the red one, and the per-model skins each have a row of the car-type
// table (ids 12, 26 and 29 act alike everywhere).
//
// Pure lookups over constant tables: any thread, nothing blocks. Any integer is accepted: an
// id outside 0..44, a car type or year no row names, a model pair index outside the pairs
// all give "nothing" or the "any other" row.
#pragma once

#include <cstdint>

#include "ui/SkinTables.h"

namespace ui {

enum class TouchAction : uint8_t {
    None,
    Command,      // MCU command (nGroup, nCode)
    ArrowFirst,   // direction key 1 (group 3, value by car type)
    ArrowSecond,  // direction key 2
    CycleTimer,   // step the auto-hide time
    Hide,         // hide the window and release the press at once
    ScreenOff,    // the screen-off key, unless the car or the head unit forbids it
    Close,        // hide the window (the release still follows)
    ModelPair,    // MCU command of model pair nPair (the skin's pairs)
};

struct ButtonCommand {
    TouchAction action = TouchAction::None;
    uint8_t nGroup = 0;  // Command; for ModelPair filled in from the pairs
    uint8_t nCode = 0;
    uint8_t nPair = 0;  // ModelPair: index into the model pairs
};

// The settings and layout values that choose a row.
struct ButtonContext {
    int nLayoutKind = 0;
    int nButtonVariant = 0;
    int32_t nCarType = 0;
    int32_t nCarYear = 0;
};

// The action of button `nId`; a ModelPair row comes back as a Command with the pair's
// values from `pairs` (nPair keeps the index).
ButtonCommand ButtonActionOf(const ButtonContext& ctx, int nId, const ModelPairs& pairs);

}  // namespace ui
