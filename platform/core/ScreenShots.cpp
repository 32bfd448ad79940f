// Screenshots as files: a PNG written whole (to a file beside it, then renamed onto it), and the
// request another program of the desktop names its path in. The same for every backend, which
// gives the encoder and the file calls.
#include "core/ScreenShots.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/HostState.h"
#include "core/OsSeam.h"
#include "core/Utf8Path.h"
#include "platform/Imaging.h"
#include "platform/Screen.h"
#include "platform/Trace.h"
#include "platform/Window.h"

namespace plat::detail {

namespace {

bool WriteWhole(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(Utf8Path(temp), std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size()))) {
            TraceF("cannot write %s: %s", temp.c_str(), OsLastErrorText().c_str());
            OsRemoveFile(temp);
            return false;
        }
    }
    // Not the seam's rename: the trace gives the reason, which std::filesystem reports alike on
    // every backend.
    std::error_code error;
    std::filesystem::rename(Utf8Path(temp), Utf8Path(path), error);
    if (error) {
        TraceF("cannot rename %s: %s", temp.c_str(), error.message().c_str());
        OsRemoveFile(temp);
        return false;
    }
    return true;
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
    return RuntimeDir() + OsSeparator() + "screenshot-request-" + std::to_string(pid) + ".txt";
}

std::string TakeRequest(uint32_t pid) {
    const std::string file = RequestFileFor(pid);
    std::ifstream in(Utf8Path(file), std::ios::binary);
    if (!in) return {};
    std::string path;
    std::getline(in, path);
    in.close();
    OsRemoveFile(file);
    return path;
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
    if (!message || !WriteWhole(RequestFileFor(pid), OsAbsolutePath(path) + "\n")) return false;
    const LRESULT result = SendMessage(screen, message, pid, 0);
    OsRemoveFile(RequestFileFor(pid));
    if (result != 1) TraceF("the running copy could not write %s", path.c_str());
    return result == 1;
}

}  // namespace plat
