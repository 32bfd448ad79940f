// CRegistryKey against the platform registry of a fresh device root per test.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "headunit/RegistryKey.h"
#include "platform/Registry.h"
#include "support/RegistryKeys.h"
#include "support/TempDeviceRoot.h"

namespace {

using headunit::CRegistryKey;
using plat::RegistryKey;
using plat::RegRoot;
using testsupport::TempDeviceRoot;

constexpr char16_t kKey[] = u"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE";

RegistryKey Existing(plat::WStringView path) {
    return testsupport::ExistingKey(path);
}
RegistryKey Made(plat::WStringView path) {
    return testsupport::MadeKey(path);
}

TEST(RegistryKey, OpenWithoutCreateHoldsNothingForAMissingKey) {
    TempDeviceRoot device;
    CRegistryKey key(RegRoot::LocalMachine, kKey, false);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.Close());
    EXPECT_FALSE(Existing(u"Drivers").IsOpen());
}

TEST(RegistryKey, CreateMakesTheWholePathAndCloseReleasesOnce) {
    TempDeviceRoot device;
    CRegistryKey key(RegRoot::LocalMachine, kKey, true);
    EXPECT_TRUE(key.IsOpen());
    EXPECT_TRUE(Existing(kKey).IsOpen());
    EXPECT_TRUE(key.Close());
    EXPECT_FALSE(key.Close());
    EXPECT_FALSE(key.WriteDword(u"InitialIndex", 1));

    CRegistryKey again(RegRoot::LocalMachine, kKey, false);
    EXPECT_TRUE(again.IsOpen());
}

TEST(RegistryKey, HasSubKeyLooksWithoutCreating) {
    TempDeviceRoot device;
    Made(u"SOFTWARE\\MANDO\\Nested");
    CRegistryKey key(RegRoot::LocalMachine, u"SOFTWARE", true);
    EXPECT_TRUE(key.HasSubKey(u"MANDO"));
    EXPECT_TRUE(key.HasSubKey(u"mando"));  // names ignore letter case, as on the target
    EXPECT_TRUE(key.HasSubKey(u"MANDO\\Nested"));
    EXPECT_FALSE(key.HasSubKey(u"SOC"));
    EXPECT_FALSE(key.HasSubKey(nullptr));
    EXPECT_FALSE(Existing(u"SOFTWARE\\SOC").IsOpen());

    CRegistryKey root(RegRoot::LocalMachine, u"", false);
    EXPECT_TRUE(root.HasSubKey(u"SOFTWARE"));
    CRegistryKey none(RegRoot::LocalMachine, u"Missing", false);
    EXPECT_FALSE(none.HasSubKey(u"MANDO"));
}

TEST(RegistryKey, ReadStringReturnsTheStoredText) {
    TempDeviceRoot device;
    RegistryKey setup = Made(u"PLATFORM\\OS");
    setup.SetString(u"MODELNAME", u"SI100");
    // Data read as text stops at its first NUL, whatever the value's type.
    setup.SetBinary(u"Raw", {'A', 0, 'B', 0, 0, 0, 'C', 0});
    setup.SetDword(u"Number", 0x00420041);

    CRegistryKey key(RegRoot::LocalMachine, u"PLATFORM\\OS", true);
    EXPECT_EQ(key.ReadString(u"MODELNAME", u"fallback"), u"SI100");
    EXPECT_EQ(key.ReadString(u"modelname", nullptr), u"SI100");
    EXPECT_EQ(key.ReadString(u"Raw", u"fallback"), u"AB");
    EXPECT_EQ(key.ReadString(u"Number", u"fallback"), u"AB");
    // A readable value is never replaced by the default.
    EXPECT_EQ(setup.GetType(u"Number"), plat::REG_DWORD);
}

TEST(RegistryKey, ReadStringWritesAGivenDefaultBackOnly) {
    TempDeviceRoot device;
    CRegistryKey key(RegRoot::LocalMachine, u"version", true);
    RegistryKey check = Existing(u"version");

    EXPECT_EQ(key.ReadString(u"Look", nullptr), u"");
    EXPECT_FALSE(check.GetType(u"Look"));

    EXPECT_EQ(key.ReadString(nullptr, u"x"), u"");
    EXPECT_FALSE(check.GetType(u""));

    EXPECT_EQ(key.ReadString(u"ProductID", u"VF100"), u"VF100");
    EXPECT_EQ(check.GetType(u"ProductID"), plat::REG_SZ);
    EXPECT_EQ(check.GetBinary(u"ProductID"),
              (std::vector<uint8_t>{'V', 0, 'F', 0, '1', 0, '0', 0, '0', 0, 0, 0}));

    EXPECT_EQ(key.ReadString(u"Empty", u""), u"");
    EXPECT_EQ(check.GetBinary(u"Empty"), (std::vector<uint8_t>{0, 0}));
}

TEST(RegistryKey, ReadDwordReadsFourBytesOfAnyType) {
    TempDeviceRoot device;
    RegistryKey setup = Made(kKey);
    setup.SetDword(u"InitialIndex", 9);
    setup.SetBinary(u"Bytes", {0x78, 0x56, 0x34, 0x12});
    setup.SetDword(u"", 3);

    CRegistryKey key(RegRoot::LocalMachine, kKey, true);
    EXPECT_EQ(key.ReadDword(u"InitialIndex", 1), 9u);
    EXPECT_EQ(key.ReadDword(u"Bytes", 1), 0x12345678u);
    EXPECT_EQ(key.ReadDword(nullptr, 1), 3u);  // the key's default value
    EXPECT_EQ(setup.GetType(u"Bytes"), plat::REG_BINARY);
}

