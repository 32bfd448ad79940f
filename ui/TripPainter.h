// The trip window's paint: one of three looks drawn into the window's backing surface.
//   black view   m_bBlackScreen: the screen rectangle black, nothing else (it wins over PIP);
//   PIP view     m_bPip: the 350 x 140 box (the skin's PIP surface, the mirror or a text in
//                its frame), then its auto-hide button;
//   full view    the base surface, the auto-hide button, the status area (the car model's crop
//                of the mirror canvas scaled onto m_rcStatus, or the clock or link text),
//                and the media captions of the generic skins.
// A paint draws only inside the invalid rectangle it is given and gives there exactly the
// pixels of a paint of the whole window. The window's surface keeps what was drawn into it
// (it is the frame buffer that reaches the screen), so when it shows a view's mirror already
// in the same state, a paint of that mirror after a frame draws only the part of it that the
// canvas change reaches through the scaling (ui/MirrorScale.h), with the same pixels: the
// mirror display tells where it drew since the painter last looked (CanvasChangeSource), so
// nothing compares or copies the canvas. Backgrounds are only copied, and not under a mirror
// that covers them: the one blend of a paint is the auto-hide button into its surface.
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

// Where the mirror canvas was drawn since the look that returned `stamp` (0 before the first),
// in canvas pixels, empty when nowhere; `stamp` becomes the present one. Called under
// "BUFFER_MUTEX". Without one, the painter takes the whole canvas as changed at every paint.
using CanvasChangeSource = std::function<plat::Rect(uint64_t& stamp)>;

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
                 MirrorFlagsSource flags = {}, CanvasChangeSource changes = {});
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
    // A mirror as drawn: the canvas stamp it showed and how it was scaled.
    struct DrawnMirror {
        uint64_t nStamp = 0;
        plat::Rect rcMirror, crop;
        plat::COLORREF crBack = 0, crText = 0;
        bool bValid = false;
    };
    // A view as last painted whole or by changed parts: the window's surface and the view's
    // background surface (which allocation of each), the state, and the mirror drawn there.
    struct DrawnView {
        const plat::Surface* window = nullptr;
        uint64_t nWindowGeneration = 0, nBackGeneration = 0;
        PaintState state;
        DrawnMirror mirror;
    };

    void PaintFullView(CPaintTarget& dc, const PaintState& state, PaintResult& result);
    void PaintStatusArea(CPaintTarget& dc, const PaintState& state, PaintResult& result);
    void PaintPipView(plat::Surface& window, const plat::Rect& rcInvalid, const PaintState& state,
                      bool bButtonFits, PaintResult& result);
    void PaintPipBox(CPaintTarget& dc, const PaintState& state, PaintResult& result);
    void DrawLines(CPaintTarget& dc, const TextLines& lines);
    // The state with the mirror's flags as they are now; the caller holds "BUFFER_MUTEX".
    PaintState WithMirrorFlags(const PaintState& state) const;
    // The font of a text line; nullptr for the one made for its drawing alone.
    const plat::Font* FontOf(TextFont font) const;
    CPaintTarget OwnTarget(plat::Surface& surface, const plat::Rect& rcClip);
    // Whether the mirror of this state covers `rcMirror` whole when drawn (a car type with an
    // empty crop draws nothing there).
    bool MirrorCovers(const PaintState& state, const plat::Rect& rcMirror) const;

    // The clip of a view's paint of `rcInvalid`: when `rcIncremental` is invalid alone and the
    // window shows this view's mirror at `rcMirror` already in this state, the part a canvas
    // change reaches; otherwise `rcInvalid`. Remembers what the window shows after the paint.
    // `state` has the mirror's flags; the caller holds "BUFFER_MUTEX" through the paint.
    struct ViewPart {
        plat::Rect rc;
        bool bIncremental = false;  // only the mirror's changed part is drawn
    };
    ViewPart ViewClip(DrawnView& d, const PaintState& state, const plat::Surface& window,
                      const plat::Surface& back, const plat::Rect& rcInvalid,
                      const plat::Rect& rcIncremental, const plat::Rect& rcMirror, bool bMirror);
    // The part of `rcMirror` to draw again for `drawn` (all unless it matches), and `drawn`
    // made to match the canvas.
    plat::Rect ChangedMirrorArea(DrawnMirror& drawn, const plat::Rect& rcMirror,
                                 const plat::Rect& crop);
    // The canvas's change since `stamp` (CanvasChangeSource), all of it without a source.
    plat::Rect CanvasChanges(uint64_t& stamp) const;
    // Whether the PIP button's picture of this look stays inside its rectangle, so that its
    // blend into the PIP surface changes nothing the window shows elsewhere.
    bool PipButtonStaysInItsRect(const PaintState& state) const;
    void ForgetDrawnViews() {
        m_statusDrawn.mirror.bValid = false;
        m_pipDrawn.mirror.bValid = false;
    }

    TripSkin& m_skin;
    const CSkinImageSet& m_images;
    const TripFonts& m_fonts;
    plat::NamedMutex& m_bufferMutex;
    const plat::Surface& m_canvas;
    MirrorFlagsSource m_flags;
    CanvasChangeSource m_changes;
    DrawnView m_statusDrawn;  // the full view's status area
    DrawnView m_pipDrawn;     // the PIP box
    plat::Surface m_scratch;  // text cut by the clip
};

}  // namespace ui
