#include "husim/HeadUnit.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "husim/Finger.h"
#include "husim/Requests.h"
#include "husim/Vocabulary.h"
#include "platform/Surface.h"
#include "platform/Text.h"
#include "platform/core/Ipc.h"

namespace husim {

using namespace plat;

namespace {

// The control window's own messages, outside the private range a flood covers. A forged wake
// finds the queue as it is; a forged flood end only lets the log show a flood's own copies.
constexpr UINT kMsgWake = WM_USER + 0x100;      // drain the command queue
constexpr UINT kMsgFloodEnd = WM_USER + 0x101;  // every broadcast of a flood reached this thread
constexpr uintptr_t kTimerResume = 1;           // a `wait` ended
constexpr uintptr_t kTimerFollow = 2;           // look for lines appended to the followed file
constexpr UINT kFollowMs = 20;

// A colour per player, so screenshots tell them apart.
COLORREF PlayerColour(const std::u16string& title) {
    uint32_t h = 0;
    for (char16_t c : title) h = h * 31 + c;
    return Rgb(uint8_t(40 + h % 80), uint8_t(60 + (h / 80) % 80), uint8_t(90 + (h / 6400) % 100));
}

bool ParseNumber(const std::string& word, int64_t& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 0);
    return end && *end == '\0';
}

// A message number, or a registered name.
UINT ParseMessage(const std::string& word) {
    int64_t n = 0;
    if (ParseNumber(word, n)) return n > 0 && n <= 0xFFFF ? UINT(n) : 0;
    return NumberOf(FromUtf8(word));
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

// One application window of the head unit: logs what it receives.
class CHeadUnit::AppWindow : public Window {
public:
    AppWindow(MessageLog& log, const FloodFilter& flood, std::u16string title)
        : m_log(log), m_flood(flood), m_title(std::move(title)) {}
    const std::u16string& Title() const { return m_title; }

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        // This program's own broadcasts of a flood reach its windows too; they are not news.
        if (m_flood.Matches(message, w, l)) return 0;
        switch (message) {
            case WM_CREATE:
            case WM_DESTROY:
            case WM_ERASEBKGND:
            case WM_CLOSE:  // the end of this program (a signal), handled by the control window
                return 0;
            case WM_PAINT:
                // The window system's own paint (something is invalid) draws; a posted paint
                // request from another program is logged.
                if (!GetUpdateRect(GetSafeHwnd()).IsEmpty()) return Paint();
                break;
            case WM_COPYDATA: {
                const auto* record = reinterpret_cast<const CopyDataStruct*>(l);
                m_log.Received(ToUtf8(m_title), message, w, 0, CopyDataText(record));
                return 1;
            }
            default:
                break;
        }
        m_log.Received(ToUtf8(m_title), message, w, l);
        return 0;
    }

private:
    static std::string CopyDataText(const CopyDataStruct* record) {
        if (!record) return "id=? data=";
        std::string text = "id=" + std::to_string(record->dwData) + " data=";
        const auto* bytes = static_cast<const uint8_t*>(record->lpData);
        static const char kHex[] = "0123456789abcdef";
        for (uint32_t i = 0; bytes && i < record->cbData; ++i) {
            text += kHex[bytes[i] >> 4];
            text += kHex[bytes[i] & 15];
        }
        return text;
    }
    LRESULT Paint() {
        PaintStruct ps;
        if (Surface* s = BeginPaint(GetSafeHwnd(), ps))
            s->FillRect({0, 0, s->Width(), s->Height()}, PlayerColour(m_title));
        EndPaint(GetSafeHwnd(), ps);
        return 0;
    }

    MessageLog& m_log;
    const FloodFilter& m_flood;
    std::u16string m_title;
};

// The untitled window that runs the commands on the window thread.
class CHeadUnit::ControlWindow : public Window {
public:
    explicit ControlWindow(CHeadUnit& unit) : m_unit(unit) {}
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message == kMsgWake) {
            m_unit.RunQueued();
            return 0;
        }
        if (message == kMsgFloodEnd) {
            auto& pending = m_unit.m_flood.pending;
            if (pending.empty()) return 0;  // not one of ours
            if (pending.front().flood) m_unit.m_log.Remark("flood done");
            pending.pop_front();
            return 0;
        }
        if (message == WM_TIMER && w == kTimerResume) {
            KillTimer(GetSafeHwnd(), kTimerResume);
            m_unit.m_bWaiting = false;
            m_unit.RunQueued();
            return 0;
        }
        if (message == WM_CLOSE) {
            PostQuitMessage(0);
            return 0;
        }
        if (message == WM_TIMER && w == kTimerFollow) {
            m_unit.PollFollowed();
            return 0;
        }
        return DefWindowProc(message, w, l);
    }

