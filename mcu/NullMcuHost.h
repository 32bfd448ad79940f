// NullMcuHost: a trip window that answers ReadState with `state` (SetCarType writes into it)
// and drops every other call, for benchmarks and fuzzing of frame handling, where only the
// decoding itself matters. Not for the program; one thread at a time.
#pragma once

#include "mcu/McuHost.h"

namespace mcu {

class NullMcuHost : public IMcuHost {
public:
    McuHostState state;

    McuHostState ReadState() const override { return state; }
    void SetCarType(int32_t carType) override { state.m_nCarType = carType; }
    void SendCommand(uint8_t, uint8_t) override {}
    void SendStart() override {}
    void Invalidate(RepaintArea) override {}
    void PostAuxOnOff(bool) override {}
    void PostToAllWindows(plat::UINT, plat::WPARAM, plat::LPARAM) override {}
    void RequestSaveConfig() override {}
    void RequestFirmwareCheck() override {}
    void RequestShowPipQuiet(int32_t) override {}
    void RequestSetTimer(McuTimer, uint32_t) override {}
    void RequestKillTimer(McuTimer) override {}
    void RequestSendKey(int32_t, int32_t) override {}
};

}  // namespace mcu
