// Timer ids and message numbers of the trip window, with their fixed values. Private messages
// carry requests from the serial reader thread to the window thread (timers can only be set
// on the window's own thread, and saving or applying settings belongs there too); they are
// posted, so they keep the order in which the reader made them.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace trip {

enum TripTimer : uintptr_t {
    kTimerAutoHide = 1,
    kTimerTouchRelease = 4,
    kTimerRouteStatus = 6,
    kTimerRefresh = 9,
    kTimerGiniState = 11,
    kTimerPopupNotify = 12,
    kTimerCheckBootloader = 22,
    kTimerBootProgress = 23,
    kTimerBootDownloadDone = 24,
    kTimerCheckPort = 25,
    kTimerWriteFirmware = 26,
    kTimerWrongFirmware = 27,
    kTimerRearmStatus = 100,
    kTimerBlackScreen = 200,
    kTimerAfterHide = 12345,
};

enum TripMessage : plat::UINT {
    kMsgSecondInstance = 2026,    // a second copy of the program was started
    kMsgHuRequestSeries0 = 1527,  // head-unit requests with fixed numbers
    kMsgHuRequestSeries1 = 1439,
    kMsgHuRequestSeries2 = 20897,
    kMsgBootStatusText = plat::WM_USER + 1,
    kMsgBootResult = plat::WM_USER + 2,

    // Requests from the reader thread, handled on the window thread in posting order.
    kMsgReaderSetTimer = plat::WM_APP + 1,    // wParam id, lParam period
    kMsgReaderKillTimer = plat::WM_APP + 2,   // wParam id
    kMsgReaderSaveConfig = plat::WM_APP + 3,  // the car type changed
    kMsgReaderApplyCarType = plat::WM_APP + 4,
    kMsgReaderCheckFirmware = plat::WM_APP + 5,  // and apply the car type if no update starts
    kMsgReaderShowPipQuiet = plat::WM_APP + 6,   // wParam position
    kMsgReaderSendKey = plat::WM_APP + 7,        // wParam key, lParam value
    kMsgReaderFirstData = plat::WM_APP + 8,      // first bytes while hidden (navigation mode 1)
};

// The hidden controls of dialog template 102.
// WM_COPYDATA tags the trip window answers (dwData). A development aid of the host: another
// copy of the program on the same desktop asks for the mirror picture, the bytes being the
// host path to write it to; the answer is 1 when it was written.
enum TripCopyData : uintptr_t {
    kCopyDataMirrorPng = 0x4D505247,  // "MPRG"
};

enum TripControl : int {
    kIdInstall = 1000,
    kIdLogList = 1003,
    kIdCheck = 1006,
    kIdBit = 1007,
};

}  // namespace trip
