#include "headunit/Config.h"

#include <optional>
#include <string>
#include <string_view>

#include "headunit/ConfigLine.h"
#include "platform/Files.h"
#include "platform/Trace.h"

namespace headunit {

namespace {

using Member = std::atomic<int32_t> Config::*;

// The keys of the file in the order they are written, with their members and start-up values.
struct KeyRow {
    std::string_view key;
    Member member;
    int32_t defaultValue;
};
constexpr KeyRow kKeyTable[] = {
    {"CAR_TYPE", &Config::m_nCarType, 13},
    {"CAR_YEAR", &Config::m_nCarYear, 0},
    {"PORT", &Config::m_nPort, 2},
    {"TIMER_TYPE", &Config::m_nTimerType, 1},
    {"PIP_POS", &Config::m_nPipPos, 1},
    {"USB", &Config::m_nUsbCommand, 0},
    {"PRODUCT_TYPE", &Config::m_nProductType, 0},
    {"CENTER_KEY_TYPE", &Config::m_nCenterKeyType, 0},
    {"RESET", &Config::m_nReset, 0},
    {"RES_TYPE", &Config::m_nResType, 0},
    {"LCDOFF", &Config::m_nLcdOff, 0},
    {"FORNAVI", &Config::m_nForNavi, 0},
    {"PIP_POS_X", &Config::m_nPipPosX, 0},
    {"PIP_POS_Y", &Config::m_nPipPosY, 0},
    {"MCU_TYPE", &Config::m_nMcuType, 0},
};

// RESET=2 in the file asks for the selected car type to be applied once the port works.
constexpr int32_t kResetApplyRequest = 2;

// Car types whose trip window shows no status text while it connects to the port, any year.
constexpr int32_t kNoPortStatusCarTypes[] = {2,  3,  4,  8,  11, 16, 19, 21, 22,
                                             24, 27, 34, 36, 42, 46, 47, 64};
// ... and car type and year pairs.
struct CarYear {
    int32_t carType;
    int32_t carYear;
};
constexpr CarYear kNoPortStatusCarYears[] = {
    {5, 2},
};

// A line longer than this is read in pieces; each piece is read as a line of its own.
constexpr size_t kLineBufferChars = 64;
constexpr plat::WStringView kConfigFileName = u"\\Q9info.txt";

bool KeyEquals(plat::WStringView key, std::string_view name) {
    if (key.size() != name.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] != char16_t(name[i])) return false;
    }
    return true;
}

bool StoreSetting(Config& config, plat::WStringView key, int32_t value) {
    for (const KeyRow& row : kKeyTable) {
        if (!KeyEquals(key, row.key)) continue;
        (config.*row.member).store(value);
        if (row.member == &Config::m_nCarType) config.m_nSelectedCarType.store(value);
        if (row.member == &Config::m_nReset && value == kResetApplyRequest) {
            config.m_nReset.store(0);
            config.m_bApplyCarTypeRequest.store(true);
        }
        return true;
    }
    return false;
}

// A line as read may hold a stray CR; it ends a line just as the line feed does, so that a
// value never runs into the next line's key. Returns the number of settings stored.
size_t StoreLine(Config& config, plat::WStringView text) {
    size_t stored = 0;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", begin);
        if (end == plat::WStringView::npos) end = text.size();
        if (const auto entry = ParseConfigLine(text.substr(begin, end - begin)))
            stored += StoreSetting(config, entry->key, entry->value) ? 1 : 0;
        begin = end + 1;
    }
    return stored;
}

bool HidesPortStatus(int32_t carType, int32_t carYear) {
    for (int32_t t : kNoPortStatusCarTypes) {
        if (t == carType) return true;
    }
    for (const CarYear& row : kNoPortStatusCarYears) {
        if (row.carType == carType && row.carYear == carYear) return true;
    }
    return false;
}

