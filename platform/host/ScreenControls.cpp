// Dialog controls as the target's framework draws them for a dialog that does not paint
// itself: the face colour, static texts, push buttons, list boxes and progress bars, laid out
// in the dialog's units and written in its template's font.
#include <algorithm>

#include "host/ScreenCompose.h"
#include "platform/Font.h"
#include "platform/Window.h"

namespace plat::detail {

namespace {

constexpr COLORREF kFace = Rgb(212, 208, 200);
constexpr COLORREF kLight = Rgb(255, 255, 255);
constexpr COLORREF kShadow = Rgb(128, 128, 128);
constexpr COLORREF kDark = Rgb(64, 64, 64);
constexpr COLORREF kText = Rgb(0, 0, 0);
constexpr COLORREF kWindow = Rgb(255, 255, 255);
constexpr COLORREF kBar = Rgb(10, 36, 106);

// A rectangle of the window's client area on the screen.
Rect ToScreen(const Rect& client, const Rect& window) {
    return {window.left + client.left, window.top + client.top, window.left + client.right,
            window.top + client.bottom};
}

// A one-pixel frame: `topLeft` on the upper and left edges, `bottomRight` on the others.
void Frame(Surface& out, const Rect& r, COLORREF topLeft, COLORREF bottomRight) {
    out.FillRect({r.left, r.top, r.right, r.top + 1}, topLeft);
    out.FillRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
    out.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    out.FillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

Rect Inset(const Rect& r, int d) {
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

void Sunken(Surface& out, const Rect& r, COLORREF inside) {
    out.FillRect(r, inside);
    Frame(out, r, kShadow, kLight);
    Frame(out, Inset(r, 1), kDark, kFace);
}

void DrawButton(Surface& out, const Font& font, const Control& c, const Rect& r) {
    out.FillRect(r, kFace);
    Frame(out, r, kLight, kDark);
    Frame(out, Inset(r, 1), kFace, kShadow);
    DrawText(out, font, c.Text(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kText);
}

void DrawListBox(Surface& out, const Font& font, const Control& c, const Rect& r) {
    Sunken(out, r, kWindow);
    const Rect inner = Inset(r, 3);
    const int line = std::max(1, font.Metrics().height);
    int top = inner.top;
    for (const WString& item : c.Items()) {
        if (top >= inner.bottom) break;
        DrawText(out, font, item, {inner.left, top, inner.right, inner.bottom},
                 DT_LEFT | DT_SINGLELINE, kText);
        top += line;
    }
}

void DrawProgress(Surface& out, const Control& c, const Rect& r) {
    Sunken(out, r, kFace);
    const Rect inner = Inset(r, 2);
    const int range = c.RangeHigh() - c.RangeLow();
    if (range <= 0 || inner.IsEmpty()) return;
    const int done = std::clamp(c.Pos() - c.RangeLow(), 0, range);
    const int width = int(int64_t(inner.Width()) * done / range);
    out.FillRect({inner.left, inner.top, inner.left + width, inner.bottom}, kBar);
}

}  // namespace

bool ShowsControls(Dialog& dialog) {
    for (const ControlTemplate& t : dialog.Template().controls)
        if (const Control* c = dialog.GetDlgItem(t.id); c && c->IsVisible()) return true;
    return false;
}

void DrawDialogFace(Surface& out, const Rect& windowRect, Dialog& dialog) {
    out.FillRect(windowRect, kFace);
    const Font& font = dialog.TemplateFont();
    for (const ControlTemplate& t : dialog.Template().controls) {
        const Control* c = dialog.GetDlgItem(t.id);
        if (!c || !c->IsVisible()) continue;
        const Rect r =
            Intersect(ToScreen(dialog.DluToPixels(c->GetRect()), windowRect), windowRect);
        if (r.IsEmpty()) continue;
        switch (c->Kind()) {
            case ControlKind::Static:
                DrawText(out, font, c->Text(), r, DT_LEFT | DT_WORDBREAK, kText);
                break;
            case ControlKind::Button:
                DrawButton(out, font, *c, r);
                break;
            case ControlKind::ListBox:
                DrawListBox(out, font, *c, r);
                break;
            case ControlKind::Progress:
                DrawProgress(out, *c, r);
                break;
        }
    }
}

namespace {

// The message box's layout in dialog units, as its dialog template has it.
constexpr Rect kBoxDlu{0, 0, 200, 64};
constexpr Rect kBoxTextDlu{7, 7, 193, 38};
constexpr Rect kBoxButtonDlu{75, 44, 125, 58};
constexpr int kCaptionHeight = 18;
constexpr COLORREF kCaption = Rgb(10, 36, 106);

// Placed on the whole screen (`screen`), drawn into `out`, which holds the part of the screen
// at `origin`.
void DrawMessageBox(Surface& out, Point origin, const Rect& screen, const MessageBoxRecord& box) {
    const Font& font = SystemDialogFont();
    const Rect size = DialogUnitsToPixels(kBoxDlu, font);
    const int width = size.Width(), height = size.Height() + kCaptionHeight;
    const Rect owner = box.owner ? GetWindowRect(box.owner) : screen;
    const int left = std::clamp(owner.left + (owner.Width() - width) / 2, 0,
                                std::max(0, screen.Width() - width)) -
                     origin.x;
    const int top = std::clamp(owner.top + (owner.Height() - height) / 2, 0,
                               std::max(0, screen.Height() - height)) -
                    origin.y;
    const Rect frame{left, top, left + width, top + height};
    out.FillRect(frame, kFace);
    Frame(out, frame, kLight, kDark);
    const Rect caption{left + 2, top + 2, frame.right - 2, top + kCaptionHeight};
    out.FillRect(caption, kCaption);
    DrawText(out, font, box.caption, Inset(caption, 2), DT_LEFT | DT_VCENTER | DT_SINGLELINE,
             kLight);
    const Rect client{left, top + kCaptionHeight, frame.right, frame.bottom};
    DrawText(out, font, box.text, ToScreen(DialogUnitsToPixels(kBoxTextDlu, font), client),
             DT_LEFT | DT_WORDBREAK, kText);
    const Control ok({IDOK, ControlKind::Button, u"확인", kBoxButtonDlu, true});
    DrawButton(out, font, ok, ToScreen(DialogUnitsToPixels(kBoxButtonDlu, font), client));
}

}  // namespace

void DrawMessageBoxes(Surface& out, Point origin, const Rect& screen, size_t firstBox) {
    const std::vector<MessageBoxRecord> boxes = MessageBoxes();
    for (size_t i = firstBox; i < boxes.size(); ++i)
        if (!boxes[i].waited) DrawMessageBox(out, origin, screen, boxes[i]);
}

}  // namespace plat::detail
