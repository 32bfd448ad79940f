// Internal to the Win32 backend: calls of Windows CE's coredll that desktop Windows lacks,
// declared as CE's headers declare them. The target's coredll provides them; the desktop
// build, run under Wine, links stand-ins (platform/win32/standins/) in their place.
#pragma once

#include <cstdio>

#include "win32/Win32.h"

extern "C" {
// Replaces `destination` with the content of `source` and deletes `source`, in one step; only
// the object store (the RAM file system) can, other volumes fail, leaving both files as they
// were.
BOOL WINAPI DeleteAndRenameFile(LPCWSTR destination, LPCWSTR source);
// The C library's standard stream n: 0 input, 1 output, 2 error.
FILE* __cdecl _getstdfilex(int n);
}
