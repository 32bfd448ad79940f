// The driver file and its registry configuration: where the file goes, every key and value the
// client-driver loader reads, and their removal.
#include "driver/DriverProvisioning.h"

#include <cstddef>
#include <iterator>
#include <limits>
#include <string_view>

#include "headunit/RegistryKey.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Trace.h"

using namespace plat;
using headunit::CRegistryKey;

namespace driver {

namespace {

constexpr char16_t kSourceName[] = u"\\Q9Check.dll";
constexpr char16_t kTargetName[] = u"\\ftdi_ser.dll";

// Persistent storage folders, tried in this order; the first that exists takes the driver.
constexpr const char16_t* kStorageFolders[] = {
    u"\\DataStorage",    // 1
    u"\\Nand",           // 2
    u"\\ResidentFlash",  // 3
};

// The keys, all below HKEY_LOCAL_MACHINE: the client driver's own configuration, the loader
// entry for vendor 1027 / product 24577, and the loader entry for interface class 255.
constexpr char16_t kClientKey[] = u"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE";
constexpr char16_t kVendorKey[] =
    u"Drivers\\USB\\LoadClients\\1027_24577\\Default\\Default\\FTDI_DEVICE";
constexpr char16_t kClassKey[] = u"Drivers\\USB\\LoadClients\\Default\\Default\\255\\FTDI_DEVICE";
constexpr char16_t kIndexValue[] = u"InitialIndex";

// The driver's own configuration block; its meaning belongs to the driver.
constexpr uint8_t kConfigData[34] = {
    0x01, 0x00, 0x3F, 0x3F, 0x10, 0x27, 0x88, 0x13, 0xC4, 0x09, 0xE2, 0x04,
    0x71, 0x02, 0x38, 0x41, 0x9C, 0x80, 0x4E, 0xC0, 0x34, 0x00, 0x1A, 0x00,
    0x0D, 0x00, 0x06, 0x40, 0x03, 0x80, 0x00, 0x00, 0xD0, 0x80,
};

// Where a value's data comes from.
enum class Data { Text, DriverPath, ConfigBlock, Port, Number };

struct DriverValue {
    const char16_t* key;
    const char16_t* name;
    Data data;
    const char16_t* text;  // Data::Text
    DWORD number;          // Data::Number
};

// Written in this order; consecutive rows of one key are written through one open key, which
// is then flushed and closed.
constexpr DriverValue kDriverValues[] = {
    {kClientKey, u"Prefix", Data::Text, u"COM", 0},
    {kClientKey, u"Dll", Data::DriverPath, nullptr, 0},
    {kClientKey, u"ConfigData", Data::ConfigBlock, nullptr, 0},
    {kClientKey, kIndexValue, Data::Port, nullptr, 0},
    {kClientKey, u"DeviceArrayIndex", Data::Number, nullptr, 0},
    {kClientKey, u"LatencyTimer", Data::Number, nullptr, 16},  // milliseconds
    {kVendorKey, u"Dll", Data::DriverPath, nullptr, 0},
    {kClassKey, u"Dll", Data::DriverPath, nullptr, 0},
};

// The trees removed, each as a parent key and the subkey deleted below it.
struct DriverTree {
    const char16_t* parent;
    const char16_t* subKey;
};
constexpr DriverTree kDriverTrees[] = {
    {u"Drivers\\USB\\ClientDrivers", u"FTDI_DEVICE"},
    {u"Drivers\\USB\\LoadClients", u"1027_24577"},
    {u"Drivers\\USB\\LoadClients\\Default\\Default", u"255"},
};

bool WriteValue(CRegistryKey& key, const DriverValue& row, const WString& dll, int32_t port) {
    switch (row.data) {
        case Data::Text:
            return key.WriteString(row.name, row.text);
        case Data::DriverPath:
            return key.WriteString(row.name, dll.c_str());
        case Data::ConfigBlock:
            return key.WriteBinary(row.name, kConfigData, sizeof kConfigData);
        case Data::Port:
            return key.WriteDword(row.name, DWORD(port));
        case Data::Number:
            return key.WriteDword(row.name, row.number);
    }
    return false;
}

// True when every value was written and the registry file holds them.
bool WriteConfiguration(const WString& dll, int32_t port) {
    bool ok = true;
    size_t i = 0;
    while (i < std::size(kDriverValues)) {
        const std::u16string_view path = kDriverValues[i].key;
        CRegistryKey key(RegRoot::LocalMachine, path, true);
        ok = key.IsOpen() && ok;
        for (; i < std::size(kDriverValues) && path == kDriverValues[i].key; ++i)
            ok = WriteValue(key, kDriverValues[i], dll, port) && ok;
        ok = key.Flush() && ok;
        key.Close();
    }
    return ok;
}

bool IsFolder(const char16_t* path) {
    const auto status = GetFileStatus(path);
    return status && status->isDirectory;
}

}  // namespace

WString DriverSourcePath() {
    return GetModuleFolder() + kSourceName;
}

WString ChooseDriverTargetPath() {
    for (const char16_t* folder : kStorageFolders)
        if (IsFolder(folder)) return WString(folder) + kTargetName;
    return {};
}

int32_t FindInstalledDriverIndex() {
    CRegistryKey key(RegRoot::LocalMachine, kClientKey, true);
    const DWORD index = key.ReadDword(kIndexValue, CRegistryKey::kReadOnlyDword);
    key.Close();
    // An index that does not fit a port number is no usable configuration either.
    if (index == CRegistryKey::kReadOnlyDword || index > DWORD(std::numeric_limits<int32_t>::max()))
        return kNoDriver;
    return int32_t(index);
}

int32_t InstallUsbDriver(int32_t port) {
    if (port < 0) return kNoDriver;
    const WString target = ChooseDriverTargetPath();
    if (target.empty()) {
        Trace("USB driver: no storage folder");
        return kNoDriver;
    }
    // The file goes first: a configuration must never name a driver that is not there.
    if (!CopyFile(DriverSourcePath(), target, false)) {
        Trace("USB driver: the driver file could not be copied");
        return kNoDriver;
    }
    RemoveUsbDriver();
    if (!WriteConfiguration(target, port)) {
        Trace("USB driver: the configuration could not be written");
        RemoveUsbDriver();
        return kNoDriver;
    }
    TraceF("USB driver installed for port %d", port);
    return port;
}

bool RemoveUsbDriver() {
    bool ok = true;
    for (const DriverTree& tree : kDriverTrees) {
        CRegistryKey key(RegRoot::LocalMachine, tree.parent, true);
        key.DeleteSubKey(tree.subKey);  // false when there was none: nothing to do
        ok = key.Flush() && ok;
        key.Close();
    }
    return ok;
}

}  // namespace driver
