// The head unit's side of the window-message vocabulary, written from the protocol's
// description and kept apart from the trip program's own tables, so the two can disagree.
//
// Names are registered with the desktop's message-name registry at start-up, so that a
// received number can be written back as its name; fixed numbers carry a short meaning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace husim {

// Every registered name the trip program and the head unit exchange, in no particular order.
const std::vector<std::u16string>& MessageNames();

// Registers every name; call once after the host backend started.
void RegisterNames();
// The registered number of `name` (registering it when needed), 0 on failure.
plat::UINT NumberOf(std::u16string_view name);
// The name of a registered number this program knows, or empty.
std::string NameOf(plat::UINT number);
// The fixed meaning of a fixed number (key, notification, window-system message), or empty.
std::string MeaningOf(plat::UINT number);

// The title of the process-manager window the trip program looks for on a model.
std::u16string ProcessManagerTitle(int model);

// The media player windows of the key routing, and the other applications found by title.
const std::vector<std::u16string>& PlayerTitles();
constexpr char16_t kGiniTitle[] = u"GiNi";
constexpr char16_t kRunAppTitle[] = u"RunApp";
constexpr char16_t kTripTitle[] = u"TRIP";

}  // namespace husim
