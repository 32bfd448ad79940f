// Which host device a target serial name stands for: an override given at start-up (or by a
// test) first, then the registry value HKLM\Software\TripHost\Ports "COMn".
#include "host/SerialNames.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/Registry.h"
#include "platform/Serial.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace plat {

namespace {

constexpr WStringView kLongPrefix = u"\\\\?\\";
constexpr WStringView kPortsKey = u"Software\\TripHost\\Ports";
constexpr int kMaxPort = 9999;

struct Overrides {
    std::mutex lock;
    std::map<int, std::string> byPort;
};

Overrides& TheOverrides() {
    static Overrides overrides;
    return overrides;
}

bool IsLetter(char16_t c, char upper) {
    return c == char16_t(upper) || c == char16_t(upper + 32);
}

// The port number of "COMn:" or "\\?\COMn:" ("COM" in any letter case, the colon optional),
// or nothing for any other name.
std::optional<int> ParsePortNumber(WStringView name) {
    if (name.substr(0, kLongPrefix.size()) == kLongPrefix) name.remove_prefix(kLongPrefix.size());
    if (name.size() < 4 || !IsLetter(name[0], 'C') || !IsLetter(name[1], 'O') ||
        !IsLetter(name[2], 'M'))
        return std::nullopt;
    name.remove_prefix(3);
    if (!name.empty() && name.back() == u':') name.remove_suffix(1);
    if (name.empty()) return std::nullopt;
    int port = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') return std::nullopt;
        port = port * 10 + (c - u'0');
        if (port > kMaxPort) return std::nullopt;
    }
    return port;
}

std::string FromOverride(int port) {
    Overrides& o = TheOverrides();
    std::lock_guard guard(o.lock);
    const auto it = o.byPort.find(port);
    return it == o.byPort.end() ? std::string() : it->second;
}

std::string FromRegistry(int port) {
    RegistryKey key;
    if (!key.Open(RegRoot::LocalMachine, kPortsKey)) return {};
    const auto path = key.GetString(FormatW("COM%d", port));
    return path ? ToUtf8(*path) : std::string();
}

}  // namespace

std::string ResolveSerialName(WStringView name) {
    const auto port = ParsePortNumber(name);
    if (!port) return {};
    std::string path = FromOverride(*port);
    if (path.empty()) path = FromRegistry(*port);
    return path;
}

void SetSerialOverride(int port, const std::string& hostPath) {
    Overrides& o = TheOverrides();
    std::lock_guard guard(o.lock);
    if (hostPath.empty())
        o.byPort.erase(port);
    else
        o.byPort[port] = hostPath;
}

}  // namespace plat

namespace plat::detail {

std::string ResolveSerialNameForOpen(WStringView name) {
    std::string path = ResolveSerialName(name);
    if (!path.empty()) return path;
    static std::mutex lock;
    static std::set<int> reported;
    const auto port = ParsePortNumber(name);
    std::lock_guard guard(lock);
    if (!reported.insert(port ? *port : -1).second) return path;
    if (!port) {
        TraceF("serial port %s: not a COMn name, so no host device can stand for it",
               ToUtf8(name).c_str());
        return path;
    }
    TraceF(
        "serial port COM%d has no host device: start trip with --port-map %d=DEVICE (for "
        "example --port-map %d=/dev/ttyUSB0), or set the value COM%d of "
        "HKLM\\Software\\TripHost\\Ports in the registry file",
        *port, *port, *port, *port);
    return path;
}

}  // namespace plat::detail
