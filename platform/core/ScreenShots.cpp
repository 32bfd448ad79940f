// Screenshots as files: a PNG written whole (to a file beside it, then renamed onto it), and the
// answer to another program's request, in the runtime folder. The same for every backend, which
// gives the encoder and the file calls.
#include "core/ScreenShots.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/HostState.h"
#include "core/OsSeam.h"
#include "core/Utf8Path.h"
#include "platform/Answers.h"
#include "platform/Imaging.h"
#include "platform/Screen.h"
#include "platform/Trace.h"
#include "platform/Window.h"

namespace plat::detail {

bool WriteFileWhole(const std::string& path, std::string_view bytes) {
    const std::string temp = path + ".part";
    OsRemoveFile(temp);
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

namespace {

bool OpaquePng(const Surface& picture, std::string& png) {
    if (!picture.IsValid()) return false;
    std::vector<uint32_t> opaque(picture.Pixels(),
                                 picture.Pixels() + size_t(picture.Width()) * picture.Height());
    for (uint32_t& p : opaque) p |= 0xFF000000u;  // the fourth byte of a surface means nothing
    return EncodePng(opaque.data(), picture.Width(), picture.Height(), png);
}

std::atomic<bool> g_bRefusalTraced{false};

}  // namespace

bool WritePngFile(const Surface& picture, const std::string& path) {
    std::string png;
    return OpaquePng(picture, png) && WriteFileWhole(path, png);
}

bool WriteScreenshotAnswer(const Surface& picture, uint32_t asker) {
    if (!OsProcessRuns(asker)) {
        if (!g_bRefusalTraced.exchange(true))
            TraceF("screenshot request refused: it names process %lu, which does not run",
                   static_cast<unsigned long>(asker));
        return false;
    }
    std::string png;
    const bool ok = OpaquePng(picture, png) && WriteAnswer(AnswerKind::kScreenshot, asker, png);
    TraceF(ok ? "screenshot written for process %lu" : "screenshot for process %lu failed",
           static_cast<unsigned long>(asker));
    return ok;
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
    if (!message) return false;
    // The running copy writes into the runtime folder only; this program, its user's, puts the
    // picture where the user asked.
    const bool answered = SendMessage(screen, message, AskerId(), 0) == 1;
    const bool taken = answered && TakeAnswer(AnswerKind::kScreenshot, path);
    if (!taken) TraceF("the running copy could not write %s", path.c_str());
    return taken;
}

}  // namespace plat
