// The trip window's paint: one of three looks drawn into the window's backing surface.
//   black view   m_bBlackScreen: the screen rectangle black, nothing else (it wins over PIP);
//   PIP view     m_bPip: the 350 x 140 box, drawn in a frame buffer of its own and copied,
//                then its auto-hide button;
//   full view    the base surface, the auto-hide button, the status area (the car model's crop
//                of the mirror canvas scaled onto m_rcStatus, or the clock or link text),
//                and the media captions of the generic skins.
// A paint draws only inside the invalid rectangle it is given and gives there exactly the
// pixels of a paint of the whole window, so a mirror update that invalidates the status
// rectangle costs a copy and a scaling of that rectangle (ui/MirrorScale.h). The painter keeps a
// copy of the canvas as its mirrors show it: when the window (or the PIP frame buffer) shows
// that mirror already in the same state, a paint of the mirror after a frame draws only the
// rows the canvas change reaches through the scaling, with the same pixels. Backgrounds are
// only copied: the one blend of a paint is the auto-hide button into its surface.
//
// The painter touches no window. What the window must do after a paint comes back as a
// result: stop and restart timer 9 (the 500 ms repaint while a text stands in for the
// mirror), and in the PIP view set the window top-most and shown again.
//
// Threads and locks: window thread. The caller holds "CDC_MUTEX" (the trip window's
// m_hCdcMutex) around Paint and the button drawing, since it guards the window and the skin's
// surfaces; the painter takes "BUFFER_MUTEX" (the mirror display's mutex) itself while it
// reads the mirror canvas and chooses the status text, always inside the caller's hold, so
// the order is CDC_MUTEX before BUFFER_MUTEX. Waits on BUFFER_MUTEX are unlimited (the reader
// thread holds it only while it writes the canvas). Once the first paint has run, a paint
// allocates only for text (its strings and their layout).
#pragma once

#include <functional>

#include "platform/Surface.h"
#include "platform/Sync.h"
#include "platform/Types.h"
#include "ui/ButtonPainting.h"
#include "ui/PaintTarget.h"
#include "ui/SkinImage.h"
#include "ui/SkinSetup.h"
#include "ui/StatusText.h"
#include "ui/TripFonts.h"

namespace ui {

// The mirror's status flags. The serial reader writes them together with the canvas under
// "BUFFER_MUTEX"; a paint reads them under it too, so the text or picture it chooses belongs
// to the canvas it copies.
struct MirrorFlags {
    bool m_bBlank = false;
    bool m_bIdle = false;
};
using MirrorFlagsSource = std::function<MirrorFlags()>;

// The trip window's state that a paint reads, copied by the caller before the paint. With a
// MirrorFlagsSource the painter replaces m_bBlank and m_bIdle by what it reads under the lock.
struct PaintState {
    bool m_bBlackScreen = false;
    bool m_bPip = false;
    bool m_bHold = false;
    int m_nTimerType = 0;
    bool m_bBlank = false;
    bool m_bIdle = false;
    bool m_bShowPortStatus = false;
    bool m_bPortChecked = false;
    int m_nPortTries = 0;
    int m_nPortTryLimit = 15;
    bool m_bWaitingForBootloader = false;
    int m_nBootWaitMs = 0;
    int m_nReset = 1;
    int m_nPort = 0;       // the configured port (update-wait text)
    int m_nPortInUse = 0;  // the port the serial port opens (link texts)
    int m_nCarType = 0;
    friend bool operator==(const PaintState&, const PaintState&) = default;
};

// What the window does after the paint, in this order: stop timer 9, start it again with
// kRefreshTimerMs, set the window top-most and shown at its own rectangle.
struct PaintResult {
    bool bStopRefreshTimer = false;
    bool bStartRefreshTimer = false;
    bool bRaisePip = false;
};
constexpr int kRefreshTimerMs = 500;

class CTripPainter {
public:
    // Everything referred to must outlive the painter; `canvas` is guarded by `bufferMutex`.
    // `flags` may be empty: the paint state's flags are used then.
    CTripPainter(TripSkin& skin, const CSkinImageSet& images, const TripFonts& fonts,
                 plat::NamedMutex& bufferMutex, const plat::Surface& canvas,
                 MirrorFlagsSource flags = {});
    CTripPainter(const CTripPainter&) = delete;
    CTripPainter& operator=(const CTripPainter&) = delete;

