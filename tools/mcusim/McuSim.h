// CMcuSim: the simulated MCU's application firmware. It keeps the car's trip-computer
// display, sends what changed as screen frames and the car's key events as status frames, and
// answers the head unit's commands:
//
//   - nothing is sent until the start command (6, 0) arrives (or at once with autoStart);
//     the start command and (5, 2) make the next screen frame carry the whole display;
//   - a screen frame goes out when the display changed, and at least every keepAliveMs;
//   - one screen frame is in flight at a time: the next goes after its acknowledgement
//     (5, 6); without one it is sent again after ackTimeoutMs, up to maxResends times, then
//     given up for retryPauseMs (the changes stay pending and go out afterwards);
//   - frames are at least frameGapMs apart unless the last one was acknowledged, so a status
//     frame never shares a read with another frame (the head unit only keeps the newest
//     frame of each read);
//   - the direction keys (3, 3) and (3, 4) move to the next and previous page, the confirmed
//     car type (31 then 224) becomes the reported car type, and a confirmed bootloader request
//     (47 then 208) makes the MCU fall silent until the next start command or (6, 17) or,
//     with a bootloader (BootloaderSim.h), hands the line to it until its jump command, after
//     which the application sends at once, reporting the new firmware version.
//
// Every received command is logged with its time, command, value and meaning. Time is read
// from the platform clock, so tests run it on a virtual clock. Used by one thread; nothing
// blocks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mcusim/BootloaderSim.h"
#include "mcusim/CommandDecoder.h"
#include "mcusim/Fingerprints.h"
#include "mcusim/McuFrames.h"
#include "mcusim/TripComputer.h"
#include "mcusim/WireOutput.h"

namespace mcusim {

struct SimOptions {
    CarModel car{2, 0, 0};
    uint8_t version = 10;
    bool autoStart = false;
    uint32_t ackTimeoutMs = 300;
    int maxResends = 3;
    uint32_t retryPauseMs = 1000;
    int maxRects = 4;
    uint32_t frameGapMs = 10;
    uint32_t refreshMs = 100;  // how often the display is redrawn
    // A screen frame goes at least this often, changed or not: the head unit runs its
    // media-screen detector on the picture it held before each frame, so a still display
    // needs one more frame to be seen.
    uint32_t keepAliveMs = 1000;
    int burstEvery = 0;    // every Nth display update goes out as one burst; 0 never
    bool verbose = false;  // also log every frame sent
    bool parked = false;   // the car stands still: the trip computer's values hold
    BootloaderOptions bootloader;
};

struct SimStats {
    uint64_t commands = 0;
    uint64_t screenFrames = 0;  // new screen frames, re-sends not counted
    // Screen frames that went out whole and as built (no fault changed or cut them), re-sends
    // and the frames of bursts included.
    uint64_t completeScreenFrames = 0;
    uint64_t statusFrames = 0;
    uint64_t resends = 0;
    uint64_t acks = 0;
    uint64_t strayAcks = 0;  // acknowledgements with no frame in flight
    uint64_t givenUp = 0;
    uint64_t fullRefreshes = 0;
};

class CMcuSim {
public:
    using LogFn = std::function<void(const std::string&)>;

    CMcuSim(const SimOptions& options, CWireOutput& output, LogFn log);

    // Bytes received from the head unit.
    void OnReceived(const uint8_t* data, size_t count);
    // Moves time on: redraws, sends what is due, re-sends on a missing acknowledgement.
    void Tick();
    // Milliseconds until Tick has work (at most refreshMs).
    uint32_t NextWakeIn() const;

    // Queues a key or status event; `state` is the state byte, by default the idle flag for
    // code 10, the AUX state for car type 7 of year 0, else 0.
    void QueueStatusEvent(uint8_t code, std::optional<uint8_t> state = std::nullopt);
    // Queues a status frame without an event (version, car type and flags only).
    void QueueStatusReport();
    void SetPage(TripPage page);
    void StepPage(int delta);
    void SetCarModel(const CarModel& car);
    void SetMark(Mark mark, bool on);
    void SetStatusFlag(bool on) { m_bStatusFlag = on; }
    void SetVersion(uint8_t version) { m_options.version = version; }
    void SetDriving(bool driving) { m_options.parked = !driving; }

    bool Started() const { return m_bStarted; }
    bool InBootloader() const { return m_bInBootloader; }
    // The bootloader, once it has been entered (null before).
    const CBootloaderSim* Bootloader() const { return m_pBoot.get(); }
    bool Silent() const { return m_bSilent; }
    TripPage Page() const { return m_page; }
    const CarModel& Car() const { return m_options.car; }
    const DisplayMarks& Marks() const { return m_marks; }
    bool MarkOn(Mark mark) const;
    // The display as the MCU shows it now, and as it believes the head unit holds it.
    const CPagePicture& Picture() const { return m_picture; }
    const CPagePicture& HeadUnitPicture() const { return m_sent; }
    const SimStats& Stats() const { return m_stats; }

private:
    struct InFlight {
        bool active = false;
        bool written = false;  // the output has sent its last byte
        bool changed = false;  // a fault changed what went out
        uint32_t sentAt = 0;
        int resends = 0;
        PageRect rect;
        ScreenFields header;
        CPagePicture content;
        Bytes payload;
    };

    void Handle(const Command& c);
    void EnterBootloader();
    void OnJump();
    void OnAck();
    void Compose();
    void SendStatus();
    void SendScreen(uint32_t now);
    void CheckAck(uint32_t now);
    bool GapPassed(uint32_t now) const;
    ScreenFields ScreenHeader() const;
    void Log(const std::string& text) const;

    SimOptions m_options;
    CWireOutput& m_output;
    LogFn m_log;
    CCommandDecoder m_decoder;
    CTripComputer m_trip;
    TripPage m_page = TripPage::kFuelEconomy;
    DisplayMarks m_marks;
    bool m_bStatusFlag = false;
    CPagePicture m_picture;
    CPagePicture m_sent;
    InFlight m_inFlight;
    ScreenFields m_lastHeader;
    std::deque<StatusFields> m_statusQueue;

    bool m_bStarted = false;
    bool m_bSilent = false;
    bool m_bFullRefresh = true;
    bool m_bLastAcked = false;
    bool m_bStatusSinceScreen = false;
    bool m_bPaused = false;
    uint32_t m_nPausedUntil = 0;
    uint32_t m_nStartTick = 0;
    uint32_t m_nLastTick = 0;
    uint32_t m_nLastCompose = 0;
    uint32_t m_nLastScreenAt = 0;
    uint64_t m_nUpdates = 0;
    int m_nPendingCarType = -1;
    int m_nPendingCentreKey = -1;
    bool m_bBootRequested = false;
    bool m_bInBootloader = false;
    std::unique_ptr<CBootloaderSim> m_pBoot;
    SimStats m_stats;
};

}  // namespace mcusim
