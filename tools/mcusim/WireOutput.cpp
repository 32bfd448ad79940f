#include "mcusim/WireOutput.h"

#include <algorithm>
#include <climits>

#include "platform/Clock.h"

namespace mcusim {

namespace {

// With pacing on, bytes leave in slices this small so the rate holds within a few ms.
constexpr size_t kPaceSlice = 32;

}  // namespace

CWireOutput::CWireOutput(const FaultOptions& options) : m_options(options), m_rng(options.seed) {}

uint32_t CWireOutput::Random(uint32_t below) {
    return below ? uint32_t(m_rng() % below) : 0;
}

bool CWireOutput::SendFrame(const Bytes& payload, FrameKind kind, bool faultable, uint32_t now) {
    Bytes p = payload;
    bool changed = false;
    if (faultable) {
        ++m_nFrames;
        if (kind == FrameKind::kScreen) ++m_nScreenFrames;
        if (Due(m_options.badLengthEvery, m_nFrames)) {
            BreakLength(p);
            changed = true;
        }
        if (kind == FrameKind::kScreen && Due(m_options.badRectEvery, m_nScreenFrames)) {
            MoveRectOutside(p);
            changed = true;
        }
    }
    Bytes frame = WrapFrame(p);
    if (faultable && Due(m_options.cutShortEvery, m_nFrames) && frame.size() > 1) {
        frame.resize(1 + Random(uint32_t(frame.size() - 1)));
        ++m_counts.cutShort;
        changed = true;
    }
    if (m_options.garbage) {
        Bytes junk = Garbage();
        frame.insert(frame.begin(), junk.begin(), junk.end());
        ++m_counts.garbage;
    }
    if (!m_options.split || frame.size() < 2) {
        Queue(std::move(frame), now, true);
        return changed;
    }
    // Cut points in increasing order, each piece at least one byte.
    std::vector<size_t> cuts;
    const uint32_t n = 1 + Random(3);
    for (uint32_t i = 0; i < n; ++i) cuts.push_back(1 + Random(uint32_t(frame.size() - 1)));
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    size_t from = 0;
    uint32_t due = now;
    for (size_t cut : cuts) {
        Queue(Bytes(frame.begin() + long(from), frame.begin() + long(cut)), due, true);
        due += 1 + Random(4);
        from = cut;
    }
    Queue(Bytes(frame.begin() + long(from), frame.end()), due, true);
    ++m_counts.split;
    return changed;
}

void CWireOutput::SendBurst(const std::vector<Bytes>& payloads, uint32_t now) {
    Bytes all;
    for (const Bytes& p : payloads) {
        const Bytes frame = WrapFrame(p);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    ++m_counts.bursts;
    Queue(std::move(all), now, false);
}

void CWireOutput::Queue(Bytes bytes, uint32_t dueAt, bool paced) {
    if (bytes.empty()) return;
    m_pieces.push_back({std::move(bytes), 0, dueAt, paced});
}

Bytes CWireOutput::Garbage() {
    Bytes junk(1 + Random(16));
    for (size_t i = 0; i < junk.size(); ++i) {
        uint8_t b = uint8_t(Random(256));
        // A second marker byte in a row is replaced, so no marker can form.
        if ((b == kStartMarkerByte || b == kEndMarkerByte) && i > 0 && junk[i - 1] == b) b = 0;
        junk[i] = b;
    }
    // Nor may the junk lengthen the previous frame's end marker or this frame's start marker.
    if (junk.front() == kEndMarkerByte) junk.front() = 0;
    if (junk.back() == kStartMarkerByte) junk.back() = 0;
    return junk;
}

void CWireOutput::BreakLength(Bytes& p) {
    if (p.size() < 2) return;
    const int delta = int(1 + Random(3)) * (Random(2) ? 1 : -1);
    const int length = (p[0] * 256 + p[1] + delta) & 0xFFFF;
    p[0] = uint8_t(length >> 8);
    p[1] = uint8_t(length & 0xFF);
    ++m_counts.badLength;
}

// Keeps the rectangle's size (so its runs still fill it) and moves it until it reaches past
// the right edge or below the last page.
void CWireOutput::MoveRectOutside(Bytes& p) {
    const PageRect r = ScreenPayloadRect(p);
    if (r.Empty()) return;
    PageRect moved = r;
    if (Random(2)) {
        moved.left = CPagePicture::kWidth - r.Columns() / 2;
        moved.right = moved.left + r.Columns() - 1;
    } else {
        moved.top = CPagePicture::kPages - r.Pages() / 2;
        moved.bottom = moved.top + r.Pages() - 1;
    }
    const int words[] = {moved.left, moved.top, moved.right, moved.bottom};
    for (int i = 0; i < 4; ++i) {
        p[size_t(10 + 2 * i)] = uint8_t(words[i] >> 8);
        p[size_t(11 + 2 * i)] = uint8_t(words[i] & 0xFF);
    }
    ++m_counts.badRect;
}

void CWireOutput::ChargeWire(size_t bytes, uint32_t now) {
    // The wire fell idle before `now`: it starts afresh. Otherwise it carries on from where
    // it will be free, fraction included, so the rate holds exactly on average.
    if (!m_bWireUsed || int32_t(now - m_nWireFreeAt) > 0) {
        m_nWireFreeAt = now;
        m_nWireFreeRest = 0;
        m_bWireUsed = true;
    }
    // Time in 1/11,520 ms: each byte takes 1,000 of them.
    const uint64_t rest = m_nWireFreeRest + uint64_t(bytes) * 1000u;
    m_nWireFreeAt += uint32_t(rest / kWireBytesPerSecond);
    m_nWireFreeRest = uint32_t(rest % kWireBytesPerSecond);
}

bool CWireOutput::Flush(uint32_t now, const WriteFn& write) {
    while (!m_pieces.empty()) {
        Piece& piece = m_pieces.front();
        if (!plat::TickReached(now, piece.dueAt)) return true;
        const bool paced = m_options.pace && piece.paced;
        if (paced && m_bWireUsed && !plat::TickReached(now, m_nWireFreeAt)) return true;
        size_t count = piece.bytes.size() - piece.done;
        if (paced) count = std::min(count, kPaceSlice);
        const long written = write(piece.bytes.data() + piece.done, count);
        if (written < 0) return false;
        if (written == 0) return true;  // the line is full; try again later
        piece.done += size_t(written);
        if (paced) ChargeWire(size_t(written), now);
        if (piece.done < piece.bytes.size()) continue;
        m_pieces.pop_front();
        m_nLastWriteAt = now;
    }
    return true;
}

uint32_t CWireOutput::NextDueIn(uint32_t now) const {
    if (m_pieces.empty()) return UINT32_MAX;
    const Piece& piece = m_pieces.front();
    uint32_t due = piece.dueAt;
    if (m_options.pace && piece.paced && m_bWireUsed && int32_t(m_nWireFreeAt - due) > 0)
        due = m_nWireFreeAt;
    return plat::TickReached(now, due) ? 0 : due - now;
}

}  // namespace mcusim
