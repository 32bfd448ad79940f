// Scenario scripts for the simulated MCU: one command a line, words separated by blanks,
// '#' starts a comment. The script starts when the MCU starts sending (the start command, or
// at once with autostart) and runs its lines in order; only `wait` takes time.
//
//   wait MS                  pause the script for MS milliseconds
//   status CODE [STATE]      send a key or status event (status frame, codes 0-255),
//                            optionally with an explicit state byte
//   report                   send a status frame without an event
//   page NAME                show a page: fuel, range, time, speed, next or prev
//   car TYPE [YEAR]          report car type TYPE (0-70), its model year YEAR for the marks
//   mcu-type N               MCU type for the marks (car type 7 has two layouts)
//   version N                firmware version reported (0-255)
//   flag on|off              status flag of the frames
//   popup on|off             pop-up mark on the display
//   media on|off             media-screen mark
//   aux on|off               AUX mark (or the AUX byte, for the cars that send one)
//   idle on|off              idle look and idle flag
//   drive on|off             the car drives (the values change) or stands still
//   quit                     end the simulator
//
// Parsing is pure; CScriptRunner is used by one thread and never blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mcusim/Fingerprints.h"
#include "mcusim/TripComputer.h"

namespace mcusim {

class CMcuSim;

enum class StepKind {
    kWait,
    kStatus,
    kReport,
    kPage,
    kPageStep,
    kCar,
    kMcuType,
    kVersion,
    kFlag,
    kMark,
    kDrive,
    kQuit
};

struct ScriptStep {
    StepKind kind = StepKind::kQuit;
    int line = 0;
    int number = 0;   // wait ms, status code, car type, MCU type, version, page step
    int second = -1;  // status state byte or car year; -1 when not given
    bool on = false;
    Mark mark = Mark::kPopup;
    TripPage page = TripPage::kFuelEconomy;
};

// Parses a script; on failure returns false with "LINE: reason" in `error`.
bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);
bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);

class CScriptRunner {
public:
    explicit CScriptRunner(std::vector<ScriptStep> steps) : m_steps(std::move(steps)) {}

    // Runs the steps that are due on the simulator. Returns true once `quit` was reached.
    bool Run(CMcuSim& sim);
    bool Finished() const { return m_nNext >= m_steps.size(); }
    // Milliseconds until the current wait ends (UINT32_MAX when finished).
    uint32_t NextWakeIn() const;

private:
    std::vector<ScriptStep> m_steps;
    size_t m_nNext = 0;
    bool m_bWaiting = false;
    uint32_t m_nWaitUntil = 0;
};

}  // namespace mcusim
