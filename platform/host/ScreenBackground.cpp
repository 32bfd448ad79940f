// The head unit's own picture behind the trip window: a calm navigation map, drawn once.
// Streets run on a slightly turned grid with a few main roads; a river and a park break it
// up; the route leads from the position arrow to a destination pin. Everything is placed in
// map units of an 800-pixel-wide screen and scaled to the real one.
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/ScreenCompose.h"
#include "host/ScreenRaster.h"
#include "platform/Font.h"

namespace plat::detail {

namespace {

constexpr int kSupersample = 3;
constexpr float kTurn = -0.17f;  // the grid's angle, radians
constexpr float kBlock = 92.0f;  // street spacing in map units
constexpr int kMainEvery = 3;    // every third street is a main road

constexpr COLORREF kLand = Rgb(238, 234, 226);
constexpr COLORREF kBuilding = Rgb(225, 219, 208);
constexpr COLORREF kPark = Rgb(200, 226, 188);
constexpr COLORREF kWater = Rgb(170, 205, 233);
constexpr COLORREF kStreetEdge = Rgb(214, 208, 197);
constexpr COLORREF kStreet = Rgb(255, 255, 255);
constexpr COLORREF kMainEdge = Rgb(224, 182, 104);
constexpr COLORREF kMain = Rgb(252, 218, 134);
constexpr COLORREF kRouteEdge = Rgb(255, 255, 255);
constexpr COLORREF kRoute = Rgb(58, 124, 228);
constexpr COLORREF kPin = Rgb(222, 78, 64);
constexpr COLORREF kHalo = Rgb(208, 226, 248);
constexpr COLORREF kCard = Rgb(44, 52, 64);
constexpr COLORREF kCardText = Rgb(255, 255, 255);
constexpr COLORREF kCardNote = Rgb(188, 200, 214);

struct MapFrame {
    float k = 1;           // screen pixels per map unit
    float cx = 0, cy = 0;  // screen centre
    // Map units (grid-aligned, origin at the screen centre) to screen pixels.
    PointF operator()(float x, float y) const {
        const float c = std::cos(kTurn), s = std::sin(kTurn);
        return {cx + k * (x * c - y * s), cy + k * (x * s + y * c)};
    }
};

std::vector<PointF> Path(const MapFrame& f, std::initializer_list<PointF> mapPoints) {
    std::vector<PointF> out;
    for (const PointF& p : mapPoints) out.push_back(f(p.x, p.y));
    return out;
}

// A small repeatable random sequence, so the map is the same at every start.
struct Lcg {
    uint32_t state = 12345;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

void Buildings(Canvas& c, const MapFrame& f, int reach) {
    Lcg rnd;
    for (int i = -reach; i < reach; ++i) {
        for (int j = -reach; j < reach; ++j) {
            const float x0 = i * kBlock + 12, y0 = j * kBlock + 12, room = kBlock - 24;
            const int count = 2 + int(rnd.Next() * 3);
            for (int n = 0; n < count; ++n) {
                const float w = room * (0.25f + 0.3f * rnd.Next());
                const float h = room * (0.25f + 0.3f * rnd.Next());
                const float x = x0 + (room - w) * rnd.Next(), y = y0 + (room - h) * rnd.Next();
                c.Polygon(Path(f, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}), kBuilding);
            }
        }
    }
}

void Streets(Canvas& c, const MapFrame& f, int reach, bool main, float width, COLORREF color) {
    const float far = reach * kBlock;
    for (int i = -reach; i <= reach; ++i) {
        if ((i % kMainEvery == 0) != main) continue;
        const float at = i * kBlock;
        c.Polyline(Path(f, {{at, -far}, {at, far}}), width, color);
        c.Polyline(Path(f, {{-far, at}, {far, at}}), width, color);
    }
}

void Route(Canvas& c, const MapFrame& f) {
    const std::vector<PointF> route = Path(
        f, {{0, 1.4f * kBlock}, {0, 0}, {kBlock, 0}, {kBlock, -kBlock}, {2.6f * kBlock, -kBlock}});
    c.Polyline(route, 13 * f.k, kRouteEdge);
    c.Polyline(route, 8 * f.k, kRoute);
    const PointF end = route.back();
    c.Circle(end, 10 * f.k, kRouteEdge);
    c.Circle(end, 8 * f.k, kPin);
    c.Circle(end, 3 * f.k, kRouteEdge);
    // The car, on the route, heading along it.
    const PointF at = f(0, kBlock * 1.4f);
    c.Circle(at, 26 * f.k, kHalo);
    c.Circle(at, 14 * f.k, kRouteEdge);
    c.Polygon(Path(f, {{0, kBlock * 1.4f - 11},
                       {8, kBlock * 1.4f + 9},
                       {0, kBlock * 1.4f + 4},
                       {-8, kBlock * 1.4f + 9}}),
              kRoute);
}

// The next-turn card in the upper right corner.
void TurnCard(Surface& out, float k) {
    const int right = out.Width() - int(14 * k);
    const Rect card{right - int(200 * k), int(14 * k), right, int(84 * k)};
    out.FillRect(card, kCard);
    Canvas arrow(int(70 * k), int(70 * k), kSupersample);
    arrow.Fill(kCard);
    arrow.Polyline({{22 * k, 56 * k}, {22 * k, 30 * k}, {44 * k, 30 * k}}, 7 * k, kCardText);
    arrow.Polygon({{42 * k, 20 * k}, {58 * k, 30 * k}, {42 * k, 40 * k}}, kCardText);
    Surface icon;
    arrow.Resolve(icon);
    out.BitBlt(card.left, card.top, icon.Width(), icon.Height(), icon, 0, 0);
    Font big, small;
    big.Create(int(30 * k), FW_BOLD, u"굴림");
    small.Create(int(16 * k), FW_NORMAL, u"굴림");
    const int textLeft = card.left + int(70 * k);
    DrawText(out, big, u"300 m", {textLeft, card.top + int(8 * k), card.right, card.bottom},
             DT_LEFT | DT_SINGLELINE, kCardText);
    DrawText(out, small, u"시청로 방면",
             {textLeft, card.top + int(42 * k), card.right, card.bottom}, DT_LEFT | DT_SINGLELINE,
             kCardNote);
}

}  // namespace

void DrawHeadUnitBackground(Surface& out) {
    const int w = out.Width(), h = out.Height();
    if (w <= 0 || h <= 0) return;
    const MapFrame f{float(w) / 800.0f, w / 2.0f, h / 2.0f};
    const int reach = int(std::hypot(w, h) / (kBlock * f.k) / 2) + 2;
    Canvas c(w, h, kSupersample);
    c.Fill(kLand);
    Buildings(c, f, reach);
    c.Polygon(Path(f, {{kBlock + 10, kBlock + 10},
                       {3 * kBlock - 10, kBlock + 10},
                       {3 * kBlock - 10, 3 * kBlock - 10},
                       {2 * kBlock, 3 * kBlock - 10},
                       {kBlock + 10, 2 * kBlock + 20}}),
              kPark);
    c.Polyline(Path(f, {{-6 * kBlock, -1.6f * kBlock},
                        {-3 * kBlock, -2.3f * kBlock},
                        {-1.5f * kBlock, -1.5f * kBlock},
                        {0.5f * kBlock, -2.6f * kBlock},
                        {2.5f * kBlock, -3.2f * kBlock},
                        {6 * kBlock, -2.4f * kBlock}}),
               44 * f.k, kWater);
    Streets(c, f, reach, false, 10 * f.k, kStreetEdge);
    Streets(c, f, reach, false, 7 * f.k, kStreet);
    Streets(c, f, reach, true, 16 * f.k, kMainEdge);
    Streets(c, f, reach, true, 12 * f.k, kMain);
    Route(c, f);
    c.Resolve(out);
    TurnCard(out, f.k);
}

}  // namespace plat::detail
