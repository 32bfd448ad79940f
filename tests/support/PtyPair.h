// Test support: a pseudo-terminal standing for a serial line. The device under test opens the
// slave by its path; the test holds the master, the far end of the line, and writes and reads
// the bytes the peer would. Main test thread, or one thread at a time per direction.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

namespace testsupport {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return m_master >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }

    // Writes every byte (blocking); false when the line refuses them.
    bool Write(std::string_view bytes);
    // Reads until `count` bytes arrived or `timeout` passed; returns what arrived.
    std::string Read(size_t count, std::chrono::milliseconds timeout);
    // The settings the slave side runs with.
    bool SlaveSettings(termios& tio) const;
    // The peer hangs up: the master is closed.
    void Hangup();

private:
    int m_master = -1;
    std::string m_slavePath;
};

}  // namespace testsupport
