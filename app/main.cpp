// Host entry point: reads the options, starts the host backend and runs the application.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/StartupNotes.h"
#include "app/TripApp.h"
#include "app/TripIds.h"
#include "app/TripOptions.h"
#include "firmware/ImageReport.h"
#include "headunit/Config.h"
#include "platform/Answers.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/Screen.h"
#include "platform/Serial.h"
#include "platform/Trace.h"
#include "platform/Window.h"

namespace {

constexpr const char* kUsage =
    "usage: trip [options]\n"
    "\n"
    "Runs the trip-computer overlay on the host platform.\n"
    "\n"
    "options:\n"
    "  --device-root DIR   host folder holding the device's files (default $TRIP_DEVICE_ROOT,\n"
    "                      else ./device); the program lives in DIR/Trip\n"
    "  --runtime-dir DIR   per-desktop folder shared with other programs of the desktop\n"
    "                      (default $TRIP_RUNTIME_DIR, else $XDG_RUNTIME_DIR/trip-desktop)\n"
    "  --port-map N=PATH   open serial port COMn as the host device PATH (repeatable); without\n"
    "                      it the registry key HKLM\\Software\\TripHost\\Ports decides\n"
    "  --log FILE          also append trace lines to FILE\n"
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
    "--check-image (above).\n";

enum ExitCode : int {
    kExitOk = 0,
    kExitRunningCopy = 1,
    kExitBadOptions = 2,
    kExitHostFailed = 3,
    kExitRequestFailed = 4,
    kExitFilesMissing = 5,
    kExitImageRefused = 6,
    kExitImageUnreadable = 7,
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
        std::fprintf(stderr, "trip: cannot read %s\n", path);
        return kExitImageUnreadable;
    }
    const firmware::ImageReport report = firmware::CheckImage(path, text);
    std::fputs(report.text.c_str(), stdout);
    return report.bAccepted ? kExitOk : kExitImageRefused;
}

bool ParsePortMap(const char* text) {
    const char* eq = std::strchr(text, '=');
    if (!eq || eq == text || !eq[1]) return false;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    if (end != eq || port < 1 || port > 255) return false;
    plat::SetSerialOverride(int(port), eq + 1);
    return true;
}

int Fail(const char* message, const char* arg) {
    std::fprintf(stderr, "trip: %s%s%s\n\n%s", message, arg ? ": " : "", arg ? arg : "", kUsage);
    return kExitBadOptions;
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
        std::fprintf(stderr, "trip: %s\n", note.c_str());
    if (!bSizeGiven) {
        const trip::ScreenSize size = trip::ScreenSizeForResType(settings.nResType);
        screen.width = size.width;
        screen.height = size.height;
    }
}

}  // namespace

int main(int argc, char** argv) {
    plat::HostOptions options = plat::DefaultHostOptions();
    plat::ScreenOptions screenOptions;
    std::string screenshotRequest;
    bool bSizeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else if (arg == "--device-root") {
            const char* v = value();
            if (!v) return Fail("--device-root needs a folder", nullptr);
            options.deviceRoot = v;
        } else if (arg == "--runtime-dir") {
            const char* v = value();
            if (!v) return Fail("--runtime-dir needs a folder", nullptr);
            options.runtimeDir = v;
        } else if (arg == "--port-map") {
            const char* v = value();
            if (!v || !ParsePortMap(v)) return Fail("--port-map needs N=PATH", v);
        } else if (arg == "--log") {
            const char* v = value();
            if (!v) return Fail("--log needs a file", nullptr);
            options.logFile = v;
        } else if (arg == "--mirror-png") {
            const char* v = value();
            if (!v) return Fail("--mirror-png needs a file", nullptr);
            GetTripOptions().mirrorPng = v;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (plat::IsScreenOption(arg)) {
            const char* v = value();
            if (!plat::ParseScreenOption(arg, v, screenOptions)) return Fail("bad value", argv[i]);
            bSizeGiven = bSizeGiven || arg == "--screen-size";
        } else if (arg == "--check-image") {
            const char* v = value();
            if (!v) return Fail("--check-image needs a file", nullptr);
            return CheckImage(v);
        } else if (arg == "--screenshot-request") {
            const char* v = value();
            if (!v) return Fail("--screenshot-request needs a file", nullptr);
            screenshotRequest = v;
        } else {
            return Fail("unknown option", argv[i]);
        }
    }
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
    if (!plat::OpenDeviceRoot(options.deviceRoot)) return plat::ShutdownHost(), kExitHostFailed;
    ApplySettingsFile(screenOptions, bSizeGiven);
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
    std::fprintf(stderr,
                 "trip: start-up ended: the car type's skin file is missing or damaged in %s\n",
                 plat::ToHostPath(u"\\Trip").value_or("the device's Trip folder").c_str());
    return kExitFilesMissing;
}
