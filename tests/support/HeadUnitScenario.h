// Scenario fixture: the trip program, the simulated head unit (husim) and the simulated MCU
// (mcusim) as three real processes on a desktop of their own (a temporary runtime folder and
// device root). The test reads what reaches the head unit's windows from husim's log and
// drives the head unit through a file husim follows. Every wait polls with a bound of seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace testsupport {

// One message a head-unit window received, as husim logged it.
struct HuLine {
    int64_t ms = 0;
    std::string window;
    unsigned number = 0;
    std::string label;  // registered name, fixed meaning, or '-'
    uint64_t w = 0;
    int64_t l = 0;
    std::string extra;  // copy-data: "id=N data=HEX"
    // "WINDOW NAME W L" for registered numbers, "WINDOW NUMBER W L" for fixed ones (also
    // those in the registered range, 49175 and the like), with " id=N" for copy-data.
    std::string Text() const;
};

struct ScenarioSetup {
    int vendor = 0, model = 0, series = 0;
    bool registryDetection = false;
    std::string settings = "CAR_TYPE=13\nPORT=2\nRESET=1\nTIMER_TYPE=1\n";
    std::string mcuScript;               // mcusim script lines; empty for none
    std::vector<std::string> mcuArgs;    // more options for mcusim (its bootloader, faults)
    std::vector<std::string> husimArgs;  // more options for husim
    std::vector<std::string> tripArgs;   // more options for the trip program
};

// Posted messages keep their order among themselves, and so do the sent "GiNi" states; a
// sent message is handled before posted ones still queued (as on the target), so the two
// streams are compared each in its own order: posts first, then the copy-data lines.
std::vector<std::string> ByChannel(std::vector<std::string> texts);

class HeadUnitScenario {
public:
    HeadUnitScenario();
    ~HeadUnitScenario();

    // Starts mcusim, husim and the trip program, and waits until the trip window is up.
    bool Start(const ScenarioSetup& setup);
    // Starts one more copy of the trip program and waits for it to end; its exit status.
    int StartSecondCopy();
    // Asks the running trip program for a picture of its screen; false when none came.
    bool Screenshot(const std::string& file);
    // Asks the trip program to end (as Ctrl-C does) and waits; true when it ended.
    bool StopTrip();
    // Runs a husim command now.
    void Command(const std::string& line);

    // What the head unit's windows received so far, without the paint requests (message 15,
    // broadcast to every window whenever the trip window covers or uncovers something).
    std::vector<HuLine> Received();
    // Received()[from..] as Text(), filtered.
    std::vector<std::string> Texts(size_t from,
                                   const std::function<bool(const HuLine&)>& keep = {});
    // Waits until Received() holds at least `count` lines.
    bool WaitForCount(size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Waits until a received line at index `from` or later satisfies `match`; its index or -1.
    int WaitForLine(size_t from, const std::function<bool(const HuLine&)>& match,
                    std::chrono::milliseconds bound = std::chrono::seconds(10));
    // husim's own remarks and sent lines.
    bool WaitForLog(const std::string& text, std::chrono::milliseconds bound);
    std::string HuLog() const;
    std::string TripLog() const;
    std::string McuLog() const;    // mcusim's remarks (its bootloader's steps among them)
    std::string Settings() const;  // Q9info.txt as it is now
    const std::string& Folder() const { return m_dir; }

private:
    std::string m_dir;
    ChildProcess m_mcu, m_husim, m_trip;
};

}  // namespace testsupport
