// Test support: the simulator library on its own thread at the far end of a real pty, run as
// the mcusim program runs it. The test thread reaches the simulator only through With (or
// StopIf), under the same lock as the loop.
#pragma once

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "mcusim/McuSim.h"
#include "mcusim/SimLine.h"
#include "platform/Clock.h"

namespace testsupport {

class SimOnPty {
public:
    SimOnPty(const mcusim::SimOptions& options, const mcusim::FaultOptions& faults)
        : m_output(faults), m_sim(options, m_output, nullptr) {}
    ~SimOnPty() { Stop(); }

    bool Start() {
        std::string error;
        if (!m_line.OpenPty(error)) return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    void Stop() {
        m_bStop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    // Ends the loop, without another tick, if `condition` holds for the simulator now; true
    // when it did. Nothing is sent after a true answer.
    template <class F>
    bool StopIf(F condition) {
        std::lock_guard guard(m_mutex);
        if (!condition(m_sim, m_output)) return false;
        m_bStop = true;
        return true;
    }
    const std::string& Path() const { return m_line.PtyPath(); }
    bool LineFailed() const { return m_bLineFailed; }

    template <class F>
    auto With(F f) {
        std::lock_guard guard(m_mutex);
        return f(m_sim, m_output);
    }

private:
    void Run() {
        uint8_t buffer[4096];
        const auto write = [this](const uint8_t* data, size_t n) { return m_line.Write(data, n); };
        std::unique_lock lock(m_mutex);
        while (!m_bStop) {
            m_sim.Tick();
            const uint32_t now = plat::GetTickCount();
            if (!m_output.Flush(now, write)) break;
            const uint32_t wait = std::min({20u, m_sim.NextWakeIn(), m_output.NextDueIn(now)});
            lock.unlock();
            pollfd p{m_line.Fd(), POLLIN, 0};
            const int n = poll(&p, 1, int(wait));
            lock.lock();
            if (n <= 0 || !(p.revents & POLLIN)) continue;
            const long got = m_line.Read(buffer, sizeof buffer);
            if (got < 0) break;
            m_sim.OnReceived(buffer, size_t(got));
        }
        m_bLineFailed = !m_bStop;
    }

    mcusim::CSimLine m_line;
    mcusim::CWireOutput m_output;
    mcusim::CMcuSim m_sim;
    std::mutex m_mutex;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bLineFailed{false};
    std::thread m_thread;
};

}  // namespace testsupport
