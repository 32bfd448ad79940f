#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/core/RegFile.h"

namespace {

using plat::RegRoot;
using plat::WString;
using namespace plat::detail;

const RegValue* Value(const RegTree& tree, plat::WStringView key, plat::WStringView name) {
    const RegNode* node = tree.Find(RegRoot::LocalMachine, key);
    return node ? node->FindValue(name) : nullptr;
}

std::optional<WString> Text(const RegTree& tree, plat::WStringView key, plat::WStringView name) {
    const RegValue* v = Value(tree, key, name);
    if (!v || v->type != plat::REG_SZ) return std::nullopt;
    return DataToString(v->data);
}

TEST(RegFile, WritesTheRegistryEditorsFormat) {
    RegTree tree;
    RegNode* key = tree.Create(RegRoot::LocalMachine, u"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE");
    ASSERT_TRUE(key);
    key->SetValue(u"Prefix", plat::REG_SZ, StringData(u"COM"));
    key->SetValue(u"Dll", plat::REG_SZ, StringData(u"\\DataStorage\\ftdi_ser.dll"));
    key->SetValue(u"InitialIndex", plat::REG_DWORD, DwordData(0x1a));
    key->SetValue(u"Say \"hi\"", plat::REG_SZ, StringData(u"차종"));
    key->SetValue(u"", plat::REG_BINARY, {0x01, 0xff});
    tree.Create(RegRoot::CurrentUser, u"Empty");

    EXPECT_EQ(FormatRegFile(tree),
              "Windows Registry Editor Version 5.00\n"
              "\n[HKEY_LOCAL_MACHINE\\Drivers]\n"
              "\n[HKEY_LOCAL_MACHINE\\Drivers\\USB]\n"
              "\n[HKEY_LOCAL_MACHINE\\Drivers\\USB\\ClientDrivers]\n"
              "\n[HKEY_LOCAL_MACHINE\\Drivers\\USB\\ClientDrivers\\FTDI_DEVICE]\n"
              "\"Prefix\"=\"COM\"\n"
              "\"Dll\"=\"\\\\DataStorage\\\\ftdi_ser.dll\"\n"
              "\"InitialIndex\"=dword:0000001a\n"
              "\"Say \\\"hi\\\"\"=\"차종\"\n"
              "@=hex:01,ff\n"
              "\n[HKEY_CURRENT_USER\\Empty]\n");
}

// Whatever the tree holds comes back the same after writing and reading the file.
TEST(RegFile, RoundTripsEveryKindOfValue) {
    std::vector<uint8_t> config = {0x01, 0x00, 0x3F, 0x3F, 0x10, 0x27, 0x88, 0x13, 0xC4,
                                   0x09, 0xE2, 0x04, 0x71, 0x02, 0x38, 0x41, 0x9C, 0x80,
                                   0x4E, 0xC0, 0x34, 0x00, 0x1A, 0x00, 0x0D, 0x00, 0x06,
                                   0x40, 0x03, 0x80, 0x00, 0x00, 0xD0, 0x80};
    std::vector<uint8_t> big(300);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    const struct {
        WString name;
        uint32_t type;
        std::vector<uint8_t> data;
    } values[] = {
        {u"ConfigData", plat::REG_BINARY, config},
        {u"Big", plat::REG_BINARY, big},
        {u"Nothing", plat::REG_BINARY, {}},
        {u"Max", plat::REG_DWORD, DwordData(0xFFFFFFFF)},
        {u"Zero", plat::REG_DWORD, DwordData(0)},
        {u"Quotes", plat::REG_SZ, StringData(u"a \"b\" \\c\\ \\\\d \\")},
        {u"Korean", plat::REG_SZ, StringData(u"USB 드라이버가 설정되었습니다")},
        {u"Empty", plat::REG_SZ, StringData(u"")},
        {u"TwoLines", plat::REG_SZ, StringData(u"line 1\r\nline 2")},
        {u"NulInside", plat::REG_SZ, StringData(WString(u"a\0b", 3))},
        {u"NoTerminator", plat::REG_SZ, {'a', 0}},
        {u"HalfPair", plat::REG_SZ, StringData(u"\xD800")},
        {u"ShortDword", plat::REG_DWORD, {1, 2}},
        {u"MultiString", 7, {'a', 0, 0, 0, 0, 0}},
        {u"이름 \"따옴표\" \\", plat::REG_SZ, StringData(u"값")},
        {u"", plat::REG_SZ, StringData(u"default")},
    };
    RegTree tree;
    RegNode* key = tree.Create(RegRoot::LocalMachine, u"SOFTWARE\\키 [1]");
    for (const auto& v : values) key->SetValue(v.name, v.type, v.data);

    RegTree loaded;
    EXPECT_EQ(ParseRegFile(FormatRegFile(tree), loaded), 0u);
    const RegNode* back = loaded.Find(RegRoot::LocalMachine, u"SOFTWARE\\키 [1]");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->values.size(), std::size(values));
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(back->values[i].name, values[i].name) << i;
        EXPECT_EQ(back->values[i].type, values[i].type) << i;
        EXPECT_EQ(back->values[i].data, values[i].data) << i;
    }
}

