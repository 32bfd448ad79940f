// The 39 message names and the fixed numbers of series 0, 1 and 2.
#include "headunit/MessageVocabulary.h"

#include <array>
#include <atomic>
#include <mutex>

#include "platform/Trace.h"
#include "platform/Window.h"

namespace headunit {

namespace {

// One row per name, in row order. The doubled B that ends row 12 and the CHAGE of row 28 are
// part of the names the head unit registers.
constexpr std::array<plat::WStringView, kMessageNameCount> kNames = {
    u"WM_START_TRIP_WINDOW/2B0E898A-713D-4748-9243-63CA40EA3B0A",  // 1
    u"WM_HIDE_TRIP_WINDOW/2B0E898A-713D-4748-9243-63CA40EA3B0A",   // 2
    u"WM_END_TRIP_WINDOW/2B0E898A-713D-4748-9243-63CA40EA3B0A",    // 3
    u"WM_TRIP_MSG/2B0E898A-713D-4748-9243-63CA40EA3B0A",           // 4
    u"WM_DIC_KEY_PRESSED/2B0E898A-713D-4748-9243-63CA40EA3B0A",    // 5
    u"WM_TAILLIGHT_STATUS/2B0E898A-713D-4748-9243-63CA40EA3B0A",   // 6
    u"WM_START_TRIP_WINDOW/6E1A2913-69CF-455F-B3CE-E03C14DDE39B",  // 7
    u"WM_HIDE_TRIP_WINDOW/6E1A2913-69CF-455F-B3CE-E03C14DDE39B",   // 8
    u"WM_END_TRIP_WINDOW/6E1A2913-69CF-455F-B3CE-E03C14DDE39B",    // 9
    u"WM_TRIP_MSG/6E1A2913-69CF-455F-B3CE-E03C14DDE39B",           // 10
    u"WM_DIC_KEY_PRESSED/6E1A2913-69CF-455F-B3CE-E03C14DDE39B",    // 11
    u"WM_TAILLIGHT_STATUS/6E1A2913-69CF-455F-B3CE-E03C14DDE39BB",  // 12
    u"WM_SH_TRIPSHOW",                                             // 13
    u"WM_TRIP_POPUP",                                              // 14
    u"WM_TRIP_SPKONOFF",                                           // 15
    u"WM_TRIP_LCDONOFF",                                           // 16
    u"WM_TRIP_ILLUMINATION",                                       // 17
    u"WM_TRIP_AUXONOFF",                                           // 18
    u"TRIP_HR_VOLUP",                                              // 19
    u"TRIP_HR_VOLDOWN",                                            // 20
    u"TRIP_HR_SEEKUP",                                             // 21
    u"TRIP_HR_SEEKDOWN",                                           // 22
    u"TRIP_HR_MODE",                                               // 23
    u"TRIP_HR_MUTE",                                               // 24
    u"TRIP_HR_MBD_ADOAUXKEY",                                      // 25
    u"WM_MOVE_WINDOW",                                             // 26
    u"WM_SET_VDO_TRIP_POS",                                        // 27
    u"WM_VDO_TRIP_MODE_CHAGE",                                     // 28
    u"WM_VIDEO_STATUS",                                            // 29
    u"WM_REARCAM_STATUS",                                          // 30
    u"WM_AUDIO_VOLUME",                                            // 31
    u"WM_AUDIO_MUTE",                                              // 32
    u"WM_START_TRIP_WINDOW",                                       // 33
    u"WM_HIDE_TRIP_WINDOW",                                        // 34
    u"WM_END_TRIP_WINDOW",                                         // 35
    u"WM_TRIP_MSG",                                                // 36
    u"WM_DIC_KEY_PRESSED",                                         // 37
    u"WM_TAILLIGHT_STATUS",                                        // 38
    u"TRIP_MSG_BROADCAST",                                         // 39
};

// Series, shown, hidden, ended, key, request received.
constexpr FixedSeriesMessages kFixed[] = {
    {0, 1524, 1525, 1526, 1528, 1527},
    {1, 1437, 1438, 1526, 1440, 1439},
    {2, 20895, 20896, 0, 1267, 20897},
};

std::array<std::atomic<plat::UINT>, kMessageNameCount> g_numbers{};
std::once_flag g_registerOnce;
std::atomic<bool> g_bAllRegistered{false};

bool InRange(int name) {
    return name >= 1 && name <= kMessageNameCount;
}

void RegisterAll() {
    bool all = true;
    for (size_t i = 0; i < kNames.size(); ++i) {
        const plat::UINT number = plat::RegisterWindowMessage(kNames[i]);
        if (!number) {
            plat::TraceF("cannot register message name %zu", i + 1);
            all = false;
        }
        g_numbers[i] = number;
    }
    g_bAllRegistered = all;
}

}  // namespace

std::span<const plat::WStringView> MessageNames() {
    return kNames;
}

plat::WStringView MessageNameText(int name) {
    return InRange(name) ? kNames[size_t(name - 1)] : plat::WStringView{};
}

bool RegisterMessageVocabulary() {
    std::call_once(g_registerOnce, RegisterAll);
    return g_bAllRegistered;
}

plat::UINT RegisteredMessage(int name) {
    return InRange(name) ? g_numbers[size_t(name - 1)].load() : 0;
}

const FixedSeriesMessages* FindFixedSeriesMessages(int32_t series) {
    for (const FixedSeriesMessages& row : kFixed)
        if (row.nSeries == series) return &row;
    return nullptr;
}

}  // namespace headunit
