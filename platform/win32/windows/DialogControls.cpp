// A dialog's controls as real child windows (STATIC, BUTTON, LISTBOX, msctls_progress32) in the
// template's font. Their state is the dialog's own Control objects, which change without
// telling anyone, so the children follow it on the face timer.
#include <algorithm>

#include "win32/Gdi.h"
#include "win32/Wide.h"
#include "win32/windows/WindowRecords.h"

// Kept after windows.h:
// clang-format off
// clang-format on
#include <commctrl.h>

namespace plat::win32 {

namespace {

const wchar_t* ControlClass(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
            return L"BUTTON";
        case ControlKind::ListBox:
            return L"LISTBOX";
        case ControlKind::Progress:
            return PROGRESS_CLASSW;
        case ControlKind::Static:
        default:
            return L"STATIC";
    }
}

DWORD ControlStyle(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
            return BS_PUSHBUTTON;
        case ControlKind::ListBox:
            return WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
        case ControlKind::Progress:
            return WS_BORDER;
        case ControlKind::Static:
        default:
            return SS_LEFT;
    }
}

// Brings each child window to its control's state: visibility, text, list items, progress.
void SyncChildren(std::vector<ChildControl>& children) {
    for (ChildControl& c : children) {
        const Control& control = *c.control;
        if (control.Text() != c.text) {
            c.text = control.Text();
            ::SetWindowTextW(c.hwnd, win32::Wide(c.text).c_str());
        }
        if (control.Kind() == ControlKind::ListBox && control.Items() != c.items) {
            c.items = control.Items();
            ::SendMessageW(c.hwnd, LB_RESETCONTENT, 0, 0);
            for (const WString& item : c.items)
                ::SendMessageW(c.hwnd, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(win32::Wide(item).c_str()));
            ::SendMessageW(c.hwnd, LB_SETTOPINDEX, WPARAM(c.items.empty() ? 0 : c.items.size() - 1),
                           0);
        }
        if (control.Kind() == ControlKind::Progress) {
            if (control.RangeLow() != c.low || control.RangeHigh() != c.high) {
                c.low = control.RangeLow(), c.high = control.RangeHigh();
                ::SendMessageW(c.hwnd, PBM_SETRANGE32, WPARAM(c.low), LPARAM(c.high));
            }
            if (control.Pos() != c.pos) {
                c.pos = control.Pos();
                ::SendMessageW(c.hwnd, PBM_SETPOS, WPARAM(c.pos), 0);
            }
        }
        if (control.IsVisible() != c.visible) {
            c.visible = control.IsVisible();
            ::ShowWindow(c.hwnd, c.visible ? SW_SHOWNA : SW_HIDE);
        }
    }
}

void SyncChildrenOf(HWND h) {
    // The controls are only changed on the dialog's own thread, the one running this.
    std::vector<ChildControl> children;
    WithRec(h, [&](WindowRec& r) { return children.swap(r.children), true; });
    SyncChildren(children);
    WithRec(h, [&](WindowRec& r) { return r.children.swap(children), true; });
}

}  // namespace

void CALLBACK RepaintFace(HWND h, UINT, UINT_PTR, ::DWORD) {
    SyncChildrenOf(h);
    ::InvalidateRect(h, nullptr, FALSE);
}

// A dialog's controls become child windows with the template's font; their state follows
// the dialog's on the face timer.
void CreateChildren(HWND h, Dialog& dialog) {
    static const bool commonControls = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
        return ::InitCommonControlsEx(&icc) != 0;
    }();
    (void)commonControls;
    const DialogTemplate& t = dialog.Template();
    const int points = t.fontPoints > 0 ? std::min(t.fontPoints, 200) : 8;
    const std::wstring face = t.fontPoints > 0 ? win32::Wide(t.fontFace) : L"MS Sans Serif";
    HFONT font = win32::CreateFontOf(face, -((points * 96 + 36) / 72), FW_NORMAL, DEFAULT_QUALITY);
    std::vector<ChildControl> children;
    for (const ControlTemplate& ct : t.controls) {
        Control* control = dialog.GetDlgItem(ct.id);
        if (!control) continue;
        const Rect r = dialog.DluToPixels(control->GetRect());
        HWND child = ::CreateWindowExW(
            0, ControlClass(ct.kind), L"", WS_CHILD | ControlStyle(ct.kind), r.left, r.top,
            r.Width(), r.Height(), h, reinterpret_cast<HMENU>(static_cast<intptr_t>(ct.id)),
            ::GetModuleHandleW(nullptr), nullptr);
        if (!child) continue;
        if (font) ::SendMessageW(child, WM_SETFONT, WPARAM(font), FALSE);
        ChildControl c;
        c.hwnd = child;
        c.control = control;
        c.text = u"\uFFFF";  // differs from every text: the first sync sets it
        c.pos = -1;
        c.low = c.high = -1;
        children.push_back(std::move(c));
    }
    SyncChildren(children);
    WithRec(h, [&](WindowRec& rec) {
        rec.children = std::move(children);
        rec.font = font;
        return true;
    });
}

}  // namespace plat::win32
