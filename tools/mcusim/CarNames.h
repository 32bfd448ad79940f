// The display names of the car types, as the head unit's status dialog shows them (UTF-8 here;
// some are Korean), for the simulator's log and the footer of its display.
//
// Pure functions over a constant table; callable from any thread.
#pragma once

#include <string>

namespace mcusim {

// The name of a car type and model-year variant; "New Audio" for types without a name.
std::string CarName(int carType, int carYear);
// A name the display's pixel font can draw: the car name without its surrounding blanks when
// the font has every character of it, else "CAR <type>".
std::string CarDisplayName(int carType, int carYear);

}  // namespace mcusim
