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
    const char* widestValue;  // the layout leaves room for it
};

constexpr PageRow kPages[] = {
    {TripPage::kFuelEconomy, "fuel", "AVG FUEL ECONOMY", "km/L", "88.8"},
    {TripPage::kDistanceToEmpty, "range", "DISTANCE TO EMPTY", "km", "8888"},
    {TripPage::kTripTime, "time", "TRIP TIME", "", "88:88:88"},
    {TripPage::kAverageSpeed, "speed", "AVG SPEED", "km/h", "888"},
};

// The layouts a page may take, the largest first; the first that fits the area is used.
struct LayoutChoice {
    int titleScale, valueScale;
    bool bar, footer;
};
constexpr LayoutChoice kChoices[] = {
    {2, 5, true, true},   {2, 5, false, true},  {2, 4, true, true},   {2, 4, false, true},
    {2, 5, false, false}, {2, 4, false, false}, {2, 3, false, true},  {2, 3, false, false},
    {1, 4, false, true},  {1, 3, false, true},  {1, 3, false, false}, {1, 2, false, false},
    {1, 1, false, false},
};

// Spacing of the parts, in pixels: the margins inside the area and the gaps between parts.
constexpr int kMarginX = 6, kRuleInset = 4, kValueInset = 16, kUnitGap = 6;
constexpr int kMarginTop = 4, kTitleGap = 4, kRuleGap = 10, kBarGap = 11, kFooterGap = 9;
constexpr int kBarHeight = 9, kFooterTextGap = 8;
constexpr int kNameChars = 23;  // most of the footer's car name, clear of the AUX label
constexpr int kAuxWidth = 3 * kGlyphAdvance;

// Visible width of a text: its advance without the gap after the last glyph.
int InkWidth(std::string_view text, int scale) {
    return text.empty() ? 0 : TextWidth(text, scale) - scale;
}

int UnitScale(const PageLayout& l) {
    return l.valueScale >= 4 ? 2 : 1;
}

PageLayout Place(const DisplayArea& area, const LayoutChoice& c) {
    PageLayout l;
    l.titleScale = c.titleScale, l.valueScale = c.valueScale, l.bar = c.bar, l.footer = c.footer;
    l.x = area.left + kMarginX;
    l.valueX = area.left + kValueInset;
    l.titleY = area.top + kMarginTop;
    l.ruleY = l.titleY + kGlyphHeight * c.titleScale + kTitleGap;
    l.valueY = l.ruleY + kRuleGap;
    int y = l.valueY + kGlyphHeight * c.valueScale;
    if (c.bar) l.barY = y + kBarGap, y = l.barY + kBarHeight;
    if (c.footer) {
        l.footerRuleY = y + kFooterGap;
        l.footerY = l.footerRuleY + kFooterTextGap;
        y = l.footerY + kGlyphHeight;
    }
    l.bottom = y - 1;
    return l;
}

// Whether the page fits the area in this layout, the AUX label included.
bool Fits(const DisplayArea& area, const PageRow& row, const PageLayout& l) {
    const int valueRight = l.valueX + TextWidth(row.widestValue, l.valueScale) + kUnitGap +
                           InkWidth(row.unit, UnitScale(l));
    const int titleRight =
        l.x + InkWidth(row.title, l.titleScale) + (l.footer ? 0 : kUnitGap + kAuxWidth);
    return l.bottom <= area.bottom && titleRight <= area.right - kMarginX &&
           valueRight <= area.right - kRuleInset;
}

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

PageLayout LayOutPage(const DisplayArea& area, TripPage page) {
    PageLayout l;
    for (const LayoutChoice& c : kChoices) {
        l = Place(area, c);
        if (Fits(area, Row(page), l)) break;
    }
    return l;
}

const char* TripPageTitle(TripPage page) {
    return Row(page).title;
}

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

void CTripComputer::Render(CPagePicture& picture, TripPage page, const std::string& carName,
                           const DisplayArea& area, bool auxLabel) const {
    const PageRow& row = Row(page);
    const PageLayout l = LayOutPage(area, page);
    const int ruleLeft = area.left + kRuleInset, ruleRight = area.right - kRuleInset;
    DrawText(picture, l.x, l.titleY, row.title, l.titleScale);
    picture.FillBox(ruleLeft, l.ruleY, ruleRight, l.ruleY, true);

    // The value in large digits, the unit beside it on the same baseline.
    const int valueWidth = DrawText(picture, l.valueX, l.valueY, ValueText(page), l.valueScale);
    const int unitScale = UnitScale(l);
    DrawText(picture, l.valueX + valueWidth + kUnitGap,
             l.valueY + kGlyphHeight * (l.valueScale - unitScale), row.unit, unitScale);

    if (l.bar) {  // current speed as a bar of 0 to 120 km/h
        const int left = l.valueX, right = area.right - kValueInset;
        picture.FillBox(left, l.barY, right, l.barY, true);
        picture.FillBox(left, l.barY + kBarHeight - 1, right, l.barY + kBarHeight - 1, true);
        const int barEnd = left + int(std::min(m_dSpeed, 120.0) / 120.0 * (right - left));
        if (barEnd > left) picture.FillBox(left, l.barY + 2, barEnd, l.barY + kBarHeight - 3, true);
    }
    if (!l.footer) {
        if (auxLabel) DrawText(picture, area.right - kMarginX - kAuxWidth + 1, l.titleY, "AUX");
        return;
    }
    picture.FillBox(ruleLeft, l.footerRuleY, ruleRight, l.footerRuleY, true);
    char pageText[32];
    std::snprintf(pageText, sizeof pageText, "%d/%d", int(page) + 1, kTripPageCount);
    const int pageX = area.right - kMarginX + 1 - TextWidth(pageText);
    const int nameChars =
        std::clamp((pageX - l.x - kAuxWidth - 2 * kMarginX) / kGlyphAdvance, 0, kNameChars);
    DrawText(picture, l.x, l.footerY, carName.substr(0, size_t(nameChars)));
    if (auxLabel) DrawText(picture, l.x + nameChars * kGlyphAdvance + kMarginX, l.footerY, "AUX");
    DrawText(picture, pageX, l.footerY, pageText);
}

}  // namespace mcusim
