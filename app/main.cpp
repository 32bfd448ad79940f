// Host entry point: reads the options, starts the host backend and runs the application.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/StartupNotes.h"
#include "app/TripApp.h"
#include "app/TripIds.h"
#include "app/TripOptions.h"
#include "cmdline/CommandLine.h"
#include "firmware/ImageReport.h"
#include "headunit/Config.h"
#include "platform/Answers.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/Screen.h"
#include "platform/Serial.h"
#include "platform/Trace.h"
#include "platform/Window.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: trip [options]\n"
    "\n"
    "Runs the trip-computer overlay on the host platform.\n"
    "\n"
    "options:\n"
    "  --device-root DIR   host folder holding the device's files (default $TRIP_DEVICE_ROOT,\n"
    "                      else ./device); the program lives in DIR/Trip; DIR must exist\n"
    "  --runtime-dir DIR   per-desktop folder shared with other programs of the desktop\n"
    "                      (default $TRIP_RUNTIME_DIR, else $XDG_RUNTIME_DIR/trip-desktop)\n"
    "  --port-map N=PATH   open serial port COMn as the host device PATH (repeatable); without\n"
    "                      it the registry key HKLM\\Software\\TripHost\\Ports decides\n"
    "  --log FILE          also append trace lines to FILE\n"
    "  --capture FILE      record the serial line to the MCU, both ways with their times, in\n"
    "                      FILE (format: docs/capture-format.md; mcusim --replay plays it back)\n"
    "  --capture-limit MB  the most a capture file holds, 1 to 4096 (default 32); then FILE\n"
    "                      becomes FILE.1 (replacing it) and a new FILE begins\n"
    "  --headless          no window on the display, even when one exists\n"
    "  --mirror-png FILE   write the mirrored MCU display to FILE (PNG) when the program ends;\n"
    "                      when a copy already runs on this desktop, ask it for its mirror\n"
    "                      now, write it to FILE, then end (exit status 0, or 4 when no\n"
    "                      picture came or FILE cannot be written)\n"
    "  --screen-size WxH   the head unit's screen: 800x480 or 1024x600 (default: the size that\n"
    "                      RES_TYPE of Q9info.txt asks for, 1024x600 for RES_TYPE=1)\n"
    "  --screenshot FILE   write the screen to FILE as PNG once, MS after the start\n"
    "  --screenshot-after MS  (default 0: as soon as the program is idle)\n"
    "  --screenshot-dir DIR   write DIR/screen-NNNNNN.png on every change of the screen,\n"
    "  --screenshot-rate N    at most N a second (default 4, 1 to 100)\n"
    "  --screenshot-request FILE  ask the copy running on this desktop for a picture of its\n"
    "                      screen, write it to FILE as PNG, then end (exit status 0, or 4 when\n"
    "                      no picture came or FILE cannot be written)\n"
    "  --check-image FILE  read the Intel HEX firmware image FILE as the installer reads it,\n"
    "                      print its records, data ranges, read-CRC request and first fault,\n"
    "                      then end (exit status 0 when the installer would accept it, 6 when\n"
    "                      it would refuse it, 7 when FILE cannot be read)\n"
    "  -h, --help          show this help\n"
    "\n"
    "A start without DIR/Trip/Q9info.txt, or with RESET=0 in it, installs the MCU firmware\n"
    "first; RESET=1 starts without one. A Q9info.txt that gives no setting (or a folder of\n"
    "that name) installs nothing: it is kept aside as Q9info.txt.bad, or left as it is with\n"
    "the settings kept in memory when no copy can be made. UTF-16 with a byte-order mark\n"
    "reads as well as UTF-8.\n"
    "\n"
    "The running copy never writes where another program's request says: it writes the\n"
    "picture into the desktop's runtime folder as screenshot-PID.png or mirror-PID.png, named\n"
    "after the asking process, and the asking command (--screenshot-request, --mirror-png)\n"
    "copies it to FILE and removes it.\n"
    "\n"
    "exit status: 0 after a normal end, 1 when another copy was running, 2 on bad options,\n"
    "3 when the host backend (or its screen) could not start, 4 when the running copy did\n"
    "not answer a request, 5 when the start-up ended because skin files are missing or\n"
    "damaged (the car type's NAME_800.bin or NAME_1024.bin in DIR/Trip), 6 and 7 for\n"
    "--check-image (above), 8 when the device root DIR is not an existing folder (nothing\n"
    "is written then).\n";

