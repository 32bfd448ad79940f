// The standard streams on the host: the C library's own.
#include "platform/Console.h"

namespace plat {

std::FILE* StandardOutput() {
    return stdout;
}

std::FILE* StandardError() {
    return stderr;
}

}  // namespace plat
