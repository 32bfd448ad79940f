// CTripDlg: the trip window, a dialog from template 102 titled "TRIP", and the owner of every
// piece of state for the whole run. Its state is grouped by concern (settings, head-unit
// codes, mirror and vehicle state, visibility, port check, layout); the logic of each concern
// lives in its own module and the window wires them together:
//   TripDlg.cpp          start-up order, message map, destruction, hidden controls
//   TripSettings.cpp     the settings step, saving, applying the selected car type
//   TripPaint.cpp        the paint handler, fonts and the painter
//   TripTimers.cpp       the timer dispatcher, auto-hide and the port check's host
//   TripVisibilityHost   the visibility operations' view of the window
//   TripKeyRoutingHost   key routing's view of the window
//   TripTouchHost        touch input's view of the window
//   TripUpdateHost       the firmware update's view of the window
//   TripMcuLink.cpp      the reader thread's side: frames in, commands out, requests posted
//
// Threads: the window thread runs the message map, timers and painting. The serial reader
// thread calls the MCU link; everything it asks of the window is queued in the link
// (ReaderRequests.h) and carried out in OnReaderWake, in order. The bootloader link's thread
// queues its notes the same way; OnBootLinkWake hands them to the update sequence.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/PortCheck.h"
#include "app/PortFailure.h"
#include "app/TripIds.h"
#include "app/TripKeyRoutingHost.h"
#include "app/TripMcuLink.h"
#include "app/TripTouchHost.h"
#include "app/TripUpdateHost.h"
#include "app/TripVisibilityHost.h"
#include "driver/DriverProvisioning.h"
#include "firmware/BootLoader.h"
#include "firmware/BootPort.h"
#include "firmware/FirmwareCatalog.h"
#include "firmware/UpdateSequence.h"
#include "headunit/Config.h"
#include "headunit/ConfigActions.h"
#include "headunit/KeyRouting.h"
#include "headunit/Visibility.h"
#include "mcu/MirrorDisplay.h"
#include "mcu/SerialPort.h"
#include "mcu/VehicleState.h"
#include "platform/Dialog.h"
#include "platform/Resources.h"
#include "platform/Sync.h"
#include "statusdlg/SetCarType.h"
#include "ui/SkinImage.h"
#include "ui/SkinSetup.h"
#include "ui/Touch.h"
#include "ui/TripFonts.h"
#include "ui/TripPainter.h"

class CTripDlg;

// The running trip window, for the serial reader thread. Written once at the start of window
// initialisation, before the port is opened.
extern std::atomic<CTripDlg*> g_pTripDlg;
// The status dialog, created by window initialisation and deleted at window destruction.
extern statusdlg::CSetCarType* g_pSetCarTypeDlg;

// Visibility of the trip window (written on the window thread, read by the reader thread).
struct TripVisibility {
    std::atomic<bool> m_bShown{false};
    std::atomic<bool> m_bPip{false};
    std::atomic<bool> m_bPipAllowed{false};
    std::atomic<bool> m_bBlackScreen{false};
    std::atomic<bool> m_bHold{false};
};

// The head unit the program runs on, decided by platform detection.
struct HeadUnitCodes {
    std::atomic<int32_t> m_nHuVendor{0};
    std::atomic<int32_t> m_nHuModel{0};
    std::atomic<int32_t> m_nHuSeries{0};
};