private:
    CHeadUnit& m_unit;
};

CHeadUnit::CHeadUnit(MessageLog& log, HeadUnitOptions options)
    : m_log(log), m_options(std::move(options)) {}

CHeadUnit::~CHeadUnit() {
    for (auto& w : m_windows) w->Destroy();
    if (m_pControl) m_pControl->Destroy();
}

bool CHeadUnit::Start() {
    RegisterNames();
    std::vector<std::u16string> titles;
    if (m_options.processManager) titles.push_back(ProcessManagerTitle(m_options.profile.model));
    if (m_options.gini) titles.push_back(kGiniTitle);
    if (m_options.runApp) titles.push_back(kRunAppTitle);
    for (const auto& p : m_options.players) titles.push_back(p);
    for (const auto& title : titles) {
        auto window = std::make_unique<AppWindow>(m_log, m_flood, title);
        if (!window->Create({title, Rect{}, false, false, Hwnd{}})) return false;
        m_windows.push_back(std::move(window));
    }
    m_pControl = std::make_unique<ControlWindow>(*this);
    if (!m_pControl->Create({u"", Rect{}, false, false, Hwnd{}})) return false;
    std::string list;
    for (const auto& t : titles) list += (list.empty() ? "" : ",") + ToUtf8(t);
    const Profile& p = m_options.profile;
    m_log.Remark("head unit up: vendor " + std::to_string(p.vendor) + " model " +
                 std::to_string(p.model) + " series " + std::to_string(p.series) + "; screen " +
                 std::to_string(m_options.screenWidth) + "x" +
                 std::to_string(m_options.screenHeight) + "; windows " + list);
    return true;
}

void CHeadUnit::Queue(std::vector<std::string> lines) {
    {
        std::lock_guard lock(m_mutex);
        for (auto& l : lines) m_queue.push_back(std::move(l));
    }
    if (m_pControl) PostMessage(m_pControl->GetSafeHwnd(), kMsgWake, 0, 0);
}

void CHeadUnit::QueueFirst(std::vector<std::string> lines) {
    std::lock_guard lock(m_mutex);
    m_queue.insert(m_queue.begin(), std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.end()));
}

// One pointer event of the finger, handed to the desktop like a touch of its screen.
std::string CHeadUnit::Touch(const std::vector<std::string>& words) {
    TouchStep step;
    if (const std::string error = ParseTouch(words, step); !error.empty()) return error;
    if (!TouchDesktop(step.action, step.x, step.y)) return "no screen on this desktop";
    m_log.Remark(words[0] + " " + words[1] + " " + words[2] + " " + words[3]);
    return {};
}

void CHeadUnit::Follow(const std::string& path) {
    m_followPath = path;
    SetTimer(m_pControl->GetSafeHwnd(), kTimerFollow, kFollowMs);
}

void CHeadUnit::PollFollowed() {
    std::ifstream in(m_followPath, std::ios::binary);
    if (!in) return;
    in.seekg(std::streamoff(m_nFollowOffset));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (chunk.empty()) return;
    m_nFollowOffset += chunk.size();
    m_followPartial += chunk;
    std::vector<std::string> lines;
    for (size_t nl; (nl = m_followPartial.find('\n')) != std::string::npos;) {
        lines.push_back(m_followPartial.substr(0, nl));
        m_followPartial.erase(0, nl + 1);
    }
    if (!lines.empty()) Queue(std::move(lines));
}

