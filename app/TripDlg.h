// CTripDlg: the trip window, a dialog from template 102 titled "TRIP", and the owner of every
// piece of state for the whole run. Its state is grouped by concern (settings, mirror and
// vehicle state, visibility, port check, layout, firmware update); the logic of each concern
// lives in its own module and the window only wires them together.
//
// Threads: the window thread runs the message map, timers and painting. The serial reader
// thread calls OnSerialData; everything it asks of the window is posted as a private message
// (TripIds.h) and carried out here in order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/TripIds.h"
#include "platform/Dialog.h"
#include "platform/Sync.h"

class CTripDlg;

// The running trip window, for the serial reader thread. Written once at the start of window
// initialisation, before the port is opened.
extern std::atomic<CTripDlg*> g_pTripDlg;

// Visibility of the trip window (written on the window thread, read by the reader thread).
struct TripVisibility {
    std::atomic<bool> m_bShown{false};
    std::atomic<bool> m_bPip{false};
    std::atomic<bool> m_bPipAllowed{false};
    std::atomic<bool> m_bBlackScreen{false};
    std::atomic<bool> m_bHold{false};
};

// The port check of the shell's timers.
struct PortCheck {
    std::atomic<bool> m_bPortChecked{false};  // also set by the reader thread
    int32_t m_nPortTries = 0;
    int32_t m_nPortTryLimit = 15;
};

class CTripDlg : public plat::Dialog {
public:
    CTripDlg();
    ~CTripDlg() override;

    bool OnInitDialog() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) override;

    // Handlers of the message map; each returns 0.
    plat::LRESULT OnDestroyWindow(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnPaintWindow(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnEraseBkgnd(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTimerMessage(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnSecondInstance(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnCommandInstall(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnCommandBit(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnCommandCheck(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnHeadUnitRequest(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTouchDown(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTouchUp(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTouchMove(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnDoubleTouch(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnBootStatusText(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnBootResult(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnReaderRequest(plat::UINT message, plat::WPARAM, plat::LPARAM);

    // Visibility operations (full screen, picture-in-picture, hidden).
    void ShowTripWindow(int fullScreen);
    void ShowPip(int position);

    TripVisibility m_vis;
    PortCheck m_portCheck;

    plat::NamedMutex m_hBufferMutex;  // guards the mirrored display and the mirror canvas
    plat::NamedMutex m_hCdcMutex;     // guards drawing into the window and its surfaces
    plat::Hwnd m_hProcMgrWnd;

private:
    void StartTimer(uintptr_t id, plat::UINT periodMs);
    void StopTimer(uintptr_t id);

    // Start-up steps that later work fills in.
    void SetupSkin();
    void CreateFonts();
    void BuildFirmwareCatalog();
    void FindProcessManager();
    void ProvisionDriverPort();
    void StartSerial();
};
