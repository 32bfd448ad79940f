// USB serial driver provisioning. The MCU reaches the head unit through a USB serial adapter
// (vendor 1027, product 24577); the head unit loads a client driver for it only when the
// driver file and its registry configuration are present. This module copies the driver file
// the application carries beside its executable ("Q9Check.dll") into persistent storage as
// "ftdi_ser.dll", writes the client-driver keys that load it and give its port a fixed index,
// removes those keys on request, and tells which port index an installed driver was given.
// It also carries out the USB request of the settings file (500 install, 501 remove) and the
// start-up check of head units whose port comes from the driver.
//
// Nothing is kept in memory between calls: the state is the registry, the copied file and
// PORT/USB in the settings. A new driver configuration takes effect after the head unit
// restarts. Window work (saving the settings, the status dialog, message boxes) goes through
// IUsbDriverHost.
//
// Threads: the window thread, during start-up. Every call blocks on the registry file and
// the file system.
#pragma once

#include <cstdint>

#include "headunit/Config.h"
#include "platform/Types.h"

namespace driver {

// Result of the index and install operations when there is no driver.
constexpr int32_t kNoDriver = -1;

// The USB request values of the settings file.
enum UsbCommand : int32_t {
    kUsbNone = 0,
    kUsbInstall = 500,
    kUsbRemove = 501,
};

// The driver file the application carries: its own folder followed by "\Q9Check.dll".
plat::WString DriverSourcePath();

// The first storage folder of the table that exists, with "\ftdi_ser.dll" appended; empty
// when none exists.
plat::WString ChooseDriverTargetPath();

// The port index ("InitialIndex") of the installed configuration, or kNoDriver when there is
// none. The client driver key is created, empty, when it was missing; a missing index is not
// written back.
int32_t FindInstalledDriverIndex();

// Copies the driver file into the first storage folder that exists and writes the registry
// configuration for `port` (old keys are removed first). Returns `port`, or kNoDriver when no
// storage folder exists or the driver file could not be copied (then the registry is left as
// it was), or when the configuration could not be written and stored (then it is removed
// again, so no half configuration stays behind). The copied file is left in place.
int32_t InstallUsbDriver(int32_t port);

// Deletes the three driver key trees; the driver file stays. True when the registry file holds
// the result; keys that do not exist are nothing to delete.
bool RemoveUsbDriver();

// What the trip window does for the driver requests.
class IUsbDriverHost {
public:
    // Rewrite the settings file from the current values.
    virtual void SaveSettings() = 0;
    // Put `message` into the status dialog, switch it to its message state and show it.
    virtual void ShowDriverMessage(const plat::WString& message) = 0;
    // A message box with `text` over the trip window.
    virtual void ShowMessageBox(plat::WStringView text) = 0;

protected:
    ~IUsbDriverHost() = default;
};

// Carries out the USB request of the settings, right after they were loaded. USB is cleared
// before the request runs; a failed request puts it back unsaved, so the file keeps it and the
// next start tries again. Any other value is left as it was and nothing happens.
void HandleUsbCommand(headunit::Config& config, IUsbDriverHost& host);

// The start-up check for head-unit model 4 with PORT 9 (nothing otherwise): the port follows
// an installed driver; without one the driver is installed for port 9 and the user is asked
// to restart. A failed installation shows nothing.
void CheckDriverAtStartup(headunit::Config& config, int32_t huModel, IUsbDriverHost& host);

}  // namespace driver
