// Painting of the trip window: the paint handler hands what is invalid to the skin painter and
// acts on what it returns; the fonts and the painter are made at start-up.
#include <fstream>
#include <string>
#include <vector>

#include "app/TripDlg.h"
#include "app/TripIds.h"
#include "app/TripOptions.h"
#include "platform/Answers.h"
#include "platform/Imaging.h"
#include "platform/Trace.h"
#include "platform/Window.h"

using namespace plat;
using namespace trip;

void CTripDlg::CreateFonts() {
    ui::CreateTripFonts(m_skin.m_layout.nClockFontHeight, m_fonts);
    // The reader writes the status flags with the canvas under "BUFFER_MUTEX"; the painter
    // reads them under it as well, and where the reader drew into the canvas since its last look.
    auto flags = [this] { return ui::MirrorFlags{m_vehicle.m_bBlank, m_vehicle.m_bIdle}; };
    auto changes = [this](uint64_t& stamp) { return m_mirror.CanvasChangedSince(stamp); };
    m_pPainter = std::make_unique<ui::CTripPainter>(m_skin, m_images, m_fonts, m_mirror.Mutex(),
                                                    m_mirror.Canvas(), flags, changes);
}
// Paints what is invalid into the window's own surface (the frame buffer that reaches the
// screen), under "CDC_MUTEX"; the painter takes "BUFFER_MUTEX" inside it for the mirror.
LRESULT CTripDlg::OnPaintWindow(WPARAM, LPARAM) {
    const Hwnd hwnd = GetSafeHwnd();
    PaintStruct ps;
    Surface* surface = BeginPaint(hwnd, ps);
    ui::PaintResult result;
    if (surface && m_pPainter) {
        MutexLock cdc(m_hCdcMutex);
        result = m_pPainter->Paint(PaintSnapshot(), *surface, ps.rcPaint);
    }
    EndPaint(hwnd, ps);
    if (surface && !m_bPainted) {
        m_bPainted = true;
        Trace("first paint");
    }
    if (result.bStopRefreshTimer) StopTimer(kTimerRefresh);
    if (result.bStartRefreshTimer) StartTimer(kTimerRefresh, ui::kRefreshTimerMs);
    if (result.bRaisePip) {
        const Rect rc = GetWindowRect(hwnd);
        SetWindowPos(hwnd, kHwndTopMost, rc.left, rc.top, rc.Width(), rc.Height(), SWP_SHOWWINDOW);
    }
    return 0;
}

ui::PaintState CTripDlg::PaintSnapshot() const {
    ui::PaintState s;
    s.m_bBlackScreen = m_vis.m_bBlackScreen;
    s.m_bPip = m_vis.m_bPip;
    s.m_bHold = m_vis.m_bHold;
    s.m_nTimerType = m_cfg.m_nTimerType;
    s.m_bShowPortStatus = m_cfg.m_bShowPortStatus;
    s.m_bPortChecked = m_portCheck.m_bPortChecked;
    s.m_nPortTries = m_portCheck.m_nPortTries;
    s.m_nPortTryLimit = m_portCheck.m_nPortTryLimit;
    s.m_bWaitingForBootloader = m_update.WaitingForBootloader();
    s.m_nBootWaitMs = m_update.BootWaitMs();
    s.m_nReset = m_cfg.m_nReset;
    s.m_nPort = m_cfg.m_nPort;
    s.m_nPortInUse = m_Serial.PortNumber() ? m_Serial.PortNumber() : m_cfg.m_nPort.load();
    s.m_nCarType = m_cfg.m_nCarType;
    return s;
}

// Painting covers the whole window, so the background is never erased.
LRESULT CTripDlg::OnEraseBkgnd(WPARAM, LPARAM) {
    return 0;
}

// A development aid: the mirror canvas as PNG bytes.
bool CTripDlg::MirrorPng(std::string& png) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    {
        MutexLock lock(m_mirror.Mutex());
        const Surface& canvas = m_mirror.Canvas();
        if (!canvas.IsValid()) return false;
        pixels.assign(canvas.Pixels(), canvas.Pixels() + canvas.Width() * canvas.Height());
        width = canvas.Width();
        height = canvas.Height();
    }
    // Surfaces leave the fourth byte alone; a picture file wants it opaque.
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return EncodePng(pixels.data(), width, height, png);
}

// The mirror as a PNG file on the host, where the user's own --mirror-png asks for it.
bool CTripDlg::WriteMirrorPng(const std::string& hostPath) {
    std::string png;
    std::ofstream out(hostPath, std::ios::binary);
    const bool written =
        MirrorPng(png) && out.write(png.data(), std::streamsize(png.size())) && out.flush();
    if (written)
        TraceF("mirror written to %s", hostPath.c_str());
    else
        TraceF("cannot write the mirror to %s", hostPath.c_str());
    return written;
}

// Another copy of the program on this desktop asks for the mirror picture (trip --mirror-png
// while this one runs). The record carries the asker's process id and nothing else: the
// picture goes to the runtime folder's answer file for that id, which the asker takes. A
// record that carries anything else (a path, as an older asker sent) is refused, and the first
// refusal traced.
LRESULT CTripDlg::OnCopyData(WPARAM, LPARAM lParam) {
    const auto* data = reinterpret_cast<const CopyDataStruct*>(lParam);
    if (!data || data->dwData != kCopyDataMirrorPng) return 0;
    if (data->cbData != kMirrorRequestBytes || !data->lpData) {
        RefuseMirrorRequest("it carries something other than the asker's process id");
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    const uint32_t asker = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
    std::string png;
    if (!MirrorPng(png)) return 0;
    if (!WriteAnswer(AnswerKind::kMirror, asker, png)) {
        RefuseMirrorRequest("no answer could be written for the process it names");
        return 0;
    }
    TraceF("mirror written for process %lu", static_cast<unsigned long>(asker));
    return 1;
}

void CTripDlg::RefuseMirrorRequest(const char* why) {
    if (m_bMirrorRefusalTraced) return;
    m_bMirrorRefusalTraced = true;
    TraceF("mirror request refused: %s", why);
}
