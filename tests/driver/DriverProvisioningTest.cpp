// USB serial driver provisioning against a fresh device root per test: the copied driver file,
// the registry configuration as read back from the registry file, and the USB requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver/DriverProvisioning.h"
#include "headunit/Config.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "support/TempDeviceRoot.h"

namespace {

using plat::RegistryKey;
using plat::RegRoot;
using plat::WString;
using testsupport::TempDeviceRoot;

constexpr char16_t kClientKey[] = u"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE";
constexpr char16_t kVendorKey[] =
    u"Drivers\\USB\\LoadClients\\1027_24577\\Default\\Default\\FTDI_DEVICE";
constexpr char16_t kClassKey[] = u"Drivers\\USB\\LoadClients\\Default\\Default\\255\\FTDI_DEVICE";
// The three trees a removal deletes.
constexpr const char16_t* kDriverTrees[] = {
    u"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE",
    u"Drivers\\USB\\LoadClients\\1027_24577",
    u"Drivers\\USB\\LoadClients\\Default\\Default\\255",
};

// Stand-in for the vendor driver the product ships beside its executable.
constexpr char kStandInDriver[] = "stand-in driver\x00\x01\x02 bytes";
constexpr char kSourceDriver[] = "Trip/Q9Check.dll";

const std::vector<uint8_t> kConfigData = {
    0x01, 0x00, 0x3F, 0x3F, 0x10, 0x27, 0x88, 0x13, 0xC4, 0x09, 0xE2, 0x04,
    0x71, 0x02, 0x38, 0x41, 0x9C, 0x80, 0x4E, 0xC0, 0x34, 0x00, 0x1A, 0x00,
    0x0D, 0x00, 0x06, 0x40, 0x03, 0x80, 0x00, 0x00, 0xD0, 0x80,
};

// Text as the registry stores it: UTF-16LE with the terminating NUL.
std::vector<uint8_t> TextData(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

std::vector<uint8_t> DwordData(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

bool KeyExists(plat::WStringView path) {
    RegistryKey key;
    return key.Open(RegRoot::LocalMachine, path);
}

void SetIndex(const std::vector<uint8_t>& data) {
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, kClientKey));
    ASSERT_TRUE(key.SetBinary(u"InitialIndex", data));
}

// What the trip window was asked to do, with the settings as they were when it saved.
struct RecordingHost : driver::IUsbDriverHost {
    explicit RecordingHost(const headunit::Config& config) : m_config(config) {}
    struct Saved {
        int32_t port;
        int32_t usb;
    };
    void SaveSettings() override { m_saves.push_back({m_config.m_nPort, m_config.m_nUsbCommand}); }
    void ShowDriverMessage(const WString& message) override { m_messages.push_back(message); }
    void ShowMessageBox(plat::WStringView text) override { m_boxes.emplace_back(text); }

    const headunit::Config& m_config;
    std::vector<Saved> m_saves;
    std::vector<WString> m_messages;
    std::vector<WString> m_boxes;
};

class DriverProvisioning : public ::testing::Test {
protected:
    void MakeFolders(std::initializer_list<const char16_t*> folders) {
        for (const char16_t* folder : folders) ASSERT_TRUE(plat::CreateDirectory(folder));
    }
    void ProvideDriver() { m_device.WriteHostFile(kSourceDriver, Driver()); }
    static std::string Driver() { return std::string(kStandInDriver, sizeof kStandInDriver - 1); }
    // Registry changes can no longer reach the file: its name is taken by a folder.
    void BreakRegistryFile() {
        std::filesystem::create_directories(m_device.HostPath("registry.reg"));
    }

