// CTripComputer: the car's trip computer as the simulated MCU shows it. A small driving model
// (speed varies smoothly, fuel is burnt by time and speed) gives the values of four pages:
// average fuel economy, distance to empty, trip time and average speed. Render draws one page
// into the page picture, inside the part of the display the head unit shows of the car: a
// title, the value in large digits with its unit, a bar of the current speed and a footer with
// the car's name and the page number; in a small area the parts shrink, and the bar and the
// footer are left out, rather than be cut off at its edge.
//
// A plain object used by one thread; nothing blocks. The model only moves in Advance, so a
// test gets the same pictures for the same steps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mcusim/CarCrops.h"
#include "mcusim/PagePicture.h"

namespace mcusim {

enum class TripPage { kFuelEconomy, kDistanceToEmpty, kTripTime, kAverageSpeed };
constexpr int kTripPageCount = 4;

// Script name of a page ("fuel", "range", "time", "speed") and back.
const char* TripPageName(TripPage page);
bool TripPageFromName(std::string_view name, TripPage& page);
TripPage StepPage(TripPage page, int delta);

// Where the parts of a page go inside an area: text scales, the top rows of the parts and
// whether the speed bar and the footer are drawn.
struct PageLayout {
    int titleScale = 2, valueScale = 5;
    bool bar = true, footer = true;
    int x = 0;  // left edge of the title and the footer text
    int titleY = 0, ruleY = 0, valueX = 0, valueY = 0, barY = 0, footerRuleY = 0, footerY = 0;
    int bottom = 0;  // the last row the page draws
};
PageLayout LayOutPage(const DisplayArea& area, TripPage page);
// The title of a page, as drawn.
const char* TripPageTitle(TripPage page);

class CTripComputer {
public:
    // Moves the model on by `ms` of driving.
    void Advance(uint32_t ms);

    double SpeedKmh() const { return m_dSpeed; }
    double DistanceKm() const { return m_dDistance; }
    uint32_t TripSeconds() const { return uint32_t(m_nTripMs / 1000); }
    // Text of a page's value, as drawn ("--.-" before there is anything to average).
    std::string ValueText(TripPage page) const;

    // `auxLabel`: "AUX" on the footer (or the title line when there is no footer).
    void Render(CPagePicture& picture, TripPage page, const std::string& carName,
                const DisplayArea& area = kWholeDisplay, bool auxLabel = false) const;

private:
    void Step(double seconds);

    uint64_t m_nTripMs = 0;
    uint32_t m_nCarryMs = 0;
    double m_dSpeed = 0;
    double m_dDistance = 0;
    double m_dFuelUsed = 0;
};

}  // namespace mcusim
