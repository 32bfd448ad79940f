#include "husim/Requests.h"

namespace husim {

namespace {

constexpr char16_t kRequest5[] = u"WM_TRIP_MSG/2B0E898A-713D-4748-9243-63CA40EA3B0A";
constexpr char16_t kRequest6[] = u"WM_TRIP_MSG/6E1A2913-69CF-455F-B3CE-E03C14DDE39B";

Request Fixed(plat::UINT number, plat::WPARAM w, plat::LPARAM l) {
    return {u"", number, w, l, false};
}
Request Named(const char16_t* name, plat::WPARAM w, plat::LPARAM l, bool broadcast = false) {
    return {name, 0, w, l, broadcast};
}

std::optional<Request> Toggle(int series, int forNavi) {
    if (forNavi == 50) return Named(u"WM_TRIP_MSG", 11, 1);
    switch (series) {
        case 0:
            return Fixed(1527, 11, 1);
        case 1:
            return Fixed(1439, 11, 0);
        case 2:
            return Fixed(20897, 1, 1);
        case 6:
            return Named(kRequest6, 11, 0);
        case 7:
            return Named(u"WM_SH_TRIPSHOW", 1, 0);
        case 8:
            return Named(u"WM_TRIP_MSG", 11, 0);
        default:
            return std::nullopt;
    }
}

std::optional<Request> Show(int series, int forNavi) {
    if (forNavi == 10) return Named(u"TRIP_MSG_BROADCAST", 2001, 0, true);
    if (series == 5) return Named(kRequest5, 11, 0);
    return std::nullopt;
}

std::optional<Request> Hide(int series, int forNavi) {
    if (forNavi == 10) return Named(u"TRIP_MSG_BROADCAST", 2000, 0, true);
    if (forNavi == 50) return Named(u"WM_TRIP_MSG", 10, 0);
    if (series == 2) return Fixed(20897, 1, 0);
    return Fixed(1527, 10, 0);
}

std::optional<Request> Pip(int series, int forNavi) {
    if (forNavi == 50) return Named(u"WM_TRIP_MSG", 11, 2);
    if (series == 0) return Fixed(1527, 11, 0);
    return std::nullopt;
}

}  // namespace

std::optional<Request> RequestFor(const std::string& verb, int series, int forNavi) {
    if (verb == "toggle") return Toggle(series, forNavi);
    if (verb == "show") return Show(series, forNavi);
    if (verb == "hide") return Hide(series, forNavi);
    if (verb == "pip") return Pip(series, forNavi);
    return std::nullopt;
}

}  // namespace husim
