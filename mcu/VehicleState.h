// The vehicle state that MCU frames update: single values written on the serial reader thread
// (and a few on the window thread by the firmware update) and read on the other thread
// without a lock, hence each is a std::atomic. Start values are those of window
// initialisation; the window may reset them there.
#pragma once

#include <atomic>
#include <cstdint>

namespace mcu {

struct VehicleState {
    std::atomic<int32_t> m_nMcuVersion{0};     // byte 2 of the last frame: MCU firmware version
    std::atomic<int32_t> m_nStatusCode{0};     // byte 5 of the last status frame
    std::atomic<bool> m_bStatusFlag{false};    // byte 7 of frames is non-zero
    std::atomic<bool> m_bIdle{true};           // the display shows nothing of interest
    std::atomic<bool> m_bBlank{true};          // the shown plane has at most 5 non-zero bytes
    std::atomic<bool> m_bAuxOn{false};         // the car's audio is on its AUX input
    std::atomic<int32_t> m_nLastAuxSent{-1};   // 1 (on) or 2 (off): last AUX state reported
    std::atomic<bool> m_bMediaScreen{false};   // result of the media-screen detector
    std::atomic<bool> m_bPatternPopup{false};  // popped up by the pop-up detector, not yet closed
    // Firmware update: 0 bootloader not confirmed, 2 confirmed, 1 update over or application
    // running. Every accepted frame turns 0 into 1.
    std::atomic<int32_t> m_nBootStage{0};
    std::atomic<bool> m_bBootActive{false};       // the bootloader is active: frames ignored
    std::atomic<bool> m_bFirmwareUpdated{false};  // an update finished in this run
    std::atomic<bool> m_bStatusArmed{true};       // status frames may act; timer 100 re-arms
    // A firmware check (with the car type applied when no update starts) was requested from
    // the window thread and has not run yet. Set here; the window clears it when the check is
    // done, so a burst of screen frames asks only once.
    std::atomic<bool> m_bFirmwareCheckPending{false};
};

}  // namespace mcu