TEST(RegFile, WrapsLongHexDataAndReadsItBack) {
    RegTree tree;
    tree.Create(RegRoot::LocalMachine, u"K")
        ->SetValue(u"Data", plat::REG_BINARY, std::vector<uint8_t>(100, 0xAB));
    const std::string text = FormatRegFile(tree);
    size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
        start = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 5);
}

TEST(RegFile, LoadsAFileEditedByHand) {
    const std::string text =
        "\xEF\xBB\xBF"
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; the maker's marker\r\n"
        "   ; indented comment\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\MANDO]\r\n"
        "\r\n"
        "\r\n"
        "[hklm\\PLATFORM\\OS]  \r\n"
        "  \"MODELNAME\" = \"IM-82\"  \r\n"
        "\"Dll\"=\"\\DataStorage\\ftdi_ser.dll\"\r\n"
        "\"Count\"=DWORD:1A\r\n"
        "\"Data\"=hex:01,02,\\\r\n"
        "     03 , 04,\\\r\n"
        "  05\r\n"
        "@=\"기본\"\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\MANDO]\r\n"
        "\"Extra\"=dword:00000001\r\n";
    RegTree tree;
    EXPECT_EQ(ParseRegFile(text, tree), 0u);
    EXPECT_TRUE(tree.Find(RegRoot::LocalMachine, u"SOFTWARE\\MANDO"));
    EXPECT_EQ(Text(tree, u"PLATFORM\\OS", u"MODELNAME"), u"IM-82");
    EXPECT_EQ(Text(tree, u"PLATFORM\\OS", u"Dll"), u"\\DataStorage\\ftdi_ser.dll");
    EXPECT_EQ(Value(tree, u"PLATFORM\\OS", u"Count")->data, DwordData(0x1a));
    EXPECT_EQ(Value(tree, u"PLATFORM\\OS", u"Data")->data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Text(tree, u"PLATFORM\\OS", u""), u"기본");
    EXPECT_TRUE(Value(tree, u"SOFTWARE\\MANDO", u"Extra"));
}

TEST(RegFile, ReadsAUtf16ExportOfTheRegistryEditor) {
    const std::u16string wide =
        u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\version]\r\n"
        u"\"ProductID\"=\"VF100\"\r\n";
    std::string bytes;
    for (const char16_t c : wide) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    RegTree tree;
    EXPECT_EQ(ParseRegFile(bytes, tree), 0u);
    EXPECT_EQ(Text(tree, u"version", u"ProductID"), u"VF100");
}

TEST(RegFile, AppliesDeletionLines) {
    const std::string text =
        "[HKEY_LOCAL_MACHINE\\Drivers\\USB\\LoadClients\\1027_24577\\Default]\n"
        "\"Dll\"=\"x\"\n"
        "[HKEY_LOCAL_MACHINE\\Drivers\\Keep]\n"
        "\"Old\"=\"x\"\n"
        "\"Gone\"=\"x\"\n"
        "\"Gone\"=-\n"
        "[-HKEY_LOCAL_MACHINE\\Drivers\\USB\\LoadClients\\1027_24577]\n"
        "\"Ignored\"=\"inside a deleted key\"\n"
        "[-HKEY_LOCAL_MACHINE\\Drivers\\Never\\There]\n";
    RegTree tree;
    EXPECT_EQ(ParseRegFile(text, tree), 0u);
    EXPECT_TRUE(tree.Find(RegRoot::LocalMachine, u"Drivers\\USB\\LoadClients"));
    EXPECT_FALSE(tree.Find(RegRoot::LocalMachine, u"Drivers\\USB\\LoadClients\\1027_24577"));
    EXPECT_TRUE(Value(tree, u"Drivers\\Keep", u"Old"));
    EXPECT_FALSE(Value(tree, u"Drivers\\Keep", u"Gone"));
}

// A line that cannot be read is skipped alone; the lines around it still load.
TEST(RegFile, SkipsAndCountsLinesItCannotRead) {
    const struct {
        const char* line;
    } bad[] = {
        {"\"Before\"=\"no section yet\""}, {"[HKEY_NOWHERE\\Key]"},
        {"\"InBadSection\"=\"x\""},        {"[HKEY_LOCAL_MACHINE\\Good"},
        {"[HKEY_LOCAL_MACHINE\\a\\\\b]"},  {"[-HKEY_LOCAL_MACHINE]"},
    };
    const char* badValues[] = {
        "\"Open=\"x\"",
        "\"NoEquals\" \"x\"",
        "\"Text\"=\"unterminated",
        "\"Text\"=\"x\" trailing",
        "\"Number\"=dword:123456789",
        "\"Number\"=dword:12g",
        "\"Number\"=dword:",
        "\"Bytes\"=hex:1,234",
        "\"Bytes\"=hex:zz",
        "\"Bytes\"=hex(:01",
        "\"Bytes\"=hex(g):01",
        "\"Kind\"=qword:1",
        "Bare=1",
        "Windows Registry Editor Version 5.00",
    };
    std::string text;
    for (const auto& b : bad) text += std::string(b.line) + "\n";
    text += "[HKEY_LOCAL_MACHINE\\Good]\n";
    for (const char* v : badValues) text += std::string(v) + "\n\"After\"=dword:00000002\n";
    RegTree tree;
    EXPECT_EQ(ParseRegFile(text, tree), std::size(bad) + std::size(badValues));
    EXPECT_EQ(Value(tree, u"Good", u"After")->data, DwordData(2));
    EXPECT_EQ(tree.Find(RegRoot::LocalMachine, u"Good")->values.size(), 1u);
}

