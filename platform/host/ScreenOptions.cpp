// The host entry point's options of the screen.
#include <cstdlib>
#include <string>

#include "platform/Screen.h"

namespace plat {

namespace {

bool ParseNumber(const char* text, long low, long high, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *end == '\0' && out >= low && out <= high;
}

}  // namespace

bool IsScreenOption(std::string_view arg) {
    return arg == "--screen-size" || arg == "--screenshot" || arg == "--screenshot-after" ||
           arg == "--screenshot-dir" || arg == "--screenshot-rate";
}

bool ParseScreenOption(std::string_view arg, const char* value, ScreenOptions& options) {
    if (!value || !*value) return false;
    const std::string v = value;
    long n = 0;
    if (arg == "--screen-size") {
        if (v == "800x480")
            options.width = 800, options.height = 480;
        else if (v == "1024x600")
            options.width = 1024, options.height = 600;
        else
            return false;
        return true;
    }
    if (arg == "--screenshot") return options.screenshotFile = v, true;
    if (arg == "--screenshot-dir") return options.screenshotDir = v, true;
    if (arg == "--screenshot-after") {
        if (!ParseNumber(value, 0, 24L * 3600 * 1000, n)) return false;
        options.screenshotAfterMs = uint32_t(n);
        return true;
    }
    if (arg == "--screenshot-rate") {
        if (!ParseNumber(value, 1, 100, n)) return false;
        options.screenshotsPerSecond = int(n);
        return true;
    }
    return false;
}

}  // namespace plat
