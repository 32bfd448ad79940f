// PNG encoding for the skin generator (libpng): a canvas becomes 8-bit RGB when it is fully
// opaque, else RGBA. No time or text chunks, fixed settings, so the same canvas always gives
// the same bytes. Any thread; nothing blocks.
#pragma once

#include <string>

#include "Canvas.h"

namespace skingen {

// `nLevel` is the zlib level, 0 (stored) to 9. False when libpng fails.
bool EncodePng(const Canvas& canvas, int nLevel, std::string& out);

}  // namespace skingen
