#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "support/TempDeviceRoot.h"

namespace {

using plat::RegistryKey;
using plat::RegRoot;
using plat::WString;
using testsupport::TempDeviceRoot;

constexpr plat::WStringView kClientKey = u"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE";

const std::vector<uint8_t> kConfigData = {0x01, 0x00, 0x3F, 0x3F, 0x10, 0x27, 0x88, 0x13, 0xC4,
                                          0x09, 0xE2, 0x04, 0x71, 0x02, 0x38, 0x41, 0x9C, 0x80,
                                          0x4E, 0xC0, 0x34, 0x00, 0x1A, 0x00, 0x0D, 0x00, 0x06,
                                          0x40, 0x03, 0x80, 0x00, 0x00, 0xD0, 0x80};

RegistryKey OpenKey(plat::WStringView path) {
    RegistryKey key;
    key.Open(RegRoot::LocalMachine, path);
    return key;
}

TEST(Registry, ValuesSurviveAReload) {
    TempDeviceRoot device;
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(RegRoot::LocalMachine, kClientKey));
        EXPECT_TRUE(key.SetString(u"Prefix", u"COM"));
        EXPECT_TRUE(key.SetString(u"Dll", u"\\DataStorage\\ftdi_ser.dll"));
        EXPECT_TRUE(key.SetBinary(u"ConfigData", kConfigData));
        EXPECT_TRUE(key.SetDword(u"InitialIndex", 0xDEF0));
        EXPECT_TRUE(key.SetString(u"Quoted", u"say \"a\\b\" \\"));
        EXPECT_TRUE(
            key.SetString(u"Message", u"USB 드라이버가 제거 되었습니다.\n재부팅해 주십시오"));
        EXPECT_TRUE(key.SetString(u"", u"기본값"));
    }
    plat::ReloadRegistry();
    const RegistryKey key = OpenKey(kClientKey);
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(key.GetString(u"Prefix"), u"COM");
    EXPECT_EQ(key.GetString(u"Dll"), u"\\DataStorage\\ftdi_ser.dll");
    EXPECT_EQ(key.GetBinary(u"ConfigData"), kConfigData);
    EXPECT_EQ(key.GetDword(u"InitialIndex"), 0xDEF0u);
    EXPECT_EQ(key.GetString(u"Quoted"), u"say \"a\\b\" \\");
    EXPECT_EQ(key.GetString(u"Message"), u"USB 드라이버가 제거 되었습니다.\n재부팅해 주십시오");
    EXPECT_EQ(key.GetString(u""), u"기본값");
    EXPECT_EQ(key.GetType(u"Prefix"), plat::REG_SZ);
    EXPECT_EQ(key.GetType(u"ConfigData"), plat::REG_BINARY);
    EXPECT_EQ(key.GetType(u"InitialIndex"), plat::REG_DWORD);
    EXPECT_FALSE(key.GetType(u"Missing"));
}

TEST(Registry, EveryChangeIsInTheFileWithoutAFlush) {
    TempDeviceRoot device;
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, kClientKey));
    key.SetDword(u"InitialIndex", 3);
    const std::string text = device.ReadHostFile("registry.reg");
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u) << text;
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Drivers\\USB\\ClientDrivers\\FTDI_DEVICE]\n"
                        "\"InitialIndex\"=dword:00000003\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(key.Flush());
}

TEST(Registry, StoredTextKeepsItsTerminatingNul) {
    TempDeviceRoot device;
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, u"PLATFORM\\OS"));
    key.SetString(u"MODELNAME", u"");
    EXPECT_EQ(key.GetBinary(u"MODELNAME"), (std::vector<uint8_t>{0, 0}));
    key.SetString(u"MODELNAME", u"IM");
    EXPECT_EQ(key.GetBinary(u"MODELNAME"), (std::vector<uint8_t>{'I', 0, 'M', 0, 0, 0}));
    EXPECT_EQ(key.GetString(u"MODELNAME"), u"IM");
}

// A 4-byte read takes the 4 bytes of any value, as on the target; other sizes give nothing.
TEST(Registry, DwordReadsTakeFourBytesOfAnyType) {
    TempDeviceRoot device;
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, u"K"));
    key.SetBinary(u"FourBytes", {0x78, 0x56, 0x34, 0x12});
    key.SetBinary(u"TwoBytes", {1, 2});
    key.SetString(u"Text", u"ab");
    key.SetString(u"OneChar", u"a");
    EXPECT_EQ(key.GetDword(u"FourBytes"), 0x12345678u);
    EXPECT_FALSE(key.GetDword(u"TwoBytes"));
    EXPECT_FALSE(key.GetDword(u"Text"));
    EXPECT_EQ(key.GetDword(u"OneChar"), 0x61u);
    EXPECT_FALSE(key.GetDword(u"Missing"));
    EXPECT_FALSE(key.GetString(u"FourBytes"));
}

