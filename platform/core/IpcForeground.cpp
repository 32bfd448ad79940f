// The desktop's foreground window, shared by its processes: the file "foreground" in the
// runtime folder holds the handle (decimal) of the window last brought to the foreground by
// any of them. Replaced by rename, so a reader sees the old or the new handle, never half.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/Ipc.h"
#include "core/OsSeam.h"

namespace plat::detail {

namespace {
std::string ForegroundPath(const std::string& dir) {
    return dir + "/foreground";
}
}  // namespace

void IpcSetForeground(const std::string& runtimeDir, Hwnd hwnd) {
    const std::string path = ForegroundPath(runtimeDir);
    const std::string temp = path + "." + std::to_string(OsProcessId());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << hwnd.value << "\n";
        if (!out) return;
    }
    if (!OsRenameReplacing(temp, path)) std::remove(temp.c_str());
}

Hwnd IpcForeground(const std::string& runtimeDir) {
    std::ifstream in(ForegroundPath(runtimeDir));
    uint64_t value = 0;
    if (!(in >> value)) return Hwnd{};
    return Hwnd{value};
}

}  // namespace plat::detail
