#include "firmware/BootLoader.h"

#include <algorithm>
#include <utility>

#include "platform/Clock.h"
#include "platform/Window.h"

namespace firmware {

namespace {

// Largest command byte plus payload that still fits the transmit buffer escaped in full,
// with its CRC, SOH, EOT and the padding behind it.
constexpr size_t kBodyMax = (CBootLoader::kTxCapacity - CBootLoader::kPadBytes - 2) / 2 - 2;

// The bootloader version each MCU type needs. Any other MCU type takes any version that is
// not in this table.
struct FittingVersion {
    int nMcuType;
    uint8_t nMajor;
    uint8_t nMinor;
};
constexpr FittingVersion kFittingVersions[] = {
    {1, 3, 0},
    {2, 3, 1},
};

// Payload bytes an answer must carry to be taken (after its command byte, before its CRC).
constexpr size_t kAnswerPayload[] = {
    0,  // unused
    2,  // read boot info: major, minor
    0,  // erase
    0,  // program
    2,  // read CRC: low, high
};

void PutLe(uint8_t* p, uint32_t value, int nBytes) {
    for (int i = 0; i < nBytes; ++i) p[i] = uint8_t(value >> (8 * i));
}

}  // namespace

CBootLoader::CBootLoader(IBootPort& port) : m_port(port) {}

CBootLoader::~CBootLoader() {
    m_bStopRequested = true;
    m_armed.Set();
    if (m_pThread) m_pThread->Join();
}

void CBootLoader::SetHeadUnit(int nVendor, int nModel) {
    bool bPadded = nVendor == 3 && nModel == 1;
    m_bPadded = bPadded;
    m_rx.SetAcceptUnchecked(bPadded);
}

bool CBootLoader::Start(plat::Hwnd hWndNotify, plat::UINT wakeMessage) {
    SetNotifyWindow(hWndNotify, wakeMessage);
    if (m_pThread) return true;
    m_bStopRequested = false;
    m_bVersionMismatchSent = false;
    m_pThread = std::make_unique<plat::Thread>();
    return m_pThread->Start([this] { ThreadBody(); });
}

void CBootLoader::Stop() {
    if (!m_pThread) return;
    m_bStopRequested = true;
    m_armed.Set();
}

void CBootLoader::ThreadBody() {
    // No pause between passes: the read in ReceiveTask is the wait. A port that fails at once
    // (a vanished adapter) gets a 1 ms pause instead, so the loop never spins.
    while (!m_bStopRequested) {
        if (IsIdle()) m_armed.Wait(kMaxReadWaitMs);
        const uint32_t nBefore = plat::GetTickCount();
        const int nRead = ReceiveTask();
        if (nRead == 0 && m_nLastReadWait > 0 && plat::GetTickCount() == nBefore) plat::Sleep(1);
        TransmitTask();
    }
    m_bStopped = true;
}

uint32_t CBootLoader::ReadWaitMs() {
    std::lock_guard<std::mutex> lock(m_txLock);
    const uint32_t nNow = plat::GetTickCount();
    uint32_t nDue = 0;
    if (m_bHolding && m_nTxState == 0 && m_nRetriesLeft > 0 && m_nCommand == m_nHoldCommand)
        nDue = m_nHoldUntil;
    else if (m_nTxState == 0)
        return 0;  // armed: at once; idle: the thread waited for a frame already
    else
        nDue = m_nDeadline + 1;
    if (plat::TickReached(nNow, nDue)) return 0;
    return std::min(nDue - nNow, kMaxReadWaitMs);
}

bool CBootLoader::IsIdle() {
    std::lock_guard<std::mutex> lock(m_txLock);
    return m_nTxState == 0 && m_nRetriesLeft == 0;
}

bool CBootLoader::RecheckImage() {
    std::lock_guard<std::mutex> lock(m_txLock);
    return m_image.Recheck();
}

int CBootLoader::BuildCommand(uint8_t nCommand, uint16_t nAttempts, uint16_t nTimeoutMs) {
    std::lock_guard<std::mutex> lock(m_txLock);
    return BuildLocked(nCommand, nAttempts, nTimeoutMs);
}

// Builds into a body of its own and commits only a complete frame, so a command that cannot
// be built leaves whatever is armed untouched.
int CBootLoader::BuildLocked(uint8_t nCommand, uint16_t nAttempts, uint16_t nTimeoutMs) {
    m_nCommand = nCommand;
    uint8_t body[kBodyMax];
    body[0] = nCommand;
    size_t nSize = 1;
    switch (nCommand) {
        case kBootReadInfo:
        case kBootErase:
            break;
        case kBootProgram:
            if (m_bFirstProgramFrame) {
                if (!m_image.Rewind()) return 0;
                m_nPendingSize = 0;
            }
            nSize += AppendRecords(body + 1, kBodyMax - 1);
            if (nSize == 1) return 0;
            break;
        case kBootReadCrc:
            if (!AppendVerifyRange(body + 1, nSize)) return 0;
            break;
        case kBootJump:
            nAttempts = kJumpAttempts;
            nTimeoutMs = kJumpTimeoutMs;
            break;
        default:
            return 0;
    }
    size_t nLen = BuildBootFrame(body, nSize, m_txFrame, kTxCapacity - kPadBytes);
    if (nLen == 0) return 0;
    // The padding some head units need behind the frame is zeros.
    std::fill(m_txFrame + nLen, m_txFrame + nLen + kPadBytes, uint8_t(0));
    m_nTxLen = uint16_t(nLen);
    m_nCopies = 0;
    m_nRetriesLeft = nAttempts;
    m_nRetries = nAttempts;
    m_nTimeoutMs = nTimeoutMs;
    m_armed.Set();
    return 1;
}

// The next record of the image, or the one a previous frame left behind.
size_t CBootLoader::NextRecord(uint8_t* pDest, size_t capacity) {
    if (m_nPendingSize > 0) {
        if (capacity < m_nPendingSize) return 0;
        std::copy(m_pending, m_pending + m_nPendingSize, pDest);
        return std::exchange(m_nPendingSize, 0);
    }
    return m_image.ReadRecord(pDest, capacity);
}

// Up to eleven records back to back. An address record always starts a frame: the MCU keeps
// its address base from frame to frame, and since no frame after the last address record
// changes it, a frame resent later lands where it did the first time. A record is read only
// while a record of any size still fits.
size_t CBootLoader::AppendRecords(uint8_t* pPayload, size_t capacity) {
    size_t nSize = 0;
    for (int i = 0; i < kRecordsPerFrame && capacity - nSize >= kHexRecordMaxBytes; ++i) {
        uint8_t* pAt = pPayload + nSize;
        const size_t nRecord = NextRecord(pAt, capacity - nSize);
        if (nRecord == 0) break;
        if (i > 0 && IsAddressRecord(HexRecordView{pAt, nRecord})) {
            std::copy(pAt, pAt + nRecord, m_pending);
            m_nPendingSize = nRecord;
            break;
        }
        nSize += nRecord;
    }
    return nSize;
}

// Start address, length and expected CRC, little-endian. False when the image has nothing
// the MCU could confirm.
bool CBootLoader::AppendVerifyRange(uint8_t* pPayload, size_t& nSize) {
    uint32_t nAddress = 0, nLength = 0;
    uint16_t nCrc = 0;
    if (!m_image.GetVerifyRange(nAddress, nLength, nCrc)) return false;
    PutLe(pPayload, nAddress, 4);
    PutLe(pPayload + 4, nLength, 4);
    PutLe(pPayload + 8, nCrc, 2);
    nSize += 10;
    return true;
}

void CBootLoader::GetProgress(int& nDone, int& nTotal) {
    std::lock_guard<std::mutex> lock(m_txLock);
    switch (m_nCommand.load()) {
        case kBootProgram:
            nDone = int(m_image.RecordsRead());
            nTotal = int(m_image.LineCount());
            break;
        case kBootReadInfo:
        case kBootErase:
        case kBootReadCrc:
        case kBootJump:
            nDone = m_nRetries - m_nRetriesLeft;
            nTotal = m_nRetries;
            break;
        default:
            break;
    }
}

uint16_t CBootLoader::GetImageCrc() {
    std::lock_guard<std::mutex> lock(m_txLock);
    uint32_t nAddress = 0, nLength = 0;
    uint16_t nCrc = 0;
    m_image.GetVerifyRange(nAddress, nLength, nCrc);
    return nCrc;
}

bool CBootLoader::LoadImage(plat::WStringView fileName, int nResourceId, const ImageCheck& check) {
    std::lock_guard<std::mutex> lock(m_txLock);
    return m_image.Load(fileName, nResourceId, check);
}

void CBootLoader::CloseImage() {
    std::lock_guard<std::mutex> lock(m_txLock);
    m_image.Close();
}

// An attempt is used whatever the port did; a frame counts as written only when the port took
// all of it (a jump cut short by a lost port never reached the MCU whole).
void CBootLoader::WriteFrame(uint32_t nNow) {
    const int nCount = int(m_nTxLen + (m_bPadded ? kPadBytes : 0));
    const bool bWhole = m_port.Write(m_txFrame, nCount) == nCount;
    --m_nRetriesLeft;
    if (!bWhole) return;
    if (m_nCopies++ == 0) m_nFirstCopyAt = nNow;
    m_nLastCopyAt = nNow;
    if (m_nCommand == kBootJump) m_nJumpsWritten.fetch_add(1);
}

void CBootLoader::TransmitTask() {
    std::lock_guard<std::mutex> lock(m_txLock);
    uint32_t nNow = plat::GetTickCount();
    if (m_bHolding && plat::TickReached(nNow, m_nHoldUntil)) m_bHolding = false;
    // Only a frame of the held command waits: another command's answer cannot be mistaken for
    // the twin.
    if (m_bHolding && m_nTxState == 0 && m_nCommand == m_nHoldCommand) return;
    if (m_nTxState == 0) {
        if (m_nRetriesLeft == 0) return;
        WriteFrame(nNow);
        m_nTxState = 1;
        m_nDeadline = nNow + m_nTimeoutMs;
        return;
    }
    if (!plat::TickReached(nNow, m_nDeadline + 1)) return;
    // The last attempt had its full time: now it has failed.
    if (m_nRetriesLeft == 0) {
        m_bSendFailed = true;
        m_nTxState = 0;
        return;
    }
    m_nDeadline = nNow + m_nTimeoutMs;
    WriteFrame(nNow);
}

int CBootLoader::ReceiveTask() {
    uint8_t buffer[kReadBuffer];
    m_nLastReadWait = ReadWaitMs();
    int nRead = m_port.Read(buffer, kReadCount, m_nLastReadWait);
    const size_t nBytes = size_t(std::clamp(nRead, 0, kReadCount));
    // Every frame of the read is looked at: a twin behind an answer is counted, not lost in
    // the next frame's time.
    for (size_t nUsed = 0; nUsed < nBytes;) {
        nUsed += m_rx.Take(buffer + nUsed, nBytes - nUsed);
        if (m_rx.HasFrame()) OnFrame();
    }
    uint8_t nFailed = 0;
    {
        std::lock_guard<std::mutex> lock(m_txLock);
        if (!m_bSendFailed) return int(nBytes);
        m_bSendFailed = false;
        nFailed = m_nCommand;
    }
    // A failed jump is not reported: the MCU may already be running its application.
    if (nFailed >= kBootReadInfo && nFailed <= kBootReadCrc)
        Notify(BootNote::kFailure, nFailed, nullptr);
    return int(nBytes);
}

void CBootLoader::OnFrame() {
    m_rx.Consume();
    uint8_t nCommand = m_rx.Body()[0];
    // An answer without the payload its command needs is as good as a corrupt one.
    if (nCommand < std::size(kAnswerPayload) &&
        m_rx.BodyLength() < 1 + kAnswerPayload[nCommand] + 2) {
        m_nShortAnswers.fetch_add(1);
        return;
    }
    if (!TakeAnswer(nCommand)) {
        m_nStrayAnswers.fetch_add(1);
        return;
    }
    HandleAnswer();
}

// Only the answer the pending command waits for ends its retries. Answers carry no frame
// number, so a frame that went out more than once keeps the next frame of its command back
// until every copy has been answered or has passed its own time-out unanswered, and answers
// meanwhile belong to it. A copy's time-out counts from its write and the lateness the first
// answer showed: the copies went out one after another, and their answers follow as late.
bool CBootLoader::TakeAnswer(uint8_t nCommand) {
    std::lock_guard<std::mutex> lock(m_txLock);
    const uint32_t nNow = plat::GetTickCount();
    if (m_bHolding && plat::TickReached(nNow, m_nHoldUntil)) m_bHolding = false;
    if (m_bHolding && nCommand == m_nHoldCommand) {
        if (++m_nHoldAnswers >= m_nHoldCopies) m_bHolding = false;
        return false;
    }
    if (m_nTxState != 1 || nCommand != m_nCommand) return false;
    if (m_nCopies > 1) {
        m_bHolding = true;
        m_nHoldCommand = nCommand;
        m_nHoldCopies = m_nCopies;
        m_nHoldAnswers = 1;
        const uint32_t nLateness = nNow - m_nFirstCopyAt;
        m_nHoldUntil = m_nLastCopyAt + nLateness + m_nTimeoutMs;
    }
    m_nRetriesLeft = 0;
    m_nTxState = 0;
    return true;
}

void CBootLoader::HandleAnswer() {
    const uint8_t* pPayload = m_rx.Body() + 1;
    switch (m_rx.Body()[0]) {
        case kBootReadInfo:
            HandleBootInfo(pPayload);
            break;
        case kBootErase:
            Notify(BootNote::kStatus, kBootErased, pPayload);
            break;
        case kBootProgram: {
            // The next program frame goes out without the trip window's involvement.
            std::lock_guard<std::mutex> lock(m_txLock);
            m_bFirstProgramFrame = false;
            int nBuilt = BuildLocked(kBootProgram, m_nRetries, m_nTimeoutMs);
            m_bFirstProgramFrame = true;
            if (nBuilt == 0) Notify(BootNote::kStatus, kBootProgrammed, pPayload);
            break;
        }
        case kBootReadCrc:
            Notify(BootNote::kStatus, kBootCrcAnswer, pPayload);
            break;
        default:
            break;
    }
}

void CBootLoader::HandleBootInfo(const uint8_t* pPayload) {
    if (VersionFits(pPayload[0], pPayload[1])) {
        Notify(BootNote::kStatus, kBootInfoFits, pPayload);
        return;
    }
    if (m_bVersionMismatchSent.exchange(true)) return;
    Notify(BootNote::kStatus, kBootVersionMismatch, pPayload);
}

bool CBootLoader::VersionFits(uint8_t nMajor, uint8_t nMinor) const {
    bool bListed = false;
    for (const FittingVersion& v : kFittingVersions) {
        bool bSame = v.nMajor == nMajor && v.nMinor == nMinor;
        if (v.nMcuType == m_nMcuType) return bSame;
        bListed = bListed || bSame;
    }
    return !bListed;
}

void CBootLoader::Notify(BootNote::Kind kind, uint8_t nCode, const uint8_t* pPayload) {
    BootNote note;
    note.kind = kind;
    note.code = nCode;
    if (pPayload) std::copy(pPayload, pPayload + std::size(note.payload), note.payload);
    m_notes.PushAndWake(note, plat::Hwnd{m_hWndNotify.load()}, m_nWakeMessage.load());
}

}  // namespace firmware
