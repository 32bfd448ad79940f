#include "mcusim/SimScript.h"

#include <climits>
#include <fstream>
#include <sstream>

#include "mcusim/McuSim.h"
#include "platform/Clock.h"

namespace mcusim {

namespace {

struct WordRow {
    const char* word;
    StepKind kind;
    int minArgs, maxArgs;
    int maxNumber;  // upper bound of the first number; -1 when the argument is not a number
};

constexpr WordRow kWords[] = {
    {"wait", StepKind::kWait, 1, 1, 3600000},   {"status", StepKind::kStatus, 1, 2, 255},
    {"report", StepKind::kReport, 0, 0, -1},    {"page", StepKind::kPage, 1, 1, -1},
    {"car", StepKind::kCar, 1, 2, 70},          {"mcu-type", StepKind::kMcuType, 1, 1, 255},
    {"version", StepKind::kVersion, 1, 1, 255}, {"flag", StepKind::kFlag, 1, 1, -1},
    {"popup", StepKind::kMark, 1, 1, -1},       {"media", StepKind::kMark, 1, 1, -1},
    {"aux", StepKind::kMark, 1, 1, -1},         {"idle", StepKind::kMark, 1, 1, -1},
    {"drive", StepKind::kDrive, 1, 1, -1},      {"quit", StepKind::kQuit, 0, 0, -1},
};

struct MarkWord {
    const char* word;
    Mark mark;
};

constexpr MarkWord kMarkWords[] = {
    {"popup", Mark::kPopup}, {"media", Mark::kMedia}, {"aux", Mark::kAux}, {"idle", Mark::kIdle}};

bool ParseInt(const std::string& text, int max, int& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoi(text);
    return value <= max;
}

bool ParseOnOff(const std::string& text, bool& on) {
    if (text != "on" && text != "off") return false;
    on = text == "on";
    return true;
}

// Fills the step from the arguments; an empty result means success, else the reason.
std::string ParseArgs(const WordRow& row, const std::vector<std::string>& args, ScriptStep& s) {
    if (int(args.size()) < row.minArgs || int(args.size()) > row.maxArgs)
        return std::string("wrong number of arguments for '") + row.word + "'";
    if (row.maxNumber >= 0 && !ParseInt(args[0], row.maxNumber, s.number))
        return "'" + args[0] + "' is not a number from 0 to " + std::to_string(row.maxNumber);
    if (args.size() > 1) {
        const int max = row.kind == StepKind::kStatus ? 255 : 1000;
        if (!ParseInt(args[1], max, s.second)) return "'" + args[1] + "' is not a valid number";
    }
    if (row.kind == StepKind::kFlag || row.kind == StepKind::kMark ||
        row.kind == StepKind::kDrive) {
        if (!ParseOnOff(args[0], s.on)) return "expected on or off, not '" + args[0] + "'";
        for (const MarkWord& m : kMarkWords)
            if (std::string(row.word) == m.word) s.mark = m.mark;
    }
    if (row.kind == StepKind::kPage) {
        if (args[0] == "next" || args[0] == "prev") {
            s.kind = StepKind::kPageStep;
            s.number = args[0] == "next" ? 1 : -1;
        } else if (!TripPageFromName(args[0], s.page)) {
            return "unknown page '" + args[0] + "'";
        }
    }
    return "";
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    steps.clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> args;
        std::string word, arg;
        if (!(words >> word)) continue;
        while (words >> arg) args.push_back(arg);
        const WordRow* row = nullptr;
        for (const WordRow& r : kWords)
            if (word == r.word) row = &r;
        if (!row) {
            error = std::to_string(number) + ": unknown command '" + word + "'";
            return false;
        }
        ScriptStep step;
        step.kind = row->kind;
        step.line = number;
        const std::string reason = ParseArgs(*row, args, step);
        if (!reason.empty()) {
            error = std::to_string(number) + ": " + reason;
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the script";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseScript(text.str(), steps, error);
}

bool CScriptRunner::Run(CMcuSim& sim) {
    const uint32_t now = plat::GetTickCount();
    if (m_bWaiting) {
        if (!plat::TickReached(now, m_nWaitUntil)) return false;
        m_bWaiting = false;
    }
    while (m_nNext < m_steps.size()) {
        const ScriptStep& s = m_steps[m_nNext++];
        CarModel car = sim.Car();
        switch (s.kind) {
            case StepKind::kWait:
                m_bWaiting = true;
                m_nWaitUntil = now + uint32_t(s.number);
                return false;
            case StepKind::kStatus:
                sim.QueueStatusEvent(uint8_t(s.number), s.second >= 0
                                                            ? std::optional<uint8_t>(s.second)
                                                            : std::nullopt);
                break;
            case StepKind::kReport:
                sim.QueueStatusReport();
                break;
            case StepKind::kPage:
                sim.SetPage(s.page);
                break;
            case StepKind::kPageStep:
                sim.StepPage(s.number);
                break;
            case StepKind::kCar:
                car.carType = s.number;
                if (s.second >= 0) car.carYear = s.second;
                sim.SetCarModel(car);
                break;
            case StepKind::kMcuType:
                car.mcuType = s.number;
                sim.SetCarModel(car);
                break;
            case StepKind::kVersion:
                sim.SetVersion(uint8_t(s.number));
                break;
            case StepKind::kFlag:
                sim.SetStatusFlag(s.on);
                break;
            case StepKind::kMark:
                sim.SetMark(s.mark, s.on);
                break;
            case StepKind::kDrive:
                sim.SetDriving(s.on);
                break;
            case StepKind::kQuit:
                return true;
        }
    }
    return false;
}

uint32_t CScriptRunner::NextWakeIn() const {
    if (Finished() && !m_bWaiting) return UINT32_MAX;
    if (!m_bWaiting) return 0;
    const uint32_t now = plat::GetTickCount();
    return plat::TickReached(now, m_nWaitUntil) ? 0 : m_nWaitUntil - now;
}

}  // namespace mcusim
