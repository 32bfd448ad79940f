// The shown, hidden and ended notifications in the wire form of every series, and the state
// message to "GiNi": what would leave the process for given caller values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headunit/MessageVocabulary.h"
#include "headunit/Notifications.h"
#include "support/RecordingVisibilityHost.h"

namespace {

using headunit::NotifyTripEnded;
using headunit::NotifyTripHidden;
using headunit::NotifyTripShown;
using testsupport::RecordingVisibilityHost;
using Lines = std::vector<std::string>;

class NotificationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(headunit::RegisterMessageVocabulary()); }
    RecordingVisibilityHost host;
};

enum class Kind { kShown, kHidden, kEnded };

struct Case {
    Kind kind;
    int32_t series;
    int w, l;
    Lines sent;
};

// The caller's (1, -1) and (0, 1) in every series, the forms that ignore them, and series
// that send nothing.
const Case kCases[] = {
    {Kind::kShown, 0, 1, -1, {"Post 1524 1 -1"}},
    {Kind::kShown, 1, 0, 1, {"Post 1437 0 1"}},
    {Kind::kShown, 2, 1, -1, {"Post 20895 0 0"}},
    {Kind::kShown, 3, 1, -1, {}},
    {Kind::kShown, 4, 1, -1, {}},
    {Kind::kShown,
     5,
     1,
     -1,
     {"Post WM_START_TRIP_WINDOW/2B0E898A-713D-4748-9243-63CA40EA3B0A 1 -1"}},
    {Kind::kShown, 6, 0, 1, {"Post WM_START_TRIP_WINDOW/6E1A2913-69CF-455F-B3CE-E03C14DDE39B 0 1"}},
    {Kind::kShown, 7, 0, -1, {"Post WM_TRIP_POPUP 1 1"}},
    {Kind::kShown, 8, 1, -1, {"Post WM_START_TRIP_WINDOW 1 -1"}},
    {Kind::kShown, 9, 0, 1, {"Post TRIP_MSG_BROADCAST 1000 0"}},
    {Kind::kShown, -1, 1, -1, {}},
    {Kind::kShown, 10, 1, -1, {}},

    {Kind::kHidden, 0, 1, -1, {"Post 1525 1 -1"}},
    {Kind::kHidden, 1, 0, -1, {"Post 1438 0 -1"}},
    {Kind::kHidden, 2, 1, -1, {"Post 20896 0 0"}},
    {Kind::kHidden, 3, 1, -1, {}},
    {Kind::kHidden, 4, 0, -1, {}},
    {Kind::kHidden,
     5,
     1,
     -1,
     {"Post WM_HIDE_TRIP_WINDOW/2B0E898A-713D-4748-9243-63CA40EA3B0A 1 -1"}},
    {Kind::kHidden,
     6,
     1,
     -1,
     {"Post WM_HIDE_TRIP_WINDOW/6E1A2913-69CF-455F-B3CE-E03C14DDE39B 1 -1"}},
    {Kind::kHidden, 8, 0, -1, {"Post WM_HIDE_TRIP_WINDOW 0 -1"}},
    {Kind::kHidden, 9, 1, -1, {"Post TRIP_MSG_BROADCAST 1001 1"}},
    {Kind::kHidden, 11, 1, -1, {}},

    {Kind::kEnded, 0, 0, 0, {"Post 1526 0 0"}},
    {Kind::kEnded, 1, 0, 0, {"Post 1526 0 0"}},
    {Kind::kEnded, 2, 0, 0, {}},
    {Kind::kEnded, 3, 0, 0, {}},
    {Kind::kEnded, 4, 0, 0, {}},
    {Kind::kEnded, 5, 0, 0, {"Post WM_END_TRIP_WINDOW/2B0E898A-713D-4748-9243-63CA40EA3B0A 0 0"}},
    {Kind::kEnded, 6, 0, 0, {"Post WM_END_TRIP_WINDOW/6E1A2913-69CF-455F-B3CE-E03C14DDE39B 0 0"}},
    {Kind::kEnded, 7, 0, 0, {}},
    {Kind::kEnded, 8, 0, 0, {"Post WM_END_TRIP_WINDOW 0 0"}},
    {Kind::kEnded, 9, 1, 1, {"Post TRIP_MSG_BROADCAST 1002 0"}},
    {Kind::kEnded, -5, 0, 0, {}},
};

TEST_F(NotificationsTest, EachSeriesSendsItsOwnForm) {
    host.m_bGiniExists = true;  // only series 7's hidden form may talk to it
    for (const Case& c : kCases) {
        switch (c.kind) {
            case Kind::kShown:
                NotifyTripShown(host, c.series, c.w, c.l);
                break;
            case Kind::kHidden:
                NotifyTripHidden(host, c.series, false, c.w, c.l);
                break;
            case Kind::kEnded:
                NotifyTripEnded(host, c.series, c.w, c.l);
                break;
        }
        EXPECT_EQ(host.Take(), c.sent) << "kind " << int(c.kind) << " series " << c.series;
    }
}

TEST_F(NotificationsTest, SeriesSevenHiddenDependsOnThePictureInPictureFlag) {
    const struct {
        bool bPip, bGini;
        int w, l;
        Lines sent;
    } kSeven[] = {
        {false, true, 1, -1, {"Post WM_TRIP_POPUP 1 0", "Gini 1325"}},
        {true, true, 1, -1, {"Post WM_TRIP_POPUP 0 0", "Gini 1325"}},
        {false, false, 0, 1, {"Post WM_TRIP_POPUP 1 0"}},
        // Picture-in-picture taking over: its pop-up message already told the head unit.
        {true, true, 0, -1, {}},
        {false, true, 0, -1, {}},
    };
    for (const auto& c : kSeven) {
        host.m_bGiniExists = c.bGini;
        NotifyTripHidden(host, 7, c.bPip, c.w, c.l);
        EXPECT_EQ(host.Take(), c.sent) << c.bPip << c.bGini << " " << c.w << " " << c.l;
    }
}

TEST_F(NotificationsTest, GiniStateGoesOnlyToAnExistingWindow) {
    headunit::SendGiniState(host, 1326);
    EXPECT_EQ(host.Take(), Lines{});
    host.m_bGiniExists = true;
    headunit::SendGiniState(host, 1326);
    EXPECT_EQ(host.Take(), Lines{"Gini 1326"});
}

}  // namespace
