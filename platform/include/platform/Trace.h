// The debug trace: diagnostic lines in English for developers, never shown to the user.
// Each call writes one line followed by CR LF to the debug output (stderr, and the log file
// when one is configured). A text that already ends in a line break (some of the target's
// trace texts carry their own "\n") ends there, without a second, empty line; the sink gets
// the text as traced. Thread-safe; lines from different threads never interleave.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace plat {

void Trace(std::string_view line);
void TraceF(const char* format, ...) PLAT_FORMAT_ATTR(1, 2);

// Where trace lines go. The default writes to stderr. Tests install a capture.
struct TraceConfig {
    bool toStderr = true;
    std::string logFile;  // host path; empty for none
};
void ConfigureTrace(const TraceConfig& config);

// An extra receiver of every line (without the CR LF), for tests. Returns the previous one.
using TraceSink = std::function<void(std::string_view)>;
TraceSink SetTraceSink(TraceSink sink);

}  // namespace plat
