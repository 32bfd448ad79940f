// Internal to the platform layer: what both window forms record of injected keys and message
// boxes, so tests and the host screen see the same on either. Each form delivers the key and
// shows the box itself.
#pragma once

#include "platform/Window.h"

namespace plat::detail {

void RecordKey(BYTE vk, BYTE scan, DWORD flags);
// Records and traces the box; true when it is to be shown and waited for (SetInteractive).
bool RecordMessageBox(Hwnd owner, WStringView text, WStringView caption);
void ForgetMessageBoxes();

}  // namespace plat::detail
