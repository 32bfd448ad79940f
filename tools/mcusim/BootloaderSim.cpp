#include "mcusim/BootloaderSim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/Clock.h"

namespace mcusim {

namespace {

constexpr uint8_t kSoh = 0x01, kEot = 0x04, kDle = 0x10;
constexpr uint32_t kPageBytes = 4096;
constexpr uint32_t kPhysicalMask = 0x1FFFFFFF;
constexpr size_t kMaxBody = 1024;  // longer requests are noise

std::string Hex2(uint8_t b) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

std::string HexRecordLine(uint8_t type, uint16_t address, const uint8_t* data, size_t n) {
    uint8_t sum = uint8_t(n + (address >> 8) + address + type);
    std::string line =
        ":" + Hex2(uint8_t(n)) + Hex2(uint8_t(address >> 8)) + Hex2(uint8_t(address)) + Hex2(type);
    for (size_t i = 0; i < n; ++i) {
        line += Hex2(data[i]);
        sum = uint8_t(sum + data[i]);
    }
    return line + Hex2(uint8_t(-sum)) + "\r\n";
}

}  // namespace

uint16_t BootCrc(const uint8_t* data, size_t size) {
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc = uint16_t(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

bool ParseAnswerFault(const std::string& text, AnswerFaultKind kind, AnswerFault& fault) {
    fault = AnswerFault{};
    fault.kind = kind;
    unsigned command = 0, nth = 0, delay = 0;
    char rest = 0;
    const bool bDelay = kind == AnswerFaultKind::kLate || kind == AnswerFaultKind::kOvertaken;
    const int n = bDelay ? std::sscanf(text.c_str(), "%u:%u:%u%c", &command, &nth, &delay, &rest)
                         : std::sscanf(text.c_str(), "%u:%u%c", &command, &nth, &rest);
    const int want = bDelay ? 3 : 2;
    if (n != want || command < 1 || command > 4 || nth < 1 || delay > 600000) return false;
    fault.command = int(command);
    fault.nth = int(nth);
    fault.delayMs = delay;
    return true;
}

CBootloaderSim::CBootloaderSim(const BootloaderOptions& options, CWireOutput& output, LogFn log,
                               JumpFn jump)
    : m_options(options), m_output(output), m_log(std::move(log)), m_jump(std::move(jump)) {}

// The line's bytes so far, so that a log tells an installation's time on the wire (the time
// is the log line's own).
std::string CBootloaderSim::WireSoFar() const {
    return "; wire so far " + std::to_string(m_stats.bytesReceived) + " bytes received, " +
           std::to_string(m_stats.bytesAnswered) + " answered";
}

void CBootloaderSim::Log(const std::string& text) const {
    if (m_log) m_log("bootloader: " + text);
}

// The pacing clock: the caller's microseconds, or the platform's milliseconds carried on
// into a count that never wraps.
uint64_t CBootloaderSim::NowUs() const {
    if (m_options.clockUs) return m_options.clockUs();
    const uint32_t now = plat::GetTickCount();
    m_nTickUs += uint64_t(plat::TicksSince(now, m_nLastTick)) * 1000;
    m_nLastTick = now;
    return m_nTickUs;
}

void CBootloaderSim::OnReceived(const uint8_t* data, size_t count) {
    m_stats.bytesReceived += count;
    if (!m_options.pace) {
        for (size_t i = 0; i < count; ++i) Take(data[i]);
        return;
    }
    // Each byte takes 1/11,520 s on the wire; bytes queue behind each other, and a byte is
    // there once its last bit is.
    const uint64_t nowUnits = NowUs() * kWireBytesPerSecond / 1000000;
    m_nInFreeUnits = std::max(m_nInFreeUnits, nowUnits);
    for (size_t i = 0; i < count; ++i) {
        ++m_nInFreeUnits;
        m_arrivals.push_back(
            {data[i], (m_nInFreeUnits * 1000000 + kWireBytesPerSecond - 1) / kWireBytesPerSecond});
    }
    Tick();
}

void CBootloaderSim::Tick() {
    const uint64_t now = NowUs();
    while (!m_arrivals.empty() && m_arrivals.front().atUs <= now) {
        const uint8_t b = m_arrivals.front().byte;
        m_arrivals.pop_front();
        Take(b);
    }
    while (!m_outgoing.empty() && m_outgoing.front().atUs <= NowUs()) {
        m_output.SendRaw(std::move(m_outgoing.front().bytes), plat::GetTickCount());
        m_outgoing.pop_front();
    }
    for (auto it = m_overtaken.begin(); it != m_overtaken.end();) {
        if (it->atUs > NowUs()) {
            ++it;
            continue;
        }
        m_output.SendRaw(std::move(it->bytes), plat::GetTickCount());
        it = m_overtaken.erase(it);
    }
}

uint64_t CBootloaderSim::NextWakeInUs() const {
    uint64_t at = UINT64_MAX;
    if (!m_arrivals.empty()) at = m_arrivals.front().atUs;
    if (!m_outgoing.empty()) at = std::min(at, m_outgoing.front().atUs);
    for (const Outgoing& late : m_overtaken) at = std::min(at, late.atUs);
    if (at == UINT64_MAX) return at;
    const uint64_t now = NowUs();
    return at <= now ? 0 : at - now;
}

uint32_t CBootloaderSim::NextWakeIn() const {
    const uint64_t us = NextWakeInUs();
    if (us == UINT64_MAX) return UINT32_MAX;
    return uint32_t(std::min<uint64_t>((us + 999) / 1000, UINT32_MAX - 1));
}

void CBootloaderSim::Take(uint8_t b) {
    if (m_bEscape) {
        m_bEscape = false;
        if (m_bInFrame && m_body.size() < kMaxBody) m_body.push_back(b);
        return;
    }
    if (b == kSoh) {
        m_bInFrame = true;
        m_body.clear();
    } else if (b == kDle) {
        m_bEscape = true;
    } else if (b == kEot) {
        if (m_bInFrame) OnFrame(m_body);
        m_bInFrame = false;
        m_body.clear();
    } else if (m_bInFrame && m_body.size() < kMaxBody) {
        m_body.push_back(b);
    }
}

const AnswerFault* CBootloaderSim::FaultFor(int command, uint64_t nth, AnswerFaultKind kind) const {
    for (const AnswerFault& f : m_options.faults)
        if (f.kind == kind && f.command == command && uint64_t(f.nth) == nth) return &f;
    return nullptr;
}

void CBootloaderSim::OnFrame(const std::vector<uint8_t>& body) {
    if (body.size() < 3 || BootCrc(body.data(), body.size() - 2) !=
                               uint16_t(body[body.size() - 2] | (body[body.size() - 1] << 8))) {
        ++m_stats.badFrames;
        Log("request with a bad CRC ignored");
        return;
    }
    const uint32_t now = plat::GetTickCount();
    if (m_bBusy && !plat::TickReached(now, m_nBusyUntil)) {
        ++m_stats.lostWhileBusy;
        Log("busy writing: request lost");
        return;
    }
    m_bBusy = false;
    const uint8_t command = body[0];
    const std::vector<uint8_t> payload(body.begin() + 1, body.end() - 2);
    const uint64_t nth = ++m_stats.requests[command <= 5 ? command : 0];
    if (FaultFor(command, nth, AnswerFaultKind::kLoseRequest)) {
        ++m_stats.lostRequests;
        Log("request " + std::to_string(command) + " #" + std::to_string(nth) +
            " lost on the line");
        return;
    }
    switch (command) {
        case 1:
            if (!m_options.answerBootInfo) return;
            Answer(1, {1, m_options.major, m_options.minor}, 0);
            break;
        case 2:
            m_pages.clear();
            Log("flash erased" + WireSoFar());
            Answer(2, {2}, m_options.eraseMs);
            break;
        case 3:
            if (!Program(payload)) {
                Log("program frame with a bad record ignored");
                return;
            }
            Answer(3, {3}, 0);
            if (m_options.busyEvery > 0 &&
                m_stats.requests[3] % uint64_t(m_options.busyEvery) == 0) {
                m_bBusy = true;
                m_nBusyUntil = now + m_options.busyMs;
            }
            break;
        case 4: {
            if (payload.size() < 8) return;
            const uint32_t address = uint32_t(payload[0] | payload[1] << 8 | payload[2] << 16 |
                                              uint32_t(payload[3]) << 24);
            const uint32_t length = uint32_t(payload[4] | payload[5] << 8 | payload[6] << 16 |
                                             uint32_t(payload[7]) << 24);
            uint16_t crc = FlashCrc(address, length);
            if (m_options.wrongCrc) crc = uint16_t(crc ^ 0x5A5A);
            Log("CRC of " + std::to_string(length) + " bytes: " + Hex2(uint8_t(crc >> 8)) +
                Hex2(uint8_t(crc)));
            Answer(4, {4, uint8_t(crc), uint8_t(crc >> 8)}, 0);
            break;
        }
        case 5:
            ++m_stats.jumps;
            Log("jump to the application" + WireSoFar());
            if (m_jump) m_jump();
            break;
        default:
            break;
    }
}

void CBootloaderSim::Answer(uint8_t command, std::vector<uint8_t> body, uint32_t delayMs) {
    const uint64_t nth = m_stats.requests[command];
    if (FaultFor(command, nth, AnswerFaultKind::kDrop)) {
        Log("answer " + std::to_string(command) + " #" + std::to_string(nth) + " dropped");
        return;
    }
    const uint16_t crc = BootCrc(body.data(), body.size());
    body.push_back(uint8_t(crc));
    body.push_back(uint8_t(crc >> 8));
    if (FaultFor(command, nth, AnswerFaultKind::kCorrupt)) body.back() ^= 0x01;
    Bytes wire = {kSoh};
    for (uint8_t b : body) {
        if (b == kSoh || b == kEot || b == kDle) wire.push_back(kDle);
        wire.push_back(b);
    }
    wire.push_back(kEot);
    if (const AnswerFault* late = FaultFor(command, nth, AnswerFaultKind::kLate))
        delayMs += late->delayMs;
    if (const AnswerFault* overtaken = FaultFor(command, nth, AnswerFaultKind::kOvertaken)) {
        // Sent on its own after the delay; the answers after it do not wait.
        Log("answer " + std::to_string(command) + " #" + std::to_string(nth) + " held back " +
            std::to_string(overtaken->delayMs) + " ms");
        m_stats.bytesAnswered += wire.size();
        m_overtaken.push_back({std::move(wire), NowUs() + uint64_t(overtaken->delayMs) * 1000});
        return;
    }
    if (FaultFor(command, nth, AnswerFaultKind::kDuplicate)) {
        const Bytes twin = wire;
        wire.insert(wire.end(), twin.begin(), twin.end());
    }
    m_stats.bytesAnswered += wire.size();
    // The answer reaches the head unit once the wire carried its last byte: it is held here
    // for that long (after any answer still on the wire) and then written at once.
    uint64_t atUs = NowUs() + uint64_t(delayMs) * 1000;
    if (m_options.pace) {
        atUs = std::max(atUs, m_nOutFreeUs) +
               (uint64_t(wire.size()) * 1000000 + kWireBytesPerSecond - 1) / kWireBytesPerSecond;
        m_nOutFreeUs = atUs;
    }
    if (m_outgoing.empty() && atUs <= NowUs())
        m_output.SendRaw(std::move(wire), plat::GetTickCount());
    else
        m_outgoing.push_back({std::move(wire), atUs});
}

// Applies every record of the frame; false (nothing applied after the bad one) for a record
// whose length or checksum does not hold.
bool CBootloaderSim::Program(const std::vector<uint8_t>& p) {
    size_t at = 0;
    while (at < p.size()) {
        if (p.size() - at < 5 || p.size() - at < size_t(5 + p[at])) return false;
        const size_t n = p[at];
        uint8_t sum = 0;
        for (size_t i = 0; i < n + 5; ++i) sum = uint8_t(sum + p[at + i]);
        if (sum != 0) return false;
        const uint16_t offset = uint16_t(p[at + 1] << 8 | p[at + 2]);
        const uint8_t type = p[at + 3];
        const uint8_t* data = &p[at + 4];
        if (type == 0) {
            for (size_t i = 0; i < n; ++i) {
                const uint32_t address = (m_nBase + offset + uint32_t(i)) & kPhysicalMask;
                std::vector<uint8_t>& page = m_pages[address & ~(kPageBytes - 1)];
                if (page.empty()) page.assign(kPageBytes, 0xFF);
                page[address & (kPageBytes - 1)] = data[i];
            }
            ++m_stats.recordsWritten;
        } else if (type == 4 && n == 2) {
            m_nBase = uint32_t(data[0] << 8 | data[1]) << 16;
        } else if (type == 2 && n == 2) {
            // The segment value shifted by 8, not by the standard's 4: the head unit's images
            // are laid out for this bootloader's reading.
            m_nBase = uint32_t(data[0] << 8 | data[1]) << 8;
        }
        at += n + 5;
    }
    return true;
}

uint8_t CBootloaderSim::FlashAt(uint32_t address) const {
    address &= kPhysicalMask;
    auto page = m_pages.find(address & ~(kPageBytes - 1));
    return page == m_pages.end() ? 0xFF : page->second[address & (kPageBytes - 1)];
}

uint16_t CBootloaderSim::FlashCrc(uint32_t address, uint32_t length) const {
    uint16_t crc = 0;
    for (uint32_t i = 0; i < length; ++i) {
        crc = uint16_t(crc ^ (FlashAt(address + i) << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

std::map<uint32_t, uint8_t> CBootloaderSim::Flash() const {
    std::map<uint32_t, uint8_t> bytes;
    for (const auto& [base, page] : m_pages)
        for (uint32_t i = 0; i < kPageBytes; ++i)
            if (page[i] != 0xFF) bytes[base + i] = page[i];
    return bytes;
}

std::string CBootloaderSim::FlashHex() const {
    std::string text;
    uint32_t upper = 0xFFFFFFFF;
    for (const auto& [base, page] : m_pages) {
        for (uint32_t row = 0; row < kPageBytes; row += 16) {
            bool erased = true;
            for (uint32_t i = 0; i < 16; ++i) erased = erased && page[row + i] == 0xFF;
            if (erased) continue;
            const uint32_t address = base + row;
            if (address >> 16 != upper) {
                upper = address >> 16;
                const uint8_t value[2] = {uint8_t(upper >> 8), uint8_t(upper)};
                text += HexRecordLine(4, 0, value, 2);
            }
            text += HexRecordLine(0, uint16_t(address), &page[row], 16);
        }
    }
    return text + ":00000001FF\r\n";
}

}  // namespace mcusim
