#include "Look.h"

#include <algorithm>
#include <cmath>

#include "Icons.h"

namespace skingen {
namespace {

constexpr Rgb kBackTop{0x1C, 0x20, 0x27};
constexpr Rgb kBackBottom{0x08, 0x09, 0x0C};
constexpr Rgb kBodyTop{0x3B, 0x40, 0x4A};
constexpr Rgb kBodyBottom{0x20, 0x23, 0x29};
constexpr Rgb kBorder{0x5A, 0x61, 0x6C};
constexpr Rgb kLabel{0xE9, 0xEC, 0xF0};
constexpr Rgb kDimLabel{0xA4, 0xAB, 0xB5};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBezelTop{0x05, 0x06, 0x08};
constexpr Rgb kBezelBottom{0x0D, 0x0F, 0x12};

// Labels by button id: text, or an icon where a symbol reads better. Id 12 is the auto-hide
// button and is drawn by DrawAutoHide.
struct Label {
    const char* pszText;
    Icon icon;
};
// clang-format off
constexpr Label kLabels[ui::kButtonCount] = {
    {"MODE", Icon::None},  {"FM", Icon::None},    {"AM", Icon::None},     {"DMB", Icon::None},
    {"CD", Icon::None},    {"AUX", Icon::None},   {"SETUP", Icon::None},  {"INFO", Icon::None},
    {"MENU", Icon::None},  {"OK", Icon::None},    {"", Icon::Up},         {"", Icon::Down},
    {"", Icon::None},      {"1", Icon::None},     {"2", Icon::None},      {"3", Icon::None},
    {"4", Icon::None},     {"5", Icon::None},     {"6", Icon::None},      {"DISP", Icon::None},
    {"RADIO", Icon::None}, {"", Icon::SeekBack},  {"", Icon::SeekForward}, {"", Icon::Previous},
    {"", Icon::Next},      {"MEDIA", Icon::None}, {"숨김", Icon::None},   {"TA", Icon::None},
    {"화면끄기", Icon::None}, {"", Icon::Close},  {"USB", Icon::None},    {"FM", Icon::None},
    {"CD", Icon::None},    {"AUX", Icon::None},   {"INFO", Icon::None},   {"FM", Icon::None},
    {"CD", Icon::None},    {"DISP", Icon::None},  {"PHONE", Icon::None},  {"OK", Icon::None},
    {"MENU", Icon::None},  {"5", Icon::None},     {"CD", Icon::None},     {"AUX", Icon::None},
    {"DISP", Icon::None},
};

// Ids whose key differs on some skins: the label names what the button sends there. On
// Sportage2018_1 and Avante2018_1 id 41 sends the CD key (1, 7) rather than preset 5, and id
// 32 the key (1, 6) that the other per-model skins label USB.
struct SkinLabel {
    ui::SkinId skin;
    int nId;
    Label label;
};
constexpr SkinLabel kSkinLabels[] = {
    {ui::SkinId::Sportage2018, 32, {"USB", Icon::None}},
    {ui::SkinId::Sportage2018, 41, {"CD", Icon::None}},
    {ui::SkinId::Avante2018,   32, {"USB", Icon::None}},
    {ui::SkinId::Avante2018,   41, {"CD", Icon::None}},
};
// clang-format on

const Label& LabelOf(ui::SkinId skin, int nId) {
    for (const SkinLabel& row : kSkinLabels)
        if (row.skin == skin && row.nId == nId) return row.label;
    return kLabels[nId];
}

bool IsGrey(Rgb c) {
    int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi - lo < 48;
}

float Radius(const RectF& rc, const Theme& theme) {
    float side = std::min(rc.right - rc.left, rc.bottom - rc.top);
    return std::clamp(side * 0.2f, 5.0f, 12.0f * theme.fScale);
}

// The button body in a look, inside `rc` (already inset from the face).
void DrawBody(Canvas& c, const RectF& rc, Look look, const Theme& theme) {
    float r = Radius(rc, theme);
    float s = theme.fScale;
    if (look == Look::Released) {
        FillRoundRect(c, {rc.left, rc.top + 1.5f * s, rc.right, rc.bottom}, r, kBlack, kBlack,
                      0.45f);
        FillRoundRect(c, {rc.left, rc.top, rc.right, rc.bottom - 1.5f * s}, r, kBodyTop,
                      kBodyBottom);
        StrokeRoundRect(c, {rc.left, rc.top, rc.right, rc.bottom - 1.5f * s}, r, 1.0f, kBorder,
                        0.9f);
        float w = (rc.right - rc.left) * 0.28f, y = rc.bottom - 1.5f * s - 4.0f * s;
        float mid = (rc.left + rc.right) * 0.5f;
        StrokeLine(c, {mid - w * 0.5f, y}, {mid + w * 0.5f, y}, 2.0f * s, theme.accent, 0.85f);
        return;
    }
    Rgb top = look == Look::Pressed ? Scale(theme.accent, 0.95f) : Mix(theme.accent, kWhite, 0.35f);
    Rgb bottom = look == Look::Pressed ? Scale(theme.accent, 0.5f) : Scale(theme.accent, 0.8f);
    FillRoundRect(c, {rc.left, rc.top + 1.5f * s, rc.right, rc.bottom}, r, top, bottom);
    StrokeRoundRect(c, {rc.left, rc.top + 1.5f * s, rc.right, rc.bottom}, r, 1.5f * s,
                    Mix(theme.accent, kWhite, 0.45f), 0.95f);
}

Rgb LabelColor(Look look) {
    return look == Look::Lit ? Rgb{0x10, 0x12, 0x16} : look == Look::Pressed ? kWhite : kLabel;
}

int BaseTextSize(const RectF& rc, const Theme& theme) {
    float h = rc.bottom - rc.top;
    return int(std::clamp(h * 0.34f, 12.0f, 24.0f * theme.fScale));
}

}  // namespace

std::string ButtonLabel(ui::SkinId skin, int nId) {
    if (nId < 0 || nId >= ui::kButtonCount) return {};
    const Label& l = LabelOf(skin, nId);
    return l.icon == Icon::None ? l.pszText : "";
}

Theme ThemeOf(const ui::SkinLayout& layout) {
    Theme theme;
    theme.skin = layout.skin;
    theme.back = RgbOf(layout.crBack);
    theme.lit = RgbOf(layout.crText);
    if (!IsGrey(theme.back))
        theme.accent = theme.back;
    else if (!IsGrey(theme.lit))
        theme.accent = theme.lit;
    else
        theme.accent = {0xE8, 0xA0, 0x30};
    theme.fScale = layout.res == ui::Res::W1024 ? 1.25f : 1.0f;
    return theme;
}

void DrawBackground(Canvas& c, const ui::SkinLayout& layout, const Theme& theme) {
    c.FillGradient(c.Bounds(), kBackTop, kBackBottom);
    const plat::Rect& st = layout.rcStatus;
    PointF centre{(st.left + st.right) * 0.5f, (st.top + st.bottom) * 0.5f};
    Glow(c, centre, st.Width() * 0.85f, st.Height() * 1.2f, theme.accent, 0.13f, c.Bounds());
    float s = theme.fScale;
    RectF bezel = Inset(ToRectF(st), -7.0f * s);
    FillRoundRect(c, bezel, 12.0f * s, kBezelTop, kBezelBottom);
    StrokeRoundRect(c, bezel, 12.0f * s, 1.5f * s, theme.accent, 0.6f);
    StrokeRoundRect(c, Inset(ToRectF(st), -2.0f), 3.0f, 1.0f, kBlack, 0.8f);
    c.Fill(st, Pixel(theme.back));
}

void DrawButton(Canvas& c, const plat::Rect& rcFace, int nId, Look look, const Theme& theme,
                TextPainter& text, bool bCaptionRoom) {
    if (rcFace.IsEmpty() || nId < 0 || nId >= ui::kButtonCount) return;
    RectF rc = Inset(ToRectF(rcFace), 3.0f * theme.fScale);
    DrawBody(c, rc, look, theme);
    RectF label = {rc.left, rc.top, rc.right, rc.bottom - 1.5f * theme.fScale};
    if (bCaptionRoom) label.bottom = label.top + (label.bottom - label.top) * 0.55f;
    const Label& l = LabelOf(theme.skin, nId);
    Rgb color = LabelColor(look);
    if (l.icon != Icon::None) {
        float side = std::min(label.right - label.left, label.bottom - label.top);
        DrawIcon(c, l.icon, {(label.left + label.right) * 0.5f, (label.top + label.bottom) * 0.5f},
                 std::min(side * 0.5f, 30.0f * theme.fScale), color, theme.fScale);
        return;
    }
    int nSize = BaseTextSize(label, theme);
    int nWidth = int(label.right - label.left) - int(10 * theme.fScale);
    nSize = text.FitSize(l.pszText, nSize, 9, nWidth, Weight::Bold);
    text.DrawCentred(c, l.pszText, label, nSize, Weight::Bold, color);
}

void DrawAutoHide(Canvas& c, const plat::Rect& rcFace, int nTimerType, bool bPressed,
                  const Theme& theme, TextPainter& text) {
    if (rcFace.IsEmpty()) return;
    RectF rc = Inset(ToRectF(rcFace), 3.0f * theme.fScale);
    Look look = bPressed ? Look::Pressed : Look::Released;
    DrawBody(c, rc, look, theme);
    static const char* const kValues[] = {"끔", "3초", "5초", "7초"};
    std::string value = kValues[std::clamp(nTimerType, 0, 3)];
    RectF inner{rc.left, rc.top, rc.right, rc.bottom - 1.5f * theme.fScale};
    float h = inner.bottom - inner.top, w = inner.right - inner.left;
    Rgb strong = LabelColor(look), dim = bPressed ? kWhite : kDimLabel;
    float iconSize = std::min(h * 0.3f, 14.0f * theme.fScale);
    if (h >= 50 && w < 2.6f * h) {
        // Two lines: a caption above the value.
        RectF top{inner.left, inner.top + h * 0.08f, inner.right, inner.top + h * 0.45f};
        RectF bottom{inner.left, inner.top + h * 0.42f, inner.right, inner.bottom - h * 0.08f};
        int nSmall = text.FitSize("자동숨김", int(h * 0.22f), 9, int(w) - 8, Weight::Regular);
        text.DrawCentred(c, "자동숨김", top, nSmall, Weight::Regular, dim);
        text.DrawCentred(c, value, bottom, int(std::min(h * 0.34f, 26.0f * theme.fScale)),
                         Weight::Bold, strong);
        return;
    }
    // One line: clock icon, caption and value.
    std::string line = "자동숨김 " + value;
    int nSize = text.FitSize(line, int(std::min(h * 0.42f, 22.0f * theme.fScale)), 9,
                             int(w - iconSize * 3), Weight::Bold);
    int nText = text.Measure(line, nSize, Weight::Bold);
    float total = iconSize * 2.6f + nText;
    float x0 = (inner.left + inner.right - total) * 0.5f, cy = (inner.top + inner.bottom) * 0.5f;
    DrawIcon(c, Icon::Clock, {x0 + iconSize, cy}, iconSize, dim, theme.fScale);
    text.DrawCentred(c, line, {x0 + iconSize * 2.6f, inner.top, x0 + total, inner.bottom}, nSize,
                     Weight::Bold, strong);
}

void DrawPipBox(Canvas& c, const ui::SkinLayout& layout, const Theme& theme) {
    c.FillGradient(c.Bounds(), {0x22, 0x26, 0x2E}, {0x0D, 0x0F, 0x12});
    StrokeRoundRect(c, Inset(ToRectF(c.Bounds()), 0.5f), 8.0f, 2.0f, theme.accent, 0.85f);
    const plat::Rect& mirror = layout.rcPip[1];
    FillRoundRect(c, Inset(ToRectF(mirror), -3.0f), 5.0f, kBezelTop, kBezelBottom);
    StrokeRoundRect(c, Inset(ToRectF(mirror), -3.0f), 5.0f, 1.0f, theme.accent, 0.5f);
    c.Fill(mirror, Pixel(theme.back));
}

void DrawPipClose(Canvas& c, const plat::Rect& rc, const Theme& theme) {
    RectF body = Inset(ToRectF(rc), 5.0f);
    DrawBody(c, body, Look::Released, theme);
    float side = std::min(body.right - body.left, body.bottom - body.top);
    DrawIcon(c, Icon::Close, {(body.left + body.right) * 0.5f, (body.top + body.bottom) * 0.5f - 1},
             side * 0.42f, kLabel, 1.0f);
}

void DrawPipAutoHide(Canvas& c, const plat::Rect& rc, int nTimerType, bool bPressed,
                     const Theme& theme, TextPainter& text) {
    RectF body = Inset(ToRectF(rc), 5.0f);
    Look look = bPressed ? Look::Pressed : Look::Released;
    DrawBody(c, body, look, theme);
    static const char* const kValues[] = {"끔", "3초", "5초", "7초"};
    float w = body.right - body.left, h = body.bottom - body.top;
    float cx = (body.left + body.right) * 0.5f;
    DrawIcon(c, Icon::Clock, {cx, body.top + h * 0.32f}, std::min(w, h) * 0.2f,
             bPressed ? kWhite : kDimLabel, 1.0f);
    std::string value = kValues[std::clamp(nTimerType, 0, 3)];
    int nSize = text.FitSize(value, int(h * 0.26f), 9, int(w) - 6, Weight::Bold);
    text.DrawCentred(c, value, {body.left, body.top + h * 0.5f, body.right, body.bottom - h * 0.1f},
                     nSize, Weight::Bold, LabelColor(look));
}

Canvas MakeGlyphStrip(const Theme& theme) {
    Canvas strip(256, 8);
    for (int v = 0; v < 256; ++v)
        for (int r = 0; r < 8; ++r) strip.At(v, r) = Pixel(((v >> r) & 1) ? theme.lit : theme.back);
    return strip;
}

}  // namespace skingen
