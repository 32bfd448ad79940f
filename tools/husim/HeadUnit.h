// CHeadUnit: the head unit's applications in one process: its process-manager window under
// the title the model chooses, "GiNi", "RunApp" and the media players. Every message they
// receive is logged (MessageLog.h); commands make the head unit send its requests.
//
// Commands, one a line ('#' starts a comment), from the command line, a script, a followed
// file or stdin, run in order on the window thread; `wait` pauses them without blocking the
// windows:
//   toggle | show | hide | pip      the head unit's request of that kind for its series
//   allow-pip 0|1                   1527 (12, n): picture-in-picture forbidden or allowed
//   second-start                    2026 to "TRIP", as a second copy of the program would
//   post TITLE MSG W L              MSG is a number (0x.. for hex) or a registered name
//   broadcast MSG W L               to every top-level window
//   flood FIRST LAST [W L]          posts and broadcasts every number FIRST..LAST to "TRIP"
//   front TITLE | back TITLE        show a player's window full screen in front, or hide it
//   tap X Y | hold X Y MS | drag X1 Y1 X2 Y2 [MS]
//                                   the user's finger on the desktop's screen (Finger.h)
//   touch down|move|up X Y          one pointer event of it
//   wait MS | quit
//
// Threads: Start, Execute and the windows run on the thread that calls Start; Queue may be
// called from any thread.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "husim/MessageLog.h"
#include "husim/Profile.h"
#include "platform/Window.h"

namespace husim {

struct HeadUnitOptions {
    Profile profile;
    int forNavi = 0;  // the trip program's FORNAVI, which changes some request forms
    bool processManager = true;
    bool gini = true;
    bool runApp = true;
    std::vector<std::u16string> players;  // titles of the player windows that exist
    int screenWidth = 800;
    int screenHeight = 480;
};

// This program's own broadcasts reach its windows too; while they are on their way, their
// numbers with their parameters are not logged. Window thread only.
struct OwnBroadcast {
    plat::UINT first = 0, last = 0;
    plat::WPARAM w = 0;
    plat::LPARAM l = 0;
    bool flood = false;
};
struct FloodFilter {
    std::deque<OwnBroadcast> pending;  // oldest first
    bool Matches(plat::UINT message, plat::WPARAM w, plat::LPARAM l) const {
        for (const OwnBroadcast& b : pending)
            if (message >= b.first && message <= b.last && w == b.w && l == b.l) return true;
        return false;
    }
};

class CHeadUnit {
public:
    CHeadUnit(MessageLog& log, HeadUnitOptions options);
    ~CHeadUnit();

    bool Start();
    // Queues command lines; they run on the window thread in order.
    void Queue(std::vector<std::string> lines);
    // Follows FILE: lines appended to it are queued as they appear.
    void Follow(const std::string& path);
    bool Quitting() const { return m_bQuit; }

    // Runs one command now; an error text, or empty. `wait` returns its time in `waitMs`.
    std::string Execute(const std::string& line, uint32_t& waitMs);

    // Window-thread side of the queue (the control window's messages).
    void RunQueued();
    void PollFollowed();

private:
    class AppWindow;
    class ControlWindow;

    // Runs `lines` before whatever is queued (the steps of a finger's gesture).
    void QueueFirst(std::vector<std::string> lines);
    std::string Touch(const std::vector<std::string>& words);
    bool PostTo(const std::string& target, plat::UINT message, plat::WPARAM w, plat::LPARAM l);
    bool Forge(const std::string& target, plat::UINT message, plat::WPARAM w, plat::LPARAM l);
    std::string CopyData(const std::string& target, uintptr_t id, const std::string& data);
    std::string Flood(plat::UINT first, plat::UINT last, plat::WPARAM w, plat::LPARAM l);
    void Broadcast(const OwnBroadcast& broadcast);
    std::string Front(const std::string& title, bool show);

    MessageLog& m_log;
    HeadUnitOptions m_options;
    FloodFilter m_flood;
    std::vector<std::unique_ptr<AppWindow>> m_windows;
    std::unique_ptr<ControlWindow> m_pControl;
    std::mutex m_mutex;
    std::deque<std::string> m_queue;
    bool m_bWaiting = false;
    bool m_bQuit = false;
    std::string m_followPath;
    uint64_t m_nFollowOffset = 0;
    std::string m_followPartial;
};

}  // namespace husim
