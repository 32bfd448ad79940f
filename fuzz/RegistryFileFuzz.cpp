// The registry file's reader on arbitrary text, and the writer on whatever it read: what is
// written must read back whole (no line skipped) and write out the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/RegFile.h"
#include "platform/core/RegTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::detail::RegTree tree;
    plat::detail::ParseRegFile(std::string_view(reinterpret_cast<const char*>(data), size), tree);
    const std::string written = plat::detail::FormatRegFile(tree);
    plat::detail::RegTree again;
    if (plat::detail::ParseRegFile(written, again) != 0) std::abort();
    if (plat::detail::FormatRegFile(again) != written) std::abort();
    return 0;
}
