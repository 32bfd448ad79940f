// The bootloader link on its own thread over a real serial device (a pty), against a
// simulated bootloader at the far end: boot info, then erase, each answered and posted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "firmware/BootFrame.h"
#include "firmware/BootLoader.h"
#include "platform/Serial.h"
#include "platform/Window.h"
#include "support/PtyPair.h"

namespace {

using namespace firmware;
using namespace std::chrono_literals;

constexpr int kPort = 43;

// The serial device opened as the trip window opens it: reads bounded by 100 ms.
class DevicePort : public IBootPort {
public:
    bool Open() {
        if (!m_dev.Open(u"COM43:")) return false;
        plat::CommTimeouts timeouts;
        timeouts.ReadTotalTimeoutConstant = 100;
        return m_dev.SetCommTimeouts(timeouts);
    }
    int Read(uint8_t* pData, int count, uint32_t) override {
        plat::DWORD n = 0;
        return m_dev.Read(pData, plat::DWORD(count), &n) ? int(n) : 0;
    }
    int Write(const uint8_t* pData, int count) override {
        plat::DWORD n = 0;
        return m_dev.Write(pData, plat::DWORD(count), &n) ? int(n) : 0;
    }

private:
    plat::SerialDevice m_dev;
};

// The MCU's bootloader: answers boot info with version 3.1 and acknowledges the erase.
class SimBootloader {
public:
    explicit SimBootloader(testsupport::PtyPair& pty) : m_pty(pty) {
        m_thread = std::thread([this] { Run(); });
    }
    ~SimBootloader() {
        m_bStop = true;
        m_thread.join();
    }
    std::atomic<int> requests{0};

private:
    void Run() {
        CBootFrameReceiver rx;
        while (!m_bStop) {
            std::string got = m_pty.Read(1, 20ms);
            if (got.empty()) continue;
            if (!rx.Feed(reinterpret_cast<const uint8_t*>(got.data()), got.size())) continue;
            rx.Consume();
            ++requests;
            std::vector<uint8_t> body = {rx.Body()[0]};
            if (body[0] == kBootReadInfo) body.insert(body.end(), {3, 1});
            uint8_t out[64];
            size_t n = BuildBootFrame(body.data(), body.size(), out, sizeof out);
            m_pty.Write(std::string(reinterpret_cast<char*>(out), n));
        }
    }
    testsupport::PtyPair& m_pty;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

constexpr plat::UINT kWake = plat::WM_APP + 2;

// Woken by the link thread, it takes the notes on its own thread: status codes, and 100 plus
// the command of a failure.
class CodeWindow : public plat::Window {
public:
    CBootLoader* pLink = nullptr;
    std::vector<plat::WPARAM> codes;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM w, plat::LPARAM l) override {
        if (message != kWake) return DefWindowProc(message, w, l);
        for (BootNote n; pLink && pLink->TakeNote(n);)
            codes.push_back(n.kind == BootNote::kStatus ? n.code : 100 + n.code);
        return 0;
    }
};

// Pumps the window thread's messages until `count` codes arrived or the bound passed.
bool PumpUntil(CodeWindow& window, size_t count) {
    auto until = std::chrono::steady_clock::now() + 10s;
    while (window.codes.size() < count && std::chrono::steady_clock::now() < until) {
        plat::PumpMessages();
        std::this_thread::sleep_for(2ms);
    }
    return window.codes.size() >= count;
}

TEST(BootLoaderLinkTest, BootInfoAndEraseOverAPty) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    plat::SetSerialOverride(kPort, pty.SlavePath());
    DevicePort port;
    ASSERT_TRUE(port.Open());
    SimBootloader sim(pty);
    CodeWindow window;
    ASSERT_TRUE(window.Create({u"link", {0, 0, 10, 10}, false}));
    {
        CBootLoader link(port);
        link.SetMcuType(2);
        window.pLink = &link;
        ASSERT_TRUE(link.Start(window.GetSafeHwnd(), kWake));
        ASSERT_EQ(link.BuildCommand(kBootReadInfo, 10, 500), 1);
        ASSERT_TRUE(PumpUntil(window, 1));
        ASSERT_EQ(link.BuildCommand(kBootErase, 3, 5000), 1);
        ASSERT_TRUE(PumpUntil(window, 2));
        EXPECT_EQ(window.codes, (std::vector<plat::WPARAM>{kBootInfoFits, kBootErased}));

        link.Stop();
        auto until = std::chrono::steady_clock::now() + 5s;
        while (!link.IsStopped() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(link.IsStopped());
        // A stopped link stays stopped.
        EXPECT_TRUE(link.Start(window.GetSafeHwnd(), kWake));
        EXPECT_TRUE(link.IsStopped());
    }
    EXPECT_EQ(sim.requests.load(), 2);
    window.Destroy();
    plat::SetSerialOverride(kPort, "");
}

}  // namespace
