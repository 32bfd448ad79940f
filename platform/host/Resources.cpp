// Linked resources on the host: a Linux program has no resource section; its resources are
// registered at start-up.
#include "core/LinkedResources.h"

namespace plat::detail {

std::string_view FindLinkedResource(WStringView, int) {
    return {};
}

}  // namespace plat::detail
