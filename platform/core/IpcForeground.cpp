// The desktop's foreground window, shared by its processes: the file "foreground" in the
// runtime folder holds the handle (decimal) of the window last brought to the foreground by
// any of them. Replaced by rename, so a reader sees the old or the new handle, never half.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/Ipc.h"
#include "core/OsSeam.h"
#include "core/Utf8Path.h"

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
        std::ofstream out(Utf8Path(temp), std::ios::trunc);
        out << hwnd.value << "\n";
        if (!out) return;
    }
    std::error_code error;
    if (!OsRenameReplacing(temp, path)) std::filesystem::remove(Utf8Path(temp), error);
}

Hwnd IpcForeground(const std::string& runtimeDir) {
    std::ifstream in(Utf8Path(ForegroundPath(runtimeDir)));
    uint64_t value = 0;
    if (!(in >> value)) return Hwnd{};
    return Hwnd{value};
}

}  // namespace plat::detail
