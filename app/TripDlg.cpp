#include "app/TripDlg.h"

#include "app/DialogTemplates.h"
#include "app/ProgramResources.h"
#include "app/TripOptions.h"
#include "headunit/DiagnosticScans.h"
#include "mcu/McuCommands.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/Window.h"

using namespace plat;
using namespace trip;

std::atomic<CTripDlg*> g_pTripDlg{nullptr};
statusdlg::CSetCarType* g_pSetCarTypeDlg = nullptr;

namespace {

// One row of the message map: a message (with a command id for WM_COMMAND) and its handler.
struct MessageEntry {
    UINT message;
    int commandId;  // WM_COMMAND only; -1 otherwise
    LRESULT (CTripDlg::*handler)(WPARAM, LPARAM);
};

constexpr MessageEntry kMessageMap[] = {
    {WM_LBUTTONDOWN, -1, &CTripDlg::OnTouchDown},
    {WM_LBUTTONUP, -1, &CTripDlg::OnTouchUp},
    {WM_PAINT, -1, &CTripDlg::OnPaintWindow},
    {WM_TIMER, -1, &CTripDlg::OnTimerMessage},
    {WM_ERASEBKGND, -1, &CTripDlg::OnEraseBkgnd},
    {WM_DESTROY, -1, &CTripDlg::OnDestroyWindow},
    {WM_COMMAND, kIdInstall, &CTripDlg::OnCommandInstall},
    {kMsgSecondInstance, -1, &CTripDlg::OnSecondInstance},
    {WM_LBUTTONDBLCLK, -1, &CTripDlg::OnDoubleTouch},
    {WM_COMMAND, kIdCheck, &CTripDlg::OnCommandCheck},
    {WM_COMMAND, kIdBit, &CTripDlg::OnCommandBit},
    {WM_MOUSEMOVE, -1, &CTripDlg::OnTouchMove},
    {WM_COPYDATA, -1, &CTripDlg::OnCopyData},
};

constexpr DWORD kBaud = 115200;

// How long after window initialisation the rest of skin set-up waits at most: long enough for
// the first paint to reach the screen before it (a paint goes before any timer), short
// enough to be done before anyone can touch.
constexpr UINT kFinishSkinSetupMs = 20;

}  // namespace

CTripDlg::CTripDlg() : Dialog(TripDialogTemplate()), m_link(*this) {
    RegisterProgramResources();
    m_hIcon = LoadIcon(kIdAppIcon);
    m_hCdcMutex.Create(u"CDC_MUTEX");
    m_portCheck.m_bPortChecked = false;
    m_portCheck.m_nPortTries = 0;
    m_portCheck.m_nPortTryLimit = 15;
}

CTripDlg::~CTripDlg() {
    Destroy();
    if (g_pTripDlg.load() == this) g_pTripDlg = nullptr;
}

LRESULT CTripDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_skin.m_bFinishPending && MayDrawWholeSkin(message)) FinishSkinSetup();
    if (message == kMsgReaderWake) return OnReaderWake(wParam, lParam);
    if (message == kMsgBootLinkWake) return OnBootLinkWake(wParam, lParam);
    // The head unit's requests (fixed numbers and registered names) go to the visibility
    // operations' request table.
    if (headunit::VisibilityOps::IsRequestMessage(message))
        return m_visOps.OnRequest(message, wParam, lParam), 0;
    for (const MessageEntry& e : kMessageMap) {
        if (e.message != message) continue;
        if (message == WM_COMMAND && e.commandId != int(LoWord(wParam))) continue;
        return (this->*e.handler)(wParam, lParam);
    }
    return Dialog::WindowProc(message, wParam, lParam);
}

