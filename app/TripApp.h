// CTripApp: the process entry. Makes sure only one copy runs (named mutex "TRIP"; a second copy
// posts message 2026 to the first one's window and ends), then runs the trip window modally.
#pragma once

#include <string>

class CTripApp {
public:
    // Runs the whole program; returns false in every case so the process ends afterwards,
    // as the application framework expects of a dialog application.
    bool InitInstance();
    // Whether this start found another copy running (for the entry point's exit code).
    bool FoundRunningCopy() const { return m_bFoundRunningCopy; }
    // Whether the start-up ended because skin files are missing.
    bool EndedForMissingFiles() const { return m_bFilesMissing; }

private:
    bool m_bFoundRunningCopy = false;
    bool m_bFilesMissing = false;
    std::u16string m_strRegistryKey;
};
