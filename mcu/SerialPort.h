// CSerialPort: the serial link to the vehicle-interface MCU. Opens and configures the device
// (raw 8N1, no flow control, reads bounded by a 100 ms time-out), runs one reader thread
// that hands every chunk it reads to the sink, and offers plain blocking Write and Read to
// the trip window and the bootloader link.
//
// Threads: Open, Start, Close, Stop, SetSink, ClearRunning and StopReader are called from one
// controlling thread (the window thread), never from the sink. Write may be called from any
// thread, also beside another Write; Read from any thread, also while the reader runs (the
// bytes then go to whichever read takes them). The reader thread calls the sink.
//
// Blocking: Read waits up to about 100 ms; Write until the device took the bytes; Stop pauses
// 500 ms and then joins the reader, which ends within one read time-out after the close
// (or when the sink returns). ClearRunning never waits, StopReader up to its bound; Close
// waits only while the reader is opening a lost device again.
//
// A device that fails under the reader (a USB serial adapter unplugged, the far end of a pty
// gone) is traced once as lost and released; the reader then tries to open it again by its
// name every kReopenIntervalMs until it is back or the port is closed, and goes on reading.
// The port counts as open all the while, so callers see nothing but failed writes.
//
// Not here: frame handling (the sink's), retries of failed first opens (the port check's).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "mcu/LineCapture.h"
#include "mcu/SerialDataSink.h"
#include "platform/Serial.h"
#include "platform/Sync.h"
#include "platform/Types.h"

class CSerialPort {
public:
    // The reader thread's buffer, and the most one of its reads asks for; each read asks for
    // what the sink still needs (ISerialDataSink::WantedCount).
    static constexpr int kChunkSize = 0x4000;
    // Device queue sizes asked of the driver.
    static constexpr plat::DWORD kQueueSize = 16384;
    // Read total time-out: a read returns after about this long when nothing arrived.
    static constexpr plat::DWORD kReadTimeoutMs = 100;
    // Pause of Stop between closing the device and waiting for the reader.
    static constexpr uint32_t kStopPauseMs = 500;
    // Port numbers above this one take the long device name form.
    static constexpr int kLastShortName = 15;
    // Pause between attempts to open a lost device again.
    static constexpr uint32_t kReopenIntervalMs = 1000;

    CSerialPort();
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // "COM%d:" for ports up to 15, "\\?\COM%d:" from 16.
    static plat::WString FormatDeviceName(int port);

    // Opens and configures the device. True at once, changing nothing, when already open.
    bool Open(int port, plat::DWORD baud);
    // Open, then start the reader thread unless one runs already.
    bool Start(int port, plat::DWORD baud);
    // Closes the device without waiting; a reader in a read is woken and ends by itself.
    void Close();
    // Close, pause 500 ms, then wait for the reader thread to end.
    void Stop();
    // The number of bytes the device took, 0 on failure.
    int Write(const uint8_t* data, int count);
    // Up to `count` bytes: all of them as soon as they arrived, or what arrived within about
    // 100 ms (0 then, and on failure). Virtual so that a test can script what the device
    // delivers to the reader thread; a class that overrides it stops the port in its own
    // destructor.
    virtual int Read(uint8_t* data, int count);
    // Up to `count` bytes as soon as any arrived, or 0 after `waitMs` (0: only what has
    // already arrived). The bootloader link paces its passes on this while the reader is
    // stopped, and takes each answer as it comes. It sets the read time-outs it needs (forms
    // every driver carries out alike) and the reader's are in force again when it returns.
    int ReadWithin(uint8_t* data, int count, plat::DWORD waitMs);

    // The reader leaves its loop after the read in progress; the device stays open. The
    // firmware update does this before its own link reads the line.
    void ClearRunning() { m_bRunning = false; }
    // ClearRunning, then waits up to `nBoundMs` (real time) for the reader to leave its loop,
    // so that a read already waiting cannot take bytes meant for the next reader of the line.
    // True when no reader is in its loop any more.
    bool StopReader(uint32_t nBoundMs);
    // How long the firmware update waits for the reader: its read time-out and the pauses
    // around it, with room to spare.
    static constexpr uint32_t kStopReaderBoundMs = 3 * kReadTimeoutMs;
    bool IsRunning() const { return m_bRunning; }
    bool IsOpen() const { return m_bOpen; }
    // The device failed under the reader and is not open again yet.
    bool IsLost() const { return m_bLost; }

    // Where the reader hands the bytes; null drops them. The sink must outlive the reader.
    void SetSink(ISerialDataSink* sink) { m_pSink = sink; }
    // Records every open, close, read and write of the port; null records nothing. The capture
    // must outlive the port's use.
    void SetCapture(CLineCapture* capture) { m_pCapture = capture; }

    int PortNumber() const { return m_nPort; }
    // The name of the last open (window thread).
    const plat::WString& DeviceName() const { return m_strDeviceName; }
    // The configuration last written to the device (window thread).
    const plat::Dcb& CommState() const { return m_dcb; }
    // Signalled by the reader thread when it leaves its loop.
    plat::Event& ExitEvent() { return m_hExitEvent; }
    // The host error of the device's last failure.
    plat::DWORD LastError() const { return m_hDevice.LastError(); }

private:
    void Capture(CLineCapture::Kind kind, const uint8_t* data, size_t count) const {
        if (CLineCapture* capture = m_pCapture) capture->Record(kind, data, count);
    }
    bool Configure(plat::DWORD baud, plat::Dcb& written);
    // Read time-outs with only an interval and a total constant (both 0: none).
    void SetReadTimeouts(plat::DWORD intervalMs, plat::DWORD totalMs);
    bool KeepReading();
    int WantedCount() const;
    void ReaderThread();
    void OnDeviceLost();
    void TryReopen();

    plat::SerialDevice m_hDevice;
    std::atomic<int32_t> m_nPort{0};
    std::atomic<bool> m_bOpen{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bReaderInside{false};  // from Start until the reader left its loop
    std::atomic<bool> m_bLost{false};
    std::atomic<bool> m_bReadFailed{false};  // the device refused the last read
    plat::Thread m_thread;
    plat::Event m_hExitEvent;
    const int m_nChunkSize = kChunkSize;
    plat::Dcb m_dcb;
    plat::WString m_strDeviceName;
    std::atomic<ISerialDataSink*> m_pSink{nullptr};
    std::atomic<CLineCapture*> m_pCapture{nullptr};
    std::mutex m_readerLock;  // the reader's decision to end against Start's check
    std::mutex m_deviceLock;  // opening and closing the device: the reader's reopen, Open, Close
};
