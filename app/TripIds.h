// Timer ids and message numbers of the trip window, with their fixed values. The serial reader
// thread's requests to the window thread (timers can only be set on the window's own thread,
// and saving or applying settings belongs there too) and the bootloader link's notifications
// travel in in-process queues, in the order they were made; one private message per queue
// only wakes the window thread to take them.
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
    kTimerFinishSkinSetup = 201,  // once, shortly after start-up
    kTimerAfterHide = 12345,
};

enum TripMessage : plat::UINT {
    kMsgSecondInstance = 2026,    // a second copy of the program was started
    kMsgHuRequestSeries0 = 1527,  // head-unit requests with fixed numbers
    kMsgHuRequestSeries1 = 1439,
    kMsgHuRequestSeries2 = 20897,

    // Wake the window thread to take the reader thread's requests (ReaderRequests.h) and the
    // bootloader link's notes (firmware/BootLoader.h). Their parameters mean nothing: the work
    // itself never leaves the process.
    kMsgReaderWake = plat::WM_APP + 1,
    kMsgBootLinkWake = plat::WM_APP + 2,
};

// The program's resources.
enum TripResource : int {
    kIdAppIcon = 128,  // the application icon, big and small
};

// WM_COPYDATA tags the trip window answers (dwData). A development aid of the host: another
// copy of the program on the same desktop asks for the mirror picture, the bytes being the
// asker's process id (four bytes, least significant first); the answer is 1 when the picture
// was written to the runtime folder's answer file for that id (platform/Answers.h).
enum TripCopyData : uintptr_t {
    kCopyDataMirrorPng = 0x4D505247,  // "MPRG"
};
constexpr uint32_t kMirrorRequestBytes = 4;

// The hidden controls of dialog template 102.
enum TripControl : int {
    kIdInstall = 1000,
    kIdLogList = 1003,
    kIdCheck = 1006,
    kIdBit = 1007,
};

}  // namespace trip
