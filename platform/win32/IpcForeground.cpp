// The desktop's foreground window on Win32, shared as on the host: the file "foreground" in
// the runtime folder holds the handle (decimal) of the window last brought to the foreground
// by any process of the desktop, replaced whole.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/Ipc.h"
#include "win32/Wide.h"

namespace plat::detail {

namespace {
std::string ForegroundPath(const std::string& dir) {
    return dir + "/foreground";
}
}  // namespace

void IpcSetForeground(const std::string& runtimeDir, Hwnd hwnd) {
    const std::string path = ForegroundPath(runtimeDir);
    const std::string temp = path + "." + std::to_string(::GetCurrentProcessId());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << hwnd.value << "\n";
        if (!out) return;
    }
    if (!::MoveFileExW(win32::WideFromUtf8(temp).c_str(), win32::WideFromUtf8(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING))
        std::remove(temp.c_str());
}

Hwnd IpcForeground(const std::string& runtimeDir) {
    std::ifstream in(ForegroundPath(runtimeDir));
    uint64_t value = 0;
    if (!(in >> value)) return Hwnd{};
    return Hwnd{value};
}

}  // namespace plat::detail
