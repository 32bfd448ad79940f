// Which part of the car's display the head unit shows, per car type: the head unit enlarges a
// crop of the 320 x 120 picture into its skin, and shows nothing outside it, so the simulator
// lays its trip computer out inside the crop of the car it plays. Written from the description
// of the head unit's screen, one row per crop; the head unit's own table is not used.
//
// Pure functions over a constant table; callable from any thread.
#pragma once

#include <string>
#include <vector>

#include "mcusim/PagePicture.h"

namespace mcusim {

// Pixels of the display, edges included.
struct DisplayArea {
    int left = 0, top = 0, right = CPagePicture::kWidth - 1, bottom = CPagePicture::kHeight - 1;

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool operator==(const DisplayArea&) const = default;
};

constexpr DisplayArea kWholeDisplay{};

// The part of the display the head unit shows for the car type, within the display; the whole
// display for a car type whose crop is empty (the head unit shows nothing of it then).
DisplayArea ShownArea(int carType);

// The rows of the table that do not parse (their car-type text); empty when all are sound.
std::vector<std::string> InvalidCropRows();

}  // namespace mcusim