TEST(Registry, OpenFindsOnlyExistingKeysCreateMakesThePath) {
    TempDeviceRoot device;
    RegistryKey key;
    EXPECT_FALSE(key.Open(RegRoot::LocalMachine, u"SOFTWARE\\MANDO"));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(device.HostExists("registry.reg"));

    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, u"SOFTWARE\\MANDO"));
    plat::ReloadRegistry();
    // An empty key is kept too: a marker key is nothing but its name.
    EXPECT_TRUE(key.Open(RegRoot::LocalMachine, u"SOFTWARE\\MANDO"));
    EXPECT_TRUE(key.Open(RegRoot::LocalMachine, u"software\\mando"));
    EXPECT_TRUE(key.Open(RegRoot::LocalMachine, u""));
    EXPECT_FALSE(key.Open(RegRoot::CurrentUser, u"SOFTWARE"));
    EXPECT_FALSE(key.Create(RegRoot::LocalMachine, u"SOFTWARE\\\\MANDO"));
    EXPECT_FALSE(key.IsOpen());
}

TEST(Registry, RefusesValueNamesTheFileCannotHold) {
    TempDeviceRoot device;
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, u"K"));
    EXPECT_FALSE(key.SetString(u"two\nlines", u"x"));
    EXPECT_FALSE(key.SetDword(WString(u"a\0b", 3), 1));
    EXPECT_FALSE(key.SetBinary(u"half\xD800", {1}));
    EXPECT_EQ(key.EnumSubKey(0), std::nullopt);
    EXPECT_FALSE(key.GetType(u"two\nlines"));
}

TEST(Registry, SubkeysEnumerateInCreationOrderWithTheirOwnCase) {
    TempDeviceRoot device;
    for (const auto* name :
         {u"SOFTWARE\\ThinkWare", u"SOFTWARE\\MANDO", u"SOFTWARE\\mando\\X", u"SOFTWARE\\SOC"}) {
        RegistryKey key;
        ASSERT_TRUE(key.Create(RegRoot::LocalMachine, name));
    }
    const RegistryKey software = OpenKey(u"SOFTWARE");
    std::vector<WString> names;
    for (size_t i = 0; auto name = software.EnumSubKey(i); ++i) names.push_back(*name);
    EXPECT_EQ(names, (std::vector<WString>{u"ThinkWare", u"MANDO", u"SOC"}));
    plat::ReloadRegistry();
    EXPECT_EQ(software.EnumSubKey(1), u"MANDO");
    EXPECT_FALSE(software.EnumSubKey(3));
}

TEST(Registry, DeleteSubKeyRemovesTheWholeTree) {
    TempDeviceRoot device;
    const WString keys[] = {u"Drivers\\USB\\LoadClients\\1027_24577\\Default\\Default\\FTDI_DEVICE",
                            u"Drivers\\USB\\LoadClients\\Default\\Default\\255\\FTDI_DEVICE"};
    for (const auto& path : keys) {
        RegistryKey key;
        ASSERT_TRUE(key.Create(RegRoot::LocalMachine, path));
        key.SetString(u"Dll", u"\\Nand\\ftdi_ser.dll");
    }
    RegistryKey inner = OpenKey(keys[0]);
    ASSERT_TRUE(inner.IsOpen());

    RegistryKey loadClients = OpenKey(u"Drivers\\USB\\LoadClients");
    EXPECT_TRUE(loadClients.DeleteSubKey(u"1027_24577"));
    EXPECT_FALSE(loadClients.DeleteSubKey(u"1027_24577"));
    EXPECT_TRUE(loadClients.DeleteSubKey(u"default\\default\\255"));
    EXPECT_FALSE(loadClients.DeleteSubKey(u""));
    EXPECT_TRUE(loadClients.Flush());
    plat::ReloadRegistry();
    EXPECT_FALSE(OpenKey(keys[0]).IsOpen());
    EXPECT_FALSE(OpenKey(keys[1]).IsOpen());
    EXPECT_TRUE(OpenKey(u"Drivers\\USB\\LoadClients\\Default\\Default").IsOpen());

    // A handle to a deleted key finds nothing and writes nowhere.
    EXPECT_FALSE(inner.GetString(u"Dll"));
    EXPECT_FALSE(inner.SetString(u"Dll", u"x"));
    EXPECT_FALSE(OpenKey(keys[0]).IsOpen());
}

