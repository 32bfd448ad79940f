// Stand-ins for the calls of Windows CE's coredll that desktop Windows lacks (win32/CeCalls.h),
// linked into the desktop build only, so that the target's own sequences run under Wine. They
// are not part of the program on the target.
#include "win32/CeCalls.h"

// The device root is a disk here, not CE's object store, where the call fails as it does on
// the target's storage volumes: the caller's sequence for those runs instead.
extern "C" BOOL WINAPI DeleteAndRenameFile(LPCWSTR, LPCWSTR) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

extern "C" FILE* __cdecl _getstdfilex(int n) {
    switch (n) {
        case 0:
            return stdin;
        case 1:
            return stdout;
        case 2:
            return stderr;
        default:
            return nullptr;
    }
}
