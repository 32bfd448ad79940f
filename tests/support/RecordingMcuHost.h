// A recording fake of the trip window as MCU frame handling sees it: ReadState returns
// `state` (SetCarType writes into it), and every other call is recorded as one line of text
// in call order, so a test compares the whole sequence with a list it writes out.
//
//   "SetCarType 4", "SendCommand 5 6", "SendStart", "Invalidate whole|status|corner",
//   "PostAuxOnOff 1", "PostToAllWindows 49236 140 0", "SaveConfig", "FirmwareCheck",
//   "ShowPipQuiet 1", "SetTimer 6 80", "KillTimer 1", "SendKey 140 0"
#pragma once

#include <string>
#include <vector>

#include "mcu/McuHost.h"

namespace testsupport {

class RecordingMcuHost : public mcu::IMcuHost {
public:
    mcu::McuHostState state;
    std::vector<std::string> calls;

    mcu::McuHostState ReadState() const override { return state; }
    void SetCarType(int32_t carType) override {
        state.m_nCarType = carType;
        Record("SetCarType " + std::to_string(carType));
    }
    void SendCommand(uint8_t command, uint8_t value) override {
        Record("SendCommand " + std::to_string(command) + " " + std::to_string(value));
    }
    void SendStart() override { Record("SendStart"); }
    void Invalidate(mcu::RepaintArea area) override {
        const char* name = area == mcu::RepaintArea::kWholeWindow  ? "whole"
                           : area == mcu::RepaintArea::kStatusRect ? "status"
                                                                   : "corner";
        Record(std::string("Invalidate ") + name);
    }
    void PostAuxOnOff(bool bOn) override {
        Record(std::string("PostAuxOnOff ") + (bOn ? "1" : "0"));
    }
    void PostToAllWindows(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override {
        Record("PostToAllWindows " + std::to_string(message) + " " + std::to_string(wParam) + " " +
               std::to_string(lParam));
    }
    void RequestSaveConfig() override { Record("SaveConfig"); }
    void RequestFirmwareCheck() override { Record("FirmwareCheck"); }
    void RequestShowPipQuiet(int32_t position) override {
        Record("ShowPipQuiet " + std::to_string(position));
    }
    void RequestSetTimer(mcu::McuTimer timer, uint32_t periodMs) override {
        Record("SetTimer " + std::to_string(timer) + " " + std::to_string(periodMs));
    }
    void RequestKillTimer(mcu::McuTimer timer) override {
        Record("KillTimer " + std::to_string(timer));
    }
    void RequestSendKey(int32_t key, int32_t param) override {
        Record("SendKey " + std::to_string(key) + " " + std::to_string(param));
    }

    // The recorded calls so far, and forget them.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

private:
    void Record(std::string line) { calls.push_back(std::move(line)); }
};

}  // namespace testsupport
