// Screenshots of the host screen: PNG files written whole, a numbered series at a bounded rate,
// and requests from other programs of the desktop.
#include "host/ScreenShots.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/HostState.h"
#include "platform/Clock.h"
#include "platform/Imaging.h"
#include "platform/Screen.h"
#include "platform/Trace.h"
#include "platform/Window.h"

namespace plat::detail {

namespace {

bool MakeFolders(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if ((i == path.size() || path[i] == '/') && !partial.empty() &&
            ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (i < path.size()) partial += path[i];
    }
    return true;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size()))) {
            TraceF("cannot write %s: %s", temp.c_str(), std::strerror(errno));
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        TraceF("cannot rename %s: %s", temp.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace

bool WritePngFile(const Surface& picture, const std::string& path) {
    if (!picture.IsValid()) return false;
    std::vector<uint32_t> opaque(picture.Pixels(),
                                 picture.Pixels() + size_t(picture.Width()) * picture.Height());
    for (uint32_t& p : opaque) p |= 0xFF000000u;  // the fourth byte of a surface means nothing
    std::string png;
    if (!EncodePng(opaque.data(), picture.Width(), picture.Height(), png)) return false;
    return WriteWhole(path, png);
}

std::string RequestFileFor(uint32_t pid) {
    return RuntimeDir() + "/screenshot-request-" + std::to_string(pid) + ".txt";
}

std::string TakeRequest(uint32_t pid) {
    const std::string file = RequestFileFor(pid);
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string path;
    std::getline(in, path);
    in.close();
    ::unlink(file.c_str());
    return path;
}

bool ShotFolder::Open(const std::string& folder, int perSecond) {
    if (folder.empty() || perSecond < 1 || !MakeFolders(folder)) return false;
    m_strFolder = folder;
    m_nIntervalMs = uint32_t((1000 + perSecond - 1) / perSecond);
    int highest = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) highest = std::max(highest, ShotNumber(e->d_name));
        ::closedir(dir);
    }
    m_nFirst = m_nNext = highest + 1;
    return true;
}

}  // namespace plat::detail

namespace plat {

bool RequestScreenshot(const std::string& path) {
    using namespace detail;
    if (path.empty() || RuntimeDir().empty()) return false;
    const Hwnd screen = FindWindow(kScreenWindowTitle);
    if (!screen) {
        Trace("no running copy with a screen on this desktop");
        return false;
    }
    const UINT message = RegisterWindowMessage(kScreenshotMessage);
    const uint32_t pid = ProcessId();
    if (!message || !WriteWhole(RequestFileFor(pid), Absolute(path) + "\n")) return false;
    const LRESULT result = SendMessage(screen, message, pid, 0);
    ::unlink(RequestFileFor(pid).c_str());
    if (result != 1) TraceF("the running copy could not write %s", path.c_str());
    return result == 1;
}

}  // namespace plat
