// Internal to the Win32 backend: <windows.h> after every header of the platform API. The
// API's constants carry the target's names and values (WM_PAINT, SW_HIDE, DT_CENTER, ...),
// which windows.h defines as macros, so the API must be declared first; its function names
// (CopyFile, PostMessage, DrawText, ...) are macros for the W functions there, undefined
// below so that the API's own functions keep their names.
#pragma once

#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/Host.h"
#include "platform/Imaging.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/Serial.h"
#include "platform/Surface.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/Types.h"
#include "platform/Window.h"

// Kept after the API when includes are sorted:
// clang-format off
// clang-format on
#include <windows.h>

#undef CopyFile
#undef CreateDirectory
#undef DefWindowProc
#undef DeleteFile
#undef DispatchMessage
#undef DrawText
#undef FindWindow
#undef GetMessage
#undef GetModuleFileName
#undef GetWindowText
#undef MessageBox
#undef PeekMessage
#undef PostMessage
#undef RegisterWindowMessage
#undef SendMessage
#undef SetDlgItemText
#undef SetWindowText
#undef Yield

// The platform's message parameters are the system's own types, at 32 bits as at 64, so that
// window procedures and callbacks take them as they are.
static_assert(std::is_same_v<plat::WPARAM, ::WPARAM>);
static_assert(std::is_same_v<plat::LPARAM, ::LPARAM>);
static_assert(std::is_same_v<plat::LRESULT, ::LRESULT>);