// The start-up sequence, in its fixed order.
bool CTripDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowIcon(GetSafeHwnd(), true, m_hIcon);
    SetWindowIcon(GetSafeHwnd(), false, m_hIcon);
    g_pTripDlg = this;
    m_pSetCarTypeDlg = std::make_unique<statusdlg::CSetCarType>();
    m_pSetCarTypeDlg->CreateModeless(GetSafeHwnd());
    m_pSetCarTypeDlg->SetOwner(this);
    g_pSetCarTypeDlg = m_pSetCarTypeDlg.get();
    SetWindowText(GetSafeHwnd(), u"TRIP");
    ResetDisplayState();
    SetupSkin();
    m_bStartupEnded = true;
    if (!m_bSkinLoaded) {
        MessageBox(GetSafeHwnd(), u"파일이 부족합니다. 다시 다운받아주세요", u"TRIP", MB_OK);
        OnCancel();  // the rest of the sequence still runs; the modal loop then ends
    }
    CreateFonts();
    BuildFirmwareCatalog();
    // The process manager is looked up before the first show or hide: that step already
    // notifies it, and a notice posted to no window is lost.
    FindProcessManager();
    if (m_cfg.m_nForNavi == 1)
        ShowTripWindow(0);
    else
        ShowPip(m_cfg.m_nPipPos);
    for (int id : {kIdLogList, kIdInstall, kIdCheck, kIdBit}) ShowControl(id, false);
    if (m_cfg.m_nForNavi == 50) m_visOps.NotifyTripShown(0, 1);
    ProvisionDriverPort();
    StartSerial();
    StartTimer(kTimerFinishSkinSetup, kFinishSkinSetupMs);
    Trace("trip window up");
    return true;
}

// Start values of the display state, the toggles and the first-data and update flags.
void CTripDlg::ResetDisplayState() {
    {
        MutexLock lock(m_mirror.Mutex());
        auto shown = m_mirror.ShownForWrite();
        std::fill(shown.begin(), shown.end(), 0);
    }
    m_vehicle.m_bIdle = true;
    m_vehicle.m_nLastAuxSent = -1;
    m_vis.m_bBlackScreen = false;
    m_vis.m_bHold = false;
    // Picture-in-picture may show from the start; request 1527 (12, 0) can forbid it later.
    m_vis.m_bPipAllowed = true;
    m_link.Frames().m_bFirstData = true;
}

void CTripDlg::SetupSkin() {
    m_vehicle.m_bStatusArmed = true;
    m_vehicle.m_bBlank = true;
    m_vehicle.m_bStatusFlag = false;
    RunSettingsStep();
    // What the first paint of the PIP box needs now, the rest once it is on the screen.
    m_bSkinLoaded = ui::StartSkinSetup({m_cfg.m_nCarType, m_cfg.m_nCarYear, m_cfg.m_nResType},
                                       m_images, m_skin);
    const ui::SkinLayout& skin = m_skin.m_layout;
    if (!m_link.Frames().Allocate()) Trace("cannot allocate the frame accumulator");
    m_mirror.Create(skin.crBack, skin.crText);
    m_mirror.SetGlyphStrip(m_skin.m_glyphStrip);
    m_portCheck.m_nPortTries = 0;
}

void CTripDlg::FinishSkinSetup() {
    if (!ui::FinishSkinSetup(m_images, m_skin)) return;
    plat::ReleaseFontLookups();  // every font of the start-up is made; later ones look up again
    Trace("skin set-up finished");
}

// Whether handling `message` may draw, or lead to drawing, the full view or a button: any
// message the window handles but a paint of the PIP box or of the black screen, the
// background erase and the window's end. The wake-ups only queue work, and what the window
// leaves to the dialog (its own notifications among them, when they go to every window)
// draws nothing of the skin.
bool CTripDlg::MayDrawWholeSkin(UINT message) const {
    if (headunit::VisibilityOps::IsRequestMessage(message)) return true;
    switch (message) {
        case WM_PAINT:
            return !m_vis.m_bBlackScreen && !m_vis.m_bPip;
        case WM_ERASEBKGND:
        case WM_DESTROY:
            return false;
        default:
            break;
    }
    for (const MessageEntry& e : kMessageMap)
        if (e.message == message) return true;
    return false;
}

