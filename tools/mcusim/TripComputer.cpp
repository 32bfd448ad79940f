#include "mcusim/TripComputer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mcusim/PixelFont.h"

namespace mcusim {

namespace {

constexpr double kTankLitres = 45.0;
constexpr double kFallbackEconomy = 12.0;  // km/L until enough has been driven to average
constexpr uint32_t kStepMs = 100;

struct PageRow {
    TripPage page;
    const char* name;
    const char* title;
    const char* unit;
};

constexpr PageRow kPages[] = {
    {TripPage::kFuelEconomy, "fuel", "AVG FUEL ECONOMY", "km/L"},
    {TripPage::kDistanceToEmpty, "range", "DISTANCE TO EMPTY", "km"},
    {TripPage::kTripTime, "time", "TRIP TIME", ""},
    {TripPage::kAverageSpeed, "speed", "AVG SPEED", "km/h"},
};

const PageRow& Row(TripPage page) {
    const int i = std::clamp(int(page), 0, kTripPageCount - 1);
    return kPages[i];
}

std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

const char* TripPageName(TripPage page) {
    return Row(page).name;
}

bool TripPageFromName(std::string_view name, TripPage& page) {
    for (const PageRow& row : kPages) {
        if (name == row.name) {
            page = row.page;
            return true;
        }
    }
    return false;
}

TripPage StepPage(TripPage page, int delta) {
    const int n = ((int(page) + delta) % kTripPageCount + kTripPageCount) % kTripPageCount;
    return TripPage(n);
}

void CTripComputer::Advance(uint32_t ms) {
    m_nCarryMs += ms;
    while (m_nCarryMs >= kStepMs) {
        m_nCarryMs -= kStepMs;
        Step(kStepMs / 1000.0);
    }
}

// City and road driving: two slow waves and a stop now and then, fuel by time and speed.
void CTripComputer::Step(double seconds) {
    m_nTripMs += uint64_t(seconds * 1000);
    const double t = double(m_nTripMs) / 1000.0;
    const double kTwoPi = 6.283185307179586;
    double speed = 48 + 34 * std::sin(kTwoPi * t / 170) + 11 * std::sin(kTwoPi * t / 37);
    if (std::fmod(t, 240) >= 200 && std::fmod(t, 240) < 220) speed = 0;  // waiting at lights
    m_dSpeed = std::max(0.0, speed);
    m_dDistance += m_dSpeed * seconds / 3600;
    const double litresPerHour = 0.7 + 0.055 * m_dSpeed;
    m_dFuelUsed = std::min(kTankLitres, m_dFuelUsed + litresPerHour * seconds / 3600);
}

std::string CTripComputer::ValueText(TripPage page) const {
    const bool averaged = m_dDistance >= 0.1 && m_dFuelUsed > 0;
    const double economy = averaged ? m_dDistance / m_dFuelUsed : kFallbackEconomy;
    switch (page) {
        case TripPage::kFuelEconomy:
            return averaged ? Format("%.1f", economy) : "--.-";
        case TripPage::kDistanceToEmpty:
            return Format("%.0f", std::floor((kTankLitres - m_dFuelUsed) * economy));
        case TripPage::kTripTime: {
            const uint32_t s = TripSeconds();
            char text[32];
            std::snprintf(text, sizeof text, "%u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
            return text;
        }
        case TripPage::kAverageSpeed: {
            const double hours = double(m_nTripMs) / 3600000.0;
            return hours > 0 ? Format("%.0f", m_dDistance / hours) : "0";
        }
    }
    return "";
}

void CTripComputer::Render(CPagePicture& picture, TripPage page, const std::string& carName) const {
    const PageRow& row = Row(page);
    DrawText(picture, 6, 4, row.title, 2);
    picture.FillBox(4, 22, 315, 22, true);

    // The value in large digits, the unit beside it on the same baseline.
    const std::string value = ValueText(page);
    const int valueWidth = DrawText(picture, 16, 32, value, 5);
    DrawText(picture, 16 + valueWidth + 6, 32 + 35 - 14, row.unit, 2);

    // Current speed as a bar of 0 to 120 km/h.
    picture.FillBox(16, 78, 303, 78, true);
    picture.FillBox(16, 86, 303, 86, true);
    const int barEnd = 16 + int(std::min(m_dSpeed, 120.0) / 120.0 * 287);
    if (barEnd > 16) picture.FillBox(16, 80, barEnd, 84, true);

    picture.FillBox(4, 96, 315, 96, true);
    DrawText(picture, 6, 104, carName.substr(0, 23), 1);  // clear of the AUX label
    char pageText[32];
    std::snprintf(pageText, sizeof pageText, "%d/%d", int(page) + 1, kTripPageCount);
    DrawText(picture, 314 - TextWidth(pageText), 104, pageText, 1);
}

}  // namespace mcusim
