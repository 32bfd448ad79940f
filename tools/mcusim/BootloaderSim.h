// CBootloaderSim: the MCU's serial bootloader, written from the line protocol alone (it
// shares no code with the head unit's side). It takes the head unit's framed requests (SOH,
// body escaped with DLE, CRC-16/XMODEM low byte first, EOT) and keeps a flash model keyed by
// physical address (bit 29 and up dropped, so 0x9D006180 and 0x1D006180 are one byte):
//
//   1 read boot info  -> 1, major, minor
//   2 erase           -> 2 (after eraseMs); the whole flash reads 0xFF again
//   3 program         -> 3 once every record of the frame is applied; any record type, the
//                        address base of type 4 (value << 16) and type 2 (value << 8) records
//                        kept from frame to frame, as a bootloader keeps it
//   4 read CRC        -> 4, CRC low, CRC high over the flash range asked for
//   5 jump            -> no answer: the MCU leaves for its application
//
// A request with a bad CRC, or a program frame with a record whose checksum fails, is not
// answered. Faults come from the options: boot info never answered, an answer dropped,
// corrupted, late (holding back the answers behind it, or overtaken by them) or duplicated,
// a request lost on the line (each the Nth request of a command), a wrong CRC, and a busy
// device that answers a program frame at once and then loses what arrives while it writes.
// With pacing, a request is taken only once the wire could have carried it.
//
// Time is the platform clock's. Used by one thread; nothing blocks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mcusim/WireOutput.h"

namespace mcusim {

// kLate holds the answers behind it back; kOvertaken lets them pass it. kLoseRequest loses
// the request itself on the line: nothing of it is applied, nothing answered.
enum class AnswerFaultKind { kDrop, kCorrupt, kLate, kDuplicate, kOvertaken, kLoseRequest };

struct AnswerFault {
    AnswerFaultKind kind = AnswerFaultKind::kDrop;
    int command = 0;       // 1-4
    int nth = 0;           // the Nth request of that command, from 1 (lost ones counted)
    uint32_t delayMs = 0;  // kLate, kOvertaken
};

struct BootloaderOptions {
    bool enabled = false;  // without it the MCU has no bootloader and falls silent
    uint8_t major = 3, minor = 1;
    int newVersion = -1;  // firmware version reported after the jump; -1 keeps it
    bool answerBootInfo = true;
    std::vector<AnswerFault> faults;
    bool wrongCrc = false;
    uint32_t eraseMs = 0;
    int busyEvery = 0;  // every Nth program frame makes the device busy for busyMs
    uint32_t busyMs = 0;
    bool pace = false;  // requests and answers take the wire's time
    // Microseconds for the pacing (a finer clock than the platform's milliseconds); null: the
    // platform clock.
    std::function<uint64_t()> clockUs;
};

// Parses "CMD:N" (or "CMD:N:MS" for kLate and kOvertaken) into `fault`; false when malformed.
bool ParseAnswerFault(const std::string& text, AnswerFaultKind kind, AnswerFault& fault);

struct BootStats {
    uint64_t requests[6] = {};  // by command, 0 for unknown ones; lost ones included
    uint64_t lostRequests = 0;
    uint64_t badFrames = 0;
    uint64_t lostWhileBusy = 0;
    uint64_t recordsWritten = 0;
    uint64_t jumps = 0;
    uint64_t bytesReceived = 0;  // on the wire, framing and escapes included
    uint64_t bytesAnswered = 0;
};

class CBootloaderSim {
public:
    using LogFn = std::function<void(const std::string&)>;
    using JumpFn = std::function<void()>;

    CBootloaderSim(const BootloaderOptions& options, CWireOutput& output, LogFn log, JumpFn jump);

    // Bytes from the head unit while the bootloader runs.
    void OnReceived(const uint8_t* data, size_t count);
    // Takes the requests whose time has come (pacing).
    void Tick();
    uint32_t NextWakeIn() const;
    // The same in microseconds (UINT64_MAX: nothing due).
    uint64_t NextWakeInUs() const;

    // The flash: erased bytes read 0xFF.
    uint8_t FlashAt(uint32_t address) const;
    // Every programmed byte by physical address.
    std::map<uint32_t, uint8_t> Flash() const;
    // The flash as Intel HEX text (CR LF, 16 bytes a record, erased rows left out).
    std::string FlashHex() const;
    const BootStats& Stats() const { return m_stats; }

private:
    struct Arrival {
        uint8_t byte;
        uint64_t atUs;
    };
    struct Outgoing {
        Bytes bytes;
        uint64_t atUs;
    };
    uint64_t NowUs() const;
    void Take(uint8_t b);
    void OnFrame(const std::vector<uint8_t>& body);
    void Answer(uint8_t command, std::vector<uint8_t> body, uint32_t delayMs);
    bool Program(const std::vector<uint8_t>& body);
    uint16_t FlashCrc(uint32_t address, uint32_t length) const;
    const AnswerFault* FaultFor(int command, uint64_t nth, AnswerFaultKind kind) const;
    void Log(const std::string& text) const;
    std::string WireSoFar() const;

    BootloaderOptions m_options;
    CWireOutput& m_output;
    LogFn m_log;
    JumpFn m_jump;
    std::deque<Arrival> m_arrivals;     // paced bytes not yet on the MCU's side of the wire
    std::deque<Outgoing> m_outgoing;    // answers not yet sent, in order
    std::vector<Outgoing> m_overtaken;  // late answers the others pass
    uint64_t m_nInFreeUnits = 0;        // the wire to the MCU is free from here, in 1/11,520 s
    uint64_t m_nOutFreeUs = 0;          // the wire from the MCU is free from here
    mutable uint32_t m_nLastTick = 0;
    mutable uint64_t m_nTickUs = 0;
    std::vector<uint8_t> m_body;
    bool m_bInFrame = false;
    bool m_bEscape = false;
    uint32_t m_nBase = 0;
    uint32_t m_nBusyUntil = 0;
    bool m_bBusy = false;
    std::map<uint32_t, std::vector<uint8_t>> m_pages;  // 4 KiB pages by physical base
    BootStats m_stats;
};

// CRC-16/XMODEM, bit by bit.
uint16_t BootCrc(const uint8_t* data, size_t size);

}  // namespace mcusim
