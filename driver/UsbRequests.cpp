// The USB requests of the settings file and the start-up driver check.
#include <cstdint>

#include "driver/DriverProvisioning.h"
#include "platform/Text.h"
#include "platform/Trace.h"

using namespace plat;

namespace driver {

namespace {

constexpr char16_t kInstallFailed[] = u"USB 드라이버 설정이 실패했습니다.";
constexpr char kInstalledFormat[] = "USB 드라이버가 설정되었습니다(포트=%d)\n재부팅해 주십시오";
constexpr char16_t kRemoved[] = u"USB 드라이버가 제거 되었습니다.\n재부팅해 주십시오";
constexpr char16_t kInstalledAtStartup[] = u"USB Driver is installed. Please reset power";

// The head unit whose serial port number is the one its driver configuration gives.
constexpr int32_t kDriverPortModel = 4;
constexpr int32_t kDriverPort = 9;

// The request stays in the settings, unsaved, so the next start tries again.
void KeepRequest(headunit::Config& config, int32_t command, IUsbDriverHost& host) {
    config.m_nUsbCommand = command;
    host.ShowMessageBox(kInstallFailed);
}

void InstallRequested(headunit::Config& config, IUsbDriverHost& host) {
    config.m_nUsbCommand = kUsbNone;
    const int32_t installed = FindInstalledDriverIndex();
    if (installed >= 0) {
        config.m_nPort = installed;
        host.SaveSettings();
        return;
    }
    const int32_t port = InstallUsbDriver(0);
    if (port < 0) return KeepRequest(config, kUsbInstall, host);
    config.m_nPort = port;
    host.SaveSettings();
    host.ShowDriverMessage(FormatW(kInstalledFormat, port));
}

void RemoveRequested(headunit::Config& config, IUsbDriverHost& host) {
    config.m_nUsbCommand = kUsbNone;
    if (!RemoveUsbDriver()) {
        Trace("USB driver: the removal could not be stored");
        return KeepRequest(config, kUsbRemove, host);
    }
    host.SaveSettings();
    host.ShowDriverMessage(kRemoved);
}

}  // namespace

void HandleUsbCommand(headunit::Config& config, IUsbDriverHost& host) {
    switch (config.m_nUsbCommand.load()) {
        case kUsbInstall:
            return InstallRequested(config, host);
        case kUsbRemove:
            return RemoveRequested(config, host);
        default:
            return;
    }
}

void CheckDriverAtStartup(headunit::Config& config, int32_t huModel, IUsbDriverHost& host) {
    if (huModel != kDriverPortModel || config.m_nPort != kDriverPort) return;
    const int32_t installed = FindInstalledDriverIndex();
    if (installed >= 0) {
        config.m_nPort = installed;
        host.SaveSettings();
        return;
    }
    const int32_t port = InstallUsbDriver(kDriverPort);
    if (port < 0) return;
    config.m_nPort = port;
    host.SaveSettings();
    host.ShowMessageBox(kInstalledAtStartup);
}

}  // namespace driver