    TempDeviceRoot m_device;
    headunit::Config m_config;
    RecordingHost m_host{m_config};
};

TEST_F(DriverProvisioning, InstallCopiesTheDriverAndWritesTheWholeConfiguration) {
    MakeFolders({u"\\DataStorage", u"\\Nand"});
    ProvideDriver();
    ASSERT_EQ(driver::InstallUsbDriver(5), 5);

    EXPECT_EQ(m_device.ReadHostFile("DataStorage/ftdi_ser.dll"), Driver());
    EXPECT_FALSE(m_device.HostExists("Nand/ftdi_ser.dll"));

    plat::ReloadRegistry();  // what the file holds, as the loader will read it after a restart
    const std::u16string_view dll = u"\\DataStorage\\ftdi_ser.dll";
    struct Expected {
        const char16_t* key;
        const char16_t* name;
        plat::RegType type;
        std::vector<uint8_t> data;
    };
    const Expected expected[] = {
        {kClientKey, u"Prefix", plat::REG_SZ, TextData(u"COM")},
        {kClientKey, u"Dll", plat::REG_SZ, TextData(dll)},
        {kClientKey, u"ConfigData", plat::REG_BINARY, kConfigData},
        {kClientKey, u"InitialIndex", plat::REG_DWORD, DwordData(5)},
        {kClientKey, u"DeviceArrayIndex", plat::REG_DWORD, DwordData(0)},
        {kClientKey, u"LatencyTimer", plat::REG_DWORD, DwordData(16)},
        {kVendorKey, u"Dll", plat::REG_SZ, TextData(dll)},
        {kClassKey, u"Dll", plat::REG_SZ, TextData(dll)},
    };
    for (const Expected& row : expected) {
        SCOPED_TRACE(plat::ToUtf8(row.key) + " " + plat::ToUtf8(row.name));
        RegistryKey key;
        ASSERT_TRUE(key.Open(RegRoot::LocalMachine, row.key));
        EXPECT_EQ(key.GetType(row.name), row.type);
        EXPECT_EQ(key.GetBinary(row.name), row.data);
    }
    EXPECT_EQ(driver::FindInstalledDriverIndex(), 5);
}

TEST_F(DriverProvisioning, TheFirstExistingStorageFolderTakesTheDriver) {
    struct Case {
        std::vector<const char16_t*> folders;
        std::u16string_view target;  // empty: no storage
    };
    const Case cases[] = {
        {{u"\\DataStorage", u"\\Nand", u"\\ResidentFlash"}, u"\\DataStorage\\ftdi_ser.dll"},
        {{u"\\ResidentFlash", u"\\Nand"}, u"\\Nand\\ftdi_ser.dll"},
        {{u"\\ResidentFlash"}, u"\\ResidentFlash\\ftdi_ser.dll"},
        {{u"\\Storage Card", u"\\Trip\\DataStorage"}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.target));
        TempDeviceRoot device;
        for (const char16_t* folder : c.folders) ASSERT_TRUE(plat::CreateDirectory(folder));
        device.WriteHostFile(kSourceDriver, Driver());

        EXPECT_EQ(driver::InstallUsbDriver(2), c.target.empty() ? driver::kNoDriver : 2);
        if (c.target.empty()) {
            EXPECT_FALSE(KeyExists(u"Drivers"));  // nothing was written
            continue;
        }
        EXPECT_EQ(plat::ReadWholeFile(c.target), Driver());
        for (const char16_t* key : {kClientKey, kVendorKey, kClassKey}) {
            RegistryKey open;
            ASSERT_TRUE(open.Open(RegRoot::LocalMachine, key));
            EXPECT_EQ(open.GetString(u"Dll"), WString(c.target));
        }
    }
}

// A file that happens to carry a storage folder's name cannot hold the driver.
TEST_F(DriverProvisioning, AFileNamedLikeAStorageFolderIsPassedOver) {
    m_device.WriteHostFile("DataStorage", "not a folder");
    MakeFolders({u"\\Nand"});
    ProvideDriver();
    ASSERT_EQ(driver::InstallUsbDriver(1), 1);
    EXPECT_EQ(m_device.ReadHostFile("Nand/ftdi_ser.dll"), Driver());
    EXPECT_EQ(m_device.ReadHostFile("DataStorage"), "not a folder");
}

TEST_F(DriverProvisioning, InstallReplacesAnOldConfigurationAndDriverFile) {
    MakeFolders({u"\\Nand"});
    m_device.WriteHostFile("Nand/ftdi_ser.dll", "old driver");
    {
        RegistryKey stale;
        ASSERT_TRUE(
            stale.Create(RegRoot::LocalMachine, u"Drivers\\USB\\LoadClients\\1027_24577\\Old"));
        RegistryKey client;
        ASSERT_TRUE(client.Create(RegRoot::LocalMachine, kClientKey));
        ASSERT_TRUE(client.SetString(u"Stale", u"value"));
    }
    ProvideDriver();
    ASSERT_EQ(driver::InstallUsbDriver(7), 7);

    plat::ReloadRegistry();
    EXPECT_EQ(m_device.ReadHostFile("Nand/ftdi_ser.dll"), Driver());
    EXPECT_FALSE(KeyExists(u"Drivers\\USB\\LoadClients\\1027_24577\\Old"));
    RegistryKey client;
    ASSERT_TRUE(client.Open(RegRoot::LocalMachine, kClientKey));
    EXPECT_FALSE(client.GetString(u"Stale"));
    EXPECT_EQ(driver::FindInstalledDriverIndex(), 7);
}

