// Test support: runs a program as a child process with its standard error captured to a file,
// so integration tests can start real copies of the program and read their trace lines.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `argv[0]` with the given arguments; `env` entries NAME=VALUE are added.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& stderrFile);
    // Sends a signal (SIGTERM by default) and waits for the exit status.
    int Stop(int signal = 15, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the child to end by itself; -1 on time-out.
    int Wait(std::chrono::milliseconds timeout);
    bool Running();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_nStatus = -1;
};

// Polls `condition` every 10 ms until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
std::string ReadFile(const std::string& path);
// A fresh empty folder under the system's temporary folder; removed by RemoveTree.
std::string MakeTempFolder(const std::string& prefix);
void RemoveTree(const std::string& path);

}  // namespace testsupport
