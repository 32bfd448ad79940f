// Program resources on the host: a Linux program has no resource section.
#include "platform/Resources.h"

namespace plat {

std::string_view FindProgramResource(WStringView, int) {
    return {};
}

}  // namespace plat
