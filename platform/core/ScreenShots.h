// Internal to the platform layer: screenshots of the host screen as PNG files. Writing one file,
// a folder that takes a numbered file per change at a bounded rate, and the answer to the
// request another program of the desktop sends to the running copy (platform/Answers.h).
//
// Threads: ShotFolder and the request handling run on the window thread; RequestScreenshot on
// the requesting program's thread. Calls block on the file system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Surface.h"
#include "platform/Types.h"

namespace plat::detail {

// Title of the screen's hidden window and the registered message a request arrives as
// (wParam = the asker's process id, see AskerId). The request names no file: the answer goes
// to the runtime folder's file for that id.
constexpr char16_t kScreenWindowTitle[] = u"TRIP_HOST_SCREEN";
constexpr char16_t kScreenshotMessage[] = u"TRIP_HOST_SCREENSHOT";

// `bytes` written to a file beside `path` ("<path>.part", a stale one removed first, so a link
// left there is replaced rather than followed) and renamed onto it.
bool WriteFileWhole(const std::string& path, std::string_view bytes);

// Opaque PNG of the surface, written whole to `path`.
bool WritePngFile(const Surface& picture, const std::string& path);

// The screen window's answer to a request of process `asker`: the picture in the runtime
// folder's answer file. A request for an id of no running process is refused; the first such
// refusal is traced.
bool WriteScreenshotAnswer(const Surface& picture, uint32_t asker);

// The number of a series file name ("screen-000042.png" is 42), 0 for other names.
int ShotNumber(const char* name);

class ShotFolder {
public:
    // Creates the folder when needed; numbering goes on after the files already there.
    bool Open(const std::string& folder, int perSecond);
    bool IsOpen() const { return !m_strFolder.empty(); }
    // The picture changed at tick `now`: written when the rate allows, else kept for Flush.
    void Offer(const Surface& picture, uint32_t now);
    // Writes the kept change once the rate allows. Returns ms until it can, UINT32_MAX when
    // nothing is kept.
    uint32_t Flush(const Surface& picture, uint32_t now);
    int Written() const { return m_nNext - m_nFirst; }

private:
    bool Write(const Surface& picture, uint32_t now);

    std::string m_strFolder;
    uint32_t m_nIntervalMs = 250;
    uint32_t m_nLastTick = 0;
    bool m_bAny = false;
    bool m_bPending = false;
    int m_nFirst = 1, m_nNext = 1;
};

}  // namespace plat::detail
