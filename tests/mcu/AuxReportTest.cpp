#include <gtest/gtest.h>

#include <string>

#include "McuFixture.h"

using mcutest::Calls;

namespace {

struct AuxCase {
    int vendor, model, series;
    bool on;
    Calls calls;  // empty: this head unit takes no AUX state
};

class AuxReportTest : public mcutest::McuFixture {};

TEST_F(AuxReportTest, SentTheWayTheHeadUnitTakesIt) {
    // clang-format off
    const AuxCase cases[] = {
        {2, 1, 0, true,  {"SendKey 140 0"}},
        {2, 9, 0, false, {"SendKey 139 0"}},
        {2, 5, 7, true,  {"PostAuxOnOff 1", "SendKey 140 0"}},
        {2, 5, 7, false, {"PostAuxOnOff 0", "SendKey 139 0"}},
        {2, 0, 7, true,  {}},
        {2, 10, 0, true, {}},
        {2, -1, 0, true, {}},
        {5, 0, 7, true,  {"SendKey 140 0"}},
        {5, 3, 0, false, {"SendKey 139 0"}},
        {6, 0, 7, true,  {"SendKey 1003 11"}},
        {6, 0, 0, false, {"SendKey 1003 12"}},
        {1, 0, 0, true,  {"PostToAllWindows 49236 140 0"}},
        {1, 4, 7, false, {"PostToAllWindows 49236 139 0"}},
        {0, 1, 0, true,  {}},
        {3, 1, 0, true,  {}},
        {4, 1, 0, true,  {}},
        {7, 1, 0, true,  {}},
        {-1, 1, 0, true, {}},
    };
    // clang-format on
    for (const AuxCase& c : cases) {
        host.state.m_nHuVendor = c.vendor;
        host.state.m_nHuModel = c.model;
        host.state.m_nHuSeries = c.series;
        state.m_nLastAuxSent = -1;
        state.m_bAuxOn = c.on;
        messages.ReportAuxState();
        const std::string what = "vendor " + std::to_string(c.vendor) + " model " +
                                 std::to_string(c.model) + " series " + std::to_string(c.series);
        EXPECT_EQ(host.Take(), c.calls) << what;
        EXPECT_EQ(state.m_nLastAuxSent, c.calls.empty() ? -1 : (c.on ? 1 : 2)) << what;
    }
}

TEST_F(AuxReportTest, OnlyAChangeIsSentAndOnlyASentStateIsRemembered) {
    host.state.m_nHuVendor = 5;
    state.m_bAuxOn = true;
    messages.ReportAuxState();
    messages.ReportAuxState();
    EXPECT_EQ(host.Take(), Calls({"SendKey 140 0"}));

    host.state.m_nHuVendor = 3;  // takes nothing: the off state is not counted as reported
    state.m_bAuxOn = false;
    messages.ReportAuxState();
    EXPECT_EQ(state.m_nLastAuxSent, 1);
    host.state.m_nHuVendor = 5;
    messages.ReportAuxState();
    EXPECT_EQ(host.Take(), Calls({"SendKey 139 0"}));
    EXPECT_EQ(state.m_nLastAuxSent, 2);
}

}  // namespace
