#include "husim/Vocabulary.h"

#include <map>
#include <mutex>

#include "platform/Text.h"
#include "platform/Window.h"

namespace husim {

namespace {

// The two makers' suffixes of the series 5 and 6 message sets.
constexpr char16_t kSuffix5[] = u"/2B0E898A-713D-4748-9243-63CA40EA3B0A";
constexpr char16_t kSuffix6[] = u"/6E1A2913-69CF-455F-B3CE-E03C14DDE39B";

std::vector<std::u16string> BuildNames() {
    std::vector<std::u16string> names;
    for (const char16_t* base :
         {u"WM_START_TRIP_WINDOW", u"WM_HIDE_TRIP_WINDOW", u"WM_END_TRIP_WINDOW", u"WM_TRIP_MSG",
          u"WM_DIC_KEY_PRESSED", u"WM_TAILLIGHT_STATUS"}) {
        const std::u16string name(base);
        names.push_back(name + kSuffix5);
        // The series 6 tail-light name ends in a doubled letter on the head unit, too.
        names.push_back(name + kSuffix6 + (name == u"WM_TAILLIGHT_STATUS" ? u"B" : u""));
        names.push_back(name);
    }
    for (const char16_t* name :
         {u"WM_SH_TRIPSHOW",         u"WM_TRIP_POPUP",        u"WM_TRIP_SPKONOFF",
          u"WM_TRIP_LCDONOFF",       u"WM_TRIP_ILLUMINATION", u"WM_TRIP_AUXONOFF",
          u"TRIP_HR_VOLUP",          u"TRIP_HR_VOLDOWN",      u"TRIP_HR_SEEKUP",
          u"TRIP_HR_SEEKDOWN",       u"TRIP_HR_MODE",         u"TRIP_HR_MUTE",
          u"TRIP_HR_MBD_ADOAUXKEY",  u"WM_MOVE_WINDOW",       u"WM_SET_VDO_TRIP_POS",
          u"WM_VDO_TRIP_MODE_CHAGE", u"WM_VIDEO_STATUS",      u"WM_REARCAM_STATUS",
          u"WM_AUDIO_VOLUME",        u"WM_AUDIO_MUTE",        u"TRIP_MSG_BROADCAST"})
        names.push_back(name);
    return names;
}

struct FixedMeaning {
    plat::UINT number;
    const char* meaning;
};

// Fixed numbers, one a line: what the head unit's applications take them for.
// clang-format off
constexpr FixedMeaning kFixed[] = {
    {15, "WM_PAINT"},
    {74, "WM_COPYDATA"},
    {256, "WM_KEYDOWN"},
    {257, "WM_KEYUP"},
    {1146, "player-key"},
    {1267, "key.series2"},
    {1437, "shown.series1"},
    {1438, "hidden.series1"},
    {1439, "request.series1"},
    {1440, "key.series1"},
    {1524, "shown.series0"},
    {1525, "hidden.series0"},
    {1526, "ended.series0-1"},
    {1527, "request.series0"},
    {1528, "key.series0"},
    {2026, "second-start"},
    {20895, "shown.series2"},
    {20896, "hidden.series2"},
    {20897, "request.series2"},
    {49175, "runapp-mode-1"},
    {49176, "runapp-mode-2"},
    {49236, "key.vendor1"},
};
// clang-format on

struct Registry {
    std::mutex mutex;
    std::map<plat::UINT, std::string> names;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

const std::vector<std::u16string>& MessageNames() {
    static const std::vector<std::u16string> names = BuildNames();
    return names;
}

void RegisterNames() {
    for (const std::u16string& name : MessageNames()) NumberOf(name);
}

plat::UINT NumberOf(std::u16string_view name) {
    const plat::UINT number = plat::RegisterWindowMessage(name);
    if (number != 0) {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        r.names.try_emplace(number, plat::ToUtf8(name));
    }
    return number;
}

std::string NameOf(plat::UINT number) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.names.find(number);
    return it == r.names.end() ? std::string() : it->second;
}

std::string MeaningOf(plat::UINT number) {
    for (const FixedMeaning& f : kFixed)
        if (f.number == number) return f.meaning;
    return {};
}

std::u16string ProcessManagerTitle(int model) {
    switch (model) {
        case 4:
            return u"CONTROLLER";
        case 5:
            return u"MA_SystemManager";
        case 6:
            return u"ProcessManager";
        default:
            return u"MnsProcMgr";
    }
}

const std::vector<std::u16string>& PlayerTitles() {
    static const std::vector<std::u16string> titles = {
        u"TDmbPlayer", u"AudioPlayer", u"MusicPlayer", u"DmbApp", u"MA_DMB", u"MA_MP3", u"DMBAPP"};
    return titles;
}

}  // namespace husim
