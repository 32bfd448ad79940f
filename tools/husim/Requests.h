// The head unit's requests to the trip window, by series (and by the navigation mode where
// the trip program listens differently): one verb names the same wish on every head unit.
#pragma once

#include <optional>
#include <string>

#include "platform/Types.h"

namespace husim {

struct Request {
    std::u16string message;  // registered name, or empty for a fixed number
    plat::UINT number = 0;   // the fixed number when `message` is empty
    plat::WPARAM w = 0;
    plat::LPARAM l = 0;
    bool broadcast = false;  // to every top-level window instead of the window "TRIP"
};

// `verb` is toggle, show, hide or pip. Nothing when the head unit has no such request.
std::optional<Request> RequestFor(const std::string& verb, int series, int forNavi);

}  // namespace husim
