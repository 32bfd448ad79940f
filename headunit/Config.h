// The settings of the trip application and their file, Q9info.txt beside the executable: one
// line per key, "KEY=value" and a line feed, fifteen keys in a fixed order. The file is read
// once at start-up (LoadConfig, after SetDefaults) and rewritten whole by SaveConfig whenever a
// setting that must survive a restart changes. Keys the program does not know are lost on the
// next save. No range check is applied to any value.
//
// Threads: LoadConfig and SaveConfig run on the window thread and block on the file system.
// The members are read by the serial reader thread too, and some are written there (the MCU
// may report another car type), so each is a std::atomic and may be read or written from any
// thread without a lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace headunit {

struct Config {
    Config() { SetDefaults(); }
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // The start-up values, before the file is read.
    void SetDefaults();

    // The fifteen values of the file.
    std::atomic<int32_t> m_nCarType;        // CAR_TYPE
    std::atomic<int32_t> m_nCarYear;        // CAR_YEAR
    std::atomic<int32_t> m_nPort;           // PORT
    std::atomic<int32_t> m_nTimerType;      // TIMER_TYPE
    std::atomic<int32_t> m_nPipPos;         // PIP_POS
    std::atomic<int32_t> m_nUsbCommand;     // USB
    std::atomic<int32_t> m_nProductType;    // PRODUCT_TYPE
    std::atomic<int32_t> m_nCenterKeyType;  // CENTER_KEY_TYPE
    std::atomic<int32_t> m_nReset;          // RESET
    std::atomic<int32_t> m_nResType;        // RES_TYPE
    std::atomic<int32_t> m_nLcdOff;         // LCDOFF
    std::atomic<int32_t> m_nForNavi;        // FORNAVI
    std::atomic<int32_t> m_nPipPosX;        // PIP_POS_X
    std::atomic<int32_t> m_nPipPosY;        // PIP_POS_Y
    std::atomic<int32_t> m_nMcuType;        // MCU_TYPE

    // Derived from the file, never written to it.
    std::atomic<int32_t> m_nSelectedCarType;   // CAR_TYPE as read at start-up
    std::atomic<bool> m_bApplyCarTypeRequest;  // the file held RESET=2
    std::atomic<bool> m_bShowPortStatus;       // the status text may show while connecting
    // A damaged file that could not be kept aside: it is left as it is, and saves keep the
    // settings in memory only.
    std::atomic<bool> m_bMemoryOnly;

    // Why the last save failed, traced once; empty after a save that went through. Window
    // thread only, as saving is.
    std::string m_strSaveFailure;
};

// The file's path: the executable's folder followed by "\Q9info.txt".
plat::WString ConfigFilePath();

// Reads the file at `path` over the current values; missing keys keep them. False when the
// file cannot be opened (nothing changes and nothing is created).
bool LoadConfig(Config& config, plat::WStringView path);

// A file's content read as LoadConfig reads the file; the number of settings it gave.
size_t LoadConfigBytes(Config& config, std::string bytes);

// What start-up found: no file (a first installation), a file that gave settings, or a file
// that gave none (damaged): one whose lines give no setting, or something at `path` that
// cannot be read as a file (a folder of that name, a file that cannot be opened).
enum class ConfigFileState { kMissing, kLoaded, kDamaged };

// Loads as LoadConfig and tells what the file is, changing nothing on disk. A damaged file
// gives RESET 1, so that no firmware installation starts from a file whose content is unknown;
// the other values keep what they had. A file with some settings but not RESET leaves RESET as
// it was (0 after SetDefaults: an installation runs, as an installer may mean it to).
ConfigFileState InspectConfig(Config& config, plat::WStringView path);

// The start-up read: first removes the temporary files an interrupted save left beside
// `path`, then reads as InspectConfig. A damaged file is copied, as it is, to
// DamagedConfigPath before anything can rewrite it; when no copy can be made the file is left
// as it is for good: m_bMemoryOnly is set and no save touches it. Traced either way.
ConfigFileState LoadConfigAtStartUp(Config& config, plat::WStringView path);
// `path` followed by ".bad".
plat::WString DamagedConfigPath(plat::WStringView path);

// Rewrites the whole file at `path` from the current values. The new content replaces the old
// in one step, so a power cut leaves the old file or the new one, never a half-written one.
// False when it could not be written (or the settings are kept in memory only); the values are
// kept either way. A failure is traced with its reason once, not again while the same reason
// stands.
bool SaveConfig(Config& config, plat::WStringView path);

}  // namespace headunit
