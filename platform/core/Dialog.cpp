#include "platform/Dialog.h"

namespace plat {

namespace {
// Dialog units to pixels for the template font (MS Sans Serif at 9 points: 6 by 13 pixels).
constexpr int kBaseX = 6, kBaseY = 13;
Rect ToPixels(int widthDlu, int heightDlu) {
    return {0, 0, widthDlu * kBaseX / 4, heightDlu * kBaseY / 8};
}
}  // namespace

int Control::AddString(WStringView item) {
    m_items.emplace_back(item);
    return int(m_items.size()) - 1;
}

Dialog::Dialog(DialogTemplate tmpl) : m_template(std::move(tmpl)) {
    for (const ControlTemplate& c : m_template.controls)
        m_controls.emplace(c.id, std::make_unique<Control>(c));
}

Dialog::~Dialog() {
    Destroy();
}

bool Dialog::CreateWindowFromTemplate(Hwnd owner, bool visible) {
    CreateParams params;
    params.title = m_template.title;
    params.rect = ToPixels(m_template.widthDlu, m_template.heightDlu);
    params.visible = visible;
    params.owner = owner;
    return Create(params);
}

int Dialog::DoModal() {
    m_bEnded = false;
    if (!CreateWindowFromTemplate(Hwnd{}, true)) return -1;
    SendMessage(GetSafeHwnd(), WM_INITDIALOG, 0, 0);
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
    if (!CreateWindowFromTemplate(owner, false)) return false;
    SendMessage(GetSafeHwnd(), WM_INITDIALOG, 0, 0);
    return true;
}

void Dialog::EndDialog(int result) {
    m_nResult = result;
    m_bEnded = true;
    if (GetSafeHwnd()) PostMessage(GetSafeHwnd(), WM_NULL, 0, 0);  // wake the modal loop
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
        default:
            return DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace plat