// Without the driver file a configuration would make the system look for a driver that is
// not there: nothing is written and an existing configuration stays as it was.
TEST_F(DriverProvisioning, AMissingDriverFileFailsWithoutTouchingTheRegistry) {
    MakeFolders({u"\\DataStorage"});
    SetIndex(DwordData(4));

    EXPECT_EQ(driver::InstallUsbDriver(0), driver::kNoDriver);
    EXPECT_FALSE(m_device.HostExists("DataStorage/ftdi_ser.dll"));
    EXPECT_FALSE(KeyExists(kVendorKey));
    EXPECT_EQ(driver::FindInstalledDriverIndex(), 4);
}

// When the configuration cannot be stored it would be lost at the restart the user is asked
// for: the install fails and leaves no half configuration behind.
TEST_F(DriverProvisioning, AConfigurationThatCannotBeStoredIsRemovedAgain) {
    MakeFolders({u"\\DataStorage"});
    ProvideDriver();
    BreakRegistryFile();

    EXPECT_EQ(driver::InstallUsbDriver(0), driver::kNoDriver);
    for (const char16_t* tree : kDriverTrees) EXPECT_FALSE(KeyExists(tree));
    EXPECT_EQ(driver::FindInstalledDriverIndex(), driver::kNoDriver);
}

TEST_F(DriverProvisioning, RemoveDeletesTheThreeTreesAndKeepsTheFileAndTheirNeighbours) {
    MakeFolders({u"\\DataStorage"});
    ProvideDriver();
    ASSERT_EQ(driver::InstallUsbDriver(0), 0);
    {
        RegistryKey vendorExtra;
        ASSERT_TRUE(vendorExtra.Create(RegRoot::LocalMachine,
                                       u"Drivers\\USB\\LoadClients\\1027_24577\\Other\\Deep"));
        RegistryKey neighbour;
        ASSERT_TRUE(neighbour.Create(RegRoot::LocalMachine,
                                     u"Drivers\\USB\\LoadClients\\Default\\Default\\254\\Keep"));
        RegistryKey otherClient;
        ASSERT_TRUE(
            otherClient.Create(RegRoot::LocalMachine, u"Drivers\\USB\\ClientDrivers\\Mass"));
    }

    EXPECT_TRUE(driver::RemoveUsbDriver());
    plat::ReloadRegistry();
    for (const char16_t* tree : kDriverTrees) EXPECT_FALSE(KeyExists(tree));
    EXPECT_TRUE(KeyExists(u"Drivers\\USB\\LoadClients\\Default\\Default\\254\\Keep"));
    EXPECT_TRUE(KeyExists(u"Drivers\\USB\\ClientDrivers\\Mass"));
    EXPECT_EQ(m_device.ReadHostFile("DataStorage/ftdi_ser.dll"), Driver());
    EXPECT_EQ(driver::FindInstalledDriverIndex(), driver::kNoDriver);

    EXPECT_TRUE(driver::RemoveUsbDriver());  // again: nothing left to delete
}

TEST_F(DriverProvisioning, TheInstalledIndexIsReadWithoutWritingADefault) {
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> stored;  // nothing: no value
        int32_t index;
    };
    const Case cases[] = {
        {"no value", std::nullopt, driver::kNoDriver},
        {"the no-driver marker itself", DwordData(0xDEF0), driver::kNoDriver},
        {"port 0", DwordData(0), 0},
        {"port 3", DwordData(3), 3},
        {"beyond a port number", DwordData(0x80000000u), driver::kNoDriver},
        {"not four bytes", std::vector<uint8_t>{3, 0}, driver::kNoDriver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDeviceRoot device;
        if (c.stored) SetIndex(*c.stored);

        EXPECT_EQ(driver::FindInstalledDriverIndex(), c.index);
        plat::ReloadRegistry();
        RegistryKey key;
        ASSERT_TRUE(key.Open(RegRoot::LocalMachine, kClientKey));  // left behind when missing
        EXPECT_EQ(key.GetBinary(u"InitialIndex"), c.stored);
    }
}

