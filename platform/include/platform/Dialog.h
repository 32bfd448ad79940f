// Dialogs built from templates, run modally or modeless, and the few controls they hold
// (static text, push button, list box, progress bar), addressed by id.
//
// Threads: a dialog and its controls belong to the thread that created the dialog.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/Window.h"

namespace plat {

enum class ControlKind { Static, Button, ListBox, Progress };

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    WString text;
    Rect rect;  // dialog units
    bool visible = true;
};

struct DialogTemplate {
    int id = 0;
    WString title;
    int widthDlu = 0, heightDlu = 0;
    std::vector<ControlTemplate> controls;
    // The template's font: it sets the dialog units (a quarter of its average character width,
    // an eighth of its line height) and draws the controls' text. No points: the system's
    // dialog font, 8 points.
    WString fontFace;
    int fontPoints = 0;
};

// One control of a dialog: its state is kept here and shown by the host screen.
class Control {
public:
    explicit Control(const ControlTemplate& t)
        : m_id(t.id), m_kind(t.kind), m_text(t.text), m_rect(t.rect), m_bVisible(t.visible) {}
    int Id() const { return m_id; }
    ControlKind Kind() const { return m_kind; }
    bool IsVisible() const { return m_bVisible; }
    void Show(bool visible) { m_bVisible = visible; }
    const WString& Text() const { return m_text; }
    void SetText(WStringView text) { m_text = WString(text); }
    Rect GetRect() const { return m_rect; }

    // List box.
    int AddString(WStringView item);
    void ResetContent() { m_items.clear(); }
    int GetCount() const { return int(m_items.size()); }
    const std::vector<WString>& Items() const { return m_items; }

    // Progress bar.
    void SetRange(int low, int high) { m_nLow = low, m_nHigh = high; }
    void SetPos(int pos) { m_nPos = pos; }
    int Pos() const { return m_nPos; }
    int RangeLow() const { return m_nLow; }
    int RangeHigh() const { return m_nHigh; }

private:
    int m_id;
    ControlKind m_kind;
    WString m_text;
    Rect m_rect;
    bool m_bVisible;
    std::vector<WString> m_items;
    int m_nLow = 0, m_nHigh = 100, m_nPos = 0;
};

class Dialog : public Window {
public:
    explicit Dialog(DialogTemplate tmpl);
    ~Dialog() override;

    // Creates the window hidden, sends WM_INITDIALOG (OnInitDialog), shows the window where
    // that left it unless it is visible already, and runs a message loop on the calling thread
    // until EndDialog; then destroys the window. Returns the EndDialog result.
    int DoModal();
    // Creates the window hidden without a loop of its own; WM_INITDIALOG is sent.
    bool CreateModeless(Hwnd owner);
    void EndDialog(int result);
    bool IsEnded() const { return m_bEnded; }

    virtual bool OnInitDialog() { return true; }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnOK() { EndDialog(IDOK); }

    Control* GetDlgItem(int id);
    void ShowControl(int id, bool visible);
    void SetDlgItemText(int id, WStringView text);
    const DialogTemplate& Template() const { return m_template; }
    // The template's font and its dialog units in pixels.
    const Font& TemplateFont() const { return m_font; }
    Rect DluToPixels(const Rect& dlu) const;

    // Handles WM_INITDIALOG, WM_CLOSE (OnCancel) and the rest through DefWindowProc.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Creates the window hidden and sends WM_INITDIALOG; then shows it if `visible`.
    bool CreateWindowFromTemplate(Hwnd owner, bool visible);

    DialogTemplate m_template;
    Font m_font;
    int m_nBaseX = 6, m_nBaseY = 13;  // pixels per 4 horizontal and 8 vertical dialog units
    std::map<int, std::unique_ptr<Control>> m_controls;
    bool m_bEnded = false;
    int m_nResult = 0;
};

// The font of a template that names none (the system's dialog font, 8 points), and a
// rectangle in the dialog units of a font, in pixels.
const Font& SystemDialogFont();
Rect DialogUnitsToPixels(const Rect& dlu, const Font& font);

// The interactive form of MessageBox: a modal dialog with the text and an OK button, centred
// on the owner (or on an 800 by 480 screen). Runs a message loop until it is closed.
int RunMessageBoxDialog(Hwnd owner, WStringView text, WStringView caption);

}  // namespace plat
