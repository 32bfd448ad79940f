// Start-up and shut-down of the host backend: where the device root and the per-desktop
// runtime folder are, whether a display is used, where traces go. Only the host entry point
// calls this; the system's own code never does.
#pragma once

#include <string>

namespace plat {

struct HostOptions {
    // Host folder holding the device's files. Default: $TRIP_DEVICE_ROOT, else ./device.
    std::string deviceRoot;
    // Per-desktop folder for cross-process windows, registered names and mutexes.
    // Default: $TRIP_RUNTIME_DIR, else $XDG_RUNTIME_DIR/trip-desktop, else /tmp/trip-desktop-UID.
    std::string runtimeDir;
    std::string logFile;
    bool headless = true;
    // False for a program that only asks the copy running on the desktop for something: it
    // makes and reads no device root (OpenDeviceRoot may follow once it knows it needs one).
    bool bDeviceRoot = true;
};

// Fills the defaults above from the environment.
HostOptions DefaultHostOptions();
bool InitHost(const HostOptions& options);
// Makes the device root (if missing), uses it and reads its registry. InitHost does this
// itself unless the options say otherwise.
bool OpenDeviceRoot(const std::string& hostFolder);
void ShutdownHost();
const HostOptions& CurrentHostOptions();

// A request to end the program (Ctrl-C, SIGTERM, a close request): posts WM_CLOSE to the
// process's top-level windows. Installed by InitHost.
void RequestQuit();

}  // namespace plat
