// The records of the Win32 window system and the conversions they share.
#include "win32/windows/WindowRecords.h"

namespace plat::win32 {

Windows& TheWindows() {
    static Windows w;
    return w;
}

bool IsOwnThread(HWND h) {
    ::DWORD pid = 0;
    const ::DWORD thread = ::GetWindowThreadProcessId(h, &pid);
    return thread != 0 && pid == ::GetCurrentProcessId() && thread == ::GetCurrentThreadId();
}

Surface* SurfaceOf(HWND h) {
    RECT client{};
    if (!::GetClientRect(h, &client)) return nullptr;
    const int width = int(client.right), height = int(client.bottom);
    if (width <= 0 || height <= 0) return nullptr;
    return WithRec(h, [&](WindowRec& r) -> Surface* {
        if (r.surface.Width() != width || r.surface.Height() != height)
            r.surface.Create(width, height);
        return &r.surface;
    });
}

}  // namespace plat::win32
