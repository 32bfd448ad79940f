// Screenshots of the screen on Win32: PNG files written whole, a numbered series at a bounded
// rate, and requests from other programs of the desktop. Folders and names go through
// std::filesystem, which takes the Windows paths as they are.
#include "host/ScreenShots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/HostState.h"
#include "platform/Clock.h"
#include "platform/Imaging.h"
#include "platform/Screen.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "win32/Wide.h"

namespace plat::detail {

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) {
    return fs::path(win32::WideFromUtf8(utf8));
}

bool MakeFolders(const std::string& path) {
    std::error_code error;
    fs::create_directories(PathOf(path), error);
    return fs::is_directory(PathOf(path), error);
}

void Remove(const std::string& path) {
    std::error_code error;
    fs::remove(PathOf(path), error);
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(PathOf(temp), std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size()))) {
            TraceF("cannot write %s: %s", temp.c_str(), std::strerror(errno));
            Remove(temp);
            return false;
        }
    }
    std::error_code error;
    fs::rename(PathOf(temp), PathOf(path), error);
    if (error) {
        TraceF("cannot rename %s: %s", temp.c_str(), error.message().c_str());
        Remove(temp);
        return false;
    }
    return true;
}

std::string Absolute(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(PathOf(path), error);
    return error ? path : win32::Utf8FromWide(absolute.wstring());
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
    return RuntimeDir() + "\\screenshot-request-" + std::to_string(pid) + ".txt";
}

std::string TakeRequest(uint32_t pid) {
    const std::string file = RequestFileFor(pid);
    std::ifstream in(PathOf(file), std::ios::binary);
    if (!in) return {};
    std::string path;
    std::getline(in, path);
    in.close();
    Remove(file);
    return path;
}

bool ShotFolder::Open(const std::string& folder, int perSecond) {
    if (folder.empty() || perSecond < 1 || !MakeFolders(folder)) return false;
    m_strFolder = folder;
    m_nIntervalMs = uint32_t((1000 + perSecond - 1) / perSecond);
    int highest = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(PathOf(folder), error))
        highest = std::max(
            highest, ShotNumber(win32::Utf8FromWide(entry.path().filename().wstring()).c_str()));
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
    Remove(RequestFileFor(pid));
    if (result != 1) TraceF("the running copy could not write %s", path.c_str());
    return result == 1;
}

}  // namespace plat
