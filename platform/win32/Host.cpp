// Win32 backend start-up: device root, runtime folder, traces and the cross-process peer window.
// The target has no console to send Ctrl-C: a close request is WM_CLOSE to the program's
// windows (RequestQuit, or another process such as taskkill).
#include "platform/Host.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/HostState.h"
#include "core/Ipc.h"
#include "core/WindowSystem.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Trace.h"
#include "win32/Wide.h"

namespace plat {

namespace {

HostOptions g_options;

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    const std::filesystem::path p(win32::WideFromUtf8(path));
    std::filesystem::create_directories(p, error);
    return std::filesystem::is_directory(p, error);
}

std::string TempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const ::DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    std::string folder = n > 0 && n <= MAX_PATH ? win32::Utf8FromWide({buffer, n}) : ".";
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

}  // namespace

namespace detail {
uint32_t ProcessId() {
    return uint32_t(::GetCurrentProcessId());
}
}  // namespace detail

HostOptions DefaultHostOptions() {
    HostOptions o;
    o.deviceRoot = EnvOr("TRIP_DEVICE_ROOT", "device");
    o.runtimeDir = EnvOr("TRIP_RUNTIME_DIR", TempFolder() + "\\trip-desktop");
    // Under Wine the X display decides whether windows can be shown at all.
    o.headless = EnvOr("TRIP_HEADLESS", "") == "1";
    return o;
}

bool InitHost(const HostOptions& options) {
    g_options = options;
    ConfigureTrace({true, options.logFile});
    if (options.bDeviceRoot && !OpenDeviceRoot(options.deviceRoot)) return false;
    if (!MakeFolder(options.runtimeDir)) {
        TraceF("cannot create the runtime folder %s", options.runtimeDir.c_str());
        return false;
    }
    detail::SetRuntimeDir(options.runtimeDir);
    if (!detail::IpcStart(options.runtimeDir, detail::WindowSystemIpcHandlers())) {
        Trace("cannot start the cross-process peer window");
        return false;
    }
    return true;
}

bool OpenDeviceRoot(const std::string& hostFolder) {
    if (!MakeFolder(hostFolder)) {
        TraceF("cannot create the device root %s", hostFolder.c_str());
        return false;
    }
    SetDeviceRoot(hostFolder);
    ReloadRegistry();
    return true;
}

void ShutdownHost() {
    detail::IpcStop();
}

const HostOptions& CurrentHostOptions() {
    return g_options;
}

namespace {
// The system calls it with its own calling convention.
BOOL CALLBACK CloseOwnWindow(HWND hwnd, LPARAM) {
    ::DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    wchar_t name[32];
    if (pid == ::GetCurrentProcessId() && ::GetClassNameW(hwnd, name, 32) &&
        std::wstring_view(name) == L"TripWindow")
        ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}
}  // namespace

void RequestQuit() {
    detail::WindowSystem::Get().PostToAllLocal({Hwnd{}, WM_CLOSE, 0, 0});
    // Programs on real windows: the close goes to each of this process's own windows.
    ::EnumWindows(CloseOwnWindow, 0);
}

}  // namespace plat