TEST_F(DriverProvisioning, InstallRequestFollowsAnExistingConfiguration) {
    MakeFolders({u"\\DataStorage"});
    ProvideDriver();
    SetIndex(DwordData(3));
    m_config.m_nUsbCommand = 500;

    driver::HandleUsbCommand(m_config, m_host);
    EXPECT_EQ(m_config.m_nPort, 3);
    EXPECT_EQ(m_config.m_nUsbCommand, 0);
    ASSERT_EQ(m_host.m_saves.size(), 1u);
    EXPECT_EQ(m_host.m_saves[0].port, 3);
    EXPECT_EQ(m_host.m_saves[0].usb, 0);
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_TRUE(m_host.m_boxes.empty());
    EXPECT_FALSE(m_device.HostExists("DataStorage/ftdi_ser.dll"));
    EXPECT_FALSE(KeyExists(kVendorKey));
}

TEST_F(DriverProvisioning, InstallRequestInstallsForPortZeroAndAsksForARestart) {
    MakeFolders({u"\\DataStorage"});
    ProvideDriver();
    m_config.m_nPort = 9;
    m_config.m_nUsbCommand = 500;

    driver::HandleUsbCommand(m_config, m_host);
    EXPECT_EQ(m_config.m_nPort, 0);
    EXPECT_EQ(m_config.m_nUsbCommand, 0);
    ASSERT_EQ(m_host.m_saves.size(), 1u);
    EXPECT_EQ(m_host.m_saves[0].port, 0);
    EXPECT_EQ(m_host.m_saves[0].usb, 0);
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0], u"USB 드라이버가 설정되었습니다(포트=0)\n재부팅해 주십시오");
    EXPECT_TRUE(m_host.m_boxes.empty());
    plat::ReloadRegistry();
    EXPECT_EQ(driver::FindInstalledDriverIndex(), 0);
    EXPECT_EQ(m_device.ReadHostFile("DataStorage/ftdi_ser.dll"), Driver());
}

// A failed request is kept, unsaved, so that the next start tries again.
TEST_F(DriverProvisioning, AFailedRequestShowsTheFailureAndStaysPending) {
    struct Case {
        const char* name;
        int32_t command;
        bool storage;
        bool driverFile;
        bool registryWritable;
    };
    const Case cases[] = {
        {"install without storage", 500, false, true, true},
        {"install without the driver file", 500, true, false, true},
        {"install with the registry file not writable", 500, true, true, false},
        {"removal with the registry file not writable", 501, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDeviceRoot device;
        if (c.storage) {
            ASSERT_TRUE(plat::CreateDirectory(u"\\DataStorage"));
        }
        if (c.driverFile) device.WriteHostFile(kSourceDriver, Driver());
        if (!c.registryWritable)
            std::filesystem::create_directories(device.HostPath("registry.reg"));
        headunit::Config config;
        config.m_nPort = 6;
        config.m_nUsbCommand = c.command;
        RecordingHost host(config);

        driver::HandleUsbCommand(config, host);
        EXPECT_EQ(config.m_nUsbCommand, c.command);
        EXPECT_EQ(config.m_nPort, 6);
        EXPECT_TRUE(host.m_saves.empty());
        EXPECT_TRUE(host.m_messages.empty());
        ASSERT_EQ(host.m_boxes.size(), 1u);
        EXPECT_EQ(host.m_boxes[0], u"USB 드라이버 설정이 실패했습니다.");
    }
}

TEST_F(DriverProvisioning, RemoveRequestDeletesTheConfigurationAndAsksForARestart) {
    MakeFolders({u"\\DataStorage"});
    ProvideDriver();
    ASSERT_EQ(driver::InstallUsbDriver(4), 4);
    m_config.m_nPort = 4;
    m_config.m_nUsbCommand = 501;

    driver::HandleUsbCommand(m_config, m_host);
    EXPECT_EQ(m_config.m_nUsbCommand, 0);
    EXPECT_EQ(m_config.m_nPort, 4);
    ASSERT_EQ(m_host.m_saves.size(), 1u);
    EXPECT_EQ(m_host.m_saves[0].usb, 0);
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0], u"USB 드라이버가 제거 되었습니다.\n재부팅해 주십시오");
    EXPECT_TRUE(m_host.m_boxes.empty());
    plat::ReloadRegistry();
    for (const char16_t* tree : kDriverTrees) EXPECT_FALSE(KeyExists(tree));
    EXPECT_EQ(m_device.ReadHostFile("DataStorage/ftdi_ser.dll"), Driver());
}

