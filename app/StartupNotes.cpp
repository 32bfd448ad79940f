#include "app/StartupNotes.h"

namespace trip {

namespace {

std::string SizeText(const ScreenSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace

ScreenSize ScreenSizeForResType(int nResType) {
    return nResType == 1 ? ScreenSize{1024, 600} : ScreenSize{800, 480};
}

std::vector<std::string> StartupNotes(const StartupSettings& settings,
                                      const std::optional<ScreenSize>& given) {
    std::vector<std::string> notes;
    const ScreenSize wanted = ScreenSizeForResType(settings.nResType);
    if (given && !(*given == wanted))
        notes.push_back("--screen-size " + SizeText(*given) +
                        " does not match RES_TYPE=" + std::to_string(settings.nResType) + " of " +
                        settings.strPath + ", whose skin is laid out for " + SizeText(wanted) +
                        "; leave the option out to follow RES_TYPE");
    using headunit::ConfigFileState;
    if (settings.state == ConfigFileState::kMissing)
        notes.push_back("no settings file " + settings.strPath +
                        ": this start installs the MCU firmware, as after an installation of "
                        "the program; write the file with RESET=1 to start without one");
    else if (settings.state == ConfigFileState::kDamaged)
        notes.push_back(settings.strPath +
                        " gives no setting: this start uses the defaults and installs no MCU "
                        "firmware; the file is kept aside as " +
                        settings.strPath +
                        ".bad, or left as it is with the settings kept in memory only when no "
                        "copy can be made");
    else if (settings.bApplyCarType)
        notes.push_back("RESET=2 in " + settings.strPath +
                        ": this start applies the car type once the port works and installs no "
                        "MCU firmware");
    else if (settings.nReset == 0)
        notes.push_back("RESET=0 in " + settings.strPath +
                        ": this start installs the MCU firmware; RESET=1 starts without one");
    return notes;
}

}  // namespace trip