class CTripDlg : public plat::Dialog,
                 private IPortCheckHost,
                 private headunit::ICarTypeApplyHost,
                 private statusdlg::ISetCarTypeOwner,
                 private driver::IUsbDriverHost {
public:
    CTripDlg();
    ~CTripDlg() override;

    bool OnInitDialog() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

    // Handlers of the message map; each returns 0.
    plat::LRESULT OnDestroyWindow(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnPaintWindow(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnEraseBkgnd(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTimerMessage(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnSecondInstance(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnCommandInstall(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnCommandBit(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnCommandCheck(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTouchDown(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTouchUp(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTouchMove(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnDoubleTouch(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnReaderWake(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnBootLinkWake(plat::WPARAM, plat::LPARAM);
    // A copy-data request of another copy of the program (kCopyDataMirrorPng); 1 when done.
    plat::LRESULT OnCopyData(plat::WPARAM, plat::LPARAM);

    // The start-up ended because skin files are missing.
    bool FilesMissing() const { return !m_bSkinLoaded && m_bStartupEnded; }

    // Visibility operations (headunit/Visibility): full screen, picture-in-picture, hidden.
    void ShowTripWindow(int show) { m_visOps.ShowTripWindow(show); }
    void ShowPip(int mode) { m_visOps.ShowPip(mode); }
    void ShowPipQuiet(int mode) { m_visOps.ShowPipQuiet(mode); }

    // Settings, saved to the settings file beside the executable.
    void SaveConfig();
    void ApplySelectedCarType();
    bool CheckFirmwareVersion();  // true when it started a firmware update
    // After an update that ended without installing: the reader and the port check again,
    // the car type not applied.
    void ResumeAfterFailedUpdate();
    void SendCommand(int32_t command, int32_t value);
    ui::PaintState PaintSnapshot() const;

    headunit::Config m_cfg;
    HeadUnitCodes m_hu;
    TripVisibility m_vis;
    PortCheck m_portCheck;
    mcu::VehicleState m_vehicle;
    mcu::MirrorDisplay m_mirror;  // m_Screen and the mirror canvas, under "BUFFER_MUTEX"
    CLineCapture m_capture;       // outlives the port's use of it
    CSerialPort m_Serial;
    CPortFailureNote m_portFailure;  // why the port could not be opened, traced once
    CTripMcuLink m_link;
    CTripVisibilityHost m_visHost{*this};
    headunit::VisibilityOps m_visOps{m_visHost};
    CTripKeyRoutingHost m_keyHost{*this};
    headunit::KeyRouter m_keyRouter{m_keyHost};

    // The skin: its images, layout and composed surfaces, the fonts and the painter.
    CSkinImageSet m_images;
    ui::TripSkin m_skin;  // its layout is written once by skin set-up, before the reader starts
    ui::TripFonts m_fonts;
    std::unique_ptr<ui::CTripPainter> m_pPainter;
    CTripTouchHost m_touchHost{*this};
    ui::CTouchInput m_touch{m_touchHost, m_skin};
    bool m_bSkinLoaded = false;
    bool m_bStartupEnded = false;         // window initialisation got that far
    bool m_bPainted = false;              // the first paint is traced (start-up time)
    bool m_bMirrorRefusalTraced = false;  // a refused mirror request is traced once

    std::unique_ptr<statusdlg::CSetCarType> m_pSetCarTypeDlg;
    std::unique_ptr<firmware::CFirmwareCatalog> m_pFirmwareCatalog;
    // The firmware update: the bootloader link on the MCU's port and the update sequence.
    firmware::BootPortOf<CSerialPort> m_bootPort{m_Serial};
    firmware::CBootLoader m_bootLoader{m_bootPort};
    CTripUpdateHost m_updateHost{*this};
    firmware::CUpdateSequence m_update{m_updateHost};

    plat::NamedMutex m_hCdcMutex;   // guards drawing into the window and its surfaces
    plat::HICON m_hIcon = nullptr;  // icon 128, the window's big and small icon
    plat::Hwnd m_hProcMgrWnd;
    uint8_t m_nBitCounter = 0;  // the serial write test's running byte value

private:
    void OnReaderRequest(const trip::ReaderRequest& request);
    void StartTimer(uintptr_t id, plat::UINT periodMs);
    void StopTimer(uintptr_t id);

    // Timer handlers (TripTimers.cpp).
    void OnAutoHide();
    void OnRouteStatus();
    void OnRearmStatus();
    void OnFinishSkinSetup();
    void OnRefresh();
    void OnCheckPort();
    void OnTouchRelease();
    void OnBootDownloadDone();

    // Start-up steps.
    void ResetDisplayState();
    void SetupSkin();
    // The rest of skin set-up (ui/SkinSetup.h), once: shortly after the first paint, or
    // before any message that may draw more than the PIP box, whichever comes first.
    void FinishSkinSetup();
    bool MayDrawWholeSkin(plat::UINT message) const;
    void RunSettingsStep();
    void CreateFonts();
    void BuildFirmwareCatalog();
    void FindProcessManager();
    void ProvisionDriverPort();
    void StartSerial();
    // Traces why the port did not open (once per reason); returns `bOpened`.
    bool NotePortResult(bool bOpened);
    void StartCapture();
    bool MirrorPng(std::string& png);
    bool WriteMirrorPng(const std::string& hostPath);
    void RefuseMirrorRequest(const char* why);

    // IPortCheckHost
    bool IsPortOpen() override;
    bool OpenPort() override;
    bool StartPort() override;
    void ClosePort() override;
    void StartCheckTimer(uint32_t periodMs) override;
    int32_t Reset() override;
    int32_t ForNavi() override;
    bool TakeApplyCarTypeRequest() override;
    void CheckFirmwareAfterOpen() override;
    // headunit::ICarTypeApplyHost
    void ShowCarTypeSet(int32_t carType, int32_t carYear) override;
    void ShowTripWindowForDialog() override;
    // statusdlg::ISetCarTypeOwner: the version of the image chosen for the car type.
    int32_t SelectedFirmwareVersion() const override;
    // driver::IUsbDriverHost
    void SaveSettings() override { SaveConfig(); }
    void ShowDriverMessage(const plat::WString& message) override;
    void ShowMessageBox(plat::WStringView text) override;
};
