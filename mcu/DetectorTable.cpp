#include "mcu/DetectorTable.h"

namespace mcu {

const DetectorRow* FindRow(std::span<const DetectorRow> rows, const CarModel& model) {
    for (const DetectorRow& row : rows)
        if (row.select.Matches(model)) return &row;
    return nullptr;
}

bool RunTable(std::span<const DetectorRow> rows, const CarModel& model, ShownPlane shown) {
    const DetectorRow* row = FindRow(rows, model);
    return row != nullptr && row->test.Passes(shown);
}

}  // namespace mcu
