#include "app/TripApp.h"

#include "app/TripDlg.h"
#include "app/TripIds.h"
#include "headunit/MessageVocabulary.h"
#include "platform/Clock.h"
#include "platform/Sync.h"
#include "platform/Trace.h"
#include "platform/Window.h"

using namespace plat;

namespace {
// The framework's default registry key text of a generated application.
constexpr char16_t kRegistryKeyText[] = u"로컬 응용 프로그램 마법사에서 생성된 응용 프로그램";
}  // namespace

bool CTripApp::InitInstance() {
    // The message vocabulary exists before any window does.
    if (!headunit::RegisterMessageVocabulary()) Trace("some window message names were refused");
    // The mutex stays open for the whole run; a second copy keeps its handle until it ends.
    static NamedMutex instanceMutex;
    instanceMutex.Create(u"TRIP");
    if (instanceMutex.AlreadyExisted()) {
        m_bFoundRunningCopy = true;
        if (Hwnd first = FindWindow(u"TRIP")) {
            PostMessage(first, trip::kMsgSecondInstance, 0, 0);
            Trace("another copy runs: asked it to show its window");
        }
        return false;
    }
    Sleep(1000);
    // Start-up time is counted from here: the wait before the window is the program's own.
    Trace("start-up wait over");
    // The framework only remembers under which key profile settings would go; the program
    // keeps its settings in its text file, so nothing is written there.
    m_strRegistryKey = kRegistryKeyText;
    {
        CTripDlg dlg;
        dlg.DoModal();
        m_bFilesMissing = dlg.FilesMissing();
    }
    instanceMutex.Close();
    return false;
}
