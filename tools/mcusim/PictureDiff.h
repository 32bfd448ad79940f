// The parts of the display that changed between what the head unit holds and what the MCU now
// shows, as a few rectangles to send as screen frames. Each rectangle is tight (every one of
// its four edges holds a changed byte), rectangles never share a byte, and together they hold
// every changed byte. Neighbouring rectangles are merged while one frame costs less than two
// (a frame carries a header and markers besides its bytes), and merged further until no more
// than `maxRects` remain; `maxRects` 1 gives the bounding rectangle of all changes.
//
// Pure function; callable from any thread; nothing blocks.
#pragma once

#include <vector>

#include "mcusim/PagePicture.h"

namespace mcusim {

std::vector<PageRect> DiffRects(const CPagePicture& before, const CPagePicture& after,
                                int maxRects);

}  // namespace mcusim