// Window initialisation step 15: normal operation opens the port at once; a fresh
// installation (RESET 0) lets the port check open it and install the firmware.
void CTripDlg::StartSerial() {
    StartCapture();
    m_Serial.SetSink(&m_link);
    if (m_cfg.m_nReset != 0) {
        if (NotePortResult(m_Serial.Start(m_cfg.m_nPort, kBaud)))
            TraceF("port COM%d open, reader started", m_cfg.m_nPort.load());
        SendCommand(6, 0);
    } else {
        StartTimer(kTimerCheckPort, 1000);
    }
}

// `--capture FILE`: the line is recorded from before the port's first open.
void CTripDlg::StartCapture() {
    const TripOptions& options = GetTripOptions();
    if (options.capturePath.empty() || m_capture.IsOpen()) return;
    std::string error;
    if (!m_capture.Open(options.capturePath, options.captureLimit, error)) {
        TraceF("capture: %s", error.c_str());
        return;
    }
    TraceF("capturing the serial line to %s", options.capturePath.c_str());
    m_Serial.SetCapture(&m_capture);
}

LRESULT CTripDlg::OnDestroyWindow(WPARAM, LPARAM) {
    m_visOps.NotifyTripEnded(0, 0);
    if (m_cfg.m_nReset != 0) SaveConfig();
    m_Serial.Stop();
    m_Serial.SetSink(nullptr);
    m_Serial.SetCapture(nullptr);
    m_capture.Close();
    m_link.Frames().Free();
    g_pSetCarTypeDlg = nullptr;
    m_pSetCarTypeDlg.reset();
    m_pFirmwareCatalog.reset();
    if (!GetTripOptions().mirrorPng.empty()) WriteMirrorPng(GetTripOptions().mirrorPng);
    Trace("trip window destroyed");
    return 0;
}

LRESULT CTripDlg::OnSecondInstance(WPARAM, LPARAM) {
    Trace("second copy started: showing the trip window");
    if ((m_hu.m_nHuSeries == 6 && m_cfg.m_nForNavi == 7) || m_cfg.m_nForNavi == 10) return 0;
    if (m_vis.m_bBlackScreen) {
        m_vis.m_bBlackScreen = false;
        StopTimer(kTimerBlackScreen);
        StopTimer(kTimerAutoHide);
        const bool wasShown = m_vis.m_bShown;
        ShowTripWindow(1);
        if (!wasShown) SendCommand(5, 2);
        return 0;
    }
    StopTimer(kTimerAutoHide);
    ShowTripWindow(1);
    return 0;
}

LRESULT CTripDlg::OnCommandInstall(WPARAM, LPARAM) {
    if (Control* list = GetDlgItem(kIdLogList)) list->ResetContent();
    return 0;
}

// The serial write test: 20 bytes continuing a running counter, written as 20 writes of
// 1, 2, ..., 20 bytes.
LRESULT CTripDlg::OnCommandBit(WPARAM, LPARAM) {
    uint8_t bytes[20];
    for (uint8_t& b : bytes) b = m_nBitCounter++;
    for (int n = 1; n <= 20; ++n) m_Serial.Write(bytes, n);
    return 0;
}

// The hidden "check" button: the diagnostic scans of the shown plane.
LRESULT CTripDlg::OnCommandCheck(WPARAM, LPARAM) {
    MutexLock lock(m_mirror.Mutex());
    headunit::RunDiagnosticScans({m_cfg.m_nCarType, m_cfg.m_nCarYear, m_cfg.m_nMcuType},
                                 m_mirror.Shown());
    return 0;
}
LRESULT CTripDlg::OnTouchDown(WPARAM, LPARAM l) {
    m_touch.OnTouchDown(l);
    return 0;
}
LRESULT CTripDlg::OnTouchUp(WPARAM, LPARAM l) {
    m_touch.OnTouchUp(l);
    return 0;
}
LRESULT CTripDlg::OnTouchMove(WPARAM, LPARAM l) {
    m_touch.OnTouchMove(l);
    return 0;
}
LRESULT CTripDlg::OnDoubleTouch(WPARAM, LPARAM l) {
    m_touch.OnDoubleTouch(l);
    return 0;
}
// Wake-up from the reader thread: carry out its queued requests in the order it made them.
// The message's parameters are not looked at; a wake-up from elsewhere finds nothing to do.
LRESULT CTripDlg::OnReaderWake(WPARAM, LPARAM) {
    for (ReaderRequest request; m_link.Requests().TakeFirst(request);) OnReaderRequest(request);
    return 0;
}