    // Paints `rcInvalid` of `window` (the paint's invalid rectangle of the backing surface).
    PaintResult Paint(const PaintState& state, plat::Surface& window, const plat::Rect& rcInvalid);

    // The pieces the touch code draws with on its own (pressed looks, captions after a press).
    void DrawAutoHideButton(CPaintTarget& dc, const PaintState& state, bool bPressed);
    void DrawPipButton(CPaintTarget& dc, const PaintState& state, bool bPressed);
    void DrawMediaCaptions(CPaintTarget& dc, const PaintState& state, int nWhich);
    // Clock or link text in `rc`; the caller holds "BUFFER_MUTEX".
    void DrawStatusText(CPaintTarget& dc, const PaintState& state, const plat::Rect& rc);

    // A target over `surface` clipped to `rcClip` that shares the painter's text scratch. A
    // drawing through it may change the window's status area: the next status paint draws it
    // whole.
    CPaintTarget Target(plat::Surface& surface, const plat::Rect& rcClip);

private:
    // A mirror as drawn: the canvas it showed and how it was scaled.
    struct DrawnMirror {
        plat::Surface canvas;  // the canvas as the mirror shows it
        plat::Rect rcMirror, crop;
        plat::COLORREF crBack = 0, crText = 0;
        bool bValid = false;
    };

    void PaintFullView(CPaintTarget& dc, const PaintState& state, PaintResult& result);
    void PaintStatusArea(CPaintTarget& dc, const PaintState& state, PaintResult& result);
    void PaintPipView(CPaintTarget& dc, const PaintState& state, PaintResult& result);
    void PaintPipStatus(const PaintState& state, PaintResult& result);
    void DrawLines(CPaintTarget& dc, const TextLines& lines);
    // The state with the mirror's flags as they are now; the caller holds "BUFFER_MUTEX".
    PaintState WithMirrorFlags(const PaintState& state) const;
    // The font of a text line; nullptr for the one made for its drawing alone.
    const plat::Font* FontOf(TextFont font) const;

    TripSkin& m_skin;
    const CSkinImageSet& m_images;
    const TripFonts& m_fonts;
    plat::NamedMutex& m_bufferMutex;
    const plat::Surface& m_canvas;
    MirrorFlagsSource m_flags;
    CPaintTarget OwnTarget(plat::Surface& surface, const plat::Rect& rcClip);
    // The full view's clip for a paint of `rcInvalid`: when only the status rectangle is
    // invalid and the window shows this mirror there already in this state, the rows a canvas
    // change reaches; otherwise `rcInvalid`. Remembers what the status area shows after the
    // paint. `state` has the mirror's flags; the caller holds "BUFFER_MUTEX" through the paint.
    plat::Rect FullViewClip(const PaintState& state, const plat::Surface& window,
                            const plat::Rect& rcInvalid);

    // The frame rows of the PIP mirror to draw again: all of rcMirror unless the frame shows
    // this mirror already (same crop, colours and place) from a canvas that differs from the
    // present one only in a few rows; then the rows those reach through the scaling. Keeps a
    // copy of the canvas as drawn. The caller holds "BUFFER_MUTEX".
    plat::Rect PipMirrorRows(const plat::Rect& rcMirror, const plat::Rect& crop);
    // The rows of `rcMirror` to draw again for `drawn` (all unless it matches), and `drawn`
    // made to match the canvas.
    plat::Rect ChangedMirrorRows(DrawnMirror& drawn, const plat::Rect& rcMirror,
                                 const plat::Rect& crop);
    void ForgetPipMirror() { m_pipDrawn.bValid = false; }

    plat::Surface m_pipFrame;  // the PIP view's frame buffer, kept between paints
    DrawnMirror m_pipDrawn;
    // The full view's status area as last painted whole or by changed rows: the window's
    // surface, the state, and the mirror drawn there.
    struct DrawnStatus {
        const plat::Surface* window = nullptr;
        int nWidth = 0, nHeight = 0;
        const uint32_t* base = nullptr;  // the skin's base picture painted under it
        PaintState state;
        DrawnMirror mirror;
    };
    DrawnStatus m_statusDrawn;
    plat::Surface m_scratch;  // text cut by the clip
};

}  // namespace ui
