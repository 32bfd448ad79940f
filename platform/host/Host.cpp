// Host backend start-up: device root, runtime folder, traces, the cross-process transport and
// the signals that end the program.
#include "platform/Host.h"

#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/HostState.h"
#include "core/Ipc.h"
#include "core/WindowSystem.h"
#include "host/FontEngine.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Trace.h"

namespace plat {

namespace {

HostOptions g_options;
std::atomic<bool> g_bSignalThreadStop{false};
std::thread g_signalThread;

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        if (i < path.size()) partial += path[i];
    }
    return true;
}

// Ctrl-C and SIGTERM become a close request on the window thread, never work in a handler.
// Every thread inherits the mask, so this runs before any thread is made.
sigset_t BlockQuitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

// The thread sleeps until a signal comes: ShutdownHost ends it with one sent to it alone, so
// it never wakes just to look whether it should stop.
void StartSignalThread(sigset_t set) {
    g_bSignalThreadStop = false;
    g_signalThread = std::thread([set] {
        for (;;) {
            const int signal = sigwaitinfo(&set, nullptr);
            if (g_bSignalThreadStop) return;
            if (signal > 0) {
                Trace("close requested by signal");
                RequestQuit();
            }
        }
    });
}

}  // namespace

namespace detail {
uint32_t ProcessId() {
    static const uint32_t pid = uint32_t(::getpid());
    return pid;
}
}  // namespace detail

HostOptions DefaultHostOptions() {
    HostOptions o;
    o.deviceRoot = EnvOr("TRIP_DEVICE_ROOT", "device");
    std::string runtime = EnvOr("XDG_RUNTIME_DIR", "");
    runtime = runtime.empty() ? "/tmp/trip-desktop-" + std::to_string(::getuid())
                              : runtime + "/trip-desktop";
    o.runtimeDir = EnvOr("TRIP_RUNTIME_DIR", runtime);
    o.headless = EnvOr("DISPLAY", "").empty() && EnvOr("WAYLAND_DISPLAY", "").empty();
    return o;
}

bool InitHost(const HostOptions& options) {
    // Screen-size pictures and surfaces are made and freed at start-up (skin pictures freed
    // once composed). Kept out of the heap, freed ones go back to the system at once instead of
    // staying with the process; without this glibc raises its threshold after the first free.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    const sigset_t quitSignals = BlockQuitSignals();
    g_options = options;
    ConfigureTrace({true, options.logFile});
    if (options.bDeviceRoot && !OpenDeviceRoot(options.deviceRoot)) return false;
    detail::StartFaceMatcher();  // while the program starts, before its first font
    if (!MakeFolder(options.runtimeDir)) {
        TraceF("cannot create the runtime folder %s: %s", options.runtimeDir.c_str(),
               std::strerror(errno));
        return false;
    }
    detail::SetRuntimeDir(options.runtimeDir);
    if (!detail::IpcStart(options.runtimeDir, detail::WindowSystemIpcHandlers())) {
        Trace("cannot start the cross-process transport");
        return false;
    }
    StartSignalThread(quitSignals);
    return true;
}

bool OpenDeviceRoot(const std::string& hostFolder) {
    if (!MakeFolder(hostFolder)) {
        TraceF("cannot create the device root %s: %s", hostFolder.c_str(), std::strerror(errno));
        return false;
    }
    SetDeviceRoot(hostFolder);
    ReloadRegistry();
    return true;
}

void ShutdownHost() {
    g_bSignalThreadStop = true;
    if (g_signalThread.joinable()) {
        // Blocked in every thread, so it stays pending for the signal thread's wait.
        pthread_kill(g_signalThread.native_handle(), SIGINT);
        g_signalThread.join();
    }
    detail::IpcStop();
}

const HostOptions& CurrentHostOptions() {
    return g_options;
}

void RequestQuit() {
    detail::WindowSystem::Get().PostToAllLocal({Hwnd{}, WM_CLOSE, 0, 0});
}

}  // namespace plat
