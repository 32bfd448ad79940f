// A detector table: rows of (car models, byte test), read from the top; the first row whose
// car models match decides, and a car model no row names gets false ("any other"). One small
// evaluator runs every table of the display detectors and the idle rule.
//
// Pure functions over constexpr data and the caller's plane; any thread, with the caller
// holding the plane's mutex. Never blocks or allocates.
#pragma once

#include <span>

#include "mcu/ByteTest.h"
#include "mcu/CarSelect.h"
#include "mcu/ScreenGeometry.h"

namespace mcu {

struct DetectorRow {
    CarSelect select;
    ByteTest test;
};

// The first row for `model`, or nullptr when none names it.
const DetectorRow* FindRow(std::span<const DetectorRow> rows, const CarModel& model);

// The test of the first row for `model` on `shown`; false when no row names the model.
bool RunTable(std::span<const DetectorRow> rows, const CarModel& model, ShownPlane shown);

// Every selector and test of the table was written within the vocabulary.
constexpr bool IsWellFormed(std::span<const DetectorRow> rows) {
    for (const DetectorRow& row : rows)
        if (!row.select.bWellFormed || !row.test.IsWellFormed()) return false;
    return true;
}

}  // namespace mcu
