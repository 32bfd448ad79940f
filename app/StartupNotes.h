// What the host entry point tells a person at start-up about the settings file, before the
// trip window exists: the screen size that RES_TYPE lays the skin out for, a --screen-size that
// contradicts it, and whether the start installs the MCU firmware (no Q9info.txt, or RESET 0),
// applies the car type (RESET=2) or, the file being damaged, does neither: the same the window
// decides from the same read (headunit::InspectConfig). Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "headunit/Config.h"

namespace trip {

struct ScreenSize {
    int width = 800;
    int height = 480;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The head unit's screen for a RES_TYPE: 1024 x 600 for 1, 800 x 480 for any other value.
ScreenSize ScreenSizeForResType(int nResType);

// What the start-up read of Q9info.txt found.
struct StartupSettings {
    headunit::ConfigFileState state = headunit::ConfigFileState::kMissing;
    int nResType = 0;
    int nReset = 0;
    bool bApplyCarType = false;  // the file held RESET=2
    std::string strPath;         // the settings file's host path, for the notes
};

// The notes to show once, each a line without the program's name; `given` is the
// --screen-size of the command line, if any.
std::vector<std::string> StartupNotes(const StartupSettings& settings,
                                      const std::optional<ScreenSize>& given);

}  // namespace trip
