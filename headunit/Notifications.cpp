// Shown, hidden and ended by series: one table per notification, one row per series. A row
// names its message (a fixed number or a registered name) and how the caller's two values
// become the message's parameters.
#include "headunit/Notifications.h"

#include <span>

#include "headunit/MessageVocabulary.h"

namespace headunit {

namespace {

enum class Params {
    kPass,        // (w, l) as the caller gives them
    kConst,       // (a, b)
    kConstThenW,  // (a, w)
    kSeries7Hidden,
};

struct NotifyRow {
    int32_t nSeries;
    plat::UINT nFixed;  // the fixed message number, or 0 for a registered name
    int nName;          // MessageName when nFixed is 0
    Params params;
    plat::WPARAM a = 0;
    plat::LPARAM b = 0;
};

// Series 3 and 4 have no row and send nothing.
constexpr NotifyRow kShown[] = {
    {0, 1524, 0, Params::kPass},
    {1, 1437, 0, Params::kPass},
    {2, 20895, 0, Params::kConst, 0, 0},
    {5, 0, kStartTripWindow5, Params::kPass},
    {6, 0, kStartTripWindow6, Params::kPass},
    {7, 0, kTripPopup, Params::kConst, 1, 1},
    {8, 0, kStartTripWindow, Params::kPass},
    {9, 0, kTripMsgBroadcast, Params::kConstThenW, 1000},
};

constexpr NotifyRow kHidden[] = {
    {0, 1525, 0, Params::kPass},
    {1, 1438, 0, Params::kPass},
    {2, 20896, 0, Params::kConst, 0, 0},
    {5, 0, kHideTripWindow5, Params::kPass},
    {6, 0, kHideTripWindow6, Params::kPass},
    {7, 0, kTripPopup, Params::kSeries7Hidden},
    {8, 0, kHideTripWindow, Params::kPass},
    {9, 0, kTripMsgBroadcast, Params::kConstThenW, 1001},
};

// Series 2, 3, 4 and 7 have no ended message.
constexpr NotifyRow kEnded[] = {
    {0, 1526, 0, Params::kPass},
    {1, 1526, 0, Params::kPass},
    {5, 0, kEndTripWindow5, Params::kPass},
    {6, 0, kEndTripWindow6, Params::kPass},
    {8, 0, kEndTripWindow, Params::kPass},
    {9, 0, kTripMsgBroadcast, Params::kConst, 1002, 0},
};

plat::WPARAM AsWParam(int value) {
    return plat::WPARAM(plat::LPARAM(value));  // -1 keeps all its bits, as on the target
}

void Notify(INotificationHost& host, std::span<const NotifyRow> table, int32_t series, bool bPip,
            int w, int l) {
    const NotifyRow* row = nullptr;
    for (const NotifyRow& r : table)
        if (r.nSeries == series) {
            row = &r;
            break;
        }
    if (!row) return;
    const plat::UINT message = row->nFixed ? row->nFixed : RegisteredMessage(row->nName);
    if (!message) return;  // the name could not be registered
    switch (row->params) {
        case Params::kPass:
            host.PostToProcMgr(message, AsWParam(w), l);
            break;
        case Params::kConst:
            host.PostToProcMgr(message, row->a, row->b);
            break;
        case Params::kConstThenW:
            host.PostToProcMgr(message, row->a, w);
            break;
        case Params::kSeries7Hidden:
            // (0, -1) is picture-in-picture taking over: the pop-up message already told.
            if (w == 0 && l == -1) return;
            host.PostToProcMgr(message, bPip ? 0 : 1, 0);
            SendGiniState(host, kGiniHidden);
            break;
    }
}

}  // namespace

void NotifyTripShown(INotificationHost& host, int32_t series, int w, int l) {
    Notify(host, kShown, series, false, w, l);
}

void NotifyTripHidden(INotificationHost& host, int32_t series, bool bPip, int w, int l) {
    Notify(host, kHidden, series, bPip, w, l);
}

void NotifyTripEnded(INotificationHost& host, int32_t series, int w, int l) {
    Notify(host, kEnded, series, false, w, l);
}

void SendGiniState(INotificationHost& host, uintptr_t code) {
    if (const plat::Hwnd gini = host.FindWindow(kGiniTitle)) host.SendCopyData(gini, 0, code);
}

}  // namespace headunit
