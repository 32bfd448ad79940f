#include "support/HeadUnitScenario.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/BuiltSkins.h"

namespace testsupport {

namespace {

using namespace std::chrono_literals;

std::string Program(const std::string& relative) {
    return std::string(TRIP_BINARY_DIR) + "/" + relative;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

bool ParseLine(const std::string& line, HuLine& out) {
    if (line.empty() || line[0] == '#' || line.find(" -> ") != std::string::npos) return false;
    std::istringstream in(line);
    if (!(in >> out.ms >> out.window >> out.number >> out.label >> out.w >> out.l)) return false;
    std::getline(in, out.extra);
    if (!out.extra.empty() && out.extra[0] == ' ') out.extra.erase(0, 1);
    return true;
}

}  // namespace

std::string HuLine::Text() const {
    // husim writes fixed meanings in lower case and registered names as they are; a fixed
    // number that also names a registered message here is written "NAME|meaning".
    const bool registered = number >= 0xC000 && label.find('|') == std::string::npos &&
                            !label.empty() && !std::islower(static_cast<unsigned char>(label[0]));
    std::string name = registered ? label : std::to_string(number);
    std::string text = window + " " + name + " " + std::to_string(w) + " " + std::to_string(l);
    if (!extra.empty()) text += " " + extra.substr(0, extra.find(" data="));
    return text;
}

std::vector<std::string> ByChannel(std::vector<std::string> texts) {
    std::stable_partition(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.rfind("GiNi 74 ", 0) != 0; });
    return texts;
}

HeadUnitScenario::HeadUnitScenario() : m_dir(MakeTempFolder("trip-scenario")) {}

HeadUnitScenario::~HeadUnitScenario() {
    m_trip.Stop();
    m_husim.Stop();
    m_mcu.Stop();
    RemoveTree(m_dir);
}

bool HeadUnitScenario::Start(const ScenarioSetup& s) {
    const std::string root = m_dir + "/device";
    if (!InstallBuiltSkins(root + "/Trip")) return false;
    WriteFile(root + "/Trip/Q9info.txt", s.settings);
    WriteFile(m_dir + "/commands", "");
    std::vector<std::string> mcu = {
        Program("tools/mcusim/mcusim"), "--pty", "--pty-link", m_dir + "/mcu", "--car-type", "13"};
    if (!s.mcuScript.empty()) {
        WriteFile(m_dir + "/mcu-script", s.mcuScript);
        mcu.insert(mcu.end(), {"--script", m_dir + "/mcu-script"});
    }
    mcu.insert(mcu.end(), s.mcuArgs.begin(), s.mcuArgs.end());
    if (!m_mcu.Start(mcu, {}, m_dir + "/mcu.log")) return false;
    struct stat st;
    if (!WaitFor([&] { return ::lstat((m_dir + "/mcu").c_str(), &st) == 0; }, 10s)) return false;

    std::vector<std::string> hu = {Program("tools/husim/husim"),
                                   "--device-root",
                                   root,
                                   "--runtime-dir",
                                   m_dir + "/desktop",
                                   "--log",
                                   m_dir + "/husim.log",
                                   "--follow",
                                   m_dir + "/commands",
                                   "--vendor",
                                   std::to_string(s.vendor),
                                   "--model",
                                   std::to_string(s.model),
                                   "--series",
                                   std::to_string(s.series),
                                   "--detect",
                                   s.registryDetection ? "registry" : "settings"};
    hu.insert(hu.end(), s.husimArgs.begin(), s.husimArgs.end());
    if (!m_husim.Start(hu, {}, m_dir + "/husim.err")) return false;
    if (!WaitForLog("# head unit up", 10s)) return false;

    std::vector<std::string> trip = {Program("app/trip"),   "--device-root",    root,
                                     "--runtime-dir",       m_dir + "/desktop", "--port-map",
                                     "2=" + m_dir + "/mcu", "--headless",       "--log",
                                     m_dir + "/trip.log"};
    trip.insert(trip.end(), s.tripArgs.begin(), s.tripArgs.end());
    if (!m_trip.Start(trip, {}, m_dir + "/trip.err")) return false;
    return WaitFor([&] { return TripLog().find("trip window up") != std::string::npos; }, 15s);
}

int HeadUnitScenario::StartSecondCopy() {
    ChildProcess second;
    const std::vector<std::string> trip = {Program("app/trip"), "--device-root",
                                           m_dir + "/device",   "--runtime-dir",
                                           m_dir + "/desktop",  "--headless"};
    if (!second.Start(trip, {}, m_dir + "/second.err")) return -1;
    return second.Wait(10s);
}

bool HeadUnitScenario::Screenshot(const std::string& file) {
    ChildProcess request;
    const std::vector<std::string> args = {Program("app/trip"),
                                           "--device-root",
                                           m_dir + "/device",
                                           "--runtime-dir",
                                           m_dir + "/desktop",
                                           "--screenshot-request",
                                           file};
    return request.Start(args, {}, m_dir + "/shot.err") && request.Wait(10s) == 0;
}

bool HeadUnitScenario::StopTrip() {
    return m_trip.Stop(15, 10s) == 0;
}

void HeadUnitScenario::Command(const std::string& line) {
    std::ofstream(m_dir + "/commands", std::ios::app) << line << "\n";
}

std::vector<HuLine> HeadUnitScenario::Received() {
    std::vector<HuLine> lines;
    std::istringstream in(HuLog());
    for (std::string text; std::getline(in, text);) {
        HuLine line;
        if (ParseLine(text, line) && line.number != 15) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> HeadUnitScenario::Texts(size_t from,
                                                 const std::function<bool(const HuLine&)>& keep) {
    const std::vector<HuLine> lines = Received();
    std::vector<std::string> out;
    for (size_t i = from; i < lines.size(); ++i)
        if (!keep || keep(lines[i])) out.push_back(lines[i].Text());
    return out;
}

bool HeadUnitScenario::WaitForCount(size_t count, std::chrono::milliseconds bound) {
    return WaitFor([&] { return Received().size() >= count; }, bound);
}

int HeadUnitScenario::WaitForLine(size_t from, const std::function<bool(const HuLine&)>& match,
                                  std::chrono::milliseconds bound) {
    int found = -1;
    WaitFor(
        [&] {
            const std::vector<HuLine> lines = Received();
            for (size_t i = from; i < lines.size(); ++i)
                if (match(lines[i])) return found = int(i), true;
            return false;
        },
        bound);
    return found;
}

bool HeadUnitScenario::WaitForLog(const std::string& text, std::chrono::milliseconds bound) {
    return WaitFor([&] { return HuLog().find(text) != std::string::npos; }, bound);
}

std::string HeadUnitScenario::HuLog() const {
    return ReadFile(m_dir + "/husim.log");
}
std::string HeadUnitScenario::TripLog() const {
    return ReadFile(m_dir + "/trip.log");
}
std::string HeadUnitScenario::McuLog() const {
    return ReadFile(m_dir + "/mcu.log");
}
std::string HeadUnitScenario::Settings() const {
    return ReadFile(m_dir + "/device/Trip/Q9info.txt");
}

}  // namespace testsupport
