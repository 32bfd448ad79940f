// CTripMcuLink: the trip window's side of the MCU link. It receives the reader thread's
// chunks, cuts out frames, interprets them into the mirror and the vehicle state, and writes
// command frames to the port. What the frame handling asks of the window (timers, saving,
// applying the car type, popping up, keys) it queues for the window thread, in order, and
// wakes that thread (ReaderRequests.h); the window carries them out there.
//
// Threads: OnSerialData, DispatchFrame and everything IMcuHost declares run on the reader
// thread; Write may run on any thread (each command is one 4-byte write).
#pragma once

#include <cstdint>

#include "app/ReaderRequests.h"
#include "mcu/FrameAccumulator.h"
#include "mcu/McuCommands.h"
#include "mcu/McuHost.h"
#include "mcu/McuMessages.h"
#include "mcu/MirrorDisplay.h"
#include "mcu/SerialDataSink.h"
#include "mcu/VehicleState.h"

class CTripDlg;

class CTripMcuLink final : public ISerialDataSink,
                           public mcu::IFrameHost,
                           public mcu::IMcuHost,
                           public mcu::IByteWriter {
public:
    explicit CTripMcuLink(CTripDlg& dlg);

    mcu::CFrameAccumulator& Frames() { return m_frames; }
    mcu::McuMessages& Messages() { return m_messages; }
    trip::CReaderRequestQueue& Requests() { return m_requests; }

    // ISerialDataSink
    void OnSerialData(const uint8_t* data, int count) override;
    int WantedCount(int bufferSize) override { return m_frames.WantedCount(bufferSize); }
    // IFrameHost
    void DispatchFrame(const uint8_t* payload, int32_t length) override;
    int32_t ForNavi() override;
    bool IsShown() override;
    void OnFirstData() override;
    // IByteWriter
    int32_t Write(const uint8_t* data, int32_t count) override;
    // IMcuHost
    mcu::McuHostState ReadState() const override;
    void SetCarType(int32_t carType) override;
    void SendCommand(uint8_t command, uint8_t value) override;
    void SendStart() override;
    void Invalidate(mcu::RepaintArea area) override;
    void PostAuxOnOff(bool bOn) override;
    void PostToAllWindows(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    void RequestSaveConfig() override;
    void RequestFirmwareCheck() override;
    void RequestShowPipQuiet(int32_t position) override;
    void RequestSetTimer(mcu::McuTimer timer, uint32_t periodMs) override;
    void RequestKillTimer(mcu::McuTimer timer) override;
    void RequestSendKey(int32_t key, int32_t param) override;

private:
    void Request(trip::ReaderRequestKind kind, int64_t first = 0, int64_t second = 0);

    CTripDlg& m_dlg;
    mcu::CFrameAccumulator m_frames;
    mcu::McuMessages m_messages;
    trip::CReaderRequestQueue m_requests;
};
