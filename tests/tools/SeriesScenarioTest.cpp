// The window-message conversation seen from the head unit, per series 0 to 9: the trip
// program, husim and mcusim as real processes. Each series runs one scenario: start-up (with
// its picture-in-picture notice), auto-hide of the box after 3 s, a key of the car popping it
// up again, the second start bringing it to full screen and its auto-hide, the head unit's own
// requests, and the ended notice at close. The expected messages are written here from the
// head unit's side, independently of the program's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/HeadUnitScenario.h"

namespace {

using namespace std::chrono_literals;
using testsupport::HeadUnitScenario;
using testsupport::HuLine;
using Texts = std::vector<std::string>;

const std::string kProcMgr = "MnsProcMgr ";
const std::string kSuffix5 = "/2B0E898A-713D-4748-9243-63CA40EA3B0A";
const std::string kSuffix6 = "/6E1A2913-69CF-455F-B3CE-E03C14DDE39B";

std::string Params(int64_t w, int64_t l) {
    return " " + std::to_string(w) + " " + std::to_string(l);
}

// What the process manager receives when the trip window says shown / hidden / ended.
Texts Shown(int series, int w, int l) {
    switch (series) {
        case 0:
            return {kProcMgr + "1524" + Params(w, l)};
        case 1:
            return {kProcMgr + "1437" + Params(w, l)};
        case 2:
            return {kProcMgr + "20895 0 0"};
        case 5:
            return {kProcMgr + "WM_START_TRIP_WINDOW" + kSuffix5 + Params(w, l)};
        case 6:
            return {kProcMgr + "WM_START_TRIP_WINDOW" + kSuffix6 + Params(w, l)};
        case 7:
            return {kProcMgr + "WM_TRIP_POPUP 1 1"};
        case 8:
            return {kProcMgr + "WM_START_TRIP_WINDOW" + Params(w, l)};
        case 9:
            return {kProcMgr + "TRIP_MSG_BROADCAST 1000 " + std::to_string(w)};
        default:
            return {};
    }
}

Texts Hidden(int series, int w, int l, bool pip) {
    switch (series) {
        case 0:
            return {kProcMgr + "1525" + Params(w, l)};
        case 1:
            return {kProcMgr + "1438" + Params(w, l)};
        case 2:
            return {kProcMgr + "20896 0 0"};
        case 5:
            return {kProcMgr + "WM_HIDE_TRIP_WINDOW" + kSuffix5 + Params(w, l)};
        case 6:
            return {kProcMgr + "WM_HIDE_TRIP_WINDOW" + kSuffix6 + Params(w, l)};
        case 7:
            if (w == 0 && l == -1) return {};
            return {kProcMgr + "WM_TRIP_POPUP" + Params(pip ? 0 : 1, 0), "GiNi 74 0 0 id=1325"};
        case 8:
            return {kProcMgr + "WM_HIDE_TRIP_WINDOW" + Params(w, l)};
        case 9:
            return {kProcMgr + "TRIP_MSG_BROADCAST 1001 " + std::to_string(w)};
        default:
            return {};
    }
}

Texts Ended(int series) {
    switch (series) {
        case 0:
        case 1:
            return {kProcMgr + "1526 0 0"};
        case 5:
            return {kProcMgr + "WM_END_TRIP_WINDOW" + kSuffix5 + " 0 0"};
        case 6:
            return {kProcMgr + "WM_END_TRIP_WINDOW" + kSuffix6 + " 0 0"};
        case 8:
            return {kProcMgr + "WM_END_TRIP_WINDOW 0 0"};
        case 9:
            return {kProcMgr + "TRIP_MSG_BROADCAST 1002 0"};
        default:
            return {};
    }
}

Texts Join(std::initializer_list<Texts> parts) {
    Texts out;
    for (const Texts& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The "GiNi" state after every hide: 1325 on series 7, 1326 elsewhere.
Texts GiniHidden(int series) {
    return {series == 7 ? "GiNi 74 0 0 id=1325" : "GiNi 74 0 0 id=1326"};
}
// Picture-in-picture shown (the start-up box, and a key popping it up).
Texts PipPopup(int series) {
    return series == 7 ? Texts{kProcMgr + "WM_TRIP_POPUP 0 1"} : Texts{};
}
// Hidden by auto-hide or a request: the hide notice with the "GiNi" state.
Texts HiddenByHide(int series) {
    return testsupport::ByChannel(Join({Hidden(series, 1, -1, false), GiniHidden(series)}));
}

class SeriesScenario : public ::testing::TestWithParam<int> {
protected:
    // Waits until `expected` more lines arrived after `from` (and a little longer, so that a
    // line too many is seen too), then returns them.
    Texts Next(size_t& from, const Texts& expected, std::chrono::milliseconds bound = 8s) {
        if (expected.empty())  // series 3 and 4 say nothing: look for a while
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(bound, 1s));
        else
            m_hu.WaitForCount(from + expected.size(), bound);
        std::this_thread::sleep_for(300ms);
        Texts got = m_hu.Texts(from);
        from += got.size();
        return testsupport::ByChannel(got);
    }
    // The time between two received lines' arrival.
    int64_t MsBetween(size_t a, size_t b) {
        const auto lines = m_hu.Received();
        return a < lines.size() && b < lines.size() ? lines[b].ms - lines[a].ms : -1;
    }

    HeadUnitScenario m_hu;
};

TEST_P(SeriesScenario, StartPopupAutoHideSecondStartRequestsAndEnd) {
    const int series = GetParam();
    testsupport::ScenarioSetup setup;
    setup.series = series;
    // Vendor 0, model 0, series 0 is PRODUCT_TYPE 0: found through the maker's registry key.
    setup.registryDetection = series == 0;
    // The car presses a key (status 0) 4.5 s after the start command, while the box that came
    // up at start-up has hidden itself (3 s).
    setup.mcuScript = "wait 4500\nstatus 0\n";
    ASSERT_TRUE(m_hu.Start(setup)) << m_hu.TripLog();
    size_t at = 0;

    // Start-up: the box shows; its notice reaches the process manager, not a lost handle 0.
    const Texts startUp = Join({PipPopup(series), Hidden(series, 0, -1, true)});
    EXPECT_EQ(Next(at, startUp, 3s), startUp);

    // Auto-hide of the box 3 s later.
    const Texts hidden = HiddenByHide(series);
    const size_t hideAt = at;
    EXPECT_EQ(Next(at, hidden), hidden);

    // The car's key pops the box up; it hides itself 3 s later again.
    const Texts popup = Join({PipPopup(series), Shown(series, 0, -1)});
    const size_t popupAt = at;
    EXPECT_EQ(Next(at, popup), popup);
    EXPECT_EQ(Next(at, hidden), hidden);
    if (!popup.empty() && !hidden.empty()) {
        EXPECT_NEAR(double(MsBetween(popupAt, popupAt + popup.size())), 3000.0, 600.0);
        EXPECT_GT(MsBetween(hideAt, popupAt), 500);
    }

    // A second start brings the window up full screen; auto-hide of the full view sends the
    // hidden notice twice (once from the hide, once for the full view going away).
    EXPECT_EQ(m_hu.StartSecondCopy(), 1);
    const Texts full = Shown(series, 1, -1);
    EXPECT_EQ(Next(at, full), full);
    const Texts fullHidden =
        testsupport::ByChannel(Join({HiddenByHide(series), Hidden(series, 1, -1, false)}));
    EXPECT_EQ(Next(at, fullHidden), fullHidden);

    // The head unit's requests of this series.
    const bool hasToggle = series <= 2 || (series >= 6 && series <= 8);
    if (hasToggle) {
        m_hu.Command("toggle");
        EXPECT_EQ(Next(at, full), full) << "toggle from hidden";
        m_hu.Command("toggle");
        EXPECT_EQ(Next(at, hidden), hidden) << "toggle from full";
    }
    if (series == 5) {
        m_hu.Command("show");
        EXPECT_EQ(Next(at, full), full) << "show";
    }
    if (series == 0) {  // 1527 (11, 0): the box at its place
        m_hu.Command("pip");
        const Texts box = Hidden(series, 0, -1, true);
        EXPECT_EQ(Next(at, box), box) << "pip";
    }
    // Hiding works on a hidden window too and says so again: 1527 (10, x) on every series,
    // 20897 (1, 0) on series 2.
    m_hu.Command("hide");
    EXPECT_EQ(Next(at, hidden), hidden) << "hide";

    // Closing the program: the ended notice.
    ASSERT_TRUE(m_hu.StopTrip());
    const Texts ended = Ended(series);
    EXPECT_EQ(Next(at, ended, 3s), ended);
}

INSTANTIATE_TEST_SUITE_P(Series, SeriesScenario, ::testing::Range(0, 10),
                         [](const auto& p) { return "Series" + std::to_string(p.param); });

}  // namespace