void CHeadUnit::RunQueued() {
    while (!m_bWaiting && !m_bQuit) {
        std::string line;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) return;
            line = std::move(m_queue.front());
            m_queue.pop_front();
        }
        uint32_t waitMs = 0;
        const std::string error = Execute(line, waitMs);
        if (!error.empty()) m_log.Remark("error: " + line + ": " + error);
        if (waitMs > 0) {
            m_bWaiting = true;
            SetTimer(m_pControl->GetSafeHwnd(), kTimerResume, waitMs);
        }
    }
}

bool CHeadUnit::PostTo(const std::string& target, UINT message, WPARAM w, LPARAM l) {
    if (target == "all") {
        m_log.Sent("all", message, w, l);
        Broadcast({message, message, w, l, false});
        return true;
    }
    const Hwnd hwnd = FindWindow(FromUtf8(target));
    if (!hwnd) return false;
    m_log.Sent(target, message, w, l);
    return PostMessage(hwnd, message, w, l);
}

// Straight onto the desktop's transport, past the window system's rules, as a program that
// writes the wire itself would post: what the receiving side must refuse on its own (a posted
// copy-data, which this program's window system would not post). Other programs only.
bool CHeadUnit::Forge(const std::string& target, UINT message, WPARAM w, LPARAM l) {
    if (!detail::IpcRunning()) return false;
    if (target == "all") {
        m_log.Sent("all", message, w, l);
        detail::IpcBroadcast(message, w, l);
        return true;
    }
    const Hwnd hwnd = FindWindow(FromUtf8(target));
    if (!hwnd || uint32_t(hwnd.value >> 32) == detail::IpcLocalPid()) return false;
    m_log.Sent(target, message, w, l);
    return detail::IpcPost(hwnd, message, w, l);
}

