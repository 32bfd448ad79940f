#include "core/Recorders.h"

#include <mutex>

#include "platform/Text.h"
#include "platform/Trace.h"

namespace plat {

namespace {

struct Recorders {
    std::mutex mutex;
    std::vector<InjectedKey> keys;
    std::vector<MessageBoxRecord> boxes;
    bool interactive = false;
};

Recorders& Rec() {
    static Recorders r;
    return r;
}

// Runs `f` on the records under their lock; any thread records and reads. (The records are
// not a static of this template: each caller's lambda would get its own.)
template <typename F>
auto Locked(F&& f) {
    auto& r = Rec();
    std::lock_guard lock(r.mutex);
    return f(r);
}

}  // namespace

void detail::RecordKey(BYTE vk, BYTE scan, DWORD flags) {
    Locked([&](Recorders& r) { r.keys.push_back({vk, scan, flags}); });
}

bool detail::RecordMessageBox(Hwnd owner, WStringView text, WStringView caption) {
    const bool interactive = Locked([&](Recorders& r) {
        r.boxes.push_back({WString(text), WString(caption), owner, r.interactive});
        return r.interactive;
    });
    TraceF("MessageBox [%s] %s", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    return interactive;
}

void detail::ForgetMessageBoxes() {
    Locked([](Recorders& r) { r.boxes.clear(); });
}

std::vector<InjectedKey> InjectedKeys() {
    return Locked([](Recorders& r) { return r.keys; });
}

void ClearInjectedKeys() {
    Locked([](Recorders& r) { r.keys.clear(); });
}

std::vector<MessageBoxRecord> MessageBoxes() {
    return Locked([](Recorders& r) { return r.boxes; });
}

void SetInteractive(bool interactive) {
    Locked([&](Recorders& r) { r.interactive = interactive; });
}

}  // namespace plat
