// CBootLoader: the link to the MCU's serial bootloader while a firmware update runs. It builds
// command frames, sends them with a time-out and a number of attempts, cuts the answers out
// of the incoming bytes, checks them and hands each outcome to the trip window's thread as a
// BootNote: a status code with the answer's first two payload bytes, or the command 1 to 4
// that got no valid answer. The notes wait in an in-process queue, in the order the link made
// them, and one private message whose parameters mean nothing wakes the window to take them
// (TakeNote). No note ever travels as a message: the window system cannot tell who posted
// one, and a forged status could otherwise advance the update (erase, jump, RESET 1).
// After an acknowledged program frame the link builds the next one by itself, until the
// image has no more records. An address record always starts a new frame: the MCU keeps its
// address base from frame to frame and no frame since the last address record changes it, so
// a resent frame lands where it did the first time.
//
// Answers carry no frame number. An answer is taken only while a command awaits one and only
// for that command; any other answer is counted and dropped. A frame that went out more than
// once may have answers still on their way after the first: the next frame of the same
// command goes out only when every copy has been answered or has passed its own time-out
// unanswered (counted from the copy's write, as late as the first answer came), and answers
// meanwhile belong to the frame and are dropped (other commands, which cannot be mistaken for
// it, go out at once).
//
// A command's failure is declared only once the deadline of its last attempt has passed.
// The link thread waits in the port's read for the time its next step is due at most, and,
// while nothing is pending, for a frame to be armed: a frame armed by the window goes out at
// once, answers are taken as they arrive, and retries keep their spacing.
//
// Threads: the link thread (Start) does all port reading and writing and queues the notes; the
// window thread calls Start, Stop, BuildCommand, GetProgress, LoadImage, CloseImage,
// GetImageCrc and TakeNote. Building and sending share one lock, so a frame is never rebuilt
// under a write of it. Start creates the thread once per object; after Stop the link stays
// stopped. The destructor stops and joins the thread. No call blocks except on the lock, the
// image file and, for the destructor, the thread's current pass (one port read, about 100 ms).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "firmware/BootFrame.h"
#include "firmware/BootPort.h"
#include "firmware/HexImage.h"
#include "platform/Sync.h"
#include "platform/Types.h"
#include "platform/WakeQueue.h"

namespace firmware {

enum BootCommand : uint8_t {
    kBootReadInfo = 1,
    kBootErase = 2,
    kBootProgram = 3,
    kBootReadCrc = 4,
    kBootJump = 5,
};

// The status code of a kStatus note.
enum BootStatus : plat::WPARAM {
    kBootInfoFits = 1,
    kBootErased = 2,
    kBootProgrammed = 3,
    kBootCrcAnswer = 4,
    kBootVersionMismatch = 6,
};

// One outcome of the link. The answer's payload bytes are copied into the note: the receive
// buffer is reused by the next answer long before a busy window may take the note.
struct BootNote {
    enum Kind : uint8_t {
        kStatus,   // code: a BootStatus; payload: the answer's first two payload bytes
        kFailure,  // code: the command that got no valid answer; no payload
    };
    Kind kind = kStatus;
    uint8_t code = 0;
    uint8_t payload[2] = {};
};

class CBootLoader {
public:
    static constexpr size_t kTxCapacity = 1000;
    // Bytes sent behind every frame on head units that need the padding.
    static constexpr size_t kPadBytes = 10;
    // Bytes asked of the port per pass, and the buffer they land in.
    static constexpr int kReadCount = 245;
    static constexpr size_t kReadBuffer = 256;
    // Records a program frame carries at most.
    static constexpr int kRecordsPerFrame = 11;
    // The jump command's attempts and time-out, whatever the caller asks.
    static constexpr uint16_t kJumpAttempts = 2;
    static constexpr uint16_t kJumpTimeoutMs = 10;
    // Longest wait in one read or, while nothing is pending, for a frame to be armed.
    static constexpr uint32_t kMaxReadWaitMs = 100;

    explicit CBootLoader(IBootPort& port);
    ~CBootLoader();
    CBootLoader(const CBootLoader&) = delete;
    CBootLoader& operator=(const CBootLoader&) = delete;

    // Settings the link depends on (window thread, before Start): MCU_TYPE decides which
    // bootloader version fits; head-unit vendor 3 model 1 pads every write and takes answers
    // unchecked.
    void SetMcuType(int nMcuType) { m_nMcuType = nMcuType; }
    void SetHeadUnit(int nVendor, int nModel);

    // Records the window to wake with `wakeMessage` when notes wait; creates the link thread
    // if none was ever created.
    bool Start(plat::Hwnd hWndNotify, plat::UINT wakeMessage);
    // What Start records; tests that drive the passes themselves set only this.
    void SetNotifyWindow(plat::Hwnd hWnd, plat::UINT wakeMessage) {
        m_nWakeMessage = wakeMessage;
        m_hWndNotify = hWnd.value;
    }
    // The oldest note queued into `note`; false when none waits (window thread, on the
    // wake-up message).
    bool TakeNote(BootNote& note) { return m_notes.TakeFirst(note); }
    // Asks the thread to end; does not wait.
    void Stop();
    bool IsStopped() const { return m_bStopped.load(); }

