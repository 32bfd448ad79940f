// The desktop's windows of other processes, as lists in the runtime folder: the same files for
// every backend, which gives only the folder, the rename and the process check.
#include "host/DesktopWindows.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/HostState.h"
#include "core/Ipc.h"
#include "core/OsSeam.h"
#include "core/Utf8Path.h"
#include "core/WindowSystem.h"
#include "platform/Clock.h"
#include "platform/Font.h"
#include "platform/Text.h"

namespace plat::detail {

namespace {

std::string Folder(const std::string& dir) {
    return dir + "/windows";
}

COLORREF PanelColour(const WString& title) {
    uint32_t h = 2166136261u;
    for (char16_t c : title) h = (h ^ c) * 16777619u;
    return Rgb(uint8_t(40 + h % 90), uint8_t(50 + (h >> 8) % 90), uint8_t(70 + (h >> 16) % 110));
}

std::vector<DesktopWindow> ReadList(const std::string& path) {
    std::vector<DesktopWindow> out;
    std::ifstream in(Utf8Path(path));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        DesktopWindow w;
        if (!(fields >> w.rect.left >> w.rect.top >> w.rect.right >> w.rect.bottom >> w.hwnd.value))
            continue;
        std::string title;
        std::getline(fields, title);
        if (!title.empty() && title[0] == ' ') title.erase(0, 1);
        w.title = FromUtf8(title);
        if (!w.rect.IsEmpty()) out.push_back(w);
    }
    return out;
}

}  // namespace

// Called by the window system after a change of placement or visibility.
void IpcPublishWindows() {
    const std::string& dir = RuntimeDir();
    if (dir.empty() || !IpcRunning()) return;
    std::string text;
    WindowSystem& ws = WindowSystem::Get();
    for (Hwnd hwnd : ws.ZOrder()) {
        ws.WithWindow(hwnd, [&](WindowRec& r) {
            if (r.title.empty() || r.rect.IsEmpty()) return false;
            text += std::to_string(r.rect.left) + " " + std::to_string(r.rect.top) + " " +
                    std::to_string(r.rect.right) + " " + std::to_string(r.rect.bottom) + " " +
                    std::to_string(hwnd.value) + " " + ToUtf8(r.title) + "\n";
            return true;
        });
    }
    static std::mutex mutex;
    static std::string last;
    std::lock_guard lock(mutex);
    if (text == last) return;
    last = text;
    OsMakeFolder(Folder(dir));
    const std::string path = Folder(dir) + "/" + std::to_string(IpcLocalPid());
    const std::string temp = path + ".part";
    {
        std::ofstream out(Utf8Path(temp), std::ios::trunc);
        out << text;
        if (!out) return;
    }
    OsRenameReplacing(temp, path);
}

std::vector<DesktopWindow> OtherProcessesWindows(const std::string& runtimeDir,
                                                 uint32_t refreshMs) {
    static std::mutex mutex;
    static std::vector<DesktopWindow> cached;
    static uint32_t readAt = 0;
    static bool read = false;
    std::lock_guard lock(mutex);
    const uint32_t now = GetTickCount();
    if (read && now - readAt < refreshMs) return cached;
    read = true;
    readAt = now;
    cached.clear();
    if (runtimeDir.empty()) return cached;
    const uint32_t self = IpcLocalPid();
    for (const std::string& name : OsListFolder(Folder(runtimeDir))) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(name.c_str(), &end, 10);
        if (!end || *end || pid == 0 || pid == self || pid > UINT32_MAX) continue;
        if (!OsProcessRuns(uint32_t(pid))) continue;  // a list left by a process that ended
        const auto list = ReadList(Folder(runtimeDir) + "/" + name);
        cached.insert(cached.end(), list.begin(), list.end());
    }
    return cached;
}

void DrawDesktopWindows(Surface& out, const std::vector<DesktopWindow>& windows) {
    static const Font font = [] {
        Font f;
        f.Create(18, FW_BOLD, u"굴림");
        return f;
    }();
    for (const DesktopWindow& w : windows) {
        const COLORREF colour = PanelColour(w.title);
        out.FillRect(w.rect, colour);
        const Rect bar{w.rect.left, w.rect.top, w.rect.right, w.rect.top + 28};
        out.FillRect(bar, Rgb(GetR(colour) / 2, GetG(colour) / 2, GetB(colour) / 2));
        DrawText(out, font, w.title, {bar.left + 8, bar.top, bar.right, bar.bottom},
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE, Rgb(255, 255, 255));
    }
}

}  // namespace plat::detail
