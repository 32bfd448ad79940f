// CSetCarType: the modeless status dialog that tells the user the car type that was set, the
// progress of a firmware installation, the result of a USB driver set-up, or that the MCU's
// firmware belongs to another product. It stores no settings.
//
// Threads: created by the trip window and used only on its thread (timers and message
// handlers of the trip window). No call blocks.
//
// Use: the caller sets m_nShownCarType and m_nShownCarYear before states 1 and 2 and
// m_strMessage before state 3, calls ShowState and then shows the dialog itself. "Close"
// hides the dialog; nothing else does.
#pragma once

#include <cstdint>

#include "platform/Dialog.h"

namespace statusdlg {

// What the dialog asks of the window that owns it (the trip window).
class ISetCarTypeOwner {
public:
    // The version of the firmware image the firmware catalogue selects for the owner's
    // current car type; 0 when the owner has no catalogue.
    virtual int32_t SelectedFirmwareVersion() const = 0;

protected:
    ~ISetCarTypeOwner() = default;
};

// The states ShowState knows.
enum SetCarTypeState : int {
    kStateCarTypeSet = 1,     // the car type was applied: please restart
    kStateInstalling = 2,     // firmware is being written; progress bar, no "Close"
    kStateMessage = 3,        // m_strMessage (USB driver installed or removed)
    kStateWrongFirmware = 5,  // the MCU's firmware belongs to another product
};

class CSetCarType : public plat::Dialog {
public:
    CSetCarType();

    // Once after creation; null is allowed (state 2 then shows version 0).
    void SetOwner(const ISetCarTypeOwner* pOwner) { m_pOwner = pOwner; }

    // Places the dialog topmost at (0, 0), 1024 by 600 pixels, shown, and composes the
    // state's text and controls. An unknown state changes nothing and gives false.
    bool ShowState(int state);
    // State 3 with `text` as the message, and "Close" shown: a failed firmware installation's
    // last view, which the user must be able to leave (the installing view hid "Close").
    void ShowFailure(plat::WStringView text);
    // With total of at least 10: range 0 .. total, position done (kept inside the range).
    // Smaller totals leave the bar as it was.
    void SetProgress(int done, int total);

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

    int32_t m_nShownCarType = -1;
    int32_t m_nShownCarYear = 0;
    plat::WString m_strMessage;

private:
    void OnCloseButton();

    plat::Control* m_pProgress;  // control 1008, exists for the dialog object's whole life
    const ISetCarTypeOwner* m_pOwner = nullptr;
};

}  // namespace statusdlg