enum ExitCode : int {
    kExitOk = 0,
    kExitRunningCopy = 1,
    kExitBadOptions = 2,
    kExitHostFailed = 3,
    kExitRequestFailed = 4,
    kExitFilesMissing = 5,
    kExitImageRefused = 6,
    kExitImageUnreadable = 7,
    kExitNoDeviceRoot = 8,
};

int CheckImage(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::string text;
    bool bRead = false;
    // A folder opens like a file, and reading it throws.
    try {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        bRead = file.good() || file.eof();
    } catch (const std::ios_base::failure&) {
    }
    if (!bRead) {
        std::fprintf(plat::StandardError(), "trip: cannot read %s\n", path);
        return kExitImageUnreadable;
    }
    const firmware::ImageReport report = firmware::CheckImage(path, text);
    std::fputs(report.text.c_str(), plat::StandardOutput());
    return report.bAccepted ? kExitOk : kExitImageRefused;
}

bool ParsePortMap(const std::string& text) {
    const size_t eq = text.find('=');
    long port = 0;
    if (eq == std::string::npos || eq + 1 == text.size()) return false;
    if (!cmdline::ParseNumber(text.substr(0, eq), 1, 255, port)) return false;
    plat::SetSerialOverride(int(port), text.substr(eq + 1));
    return true;
}

