#include "mcusim/McuSim.h"

#include <algorithm>
#include <cstdio>

#include "mcusim/CarNames.h"
#include "mcusim/CommandNames.h"
#include "mcusim/PictureDiff.h"
#include "platform/Clock.h"

namespace mcusim {

namespace {

std::string Printf(const char* format, auto... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string RectText(const PageRect& r) {
    return Printf("columns %d-%d, pages %d-%d", r.left, r.right, r.top, r.bottom);
}

void CopyRect(const CPagePicture& from, CPagePicture& to, const PageRect& r) {
    for (int page = r.top; page <= r.bottom; ++page)
        for (int column = r.left; column <= r.right; ++column)
            to.SetByte(page, column, from.Byte(page, column));
}

}  // namespace

CMcuSim::CMcuSim(const SimOptions& options, CWireOutput& output, LogFn log)
    : m_options(options), m_output(output), m_log(std::move(log)) {
    m_nStartTick = m_nLastTick = m_nLastCompose = plat::GetTickCount();
    m_bStarted = options.autoStart;
    Compose();
}

void CMcuSim::Log(const std::string& text) const {
    if (!m_log) return;
    const uint32_t ms = plat::TicksSince(plat::GetTickCount(), m_nStartTick);
    m_log(Printf("[%6u.%03u] ", ms / 1000, ms % 1000) + text);
}

bool CMcuSim::MarkOn(Mark mark) const {
    switch (mark) {
        case Mark::kPopup:
            return m_marks.popup;
        case Mark::kMedia:
            return m_marks.media;
        case Mark::kAux:
            return m_marks.aux;
        case Mark::kIdle:
            return m_marks.idle;
    }
    return false;
}

void CMcuSim::SetMark(Mark mark, bool on) {
    switch (mark) {
        case Mark::kPopup:
            m_marks.popup = on;
            break;
        case Mark::kMedia:
            m_marks.media = on;
            break;
        case Mark::kAux:
            m_marks.aux = on;
            break;
        case Mark::kIdle:
            m_marks.idle = on;
            break;
    }
    if (!HasMark(m_options.car, mark) && mark != Mark::kIdle)
        Log(Printf("car type %d (year %d) has no %s mark on its display", m_options.car.carType,
                   m_options.car.carYear, MarkName(mark)));
    Compose();
}

void CMcuSim::SetPage(TripPage page) {
    m_page = page;
    Compose();
}

void CMcuSim::StepPage(int delta) {
    SetPage(mcusim::StepPage(m_page, delta));
}

void CMcuSim::SetCarModel(const CarModel& car) {
    m_options.car = car;
    Log(Printf("car type %d, year %d: ", car.carType, car.carYear) +
        CarName(car.carType, car.carYear));
    Compose();
}

void CMcuSim::QueueStatusEvent(uint8_t code, std::optional<uint8_t> state) {
    StatusFields f;
    f.eventPresent = 1;
    f.statusCode = code;
    if (state) {
        f.state = *state;
    } else if (code == 10) {
        f.state = m_marks.idle ? 1 : 0;
    } else if (m_options.car.carType == 7 && m_options.car.carYear == 0) {
        f.state = m_marks.aux ? 0 : 1;  // 1 means AUX off
    }
    m_statusQueue.push_back(f);
}

void CMcuSim::QueueStatusReport() {
    StatusFields f;
    if (m_options.car.carType == 7 && m_options.car.carYear == 0) f.state = m_marks.aux ? 0 : 1;
    m_statusQueue.push_back(f);
}

void CMcuSim::Compose() {
    m_picture.Clear();
    const CarModel& car = m_options.car;
    // The audio source on the footer: the head unit takes the AUX state of a screen frame only
    // when the picture changed, so the label carries it for the cars that send it in the
    // version byte.
    m_trip.Render(m_picture, m_page, CarDisplayName(car.carType, car.carYear),
                  ShownArea(car.carType), m_marks.aux);
    ApplyMarks(m_picture, car, m_marks);
}

ScreenFields CMcuSim::ScreenHeader() const {
    ScreenFields h;
    h.version = m_options.version;
    // Some cars report AUX in the version byte: non-zero is AUX on.
    if (AuxInVersionByte(m_options.car.carType))
        h.version = m_marks.aux ? (m_options.version ? m_options.version : 1) : 0;
    h.carType = uint8_t(m_options.car.carType);
    h.statusFlag = m_bStatusFlag ? 1 : 0;
    h.idle = m_marks.idle ? 1 : 0;
    return h;
}

void CMcuSim::OnReceived(const uint8_t* data, size_t count) {
    if (m_bInBootloader) return m_pBoot->OnReceived(data, count);
    std::vector<Command> commands;
    m_decoder.Feed(data, count, commands);
    for (const Command& c : commands) {
        ++m_stats.commands;
        Log(Printf("received command %3d value %3d: %s", c.command, c.value,
                   CommandMeaning(c.command, c.value)));
        Handle(c);
    }
}

void CMcuSim::Handle(const Command& c) {
    const uint8_t confirmation = uint8_t(~c.value);
    if (c.command == 5 && c.value == 6) return OnAck();
    if (c.command == 5 && c.value == 2) {
        m_bFullRefresh = true;
    } else if (c.command == 6 && (c.value == 0 || c.value == 17)) {
        if (m_bSilent) Log("leaving the bootloader request, running the application");
        m_bSilent = false;
        m_bStarted = m_bStarted || c.value == 0;
        m_bFullRefresh = true;
    } else if (c.command == 3 && (c.value == 3 || c.value == 4)) {
        StepPage(c.value == 3 ? 1 : -1);
        Log(Printf("page: %s", TripPageName(m_page)));
    } else if (c.command == 30) {
        m_nPendingCentreKey = c.value;
    } else if (c.command == 225 && m_nPendingCentreKey >= 0) {
        if (uint8_t(m_nPendingCentreKey) == confirmation)
            Log(Printf("centre-key type %d confirmed", m_nPendingCentreKey));
        m_nPendingCentreKey = -1;
    } else if (c.command == 31) {
        m_nPendingCarType = c.value;
    } else if (c.command == 224 && m_nPendingCarType >= 0) {
        if (uint8_t(m_nPendingCarType) == confirmation && m_nPendingCarType <= 70)
            SetCarModel({m_nPendingCarType, m_options.car.carYear, m_options.car.mcuType});
        m_nPendingCarType = -1;
    } else if (c.command == 47 && c.value == 34) {
        m_bBootRequested = true;
    } else if (c.command == 208 && c.value == 221 && m_bBootRequested) {
        m_bBootRequested = false;
        m_bSilent = true;
        m_inFlight.active = false;
        m_statusQueue.clear();
        if (m_options.bootloader.enabled) return EnterBootloader();
        Log("bootloader requested: this MCU has none; silent until (6, 0) or (6, 17)");
    }
}

void CMcuSim::EnterBootloader() {
    Log("bootloader requested: running the bootloader");
    m_bInBootloader = true;
    if (!m_pBoot)
        m_pBoot = std::make_unique<CBootloaderSim>(
            m_options.bootloader, m_output, [this](const std::string& text) { Log(text); },
            [this] { OnJump(); });
}

// The application starts afresh and sends at once, as after a power-up with firmware in place.
void CMcuSim::OnJump() {
    m_bInBootloader = false;
    m_bSilent = false;
    m_bStarted = true;
    m_bFullRefresh = true;
    m_decoder.Reset();
    if (m_options.bootloader.newVersion >= 0)
        m_options.version = uint8_t(m_options.bootloader.newVersion);
    Log(Printf("application running, version %d", int(m_options.version)));
}

void CMcuSim::OnAck() {
    if (!m_inFlight.active) {
        ++m_stats.strayAcks;
        return;
    }
    ++m_stats.acks;
    m_inFlight.active = false;
    // The head unit has taken everything up to this frame, unless a status frame followed it.
    m_bLastAcked = m_inFlight.written && !m_bStatusSinceScreen;
    if (m_inFlight.changed) {
        // A faulted frame was taken anyway (a receiver that clips, say): what it now holds is
        // unknown, so the whole display goes again.
        m_bFullRefresh = true;
        return;
    }
    CopyRect(m_inFlight.content, m_sent, m_inFlight.rect);
    m_lastHeader = m_inFlight.header;
    if (m_inFlight.rect == CPagePicture::kWhole) m_bFullRefresh = false;
}

bool CMcuSim::GapPassed(uint32_t now) const {
    return m_bLastAcked || plat::TicksSince(now, m_output.LastWriteAt()) >= m_options.frameGapMs;
}

void CMcuSim::Tick() {
    if (m_bInBootloader) m_pBoot->Tick();
    const uint32_t now = plat::GetTickCount();
    if (!m_options.parked) m_trip.Advance(plat::TicksSince(now, m_nLastTick));
    m_nLastTick = now;
    if (plat::TicksSince(now, m_nLastCompose) >= m_options.refreshMs) {
        m_nLastCompose = now;
        Compose();
    }
    if (!m_bStarted || m_bSilent || m_output.Busy()) return;
    if (m_inFlight.active && !m_inFlight.written) {
        m_inFlight.written = true;
        m_inFlight.sentAt = now;
    }
    if (!m_statusQueue.empty() && GapPassed(now)) return SendStatus();
    if (m_inFlight.active) return CheckAck(now);
    if (m_bPaused && !plat::TickReached(now, m_nPausedUntil)) return;
    m_bPaused = false;
    if (GapPassed(now)) SendScreen(now);
}

uint32_t CMcuSim::NextWakeIn() const {
    uint32_t wait = m_options.refreshMs;
    if (!m_statusQueue.empty() || (m_inFlight.active && !m_inFlight.written))
        wait = std::min(wait, m_options.frameGapMs);
    if (m_bInBootloader) wait = std::min(wait, m_pBoot->NextWakeIn());
    return std::min(wait, m_output.NextDueIn(plat::GetTickCount()));
}

void CMcuSim::SendStatus() {
    StatusFields f = m_statusQueue.front();
    m_statusQueue.pop_front();
    f.version = m_options.version;
    f.carType = uint8_t(m_options.car.carType);
    f.statusFlag = m_bStatusFlag ? 1 : 0;
    const uint32_t now = plat::GetTickCount();
    m_output.SendFrame(BuildStatusPayload(f), FrameKind::kStatus, true, now);
    m_bLastAcked = false;
    m_bStatusSinceScreen = true;
    ++m_stats.statusFrames;
    if (f.eventPresent)
        Log(Printf("sent status event %d (state %d)", f.statusCode, f.state));
    else if (m_options.verbose)
        Log("sent status report");
}

void CMcuSim::CheckAck(uint32_t now) {
    if (plat::TicksSince(now, m_inFlight.sentAt) < m_options.ackTimeoutMs) return;
    if (m_inFlight.resends < m_options.maxResends) {
        ++m_inFlight.resends;
        ++m_stats.resends;
        m_inFlight.written = false;
        m_inFlight.changed = false;
        m_output.SendFrame(m_inFlight.payload, FrameKind::kScreen, false, now);
        ++m_stats.completeScreenFrames;
        m_bLastAcked = false;
        m_bStatusSinceScreen = false;
        if (m_options.verbose) Log("no acknowledgement: screen frame sent again");
        return;
    }
    Log(Printf("no acknowledgement after %d re-sends: pausing %u ms", m_options.maxResends,
               m_options.retryPauseMs));
    ++m_stats.givenUp;
    m_inFlight.active = false;
    m_bPaused = true;
    m_nPausedUntil = now + m_options.retryPauseMs;
}

void CMcuSim::SendScreen(uint32_t now) {
    const ScreenFields header = ScreenHeader();
    std::vector<PageRect> rects;
    if (m_bFullRefresh)
        rects = {CPagePicture::kWhole};
    else
        rects = DiffRects(m_sent, m_picture, m_options.maxRects);
    // A change of the header alone (status flag, idle flag, AUX in the version byte) still
    // has to reach the head unit, and so does a still display now and then: one unchanged
    // byte carries them.
    const bool due = plat::TicksSince(now, m_nLastScreenAt) >= m_options.keepAliveMs;
    if (rects.empty() && (!(header == m_lastHeader) || due)) rects = {PageRect{0, 0, 0, 0}};
    if (rects.empty()) return;

    ++m_nUpdates;
    InFlight f;
    f.active = true;
    f.content = m_picture;
    if (m_options.burstEvery > 0 && m_nUpdates % uint64_t(m_options.burstEvery) == 0) {
        // Everything at once, then the whole display as the newest frame, so the head unit
        // ends up right whichever of them it takes.
        std::vector<Bytes> payloads;
        for (const PageRect& r : rects)
            payloads.push_back(BuildScreenPayload(header, m_picture, r));
        f.rect = CPagePicture::kWhole;
        f.payload = BuildScreenPayload(header, m_picture, f.rect);
        payloads.push_back(f.payload);
        m_output.SendBurst(payloads, now);
        m_stats.screenFrames += payloads.size();
        m_stats.completeScreenFrames += payloads.size();
        Log(Printf("sent a burst of %zu screen frames", payloads.size()));
    } else {
        f.rect = rects.front();
        f.payload = BuildScreenPayload(header, m_picture, f.rect);
        f.changed = m_output.SendFrame(f.payload, FrameKind::kScreen, true, now);
        ++m_stats.screenFrames;
        if (!f.changed) ++m_stats.completeScreenFrames;
        if (m_options.verbose)
            Log("sent screen frame, " + RectText(f.rect) + Printf(", %zu bytes", f.payload.size()));
    }
    if (f.rect == CPagePicture::kWhole) ++m_stats.fullRefreshes;
    f.header = header;
    m_inFlight = std::move(f);
    m_nLastScreenAt = now;
    m_bLastAcked = false;
    m_bStatusSinceScreen = false;
}

}  // namespace mcusim
