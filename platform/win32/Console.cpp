// The standard streams on Win32, by number as the target's C library hands them out.
#include "platform/Console.h"

#include "win32/CeCalls.h"

namespace plat {

std::FILE* StandardOutput() {
    return ::_getstdfilex(1);
}

std::FILE* StandardError() {
    return ::_getstdfilex(2);
}

}  // namespace plat
