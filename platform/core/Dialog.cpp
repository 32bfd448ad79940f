#include "platform/Dialog.h"

#include <algorithm>

namespace plat {

namespace {
// The system's dialog font when a template names none, and the screen's 96 dots per inch.
constexpr char16_t kSystemFace[] = u"MS Sans Serif";
constexpr int kSystemPoints = 8;
constexpr int kDotsPerInch = 96;

// The dialog base units of a font as the target measures them: the average width of the 52
// Latin letters (rounded) and the line height.
void BaseUnitsOf(const Font& font, int& baseX, int& baseY) {
    const int width = font.TextWidth(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int height = font.Metrics().height;
    if (width <= 0 || height <= 0) return;  // no font: keep the defaults
    baseX = (width / 26 + 1) / 2;
    baseY = height;
}
}  // namespace

const Font& SystemDialogFont() {
    static const Font font = [] {
        Font f;
        f.Create(-((kSystemPoints * kDotsPerInch + 36) / 72), FW_NORMAL, kSystemFace);
        return f;
    }();
    return font;
}

Rect DialogUnitsToPixels(const Rect& dlu, const Font& font) {
    int baseX = 6, baseY = 13;
    BaseUnitsOf(font, baseX, baseY);
    return {dlu.left * baseX / 4, dlu.top * baseY / 8, dlu.right * baseX / 4,
            dlu.bottom * baseY / 8};
}

int Control::AddString(WStringView item) {
    m_items.emplace_back(item);
    return int(m_items.size()) - 1;
}

Dialog::Dialog(DialogTemplate tmpl) : m_template(std::move(tmpl)) {
    const bool named = m_template.fontPoints > 0;
    const int points = named ? std::min(m_template.fontPoints, 200) : kSystemPoints;
    // A point size is the character height (the em), as a negative height to CreateFont.
    const int em = (points * kDotsPerInch + 36) / 72;
    if (m_font.Create(-em, FW_NORMAL, named ? WStringView(m_template.fontFace) : kSystemFace))
        BaseUnitsOf(m_font, m_nBaseX, m_nBaseY);
    for (const ControlTemplate& c : m_template.controls)
        m_controls.emplace(c.id, std::make_unique<Control>(c));
}

Dialog::~Dialog() {
    Destroy();
}

// The window is made hidden whatever the dialog shows later: its initialisation places it
// first, and a visible dialog is shown only then, where that put it.
bool Dialog::CreateWindowFromTemplate(Hwnd owner, bool visible) {
    CreateParams params;
    params.title = m_template.title;
    params.rect = DluToPixels({0, 0, m_template.widthDlu, m_template.heightDlu});
    params.visible = false;
    params.owner = owner;
    if (!Create(params)) return false;
    SendMessage(GetSafeHwnd(), WM_INITDIALOG, 0, 0);
    if (visible && GetSafeHwnd() && !IsWindowVisible(GetSafeHwnd()))
        ShowWindow(GetSafeHwnd(), SW_SHOW);
    return true;
}

int Dialog::DoModal() {
    m_bEnded = false;
    if (!CreateWindowFromTemplate(Hwnd{}, true)) return -1;
    Msg msg;
    while (!m_bEnded) {
        if (!GetMessage(msg)) {
            PostQuitMessage(int(msg.wParam));  // let the outer loop see it too
            break;
        }
        DispatchMessage(msg);
    }
    Destroy();
    return m_nResult;
}

bool Dialog::CreateModeless(Hwnd owner) {
    return CreateWindowFromTemplate(owner, false);
}

void Dialog::EndDialog(int result) {
    m_nResult = result;
    m_bEnded = true;
    if (GetSafeHwnd()) PostMessage(GetSafeHwnd(), WM_NULL, 0, 0);  // wake the modal loop
}

Rect Dialog::DluToPixels(const Rect& dlu) const {
    return {dlu.left * m_nBaseX / 4, dlu.top * m_nBaseY / 8, dlu.right * m_nBaseX / 4,
            dlu.bottom * m_nBaseY / 8};
}

Control* Dialog::GetDlgItem(int id) {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.get();
}

void Dialog::ShowControl(int id, bool visible) {
    if (Control* c = GetDlgItem(id)) c->Show(visible);
}

void Dialog::SetDlgItemText(int id, WStringView text) {
    if (Control* c = GetDlgItem(id)) c->SetText(text);
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_CLOSE:
            OnCancel();
            return 0;
        case WM_COMMAND:
            if (LoWord(wParam) == IDCANCEL) OnCancel();
            if (LoWord(wParam) == IDOK) OnOK();
            return 0;
        case WM_LBUTTONUP:
            // A click on a visible push button is its command, as the control would send it.
            for (const auto& [id, control] : m_controls) {
                if (control->Kind() != ControlKind::Button || !control->IsVisible()) continue;
                if (DluToPixels(control->GetRect())
                        .Contains(LoWordSigned(lParam), HiWordSigned(lParam)))
                    PostMessage(GetSafeHwnd(), WM_COMMAND, WPARAM(id), 0);
            }
            return 0;
        default:
            return DefWindowProc(message, wParam, lParam);
    }
}

namespace {

// The message box shown when the program runs with a person in front of it: the text, and an
// OK button that ends it.
class MessageBoxDialog : public Dialog {
public:
    MessageBoxDialog(WStringView text, WStringView caption, Hwnd owner)
        : Dialog({0,
                  WString(caption),
                  200,
                  64,
                  {{0xFFFF, ControlKind::Static, WString(text), {7, 7, 193, 38}, true},
                   {IDOK, ControlKind::Button, u"확인", {75, 44, 125, 58}, true}}}),
          m_owner(owner) {}

    bool OnInitDialog() override {
        const Rect own = m_owner ? GetWindowRect(m_owner) : Rect{0, 0, 800, 480};
        const Rect box = GetClientRect(GetSafeHwnd());
        const int x = own.left + (own.Width() - box.Width()) / 2;
        const int y = own.top + (own.Height() - box.Height()) / 2;
        SetWindowPos(GetSafeHwnd(), kHwndTopMost, std::max(x, 0), std::max(y, 0), 0, 0,
                     SWP_NOSIZE | SWP_SHOWWINDOW);
        return true;
    }

private:
    Hwnd m_owner;
};

}  // namespace

int RunMessageBoxDialog(Hwnd owner, WStringView text, WStringView caption) {
    MessageBoxDialog box(text, caption, owner);
    const int result = box.DoModal();
    return result == IDCANCEL ? IDCANCEL : IDOK;
}

}  // namespace plat
