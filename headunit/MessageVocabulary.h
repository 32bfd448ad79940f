// The window-message vocabulary shared with the head unit: 39 names registered with the
// window system's message-name registry, and the fixed message numbers of series 0, 1 and 2.
// Each registered number is kept in a process-wide variable; MessageName is the row number of
// a name (1 to 39), so code names the message it means and looks its number up here.
//
// Threads: RegisterMessageVocabulary runs once at process start, on the main thread, before
// any window exists (a second call does nothing). After that every thread may read the
// numbers without a lock. Nothing blocks.
#pragma once

#include <cstdint>
#include <span>

#include "platform/Types.h"

namespace headunit {

// Row numbers of the registered names (the table in MessageVocabulary.cpp, in this order).
enum MessageName : int {
    kStartTripWindow5 = 1,  // the names with the 2B0E898A-... suffix, series 5
    kHideTripWindow5,
    kEndTripWindow5,
    kTripMsg5,
    kDicKeyPressed5,
    kTaillightStatus5,
    kStartTripWindow6 = 7,  // the names with the 6E1A2913-... suffix, series 6
    kHideTripWindow6,
    kEndTripWindow6,
    kTripMsg6,
    kDicKeyPressed6,
    kTaillightStatus6,
    kShTripShow = 13,  // series 7
    kTripPopup,
    kTripSpkOnOff,
    kTripLcdOnOff,
    kTripIllumination,
    kTripAuxOnOff,
    kHrVolUp = 19,
    kHrVolDown,
    kHrSeekUp,
    kHrSeekDown,
    kHrMode,
    kHrMute,
    kHrMbdAdoAuxKey,
    kMoveWindow = 26,  // registered only
    kSetVdoTripPos,
    kVdoTripModeChage,
    kVideoStatus,
    kRearcamStatus,
    kAudioVolume,
    kAudioMute,
    kStartTripWindow = 33,  // series 8
    kHideTripWindow,
    kEndTripWindow,
    kTripMsg,
    kDicKeyPressed,
    kTaillightStatus,
    kTripMsgBroadcast = 39,  // series 9
};
constexpr int kMessageNameCount = 39;

// The names, row n at index n - 1.
std::span<const plat::WStringView> MessageNames();
// The name of row `name`; empty outside 1..39.
plat::WStringView MessageNameText(int name);

// Registers every name once. False when the window system refused any of them (that
// message is then 0 and never matches nor leaves the process).
bool RegisterMessageVocabulary();
// The registered number of row `name`; 0 outside 1..39 or before registration.
plat::UINT RegisteredMessage(int name);

// The fixed numbers of the series that do not use registered names; 0 where a series has
// no such message.
struct FixedSeriesMessages {
    int32_t nSeries;
    plat::UINT nShown;
    plat::UINT nHidden;
    plat::UINT nEnded;
    plat::UINT nKey;
    plat::UINT nRequest;
};
// nullptr for a series outside 0..2.
const FixedSeriesMessages* FindFixedSeriesMessages(int32_t series);

}  // namespace headunit
