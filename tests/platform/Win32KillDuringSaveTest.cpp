// Power cuts during saves on the Win32 backend, whose replace takes two renames: save_loop.exe
// saves the settings in a loop and is ended at random moments (TerminateProcess). After each
// kill, a start puts right what the kill left (RemoveStaleTempFiles, as the program's start-up
// does), and the file then holds one whole generation, no older than the one seen before.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/Files.h"
#include "support/TempDeviceRoot.h"
#include "win32/Win32.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The settings file of generation n, as SaveConfig writes it over the defaults.
std::string SettingsOf(int n) {
    return "CAR_TYPE=13\nCAR_YEAR=0\nPORT=" + std::to_string(n) +
           "\nTIMER_TYPE=1\nPIP_POS=1\nUSB=0\nPRODUCT_TYPE=0\nCENTER_KEY_TYPE=0\nRESET=0\n"
           "RES_TYPE=0\nLCDOFF=0\nFORNAVI=0\nPIP_POS_X=0\nPIP_POS_Y=0\nMCU_TYPE=0\n";
}

// The generation a whole settings file holds, or -1 for anything else.
int SettingsGeneration(const std::string& text) {
    const size_t at = text.find("\nPORT=");
    if (at == std::string::npos) return -1;
    const int n = std::atoi(text.c_str() + at + 6);
    return text == SettingsOf(n) ? n : -1;
}

// The file's bytes, read without keeping the writer from renaming it meanwhile (the C library's
// streams share neither renaming nor deleting), as a reader beside the program must.
std::string ReadShared(const std::string& path) {
    HANDLE h = ::CreateFileW(fs::path(path).wstring().c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    ::CloseHandle(h);
    return bytes;
}

size_t Leftovers(const std::string& folder, const std::string& prefix) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += entry.path().filename().string().rfind(prefix, 0) == 0;
    return n;
}

// save_loop.exe on the device root, ended by the destructor if still running.
class SaveLoop {
public:
    explicit SaveLoop(const std::string& root) {
        std::wstring program =
            fs::path(std::string(TRIP_BINARY_DIR) + "/tests/headunit/save_loop.exe").wstring();
        for (wchar_t& c : program)
            if (c == L'/') c = L'\\';
        std::wstring command = L"\"" + program + L"\" \"" + fs::path(root).wstring() + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &pi)) {
            m_process = pi.hProcess;
            ::CloseHandle(pi.hThread);
        }
    }
    ~SaveLoop() { Kill(); }
    bool Started() const { return m_process != nullptr; }
    void Kill() {
        if (!m_process) return;
        ::TerminateProcess(m_process, 9);
        ::WaitForSingleObject(m_process, 30000);
        ::CloseHandle(m_process);
        m_process = nullptr;
    }

private:
    HANDLE m_process = nullptr;
};

TEST(Win32KillDuringSave, EveryKillLeavesTheOldOrTheNewSettingsWhole) {
    testsupport::TempDeviceRoot device;
    std::mt19937 random(2024);
    int settings = 0, advanced = 0;
    constexpr int kKills = 100;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        SaveLoop child(device.Root());
        ASSERT_TRUE(child.Started());
        // Once the child saves (however long a start takes under a busy Wine), the kill comes
        // at a random moment within the next saves.
        const auto bound = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < bound &&
               SettingsGeneration(ReadShared(device.HostPath("Trip/Q9info.txt"))) <= settings)
            ::Sleep(1);
        ::Sleep(random() % 20);
        child.Kill();
        plat::RemoveStaleTempFiles(u"\\Trip\\Q9info.txt");
        const int n = SettingsGeneration(device.ReadHostFile("Trip/Q9info.txt"));
        ASSERT_GE(n, settings) << device.ReadHostFile("Trip/Q9info.txt");
        advanced += n > settings;
        settings = n;
        EXPECT_EQ(Leftovers(device.HostPath("Trip"), "Q9info.txt.tmp"), 0u);
        EXPECT_EQ(Leftovers(device.HostPath("Trip"), "Q9info.txt.old"), 0u);
    }
    EXPECT_GT(advanced, kKills / 2);
    EXPECT_FALSE(device.HostExists("Trip/Q9info.txt.bad"));
}

}  // namespace
