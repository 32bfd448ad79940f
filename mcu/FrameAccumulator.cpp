#include "mcu/FrameAccumulator.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Trace.h"

namespace mcu {

namespace {

constexpr int32_t kMarkerLength = 4;
constexpr int32_t kLengthFieldSize = 2;
// A start marker and the length that follows it.
constexpr int32_t kHeaderLength = kMarkerLength + kLengthFieldSize;
constexpr uint8_t kStartMarkerByte = 0xCB;
constexpr uint8_t kEndMarkerByte = 0xBC;
// FindFrame looks for nothing while this many bytes or fewer are held.
constexpr int32_t kMinHeldForSearch = 8;
constexpr int32_t kForNaviHiddenStart = 1;

}  // namespace

bool CFrameAccumulator::Allocate() {
    if (!m_pFrameBuf) m_pFrameBuf.reset(new (std::nothrow) uint8_t[kFrameBufSize]);
    Empty();
    return m_pFrameBuf != nullptr;
}

void CFrameAccumulator::Free() {
    m_pFrameBuf.reset();
    Empty();
}

// No bytes held, nothing searched.
void CFrameAccumulator::Empty() {
    m_nFrameWritePos = 0;
    m_nFrameLen = 0;
    m_nNoEndMarkerBelow = 0;
    ForgetStartMarker();
}

void CFrameAccumulator::OnSerialData(const uint8_t* bytes, int32_t count) {
    if (count <= 0 || bytes == nullptr || !m_pFrameBuf) return;
    NoteFirstData();
    Append(bytes, count);

    const FrameSpan span = SearchNewBytes();
    if (!span.found) return;
    if (!m_flags.m_bPortChecked.load()) NotePortCheck(span);
    // Without both markers nothing is consumed: the bytes wait for the rest of the frame.
    if (span.start < 0 || span.end < 0) return;

    const int32_t length = span.end - span.start + 1;
    // A status frame acts only while status handling is armed; otherwise it is dropped here.
    if (length != kStatusPayloadLength || m_flags.m_bStatusArmed.load())
        m_host.DispatchFrame(m_pFrameBuf.get() + span.start, length);
    ConsumeFrame(span.end + 1 + kMarkerLength);
}

// In navigation mode 1 the window starts hidden; the first data makes it route a status event.
void CFrameAccumulator::NoteFirstData() {
    if (m_host.ForNavi() != kForNaviHiddenStart || m_host.IsShown()) return;
    bool expected = true;
    if (m_bFirstData.compare_exchange_strong(expected, false)) m_host.OnFirstData();
}

void CFrameAccumulator::Append(const uint8_t* bytes, int32_t count) {
    if (int64_t(m_nFrameLen) + count >= kFrameBufSize) Empty();
    // A single chunk larger than the whole buffer keeps its newest bytes, where the newest
    // frame is.
    if (count > kFrameBufSize) {
        bytes += count - kFrameBufSize;
        count = kFrameBufSize;
    }
    std::memcpy(m_pFrameBuf.get() + m_nFrameWritePos, bytes, size_t(count));
    m_nFrameWritePos += count;
    m_nFrameLen += count;
}

// The port check waits for a frame of 10 or more payload bytes. The length is taken from the
// positions as found, -1 included, as the diagnostic trace has always shown it.
void CFrameAccumulator::NotePortCheck(const FrameSpan& span) {
    const int32_t length = span.end - span.start + 1;
    plat::TraceF("1111 %d", length);
    if (length >= kStatusPayloadLength) {
        plat::Trace("PortChecking Done");
        m_flags.m_bPortChecked.store(true);
    }
}

// The highest index from `from` down to `lowest` where four marker bytes in a row start, or
// -1. A byte other than the marker byte rules out the four markers that would hold it, so
// the search steps over them.
int32_t CFrameAccumulator::FindMarkerBackwards(int32_t from, int32_t lowest,
                                               uint8_t markerByte) const {
    const uint8_t* p = m_pFrameBuf.get();
    for (int32_t i = from; i >= lowest;) {
        if (p[i] != markerByte) {
            i -= kMarkerLength;
            continue;
        }
        if (p[i + 1] == markerByte && p[i + 2] == markerByte && p[i + 3] == markerByte) return i;
        --i;
    }
    return -1;
}

FrameSpan CFrameAccumulator::FindFrame() const {
    if (!m_pFrameBuf || m_nFrameLen <= kMinHeldForSearch) return {};
    return SpanEndingAt(FindMarkerBackwards(m_nFrameLen - kMarkerLength, 0, kEndMarkerByte));
}

// FindFrame, skipping the bytes an earlier search already found without an end marker.
FrameSpan CFrameAccumulator::SearchNewBytes() {
    if (!m_pFrameBuf || m_nFrameLen <= kMinHeldForSearch) return {};
    const int32_t endMarker =
        FindMarkerBackwards(m_nFrameLen - kMarkerLength, m_nNoEndMarkerBelow, kEndMarkerByte);
    // Without a marker every start position with four bytes held is now known; with one, the
    // bytes below it were not searched.
    m_nNoEndMarkerBelow = endMarker < 0 ? m_nFrameLen - kMarkerLength + 1 : 0;
    return SpanEndingAt(endMarker);
}

FrameSpan CFrameAccumulator::SpanEndingAt(int32_t endMarker) const {
    if (endMarker <= 0) return {true, -1, -1};
    // The last start marker before the end marker; searching from the end marker itself is
    // harmless, its bytes are not start bytes.
    const int32_t startMarker = FindMarkerBackwards(endMarker, 0, kStartMarkerByte);
    return {true, startMarker >= 0 ? startMarker + kMarkerLength : -1, endMarker - 1};
}

void CFrameAccumulator::ConsumeFrame(int32_t count) {
    if (count <= 0) return;
    const int32_t remaining = count < m_nFrameLen ? m_nFrameLen - count : 0;
    if (remaining > 0)
        std::memmove(m_pFrameBuf.get(), m_pFrameBuf.get() + count, size_t(remaining));
    m_nFrameLen = remaining;
    m_nFrameWritePos = remaining;
    m_nNoEndMarkerBelow = m_nNoEndMarkerBelow > count ? m_nNoEndMarkerBelow - count : 0;
    m_nStartSearchedBelow = m_nStartSearchedBelow > count ? m_nStartSearchedBelow - count : 0;
    m_nLastStartMarker = m_nLastStartMarker >= count ? m_nLastStartMarker - count : -1;
}

void CFrameAccumulator::ForgetStartMarker() {
    m_nStartSearchedBelow = 0;
    m_nLastStartMarker = -1;
}

int32_t CFrameAccumulator::WantedCount(int32_t bufferSize) {
    if (bufferSize <= 1) return 1;
    if (!m_pFrameBuf) return bufferSize;
    const int32_t start = LastStartMarker();
    int64_t wanted = 0;
    if (start < 0) {
        wanted = WantedBetweenFrames();
    } else if (m_nFrameLen - start < kHeaderLength) {
        wanted = int64_t(start) + kHeaderLength - m_nFrameLen;
    } else {
        const uint8_t* length = m_pFrameBuf.get() + start + kMarkerLength;
        const int64_t payload = (int64_t(length[0]) << 8) | length[1];
        const int64_t frameEnd = int64_t(start) + kMarkerLength + payload + kMarkerLength;
        wanted = frameEnd - m_nFrameLen;
        // The frame should have ended among the bytes held: its length is not to be trusted.
        if (wanted <= 0) return bufferSize;
    }
    return int32_t(std::clamp<int64_t>(wanted, 1, bufferSize));
}

// The index of the last start marker held, or -1; searches only the bytes not searched yet.
int32_t CFrameAccumulator::LastStartMarker() {
    const int32_t from = m_nFrameLen - kMarkerLength;
    if (from >= m_nStartSearchedBelow) {
        const int32_t found = FindMarkerBackwards(from, m_nStartSearchedBelow, kStartMarkerByte);
        if (found >= 0) m_nLastStartMarker = found;
        m_nStartSearchedBelow = from + 1;
    }
    return m_nLastStartMarker;
}

// Without a start marker held, the next frame's header is still to come; start marker bytes
// at the very end may be its beginning.
int32_t CFrameAccumulator::WantedBetweenFrames() const {
    int32_t begun = 0;
    while (begun < kMarkerLength - 1 && begun < m_nFrameLen &&
           m_pFrameBuf[size_t(m_nFrameLen - 1 - begun)] == kStartMarkerByte)
        ++begun;
    return kHeaderLength - begun;
}

}  // namespace mcu
