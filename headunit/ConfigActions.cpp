#include "headunit/ConfigActions.h"

namespace headunit {

namespace {

struct TimerTypeRow {
    int32_t from;
    int32_t to;
};
constexpr TimerTypeRow kTimerTypeSteps[] = {
    {0, 1},
    {1, 2},
    {2, 3},
    {3, 0},
};

}  // namespace

TimerTypeStep CycleTimerType(Config& config, bool hold) {
    if (hold) return {};
    const int32_t current = config.m_nTimerType.load();
    for (const TimerTypeRow& row : kTimerTypeSteps) {
        if (row.from == current) {
            config.m_nTimerType.store(row.to);
            break;
        }
    }
    return {true, config.m_nReset.load() != 0};
}

void ApplySelectedCarType(Config& config, mcu::IByteWriter& writer, plat::WStringView path,
                          ICarTypeApplyHost& host) {
    const int32_t selected = config.m_nSelectedCarType.load();
    config.m_nReset.store(1);
    config.m_nCarType.store(selected);
    mcu::SendSettings(writer, config.m_nCenterKeyType.load(), selected);
    SaveConfig(config, path);
    host.ShowCarTypeSet(selected, config.m_nCarYear.load());
    host.ShowTripWindowForDialog();
}

}  // namespace headunit
