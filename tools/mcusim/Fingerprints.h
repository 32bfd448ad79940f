// Where the head unit looks for the car's display states, per car type, model year and MCU
// type: the pop-up mark (the window pops up as picture-in-picture), the media screen (it stays
// up), the AUX mark (the car plays its AUX input) and the idle look (the display shows nothing
// of interest, for the car types that tell idle from the picture). The simulator stamps these
// bytes into its picture to make a state show, and clears them to make it go away.
//
// The tables are written in the receiver's own notation, one row per line: offsets = values,
// alternatives separated by '|'. The first alternative is the one stamped; while a state is
// off, every alternative of its row is broken where the drawn picture happens to hold it, so
// the trip computer's text cannot raise a state by accident. Rows are searched in order, the
// first row whose car type, year and MCU type match applies.
//
// Pure functions over constant tables (parsed once, thread-safe); nothing blocks.
#pragma once

#include <string>
#include <vector>

#include "mcusim/PagePicture.h"

namespace mcusim {

enum class Mark { kPopup, kMedia, kAux, kIdle };

struct CarModel {
    int carType = 0;
    int carYear = 0;
    int mcuType = 0;
};

struct DisplayMarks {
    bool popup = false;
    bool media = false;
    bool aux = false;
    bool idle = false;
};

struct Stamp {
    int offset = 0;  // page * 320 + column
    uint8_t value = 0;
    bool operator==(const Stamp&) const = default;
};

// The bytes that show the state for this car; empty when the car has no such mark.
std::vector<Stamp> MarkOnStamps(const CarModel& car, Mark mark);
bool HasMark(const CarModel& car, Mark mark);

// Writes every mark of the car into the picture: first the states that are off are broken,
// then the idle or busy look is drawn, then the states that are on, so a state that is on
// wins over the idle look.
void ApplyMarks(CPagePicture& picture, const CarModel& car, const DisplayMarks& marks);

// Car types whose screen frames carry the AUX state in the version byte (non-zero: AUX on).
bool AuxInVersionByte(int carType);

// The rows of the tables that do not parse (their pattern text); empty when all are sound.
std::vector<std::string> InvalidMarkRows();

const char* MarkName(Mark mark);

}  // namespace mcusim