// Wake-up from the bootloader link: hand its notes to the update sequence in the order the
// link made them. As with the reader's wake-up, the parameters mean nothing.
LRESULT CTripDlg::OnBootLinkWake(WPARAM, LPARAM) {
    for (firmware::BootNote note; m_bootLoader.TakeNote(note);) {
        if (note.kind == firmware::BootNote::kStatus)
            m_update.OnBootStatus(note.code, note.payload);
        else
            m_update.OnBootFailure(note.code);
    }
    return 0;
}

void CTripDlg::OnReaderRequest(const ReaderRequest& request) {
    switch (request.kind) {
        case ReaderRequestKind::kSetTimer:
            StartTimer(uintptr_t(request.first), UINT(request.second));
            break;
        case ReaderRequestKind::kKillTimer:
            StopTimer(uintptr_t(request.first));
            break;
        case ReaderRequestKind::kSaveConfig:
            SaveConfig();
            break;
        case ReaderRequestKind::kApplyCarType:
            ApplySelectedCarType();
            break;
        case ReaderRequestKind::kCheckFirmware:
            // After a failed update the car type waits for the firmware it needs.
            if (!CheckFirmwareVersion() && !m_update.FirmwareMissing()) ApplySelectedCarType();
            m_vehicle.m_bFirmwareCheckPending = false;
            break;
        case ReaderRequestKind::kShowPipQuiet:
            ShowPipQuiet(int(request.first));
            break;
        case ReaderRequestKind::kSendKey:
            m_keyRouter.SendKey(int32_t(request.first), int32_t(request.second));
            break;
        case ReaderRequestKind::kFirstData:
            StartTimer(kTimerRouteStatus, 80);
            InvalidateRect(GetSafeHwnd(), nullptr, false);
            break;
    }
}

void CTripDlg::StartTimer(uintptr_t id, UINT periodMs) {
    SetTimer(GetSafeHwnd(), id, periodMs);
}
void CTripDlg::StopTimer(uintptr_t id) {
    KillTimer(GetSafeHwnd(), id);
}

// True when it started a firmware update (the MCU runs firmware of another version).
bool CTripDlg::CheckFirmwareVersion() {
    return m_update.CheckFirmwareVersion();
}

void CTripDlg::SendCommand(int32_t command, int32_t value) {
    mcu::SendCommand(m_link, command, value);
}

void CTripDlg::BuildFirmwareCatalog() {
    m_pFirmwareCatalog = std::make_unique<firmware::CFirmwareCatalog>();
    m_pFirmwareCatalog->Build(m_cfg.m_nMcuType);
}

int32_t CTripDlg::SelectedFirmwareVersion() const {
    const firmware::FirmwareImage* image =
        m_pFirmwareCatalog ? m_pFirmwareCatalog->Select(m_cfg.m_nCarType) : nullptr;
    return image ? image->nVersion : 0;
}
// Head units of model 4 on port 9 take the port the USB driver was given (installing the
// driver when it is not set up).
void CTripDlg::ProvisionDriverPort() {
    driver::CheckDriverAtStartup(m_cfg, m_hu.m_nHuModel, *this);
}

// The process-manager window by head-unit model; the broadcast handle when none is found.
void CTripDlg::FindProcessManager() {
    const char16_t* title = u"MnsProcMgr";
    switch (m_hu.m_nHuModel) {
        case 4:
            title = u"CONTROLLER";
            break;
        case 5:
            title = u"MA_SystemManager";
            break;
        case 6:
            title = u"ProcessManager";
            break;
        default:
            break;
    }
    m_hProcMgrWnd = FindWindow(title);
    if (!m_hProcMgrWnd) m_hProcMgrWnd = kHwndBroadcast;
}