TEST(RegTree, KeyAndValueNamesIgnoreAsciiCaseAndKeepTheirOwn) {
    RegTree tree;
    RegNode* mando = tree.Create(RegRoot::LocalMachine, u"SOFTWARE\\MANDO");
    mando->SetValue(u"ModelName", plat::REG_SZ, StringData(u"SI100"));
    EXPECT_EQ(tree.Find(RegRoot::LocalMachine, u"software\\mando"), mando);
    EXPECT_EQ(tree.Create(RegRoot::LocalMachine, u"Software\\Mando"), mando);
    EXPECT_EQ(mando->name, u"MANDO");
    EXPECT_TRUE(mando->FindValue(u"MODELNAME"));
    mando->SetValue(u"MODELNAME", plat::REG_SZ, StringData(u"IM-82"));
    ASSERT_EQ(mando->values.size(), 1u);
    EXPECT_EQ(mando->values[0].name, u"ModelName");
    // Only ASCII letters fold.
    tree.Create(RegRoot::LocalMachine, u"\u00C4");
    EXPECT_FALSE(tree.Find(RegRoot::LocalMachine, u"\u00E4"));
    // Roots are separate trees.
    EXPECT_FALSE(tree.Find(RegRoot::CurrentUser, u"SOFTWARE"));
}

// Lookup is by name order, the lists by creation order: removing from the middle must leave
// every other name findable under any case, and the order of the rest unchanged.
TEST(RegTree, SiblingsStayFindableAndInCreationOrderAfterRemovals) {
    RegNode node;
    const WString names[] = {u"Zeta", u"alpha", u"Mid", u"beta", u"ALPHA2", u"a", u"Omega", u"b"};
    for (const WString& name : names) {
        node.AddSubKey(name);
        node.SetValue(name, plat::REG_DWORD, DwordData(uint32_t(name.size())));
    }
    for (const WString gone : {u"MID", u"zeta", u"b"}) {
        EXPECT_TRUE(node.RemoveSubKey(gone)) << plat::ToUtf8(gone);
        EXPECT_TRUE(node.RemoveValue(gone)) << plat::ToUtf8(gone);
        EXPECT_FALSE(node.RemoveSubKey(gone));
        EXPECT_FALSE(node.RemoveValue(gone));
    }
    node.AddSubKey(u"Late");
    node.SetValue(u"Late", plat::REG_DWORD, DwordData(4));

    const std::vector<WString> left = {u"alpha", u"beta", u"ALPHA2", u"a", u"Omega", u"Late"};
    std::vector<WString> keys, values;
    for (const auto& sub : node.subkeys) keys.push_back(sub.name);
    for (const auto& v : node.values) values.push_back(v.name);
    EXPECT_EQ(keys, left);
    EXPECT_EQ(values, left);
    for (const WString& name : left) {
        WString upper = name;
        for (auto& c : upper)
            if (c >= u'a' && c <= u'z') c = char16_t(c - 0x20);
        const RegNode* sub = node.FindSubKey(upper);
        ASSERT_TRUE(sub) << plat::ToUtf8(name);
        EXPECT_EQ(sub->name, name);
        const RegValue* v = node.FindValue(upper);
        ASSERT_TRUE(v) << plat::ToUtf8(name);
        EXPECT_EQ(v->name, name);
        EXPECT_EQ(v->data, DwordData(uint32_t(name.size())));
        EXPECT_EQ(&node.AddSubKey(upper), sub);
    }
    for (const WString gone : {u"Mid", u"Zeta", u"B", u"alph"}) {
        EXPECT_FALSE(node.FindSubKey(gone)) << plat::ToUtf8(gone);
        EXPECT_FALSE(node.FindValue(gone)) << plat::ToUtf8(gone);
    }
}

TEST(RegTree, RefusesPathsWithEmptyOrUnstorableNames) {
    RegTree tree;
    const WString paths[] = {u"\\SOFTWARE", u"SOFTWARE\\",       u"A\\\\B",
                             u"A\nB",       WString(u"A\0B", 3), WString(u"A\xDC00")};
    for (const WString& path : paths) {
        EXPECT_FALSE(tree.Create(RegRoot::LocalMachine, path)) << plat::ToUtf8(path);
    }
    EXPECT_EQ(tree.Create(RegRoot::LocalMachine, u""), &tree.Root(RegRoot::LocalMachine));
    EXPECT_FALSE(tree.Delete(RegRoot::LocalMachine, u""));
}

}  // namespace
