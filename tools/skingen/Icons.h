// Simple vector icons for skin buttons (arrows, seek and track keys, close, clock), drawn
// anti-aliased around a centre point. Any thread; nothing blocks.
#pragma once

#include "Canvas.h"
#include "Shapes.h"

namespace skingen {

enum class Icon { None, Up, Down, SeekBack, SeekForward, Previous, Next, Close, Clock };

// `fSize` is half the icon's extent; `fScale` thickens strokes at the larger resolution.
void DrawIcon(Canvas& c, Icon icon, PointF centre, float fSize, Rgb color, float fScale);

}  // namespace skingen
