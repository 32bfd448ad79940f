// The skin container and the image decoders on arbitrary bytes, loaded from memory as the
// trip window loads its skin file, then drawn partly outside a small surface.
#include <cstddef>
#include <cstdint>

#include "platform/Surface.h"
#include "ui/SkinImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CSkinImageSet set;  // large: one per process, reloaded each time
    set.LoadBytes(data, size);
    plat::Surface surface(64, 48);
    for (int position = 0; position < 4; ++position)
        if (const CSkinImage* image = set.Find(position)) image->Draw(&surface, -3, 5);
    return 0;
}
