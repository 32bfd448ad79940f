// The head unit's log: one line for every message one of its windows receives and for every
// request it sends, with the time in ms since the start, flushed at once.
//
//   1234 MnsProcMgr 1524 shown.series0 0 -1          received: window, number, label, w, l
//   1234 GiNi 74 WM_COPYDATA 0 0 id=1325 data=        copy-data: id and data bytes in hex
//   1300 -> TRIP 1527 request.series0 11 1           sent by the head unit
//   # text                                           remarks (start-up, errors)
//
// The label is the registered name, or the meaning of a fixed number, or both joined by
// '|' when a fixed number also names a registered message on this desktop, or '-'.
//
// Threads: any; one lock serialises the lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Types.h"

namespace husim {

std::string LabelOf(plat::UINT message);

class MessageLog {
public:
    // Writes to `file` (not closed here).
    explicit MessageLog(std::FILE* file);

    void Received(const std::string& window, plat::UINT message, plat::WPARAM w, plat::LPARAM l,
                  const std::string& extra = {});
    void Sent(const std::string& target, plat::UINT message, plat::WPARAM w, plat::LPARAM l);
    void Remark(const std::string& text);
    int64_t ElapsedMs() const;

private:
    void Line(const std::string& text);

    std::FILE* m_pFile;
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace husim
