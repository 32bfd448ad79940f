// The accumulator searches only the bytes that arrived since its last search found no end
// marker. Checked here against a plain model of the framing rules that searches all the
// bytes held after every chunk, over streams rich in marker bytes: frames, frames cut short,
// stray and partial markers, cut at random points into chunks.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <vector>

#include "mcu/FrameAccumulator.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kStartByte = 0xCB;
constexpr uint8_t kEndByte = 0xBC;

// The framing rules as stated, searching everything held every time.
class ModelAccumulator {
public:
    void Feed(const Bytes& chunk) {
        if (m_held.size() + chunk.size() >= size_t(mcu::kFrameBufSize)) m_held.clear();
        m_held.insert(m_held.end(), chunk.begin(), chunk.end());
        const int n = int(m_held.size());
        if (n <= 8) return;
        const int end = LastMarker(n - 4, kEndByte);
        if (end <= 0) return;
        const int start = LastMarker(end, kStartByte);
        if (start < 0) return;
        dispatched.emplace_back(m_held.begin() + start + 4, m_held.begin() + end);
        m_held.erase(m_held.begin(), m_held.begin() + end + 4);
    }
    const Bytes& Held() const { return m_held; }

    std::vector<Bytes> dispatched;

private:
    int LastMarker(int from, uint8_t b) const {
        for (int i = from; i >= 0; --i)
            if (m_held[i] == b && m_held[i + 1] == b && m_held[i + 2] == b && m_held[i + 3] == b)
                return i;
        return -1;
    }

    Bytes m_held;
};

class RecordingHost : public mcu::IFrameHost {
public:
    void DispatchFrame(const uint8_t* payload, int32_t length) override {
        dispatched.emplace_back(payload, payload + length);
    }
    int32_t ForNavi() override { return 0; }
    bool IsShown() override { return false; }
    void OnFirstData() override {}

    std::vector<Bytes> dispatched;
};

// A stream of pieces: whole frames, frames cut short, runs of marker bytes of every length
// from 1 to 5, and noise in which marker bytes are common.
Bytes MakeStream(std::mt19937& random) {
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    Bytes stream;
    const int pieces = 1 + pick(12);
    for (int p = 0; p < pieces; ++p) {
        Bytes piece;
        switch (pick(4)) {
            case 0:
            case 1: {  // a frame, sometimes cut short
                const int length = 2 + pick(30);
                piece.assign(4, kStartByte);
                piece.push_back(uint8_t(length >> 8));
                piece.push_back(uint8_t(length));
                for (int i = 2; i < length; ++i) piece.push_back(uint8_t(random()));
                piece.insert(piece.end(), 4, kEndByte);
                if (pick(4) == 0) piece.resize(size_t(1 + pick(int(piece.size()) - 1)));
                break;
            }
            case 2:  // a run of marker bytes
                piece.assign(size_t(1 + pick(5)), pick(2) ? kStartByte : kEndByte);
                break;
            default:  // noise
                for (int i = pick(20); i > 0; --i) {
                    const int kind = pick(4);
                    piece.push_back(kind == 0   ? kStartByte
                                    : kind == 1 ? kEndByte
                                                : uint8_t(random()));
                }
        }
        stream.insert(stream.end(), piece.begin(), piece.end());
    }
    return stream;
}

TEST(FrameSearch, ChunkByChunkSearchMatchesSearchingEverythingHeld) {
    std::mt19937 random(20240611);
    for (int run = 0; run < 3000; ++run) {
        const Bytes stream = MakeStream(random);
        RecordingHost host;
        std::atomic<bool> portChecked{true};  // no port-check traces
        std::atomic<bool> statusArmed{true};
        mcu::CFrameAccumulator acc(host, {portChecked, statusArmed});
        ASSERT_TRUE(acc.Allocate());
        ModelAccumulator model;
        for (size_t at = 0; at < stream.size();) {
            const size_t n = std::min(stream.size() - at, size_t(1 + random() % 16));
            const Bytes chunk(stream.begin() + long(at), stream.begin() + long(at + n));
            at += n;
            acc.OnSerialData(chunk.data(), int32_t(chunk.size()));
            model.Feed(chunk);
            ASSERT_EQ(Bytes(acc.Data(), acc.Data() + acc.Length()), model.Held())
                << "run " << run << ", after byte " << at;
            ASSERT_EQ(host.dispatched, model.dispatched) << "run " << run << ", after byte " << at;
        }
    }
}

}  // namespace
