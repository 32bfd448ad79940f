// The car name table: the display name of a car type code and its model-year variant, as the
// status dialog shows it. Constant data; any thread may call, nothing blocks.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace statusdlg {

// The name shown for codes without a row (and for code 65 with an unlisted year).
inline constexpr const char* kAnyOtherCarName = "New Audio";

// A new wide text. Any integer is accepted: codes and years outside the table give the
// "any other" name or the row's default name, never an index outside the table. Leading and
// trailing blanks belong to the names.
plat::WString CarTypeName(int32_t carType, int32_t carYear);

}  // namespace statusdlg