TEST_F(DriverProvisioning, OtherUsbValuesAreLeftAlone) {
    MakeFolders({u"\\DataStorage"});
    ProvideDriver();
    for (int32_t command : {0, 1, 499, 502, -500, 1500}) {
        SCOPED_TRACE(command);
        m_config.m_nUsbCommand = command;
        driver::HandleUsbCommand(m_config, m_host);
        EXPECT_EQ(m_config.m_nUsbCommand, command);
    }
    EXPECT_EQ(m_config.m_nPort, 2);
    EXPECT_TRUE(m_host.m_saves.empty());
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_TRUE(m_host.m_boxes.empty());
    EXPECT_FALSE(KeyExists(u"Drivers"));
}

// The request through the real settings file: carried out once, and a failed one survives a
// later save of the settings for another reason.
TEST_F(DriverProvisioning, TheSettingsFileCarriesTheRequestAcrossStarts) {
    struct FileHost : driver::IUsbDriverHost {
        explicit FileHost(headunit::Config& config) : m_config(config) {}
        void SaveSettings() override {
            EXPECT_TRUE(headunit::SaveConfig(m_config, headunit::ConfigFilePath()));
        }
        void ShowDriverMessage(const WString&) override {}
        void ShowMessageBox(plat::WStringView) override {}
        headunit::Config& m_config;
    };
    m_device.WriteHostFile("Trip/Q9info.txt", "PORT=5\nUSB=500\nRESET=1\n");
    auto start = [] {
        headunit::Config config;
        headunit::LoadConfig(config, headunit::ConfigFilePath());
        FileHost host(config);
        driver::HandleUsbCommand(config, host);
        host.SaveSettings();  // window destruction saves while RESET is 1
        headunit::Config after;
        headunit::LoadConfig(after, headunit::ConfigFilePath());
        return std::pair<int32_t, int32_t>(after.m_nPort, after.m_nUsbCommand);
    };

    EXPECT_EQ(start(), std::make_pair(5, 500));  // no storage yet: still pending
    MakeFolders({u"\\ResidentFlash"});
    ProvideDriver();
    EXPECT_EQ(start(), std::make_pair(0, 0));
    EXPECT_EQ(m_device.ReadHostFile("ResidentFlash/ftdi_ser.dll"), Driver());
}

TEST_F(DriverProvisioning, StartupCheckTakesThePortFromTheDriverConfiguration) {
    struct Case {
        const char* name;
        int32_t model;
        int32_t port;
        std::optional<uint32_t> installedIndex;
        bool storage;
        int32_t portAfter;
        bool saved;
        bool installed;  // the driver was installed and the user asked to reset power
    };
    const Case cases[] = {
        {"configured driver", 4, 9, 2, true, 2, true, false},
        {"configured for port 9", 4, 9, 9, true, 9, true, false},
        {"no driver yet", 4, 9, std::nullopt, true, 9, true, true},
        {"no driver and no storage", 4, 9, std::nullopt, false, 9, false, false},
        {"another model", 3, 9, std::nullopt, true, 9, false, false},
        {"another port", 4, 2, 5, true, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDeviceRoot device;
        if (c.storage) {
            ASSERT_TRUE(plat::CreateDirectory(u"\\DataStorage"));
        }
        device.WriteHostFile(kSourceDriver, Driver());
        if (c.installedIndex) SetIndex(DwordData(*c.installedIndex));
        headunit::Config config;
        config.m_nPort = c.port;
        RecordingHost host(config);

        driver::CheckDriverAtStartup(config, c.model, host);
        EXPECT_EQ(config.m_nPort, c.portAfter);
        ASSERT_EQ(host.m_saves.size(), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_EQ(host.m_saves[0].port, c.portAfter);
        }
        EXPECT_TRUE(host.m_messages.empty());
        EXPECT_EQ(host.m_boxes,
                  c.installed ? std::vector<WString>{u"USB Driver is installed. Please reset power"}
                              : std::vector<WString>{});
        EXPECT_EQ(device.HostExists("DataStorage/ftdi_ser.dll"), c.installed);
        EXPECT_EQ(driver::FindInstalledDriverIndex(), c.installed ? 9
                                                      : c.installedIndex
                                                          ? int32_t(*c.installedIndex)
                                                          : driver::kNoDriver);
    }
}

}  // namespace
