#include "mcu/AuxReport.h"

#include <climits>

namespace mcu {

namespace {

constexpr plat::UINT kMsgVendor1Key = 49236;  // 0xC054, vendor 1's key message

enum class AuxVia { kSendKey, kAllWindows };

struct AuxKey {
    int32_t key, param;
};

// One row per vendor; a vendor or model outside every row sends nothing.
struct AuxRoute {
    int32_t vendor;
    int32_t modelFirst, modelLast;  // head-unit model codes the row is for
    bool bSeries7Notice;            // series 7 first posts "WM_TRIP_AUXONOFF"
    AuxVia via;
    AuxKey on, off;
};

// clang-format off
constexpr AuxRoute kAuxRoutes[] = {
    {2, 1,       9,       true,  AuxVia::kSendKey,    {140, 0},   {139, 0}},
    {5, INT_MIN, INT_MAX, false, AuxVia::kSendKey,    {140, 0},   {139, 0}},
    {6, INT_MIN, INT_MAX, false, AuxVia::kSendKey,    {1003, 11}, {1003, 12}},
    {1, INT_MIN, INT_MAX, false, AuxVia::kAllWindows, {140, 0},   {139, 0}},
};
// clang-format on

constexpr int32_t kSeriesWithAuxNotice = 7;

const AuxRoute* FindRoute(const McuHostState& state) {
    for (const AuxRoute& route : kAuxRoutes)
        if (route.vendor == state.m_nHuVendor && state.m_nHuModel >= route.modelFirst &&
            state.m_nHuModel <= route.modelLast)
            return &route;
    return nullptr;
}

}  // namespace

bool SendAuxState(IMcuHost& host, const McuHostState& state, bool bOn) {
    const AuxRoute* route = FindRoute(state);
    if (route == nullptr) return false;
    const AuxKey key = bOn ? route->on : route->off;
    if (route->bSeries7Notice && state.m_nHuSeries == kSeriesWithAuxNotice) host.PostAuxOnOff(bOn);
    if (route->via == AuxVia::kSendKey)
        host.RequestSendKey(key.key, key.param);
    else
        host.PostToAllWindows(kMsgVendor1Key, plat::WPARAM(key.key), plat::LPARAM(key.param));
    return true;
}

}  // namespace mcu
