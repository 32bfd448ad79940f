// The simulated MCU's trip computer inside each car's crop: the head unit shows only the crop,
// so every page of every car type is drawn within it, its title whole.
#include <gtest/gtest.h>

#include <string>

#include "mcusim/CarCrops.h"
#include "mcusim/PixelFont.h"
#include "mcusim/TripComputer.h"

namespace {

using mcusim::CPagePicture;
using mcusim::DisplayArea;
using mcusim::TripPage;

TEST(PageLayout, CropTableParsesAndKeepsToTheDisplay) {
    EXPECT_EQ(mcusim::InvalidCropRows(), std::vector<std::string>{});
    EXPECT_EQ(mcusim::ShownArea(23), (DisplayArea{52, 8, 247, 55}));
    EXPECT_EQ(mcusim::ShownArea(13), (DisplayArea{5, 14, 314, 117}));
    EXPECT_EQ(mcusim::ShownArea(48), (DisplayArea{53, 0, 319, 104}));  // the crop runs past 320
    EXPECT_EQ(mcusim::ShownArea(17), mcusim::kWholeDisplay);           // no crop: nothing is shown
    EXPECT_EQ(mcusim::ShownArea(-1), mcusim::kWholeDisplay);
}

TEST(PageLayout, TheWholeDisplayHasEveryPartAtItsLargest) {
    for (int page = 0; page < mcusim::kTripPageCount; ++page) {
        const mcusim::PageLayout l = mcusim::LayOutPage(mcusim::kWholeDisplay, TripPage(page));
        EXPECT_EQ(l.titleScale, 2);
        EXPECT_EQ(l.valueScale, 5);
        EXPECT_TRUE(l.bar && l.footer);
    }
}

TEST(PageLayout, EveryPageOfEveryCarIsDrawnInsideItsCropWithItsTitleWhole) {
    mcusim::CTripComputer trip;
    trip.Advance(36000000);  // ten hours: the widest trip time
    for (int type = 0; type <= 70; ++type) {
        const DisplayArea area = mcusim::ShownArea(type);
        for (int page = 0; page < mcusim::kTripPageCount; ++page) {
            SCOPED_TRACE("car " + std::to_string(type) + " page " + std::to_string(page));
            CPagePicture picture;
            trip.Render(picture, TripPage(page), "NAME OF THE CAR ON THE FOOTER", area, true);
            int outside = 0;
            for (int y = 0; y < CPagePicture::kHeight; ++y)
                for (int x = 0; x < CPagePicture::kWidth; ++x)
                    outside += picture.Pixel(x, y) && !area.Contains(x, y);
            EXPECT_EQ(outside, 0);
            // The title alone, where the layout puts it, is all lit in the page.
            const mcusim::PageLayout l = mcusim::LayOutPage(area, TripPage(page));
            CPagePicture title;
            mcusim::DrawText(title, l.x, l.titleY, mcusim::TripPageTitle(TripPage(page)),
                             l.titleScale);
            int missing = 0, lit = 0;
            for (int y = 0; y < CPagePicture::kHeight; ++y) {
                for (int x = 0; x < CPagePicture::kWidth; ++x) {
                    lit += title.Pixel(x, y);
                    missing += title.Pixel(x, y) && !picture.Pixel(x, y);
                }
            }
            EXPECT_GT(lit, 0);
            EXPECT_EQ(missing, 0);
        }
    }
}

}  // namespace
