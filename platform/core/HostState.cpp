#include "core/HostState.h"

#include <mutex>

namespace plat::detail {

namespace {
std::string g_runtimeDir;
std::mutex g_mutex;
}  // namespace

const std::string& RuntimeDir() {
    // Written once at start-up before any other thread exists; read freely afterwards.
    return g_runtimeDir;
}

void SetRuntimeDir(const std::string& dir) {
    std::lock_guard lock(g_mutex);
    g_runtimeDir = dir;
}

}  // namespace plat::detail