TEST(Registry, DeleteValue) {
    TempDeviceRoot device;
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, u"K"));
    key.SetDword(u"Value", 1);
    EXPECT_TRUE(key.DeleteValue(u"VALUE"));
    EXPECT_FALSE(key.DeleteValue(u"Value"));
    plat::ReloadRegistry();
    EXPECT_FALSE(key.GetDword(u"Value"));
}

TEST(Registry, ClosedAndMovedFromKeysDoNothing) {
    TempDeviceRoot device;
    RegistryKey key;
    EXPECT_FALSE(key.SetDword(u"V", 1));
    EXPECT_FALSE(key.GetDword(u"V"));
    EXPECT_FALSE(key.EnumSubKey(0));
    EXPECT_FALSE(key.DeleteSubKey(u"X"));
    EXPECT_FALSE(key.Flush());
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, u"K"));
    RegistryKey moved = std::move(key);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_TRUE(moved.SetDword(u"V", 7));
    key = std::move(moved);
    EXPECT_EQ(key.GetDword(u"V"), 7u);
    EXPECT_FALSE(moved.IsOpen());
}

// A failed write is not hidden: the value holds in memory and Flush reports the file stale
// until it can be written.
TEST(Registry, FlushReportsAFileThatCouldNotBeWritten) {
    TempDeviceRoot device;
    std::filesystem::create_directory(device.HostPath("registry.reg"));
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, kClientKey));
    EXPECT_TRUE(key.SetDword(u"InitialIndex", 9));
    EXPECT_EQ(key.GetDword(u"InitialIndex"), 9u);
    EXPECT_FALSE(key.Flush());
    std::filesystem::remove(device.HostPath("registry.reg"));
    EXPECT_TRUE(key.Flush());
    plat::ReloadRegistry();
    EXPECT_EQ(OpenKey(kClientKey).GetDword(u"InitialIndex"), 9u);
}

TEST(Registry, AFileWithUnreadableLinesIsKeptAsideBeforeItIsRewritten) {
    TempDeviceRoot device;
    const std::string damaged =
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_LOCAL_MACHINE\\PLATFORM\\OS]\n"
        "\"MODELNAME\"=\"SI100\"\n"
        "\"Broken\"=dword:zz\x01\n";
    device.WriteHostFile("registry.reg", damaged);
    plat::ReloadRegistry();
    EXPECT_EQ(OpenKey(u"PLATFORM\\OS").GetString(u"MODELNAME"), u"SI100");
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegRoot::LocalMachine, kClientKey));
    key.SetDword(u"InitialIndex", 3);
    EXPECT_EQ(device.ReadHostFile("registry.reg.bad"), damaged);
    EXPECT_EQ(device.ReadHostFile("registry.reg").find("Broken"), std::string::npos);
    // A clean file is not copied.
    std::filesystem::remove(device.HostPath("registry.reg.bad"));
    plat::ReloadRegistry();
    EXPECT_FALSE(device.HostExists("registry.reg.bad"));
}

TEST(Registry, ReadsTheFileOfTheCurrentDeviceRoot) {
    TempDeviceRoot first;
    first.WriteHostFile("registry.reg",
                        "Windows Registry Editor Version 5.00\r\n"
                        "\r\n"
                        "; written by hand\r\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\MANDO]\r\n"
                        "\r\n"
                        "[HKEY_LOCAL_MACHINE\\PLATFORM\\OS]\r\n"
                        "\"MODELNAME\"=\"SI100\"\r\n");
    plat::ReloadRegistry();
    EXPECT_EQ(OpenKey(u"PLATFORM\\OS").GetString(u"MODELNAME"), u"SI100");
    {
        TempDeviceRoot second;
        EXPECT_FALSE(OpenKey(u"PLATFORM\\OS").IsOpen());
        // Changing the root without a reload still reads the new root's file.
        plat::SetDeviceRoot(first.Root());
        EXPECT_TRUE(OpenKey(u"SOFTWARE\\MANDO").IsOpen());
        plat::SetDeviceRoot(second.Root());
        EXPECT_FALSE(OpenKey(u"SOFTWARE\\MANDO").IsOpen());
    }
    EXPECT_TRUE(OpenKey(u"SOFTWARE\\MANDO").IsOpen());
}

}  // namespace