TEST(RegistryKey, ReadDwordWritesItsDefaultBackExceptTheLookOnlyValue) {
    TempDeviceRoot device;
    CRegistryKey key(RegRoot::LocalMachine, kKey, true);
    RegistryKey check = Existing(kKey);

    EXPECT_EQ(key.ReadDword(u"InitialIndex", CRegistryKey::kReadOnlyDword), 0xDEF0u);
    EXPECT_FALSE(check.GetType(u"InitialIndex"));

    EXPECT_EQ(key.ReadDword(u"LatencyTimer", 16), 16u);
    EXPECT_EQ(check.GetType(u"LatencyTimer"), plat::REG_DWORD);
    EXPECT_EQ(check.GetDword(u"LatencyTimer"), 16u);
}

TEST(RegistryKey, WritersStoreTheirTypesAndRefuseMissingArguments) {
    TempDeviceRoot device;
    CRegistryKey key(RegRoot::LocalMachine, kKey, true);
    RegistryKey check = Existing(kKey);
    const uint8_t data[] = {1, 2, 3};

    EXPECT_TRUE(key.WriteDword(u"InitialIndex", 0xFFFFFFFF));
    EXPECT_TRUE(key.WriteString(u"Dll", u"ftdi_ser.dll"));
    EXPECT_TRUE(key.WriteBinary(u"ConfigData", data, sizeof data));
    EXPECT_TRUE(key.WriteBinary(u"Nothing", data, 0));
    EXPECT_EQ(check.GetDword(u"InitialIndex"), 0xFFFFFFFFu);
    EXPECT_EQ(check.GetType(u"Dll"), plat::REG_SZ);
    EXPECT_EQ(check.GetBinary(u"Dll")->size(), (12u + 1) * 2);
    EXPECT_EQ(check.GetType(u"ConfigData"), plat::REG_BINARY);
    EXPECT_EQ(check.GetBinary(u"ConfigData"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(check.GetBinary(u"Nothing"), std::vector<uint8_t>{});

    EXPECT_FALSE(key.WriteDword(nullptr, 1));
    EXPECT_FALSE(key.WriteString(nullptr, u"x"));
    EXPECT_FALSE(key.WriteString(u"NoText", nullptr));
    EXPECT_FALSE(key.WriteBinary(u"NoData", nullptr, 4));
    EXPECT_FALSE(check.GetType(u""));
    EXPECT_FALSE(check.GetType(u"NoText"));
    EXPECT_FALSE(check.GetType(u"NoData"));
}

TEST(RegistryKey, EveryOperationOfAnEmptyObjectFailsAndCreatesNothing) {
    TempDeviceRoot device;
    CRegistryKey key(RegRoot::LocalMachine, kKey, false);
    const uint8_t data[] = {1};
    EXPECT_EQ(key.ReadString(u"Dll", u"default"), u"default");
    EXPECT_EQ(key.ReadDword(u"InitialIndex", 7), 7u);
    EXPECT_FALSE(key.WriteDword(u"InitialIndex", 1));
    EXPECT_FALSE(key.WriteString(u"Dll", u"x"));
    EXPECT_FALSE(key.WriteBinary(u"ConfigData", data, 1));
    EXPECT_FALSE(key.DeleteSubKey(u"x"));
    EXPECT_FALSE(key.Flush());
    EXPECT_FALSE(Existing(u"Drivers").IsOpen());
    EXPECT_FALSE(device.HostExists("registry.reg"));
}

TEST(RegistryKey, DeleteSubKeyRemovesTheWholeTreeAndNothingBeside) {
    TempDeviceRoot device;
    Made(u"Drivers\\USB\\LoadClients\\1027_24577\\Default\\Default\\FTDI_DEVICE")
        .SetString(u"Dll", u"ftdi_ser.dll");
    Made(u"Drivers\\USB\\LoadClients\\1027_24577\\Other");
    Made(u"Drivers\\USB\\LoadClients\\Default\\Default\\255");

    CRegistryKey key(RegRoot::LocalMachine, u"Drivers\\USB\\LoadClients", true);
    EXPECT_TRUE(key.DeleteSubKey(u"1027_24577"));
    EXPECT_FALSE(Existing(u"Drivers\\USB\\LoadClients\\1027_24577").IsOpen());
    EXPECT_TRUE(Existing(u"Drivers\\USB\\LoadClients\\Default\\Default\\255").IsOpen());

    EXPECT_TRUE(key.DeleteSubKey(u"Default\\Default\\255"));
    EXPECT_TRUE(Existing(u"Drivers\\USB\\LoadClients\\Default\\Default").IsOpen());

    EXPECT_FALSE(key.DeleteSubKey(u"1027_24577"));
    EXPECT_FALSE(key.DeleteSubKey(nullptr));
    EXPECT_TRUE(key.Flush());
    EXPECT_EQ(device.ReadHostFile("registry.reg").find("1027_24577"), std::string::npos);
}

}  // namespace