// The file can be created or written, without emptying one that is there.
bool CanWrite(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// A start needs a device root that exists: a mistyped one must not become a fresh installation
// that writes a registry and settings into a new folder.
bool DeviceRootExists(const std::string& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    const bool bExists = fs::exists(folder, error);
    std::fprintf(plat::StandardError(),
                 "trip: the device root %s %s; give the folder that holds Trip/ (--device-root "
                 "DIR or $TRIP_DEVICE_ROOT), or make it first (mkdir -p %s/Trip)\n",
                 folder.c_str(), bExists ? "is not a folder" : "does not exist", folder.c_str());
    return false;
}

// Asks the trip window of the copy running on this desktop for its mirror. The running copy
// writes it into the runtime folder only, under a name made from this process's id; this
// program, its user's own, then puts it at `path`.
bool RequestMirrorPng(plat::Hwnd running, const std::string& path) {
    const uint32_t asker = plat::AskerId();
    const uint8_t id[trip::kMirrorRequestBytes] = {uint8_t(asker), uint8_t(asker >> 8),
                                                   uint8_t(asker >> 16), uint8_t(asker >> 24)};
    if (plat::SendCopyData(running, plat::Hwnd{}, trip::kCopyDataMirrorPng, id, sizeof id) != 1)
        return false;
    return plat::TakeAnswer(plat::AnswerKind::kMirror, path);
}

// Reads Q9info.txt for what the screen and the notes need, and says what a person should know.
void ApplySettingsFile(plat::ScreenOptions& screen, bool bSizeGiven) {
    headunit::Config config;
    trip::StartupSettings settings;
    settings.state = headunit::InspectConfig(config, headunit::ConfigFilePath());
    settings.nResType = config.m_nResType;
    settings.nReset = config.m_nReset;
    settings.bApplyCarType = config.m_bApplyCarTypeRequest;
    settings.strPath = plat::ToHostPath(headunit::ConfigFilePath()).value_or("Q9info.txt");
    std::optional<trip::ScreenSize> given;
    if (bSizeGiven) given = trip::ScreenSize{screen.width, screen.height};
    for (const std::string& note : trip::StartupNotes(settings, given))
        std::fprintf(plat::StandardError(), "trip: %s\n", note.c_str());
    if (!bSizeGiven) {
        const trip::ScreenSize size = trip::ScreenSizeForResType(settings.nResType);
        screen.width = size.width;
        screen.height = size.height;
    }
}

// What the command line asks for.
struct CommandLine {
    plat::HostOptions host = plat::DefaultHostOptions();
    plat::ScreenOptions screen;
    bool bSizeGiven = false;
    std::string screenshotRequest, checkImage;
};

// One row per option, with what its value may be.
std::vector<cmdline::Option> OptionTable(CommandLine& c) {
    const auto screen = [&c](const char* name, const char* accepts) {
        return cmdline::Custom(name, accepts, [&c, name](const std::string& v) {
            c.bSizeGiven = c.bSizeGiven || std::string_view(name) == "--screen-size";
            return plat::ParseScreenOption(name, v.c_str(), c.screen);
        });
    };
    return {
        cmdline::Text("--device-root", "a folder", c.host.deviceRoot),
        cmdline::Text("--runtime-dir", "a folder", c.host.runtimeDir),
        cmdline::Custom("--port-map", "N=PATH with a port N from 1 to 255", ParsePortMap),
        cmdline::Text("--log", "a file", c.host.logFile),
        cmdline::Text("--mirror-png", "a file", GetTripOptions().mirrorPng),
        cmdline::Custom("--capture", "a file that can be written",
                        [](const std::string& v) {
                            GetTripOptions().capturePath = v;
                            return CanWrite(v);
                        }),
        cmdline::Number("--capture-limit", 1L, 4096L,
                        [](long mb) { GetTripOptions().captureLimit = uint64_t(mb) << 20; }),
        cmdline::Flag("--headless", c.host.headless),
        screen("--screen-size", "800x480 or 1024x600"),
        screen("--screenshot", "a file"),
        screen("--screenshot-after", "milliseconds from 0 to 86400000"),
        screen("--screenshot-dir", "a folder"),
        screen("--screenshot-rate", "a number from 1 to 100"),
        cmdline::Text("--check-image", "a file", c.checkImage),
        cmdline::Text("--screenshot-request", "a file", c.screenshotRequest),
    };
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine c;
    const cmdline::Parsed parsed = cmdline::Parse(OptionTable(c), argc, argv);
    if (parsed.outcome == cmdline::Parsed::kHelp)
        return std::fputs(kUsage, plat::StandardOutput()), kExitOk;
    if (parsed.outcome == cmdline::Parsed::kBad)
        return cmdline::Refuse(plat::StandardError(), "trip", parsed.error);
    if (!c.checkImage.empty()) return CheckImage(c.checkImage.c_str());
    plat::HostOptions& options = c.host;
    plat::ScreenOptions& screenOptions = c.screen;
    const std::string& screenshotRequest = c.screenshotRequest;
    const bool bAsksRunningCopy = !screenshotRequest.empty() || !GetTripOptions().mirrorPng.empty();
    if (!bAsksRunningCopy && !DeviceRootExists(options.deviceRoot)) return kExitNoDeviceRoot;
    // Requests to the running copy need the desktop only: no device root is made for them.
    options.bDeviceRoot = false;
    if (!plat::InitHost(options)) return kExitHostFailed;
    if (!screenshotRequest.empty()) {
        const bool written = plat::RequestScreenshot(screenshotRequest);
        plat::ShutdownHost();
        return written ? kExitOk : kExitRequestFailed;
    }
    if (const std::string& mirror = GetTripOptions().mirrorPng; !mirror.empty()) {
        if (const plat::Hwnd running = plat::FindWindow(u"TRIP")) {
            const bool written = RequestMirrorPng(running, mirror);
            plat::ShutdownHost();
            return written ? kExitOk : kExitRequestFailed;
        }
    }
    if (!DeviceRootExists(options.deviceRoot)) return plat::ShutdownHost(), kExitNoDeviceRoot;
    if (!plat::OpenDeviceRoot(options.deviceRoot)) return plat::ShutdownHost(), kExitHostFailed;
    ApplySettingsFile(screenOptions, c.bSizeGiven);
    screenOptions.live = !options.headless;
    plat::SetInteractive(screenOptions.live);  // message boxes wait for a person only then
    plat::HostScreen screen;
    if (!screen.Start(screenOptions)) return plat::ShutdownHost(), kExitHostFailed;
    CTripApp app;
    app.InitInstance();
    screen.Stop();
    plat::ShutdownHost();
    if (app.FoundRunningCopy()) return kExitRunningCopy;
    if (!app.EndedForMissingFiles()) return kExitOk;
    std::fprintf(plat::StandardError(),
                 "trip: start-up ended: the car type's skin file is missing or damaged in %s\n",
                 plat::ToHostPath(u"\\Trip").value_or("the device's Trip folder").c_str());
    return kExitFilesMissing;
}