// The settings `reader` gives, until its end; the number stored.
size_t ReadConfigLines(Config& config, plat::TextReader& reader) {
    plat::WString line;
    size_t stored = 0;
    // A failed read ends the loop as the end of the file does, so a read error cannot hold
    // start-up in an endless loop.
    while (!reader.Eof() && reader.ReadLine(line, kLineBufferChars))
        stored += StoreLine(config, line);
    reader.Close();
    if (HidesPortStatus(config.m_nCarType.load(), config.m_nCarYear.load()))
        config.m_bShowPortStatus.store(false);
    return stored;
}

// LoadConfig, with the number of settings the file gave; nothing when it cannot be opened.
std::optional<size_t> ReadConfigFile(Config& config, plat::WStringView path) {
    plat::TextReader reader;
    if (!reader.Open(path)) return std::nullopt;
    return ReadConfigLines(config, reader);
}

// The file's content for the current values.
std::string ConfigText(const Config& config) {
    std::string text;
    for (const KeyRow& row : kKeyTable) {
        text += row.key;
        text += '=';
        text += std::to_string((config.*row.member).load());
        text += '\n';
    }
    return text;
}

}  // namespace

void Config::SetDefaults() {
    for (const KeyRow& row : kKeyTable) (this->*row.member).store(row.defaultValue);
    m_nSelectedCarType.store(m_nCarType.load());
    m_bApplyCarTypeRequest.store(false);
    m_bShowPortStatus.store(true);
    m_bMemoryOnly.store(false);
}

plat::WString ConfigFilePath() {
    return plat::GetModuleFolder() + plat::WString(kConfigFileName);
}

bool LoadConfig(Config& config, plat::WStringView path) {
    return ReadConfigFile(config, path).has_value();
}

size_t LoadConfigBytes(Config& config, std::string bytes) {
    plat::TextReader reader;
    reader.OpenBytes(std::move(bytes));
    return ReadConfigLines(config, reader);
}

plat::WString DamagedConfigPath(plat::WStringView path) {
    return plat::WString(path) + u".bad";
}

ConfigFileState InspectConfig(Config& config, plat::WStringView path) {
    const std::optional<size_t> stored = ReadConfigFile(config, path);
    if (!stored && !plat::FileExists(path)) return ConfigFileState::kMissing;
    if (stored && *stored > 0) return ConfigFileState::kLoaded;
    // Whatever is there is not ours to lose, and it says nothing about the firmware: the MCU is
    // taken as installed, so only a file that is missing starts an installation.
    config.m_nReset.store(1);
    return ConfigFileState::kDamaged;
}

ConfigFileState LoadConfigAtStartUp(Config& config, plat::WStringView path) {
    plat::RemoveStaleTempFiles(path);
    const ConfigFileState state = InspectConfig(config, path);
    if (state != ConfigFileState::kDamaged) return state;
    const auto status = plat::GetFileStatus(path);
    const char* what = !status               ? "cannot be read"
                       : status->isDirectory ? "is a folder"
                                             : "holds no setting";
    if (plat::CopyFile(path, DamagedConfigPath(path), false)) {
        plat::TraceF(
            "Q9info.txt %s: kept as Q9info.txt.bad; defaults used, no firmware "
            "installation",
            what);
    } else {
        config.m_bMemoryOnly.store(true);
        plat::TraceF(
            "Q9info.txt %s and cannot be kept aside as Q9info.txt.bad: it is left as it "
            "is and the settings are kept in memory only; defaults used, no firmware "
            "installation",
            what);
    }
    return state;
}

bool SaveConfig(Config& config, plat::WStringView path) {
    std::string failure;
    if (config.m_bMemoryOnly.load())
        failure = "they are kept in memory only (Q9info.txt is left as it was found)";
    else if (!plat::WriteFileAtomic(path, ConfigText(config)))
        failure =
            plat::LastWriteFailure().empty() ? "it cannot be written" : plat::LastWriteFailure();
    if (failure.empty()) {
        if (!config.m_strSaveFailure.empty()) plat::Trace("settings saved again");
        config.m_strSaveFailure.clear();
        return true;
    }
    if (failure != config.m_strSaveFailure) plat::TraceF("settings not saved: %s", failure.c_str());
    config.m_strSaveFailure = failure;
    return false;
}

}  // namespace headunit