// DATA "hex:0A0B.." gives those bytes, any other word its own text.
std::vector<uint8_t> CopyDataBytes(const std::string& data) {
    if (data.rfind("hex:", 0) != 0) return {data.begin(), data.end()};
    std::vector<uint8_t> bytes;
    for (size_t i = 4; i + 1 < data.size(); i += 2)
        bytes.push_back(uint8_t(std::strtoul(data.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

std::string CHeadUnit::CopyData(const std::string& target, uintptr_t id, const std::string& data) {
    const Hwnd hwnd = FindWindow(FromUtf8(target));
    if (!hwnd) return "no such window";
    const std::vector<uint8_t> bytes = CopyDataBytes(data);
    const LRESULT answer = SendCopyData(hwnd, Hwnd{}, id, bytes.data(), uint32_t(bytes.size()));
    m_log.Remark("copydata " + target + " " + std::to_string(id) + " " + data + ": answer " +
                 std::to_string(answer));
    return {};
}

std::string CHeadUnit::Flood(UINT first, UINT last, WPARAM w, LPARAM l) {
    const Hwnd trip = FindWindow(kTripTitle);
    if (!trip) return "no window \"TRIP\"";
    m_log.Remark("flood " + std::to_string(first) + ".." + std::to_string(last) + " with " +
                 std::to_string(w) + " " + std::to_string(l));
    for (uint32_t n = first; n <= last; ++n) PostMessage(trip, n, w, l);
    Broadcast({first, last, w, l, true});
    return {};
}

// Broadcasts every number first..last; the copies this program's windows get are not logged.
void CHeadUnit::Broadcast(const OwnBroadcast& b) {
    m_flood.pending.push_back(b);
    for (uint32_t n = b.first; n <= b.last; ++n) PostMessage(kHwndBroadcast, n, b.w, b.l);
    // Posted after every local copy of the broadcasts, so it is handled after them.
    PostMessage(m_pControl->GetSafeHwnd(), kMsgFloodEnd, 0, 0);
}

std::string CHeadUnit::Front(const std::string& title, bool show) {
    for (auto& window : m_windows) {
        if (ToUtf8(window->Title()) != title) continue;
        const Hwnd hwnd = window->GetSafeHwnd();
        if (show) {
            SetWindowPos(hwnd, kHwndTop, 0, 0, m_options.screenWidth, m_options.screenHeight,
                         SWP_SHOWWINDOW);
            SetForegroundWindow(hwnd);
        } else {
            ShowWindow(hwnd, SW_HIDE);
        }
        m_log.Remark(title + (show ? " in front" : " hidden"));
        return {};
    }
    return "no such window of the head unit";
}

std::string CHeadUnit::Execute(const std::string& line, uint32_t& waitMs) {
    waitMs = 0;
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return {};
    const std::string& verb = w[0];
    int64_t a = 0, b = 0;
    auto number = [&](size_t i, int64_t& out) { return i < w.size() && ParseNumber(w[i], out); };
    if (verb == "toggle" || verb == "show" || verb == "hide" || verb == "pip") {
        const auto r = RequestFor(verb, m_options.profile.series, m_options.forNavi);
        if (!r) return "this head unit has no such request";
        const UINT msg = r->message.empty() ? r->number : NumberOf(r->message);
        return PostTo(r->broadcast ? "all" : "TRIP", msg, r->w, r->l) ? "" : "no window \"TRIP\"";
    }
    if (verb == "allow-pip")
        return !number(1, a)                         ? "allow-pip needs 0 or 1"
               : PostTo("TRIP", 1527, 12, LPARAM(a)) ? ""
                                                     : "no window \"TRIP\"";
    if (verb == "second-start") return PostTo("TRIP", 2026, 0, 0) ? "" : "no window \"TRIP\"";
    if (verb == "post" || verb == "broadcast" || verb == "forge") {
        const size_t at = verb == "broadcast" ? 1 : 2;
        const UINT msg = at < w.size() ? ParseMessage(w[at]) : 0;
        if (!msg || !number(at + 1, a) || !number(at + 2, b)) return "needs MSG W L";
        const std::string target = verb == "broadcast" ? "all" : w[1];
        const bool posted = verb == "forge" ? Forge(target, msg, WPARAM(a), LPARAM(b))
                                            : PostTo(target, msg, WPARAM(a), LPARAM(b));
        return posted ? "" : "no such window";
    }
    if (verb == "copydata") {
        if (w.size() != 4 || !number(2, a)) return "needs TITLE ID DATA";
        return CopyData(w[1], uintptr_t(a), w[3]);
    }
    if (verb == "flood") {
        int64_t first = 0, last = 0;
        if (!number(1, first) || !number(2, last) || first < 1 || last > 0xFFFF || first > last)
            return "needs FIRST LAST (1 to 65535)";
        a = 25, b = 1;  // a port-check timer started, were the numbers still obeyed
        if (w.size() > 3 && (!number(3, a) || !number(4, b))) return "needs W and L";
        return Flood(UINT(first), UINT(last), WPARAM(a), LPARAM(b));
    }
    if (verb == "front" || verb == "back")
        return w.size() < 2 ? "needs a title" : Front(w[1], verb == "front");
    if (IsFingerVerb(verb)) {
        std::vector<std::string> steps;
        const std::string error = FingerSteps(w, steps);
        if (error.empty()) QueueFirst(std::move(steps));
        return error;
    }
    if (verb == "touch") return Touch(w);
    if (verb == "wait") {
        if (!number(1, a) || a < 0 || a > 3600000) return "needs MS";
        waitMs = uint32_t(a);
        return {};
    }
    if (verb == "quit") {
        m_bQuit = true;
        m_log.Remark("quit");
        PostQuitMessage(0);
        return {};
    }
    return "unknown command";
}

}  // namespace husim
