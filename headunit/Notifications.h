// The three notifications the trip window gives the head unit (shown, hidden, ended) in the
// wire form of the head-unit series, and the state message to the window titled "GiNi".
// Notifications are posted to the process-manager window and never waited for; the "GiNi"
// state is the one synchronous message (copy-data, identifier = code, no data). Series 3 and
// 4, and any series outside 0..9, send nothing.
//
// Everything leaves the process through INotificationHost, so a test records it.
// Threads: the window thread. Only SendGiniState blocks, while "GiNi" handles its message.
// The message vocabulary must be registered first.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace headunit {

class INotificationHost {
public:
    // Post to the process-manager window (or to all top-level windows when it was not
    // found); the caller does not wait.
    virtual void PostToProcMgr(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) = 0;
    // The top-level window with exactly this title; null when there is none.
    virtual plat::Hwnd FindWindow(plat::WStringView title) = 0;
    // Send `to` the copy-data message with first parameter `wParam`, identifier `dwData` and
    // no data; returns when the receiver has handled it.
    virtual void SendCopyData(plat::Hwnd to, plat::WPARAM wParam, uintptr_t dwData) = 0;

protected:
    ~INotificationHost() = default;
};

// The title of the head unit's state window and its two codes.
constexpr char16_t kGiniTitle[] = u"GiNi";
constexpr uintptr_t kGiniHidden = 1325;       // hidden, series 7
constexpr uintptr_t kGiniHiddenOther = 1326;  // hidden, every other series

// `bPip` is the current picture-in-picture flag; only series 7's hidden form reads it.
void NotifyTripShown(INotificationHost& host, int32_t series, int w, int l);
void NotifyTripHidden(INotificationHost& host, int32_t series, bool bPip, int w, int l);
void NotifyTripEnded(INotificationHost& host, int32_t series, int w, int l);

// Nothing happens when no window is titled "GiNi".
void SendGiniState(INotificationHost& host, uintptr_t code);

}  // namespace headunit
