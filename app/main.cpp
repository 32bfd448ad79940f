// Host entry point: reads the options, starts the host backend and runs the application.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/TripApp.h"
#include "app/TripOptions.h"
#include "firmware/ImageReport.h"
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
    "  --mirror-png FILE   write the mirrored MCU display to FILE (PNG) when the program ends\n"
    "  --screen-size WxH   the head unit's screen: 800x480 (default) or 1024x600; match it\n"
    "                      to RES_TYPE of Q9info.txt (1 = 1024x600)\n"
    "  --screenshot FILE   write the screen to FILE as PNG once, MS after the start\n"
    "  --screenshot-after MS  (default 0: as soon as the program is idle)\n"
    "  --screenshot-dir DIR   write DIR/screen-NNNNNN.png on every change of the screen,\n"
    "  --screenshot-rate N    at most N a second (default 4, 1 to 100)\n"
    "  --screenshot-request FILE  ask the copy running on this desktop to write its screen\n"
    "                      to FILE as PNG, then end (exit status 0, or 4 when it did not)\n"
    "  --check-image FILE  read the Intel HEX firmware image FILE as the installer reads it,\n"
    "                      print its records, data ranges, read-CRC request and first fault,\n"
    "                      then end (exit status 0 when the installer would accept it, 5 when\n"
    "                      it would refuse it, 6 when FILE cannot be read)\n"
    "  -h, --help          show this help\n"
    "\n"
    "exit status: 0 after a normal end, 1 when another copy was running, 2 on bad options,\n"
    "3 when the host backend (or its screen) could not start.\n";

enum CheckImageExit { kImageAccepted = 0, kImageRefused = 5, kImageUnreadable = 6 };

int CheckImage(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "trip: cannot read %s\n", path);
        return kImageUnreadable;
    }
    const firmware::ImageReport report = firmware::CheckImage(path, text);
    std::fputs(report.text.c_str(), stdout);
    return report.bAccepted ? kImageAccepted : kImageRefused;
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
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    plat::HostOptions options = plat::DefaultHostOptions();
    plat::ScreenOptions screenOptions;
    std::string screenshotRequest;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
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
    if (!plat::InitHost(options)) return 3;
    if (!screenshotRequest.empty()) {
        const bool written = plat::RequestScreenshot(screenshotRequest);
        plat::ShutdownHost();
        return written ? 0 : 4;
    }
    screenOptions.live = !options.headless;
    plat::SetInteractive(screenOptions.live);  // message boxes wait for a person only then
    plat::HostScreen screen;
    if (!screen.Start(screenOptions)) return plat::ShutdownHost(), 3;
    CTripApp app;
    app.InitInstance();
    screen.Stop();
    plat::ShutdownHost();
    return app.FoundRunningCopy() ? 1 : 0;
}
