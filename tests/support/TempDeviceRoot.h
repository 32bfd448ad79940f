// A fresh, empty device root for one test: a temporary host folder holding "device" (the
// root, with the executable's folder "Trip" already made) beside room for files that must
// lie outside the root. Sets the device root, the default module path and reloads the
// registry; the destructor restores the previous root and module path and removes
// everything. Main test thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/Types.h"

namespace testsupport {

class TempDeviceRoot {
public:
    TempDeviceRoot();
    ~TempDeviceRoot();
    TempDeviceRoot(const TempDeviceRoot&) = delete;
    TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

    // The device root, and the temporary folder that holds it.
    const std::string& Root() const { return m_root; }
    const std::string& Base() const { return m_base; }
    // Host path of a path relative to the root, with '/' between names.
    std::string HostPath(std::string_view relative) const;
    // Direct host access, bypassing the platform layer, for setting up and checking.
    void WriteHostFile(std::string_view relative, std::string_view bytes) const;
    std::string ReadHostFile(std::string_view relative) const;
    bool HostExists(std::string_view relative) const;

private:
    std::string m_base;
    std::string m_root;
    std::string m_previousRoot;
    plat::WString m_previousModule;
};

}  // namespace testsupport