    // Builds and arms a command: `nAttempts` sends, `nTimeoutMs` apart. 1 if a frame is ready,
    // 0 if not (a program command when the image has no further record, a CRC read when the
    // image has no verify range, an unknown command); nothing is armed then.
    int BuildCommand(uint8_t nCommand, uint16_t nAttempts, uint16_t nTimeoutMs);
    // Program command: records read and record total; commands 1, 2, 4, 5: attempts used and
    // attempts given. Any other last command leaves the outputs untouched.
    void GetProgress(int& nDone, int& nTotal);
    uint16_t GetImageCrc();
    bool LoadImage(plat::WStringView fileName, int nResourceId, const ImageCheck& check = {});
    void CloseImage();

    // One pass of the link thread is ReceiveTask then TransmitTask; tests drive them directly.
    // ReceiveTask returns the bytes it read.
    int ReceiveTask();
    void TransmitTask();

    // For tests and traces.
    const uint8_t* TxFrame() const { return m_txFrame; }
    uint16_t TxLength() const { return m_nTxLen; }
    // Answers dropped: failed checks and answers too short for their command.
    uint32_t DroppedFrames() const { return m_rx.DroppedFrames() + m_nShortAnswers.load(); }
    // Checked answers that no command awaited (stale, duplicated, late twins).
    uint32_t StrayAnswers() const { return m_nStrayAnswers.load(); }
    // Jump frames the port took whole since construction.
    uint32_t JumpsWritten() const { return m_nJumpsWritten.load(); }
    // How long the next read may wait (the link thread's pacing); 0 while idle, when the
    // thread waits for a frame to be armed instead.
    uint32_t ReadWaitMs();
    // Nothing armed, nothing awaited.
    bool IsIdle();
    CHexImage& Image() { return m_image; }
    // Checks the loaded image whole again (see CHexImage::Recheck).
    bool RecheckImage();

private:
    void ThreadBody();
    int BuildLocked(uint8_t nCommand, uint16_t nAttempts, uint16_t nTimeoutMs);
    size_t AppendRecords(uint8_t* pPayload, size_t capacity);
    size_t NextRecord(uint8_t* pDest, size_t capacity);
    void OnFrame();
    bool TakeAnswer(uint8_t nCommand);
    bool AppendVerifyRange(uint8_t* pPayload, size_t& nSize);
    void WriteFrame(uint32_t nNow);
    void HandleAnswer();
    void HandleBootInfo(const uint8_t* pPayload);
    void Notify(BootNote::Kind kind, uint8_t nCode, const uint8_t* pPayload);
    bool VersionFits(uint8_t nMajor, uint8_t nMinor) const;

    IBootPort& m_port;
    std::unique_ptr<plat::Thread> m_pThread;
    std::atomic<uint64_t> m_hWndNotify{0};
    std::atomic<plat::UINT> m_nWakeMessage{0};
    plat::WakeQueue<BootNote> m_notes;
    uint8_t m_txFrame[kTxCapacity] = {};
    uint16_t m_nTxLen = 0;
    CBootFrameReceiver m_rx;
    uint16_t m_nRetriesLeft = 0;
    std::atomic<uint8_t> m_nCommand{0};
    bool m_bSendFailed = false;
    int32_t m_nTxState = 0;  // 0 idle, 1 awaiting an answer
    uint16_t m_nRetries = 0;
    uint16_t m_nTimeoutMs = 0;
    uint32_t m_nDeadline = 0;
    CHexImage m_image;
    bool m_bFirstProgramFrame = true;
    std::atomic<bool> m_bVersionMismatchSent{false};
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bStopped{false};
    std::atomic<int> m_nMcuType{0};
    std::atomic<bool> m_bPadded{false};
    std::atomic<uint32_t> m_nShortAnswers{0};
    std::atomic<uint32_t> m_nStrayAnswers{0};
    std::atomic<uint32_t> m_nJumpsWritten{0};
    // Program frames: an address record read but left to start the next frame.
    uint8_t m_pending[kHexRecordMaxBytes] = {};
    size_t m_nPendingSize = 0;
    // Copies of the armed frame the port took whole, the ticks of the first and the last.
    uint16_t m_nCopies = 0;
    uint32_t m_nFirstCopyAt = 0;
    uint32_t m_nLastCopyAt = 0;
    // After the answer to a frame that went out more than once: no frame of the same command
    // is sent, and no answer to it taken, until every copy was answered or this tick.
    bool m_bHolding = false;
    uint8_t m_nHoldCommand = 0;
    uint16_t m_nHoldCopies = 0;
    uint16_t m_nHoldAnswers = 0;
    uint32_t m_nHoldUntil = 0;
    uint32_t m_nLastReadWait = 0;  // link thread only
    std::mutex m_txLock;           // building, sending and the image
    plat::Event m_armed;           // set when a frame is armed or the thread is to stop
};

}  // namespace firmware
