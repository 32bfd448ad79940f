// The requests the head unit sends to the trip window, as a table: message, first parameter,
// which second parameters, the condition on the settings and head-unit codes, and the
// action. A message may have several rows; the first row that matches acts. Every other
// combination is ignored.
#include "headunit/MessageVocabulary.h"
#include "headunit/Visibility.h"
#include "platform/Trace.h"

namespace headunit {

namespace {

enum class Second { kAny, kZero, kNonZero, kOne, kTwo };

enum class Condition {
    kAlways,
    kSeries0,
    kSeries1,
    kSeries5,
    kSeries6,
    kSeries7,
    kSeries8NotForNavi50,
    kForNaviNot4Or6,
    kForNaviPipGate,  // FORNAVI 2, 3, 4, 6, 7 or 9
    kForNavi50,
    kForNavi10,
};

enum class Action {
    kHide,
    kShow,
    kToggle,
    kToggleBig,    // toggle, then the trace "OnTripMsg0_big"
    kShowPipMini,  // ShowPip(PIP_POS), then the trace "OnTripMsg0_mini"
    kAllowPip,
    kForbidPip,  // hide if shown, then forbid picture-in-picture
    kOpen,
    kPopupPip,
};

struct RequestRow {
    plat::UINT nFixed;  // the fixed message number, or 0 for a registered name
    int nName;          // MessageName when nFixed is 0
    plat::WPARAM first;
    Second second;
    Condition condition;
    Action action;
};

constexpr RequestRow kRequests[] = {
    {1527, 0, 10, Second::kAny, Condition::kForNaviNot4Or6, Action::kHide},
    {1527, 0, 11, Second::kNonZero, Condition::kSeries0, Action::kToggleBig},
    {1527, 0, 11, Second::kZero, Condition::kSeries0, Action::kShowPipMini},
    {1527, 0, 12, Second::kNonZero, Condition::kForNaviPipGate, Action::kAllowPip},
    {1527, 0, 12, Second::kZero, Condition::kForNaviPipGate, Action::kForbidPip},
    {1439, 0, 11, Second::kAny, Condition::kSeries1, Action::kToggle},
    {20897, 0, 1, Second::kZero, Condition::kAlways, Action::kHide},
    {20897, 0, 1, Second::kOne, Condition::kAlways, Action::kToggle},
    {0, kTripMsg5, 11, Second::kAny, Condition::kSeries5, Action::kOpen},
    {0, kTripMsg6, 11, Second::kAny, Condition::kSeries6, Action::kToggle},
    {0, kShTripShow, 1, Second::kAny, Condition::kSeries7, Action::kToggle},
    {0, kTripMsg, 10, Second::kAny, Condition::kForNavi50, Action::kHide},
    {0, kTripMsg, 11, Second::kOne, Condition::kForNavi50, Action::kToggle},
    {0, kTripMsg, 11, Second::kTwo, Condition::kForNavi50, Action::kPopupPip},
    {0, kTripMsg, 11, Second::kAny, Condition::kSeries8NotForNavi50, Action::kToggle},
    {0, kTripMsgBroadcast, 2000, Second::kAny, Condition::kForNavi10, Action::kHide},
    {0, kTripMsgBroadcast, 2001, Second::kAny, Condition::kForNavi10, Action::kShow},
};

plat::UINT MessageOf(const RequestRow& row) {
    return row.nFixed ? row.nFixed : RegisteredMessage(row.nName);
}

bool SecondMatches(Second second, plat::LPARAM l) {
    switch (second) {
        case Second::kAny:
            return true;
        case Second::kZero:
            return l == 0;
        case Second::kNonZero:
            return l != 0;
        case Second::kOne:
            return l == 1;
        case Second::kTwo:
            return l == 2;
    }
    return false;
}

bool ConditionHolds(Condition condition, const VisibilitySettings& s) {
    const int32_t n = s.nForNavi;
    switch (condition) {
        case Condition::kAlways:
            return true;
        case Condition::kSeries0:
            return s.nHuSeries == 0;
        case Condition::kSeries1:
            return s.nHuSeries == 1;
        case Condition::kSeries5:
            return s.nHuSeries == 5;
        case Condition::kSeries6:
            return s.nHuSeries == 6;
        case Condition::kSeries7:
            return s.nHuSeries == 7;
        case Condition::kSeries8NotForNavi50:
            return s.nHuSeries == 8 && n != 50;
        case Condition::kForNaviNot4Or6:
            return n != 4 && n != 6;
        case Condition::kForNaviPipGate:
            return n == 2 || n == 3 || n == 4 || n == 6 || n == 7 || n == 9;
        case Condition::kForNavi50:
            return n == 50;
        case Condition::kForNavi10:
            return n == 10;
    }
    return false;
}

}  // namespace

bool VisibilityOps::IsRequestMessage(plat::UINT message) {
    if (!message) return false;  // a name that could not be registered matches nothing
    for (const RequestRow& row : kRequests)
        if (MessageOf(row) == message) return true;
    return false;
}

bool VisibilityOps::OnRequest(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (!IsRequestMessage(message)) return false;
    const VisibilitySettings s = m_host.Settings();
    for (const RequestRow& row : kRequests) {
        if (MessageOf(row) != message || row.first != wParam) continue;
        if (!SecondMatches(row.second, lParam) || !ConditionHolds(row.condition, s)) continue;
        RunRequest(int(row.action));
        break;
    }
    return true;
}

void VisibilityOps::RunRequest(int action) {
    switch (Action(action)) {
        case Action::kHide:
            return ShowTripWindow(0);
        case Action::kShow:
            return ShowTripWindow(1);
        case Action::kToggle:
            return ToggleTripWindow();
        case Action::kToggleBig:
            ToggleTripWindow();
            return plat::Trace("OnTripMsg0_big");
        case Action::kShowPipMini:
            ShowPip(m_host.PipPos());
            return plat::Trace("OnTripMsg0_mini");
        case Action::kAllowPip:
            return m_host.SetPipAllowed(true);
        case Action::kForbidPip:
            if (m_host.IsShown()) ShowTripWindow(0);
            return m_host.SetPipAllowed(false);
        case Action::kOpen:
            return OpenTripWindow();
        case Action::kPopupPip:
            return PopupPip();
    }
}

}  // namespace headunit
