// The display marks of the simulated MCU against the head unit's own detectors, for every car
// type, model year and MCU type: a mark that is on is seen by its detector, and a mark that is
// off is seen by none, whatever the trip computer happens to draw under it.
#include <gtest/gtest.h>

#include "mcu/Detectors.h"
#include "mcusim/Fingerprints.h"
#include "mcusim/TripComputer.h"

namespace {

using mcusim::CPagePicture;
using mcusim::DisplayMarks;
using mcusim::Mark;

struct Seen {
    bool popup, media, aux, idle;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "popup " << s.popup << " media " << s.media << " aux " << s.aux << " idle "
              << s.idle;
}

Seen Detect(const mcusim::CarModel& car, const CPagePicture& picture) {
    const mcu::CarModel model{car.carType, car.carYear, car.mcuType};
    const mcu::ShownPlane plane(picture.Data(), mcu::kPlaneBytes);
    return {mcu::DetectPopup(model, plane), mcu::DetectMediaScreen(model, plane),
            mcu::DetectAux(model, plane), mcu::IdleByRule(model, plane, false)};
}

// A page of the trip computer after some driving, laid out in the car's crop, with the marks
// drawn over it.
CPagePicture Draw(const mcusim::CarModel& car, mcusim::TripPage page, const DisplayMarks& marks) {
    static const mcusim::CTripComputer trip = [] {
        mcusim::CTripComputer t;
        t.Advance(1234567);
        return t;
    }();
    CPagePicture picture;
    trip.Render(picture, page, "ALL NEW CARENS", mcusim::ShownArea(car.carType), marks.aux);
    mcusim::ApplyMarks(picture, car, marks);
    return picture;
}

TEST(MarksTest, EveryRowOfTheTablesParses) {
    EXPECT_EQ(mcusim::InvalidMarkRows(), std::vector<std::string>{});
}

TEST(MarksTest, EachMarkIsSeenByItsDetectorAloneAndNoneWhenOff) {
    const struct {
        Mark mark;
        DisplayMarks marks;
    } singles[] = {
        {Mark::kPopup, {true, false, false, false}},
        {Mark::kMedia, {false, true, false, false}},
        {Mark::kAux, {false, false, true, false}},
        {Mark::kIdle, {false, false, false, true}},
    };
    for (int type = 0; type <= 70; ++type) {
        for (int year = 0; year <= 8; ++year) {
            for (int mcuType = 0; mcuType <= 1; ++mcuType) {
                const mcusim::CarModel car{type, year, mcuType};
                for (int page = 0; page < mcusim::kTripPageCount; ++page) {
                    SCOPED_TRACE("car " + std::to_string(type) + " year " + std::to_string(year) +
                                 " mcu " + std::to_string(mcuType) + " page " +
                                 std::to_string(page));
                    const auto p = mcusim::TripPage(page);
                    ASSERT_EQ(Detect(car, Draw(car, p, {})), (Seen{false, false, false, false}));
                    for (const auto& s : singles) {
                        const bool has = mcusim::HasMark(car, s.mark);
                        const Seen expected{
                            s.mark == Mark::kPopup && has, s.mark == Mark::kMedia && has,
                            s.mark == Mark::kAux && has, s.mark == Mark::kIdle && has};
                        ASSERT_EQ(Detect(car, Draw(car, p, s.marks)), expected)
                            << mcusim::MarkName(s.mark);
                    }
                }
            }
        }
    }
}

TEST(MarksTest, TheCarsTheHeadUnitKnowsHaveTheirMarks) {
    // Spot checks that the tables reach the cars they should: a car type without any row is
    // only right if the head unit has none for it either, which the sweep above cannot tell.
    const struct {
        mcusim::CarModel car;
        Mark mark;
        bool has;
    } cases[] = {
        {{2, 0, 0}, Mark::kPopup, true},   {{3, 0, 0}, Mark::kPopup, false},
        {{22, 0, 0}, Mark::kPopup, false}, {{22, 6, 0}, Mark::kPopup, true},
        {{7, 2, 0}, Mark::kMedia, true},   {{10, 0, 0}, Mark::kMedia, true},
        {{22, 9, 0}, Mark::kAux, true},    {{60, 0, 0}, Mark::kAux, false},
        {{5, 2, 0}, Mark::kIdle, true},    {{5, 1, 0}, Mark::kIdle, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mcusim::HasMark(c.car, c.mark), c.has)
            << c.car.carType << "/" << c.car.carYear << " " << mcusim::MarkName(c.mark);
}

}  // namespace
