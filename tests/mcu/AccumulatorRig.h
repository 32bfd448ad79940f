// The receive accumulator on a recording host, for the tests that feed it byte streams; and
// the slices of wire bytes they feed.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "FrameBuilders.h"
#include "mcu/FrameAccumulator.h"

namespace mcutest {

// A payload between its markers, as on the wire.
inline Bytes Wrap(const Bytes& payload) {
    return Cat({kStart, payload, kEnd});
}

inline Bytes Front(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + long(n));
}
inline Bytes Back(const Bytes& b, size_t n) {
    return Bytes(b.end() - long(n), b.end());
}

class FakeHost : public mcu::IFrameHost {
public:
    void DispatchFrame(const uint8_t* payload, int32_t length) override {
        dispatched.emplace_back(payload, payload + length);
    }
    int32_t ForNavi() override { return forNavi; }
    bool IsShown() override { return shown; }
    void OnFirstData() override { ++firstDataRequests; }

    std::vector<Bytes> dispatched;
    int32_t forNavi = 0;
    bool shown = false;
    int firstDataRequests = 0;
};

struct Link {
    explicit Link(bool bPortChecked = false) : portChecked(bPortChecked) {
        EXPECT_TRUE(acc.Allocate());
    }
    void Feed(const Bytes& chunk) { acc.OnSerialData(chunk.data(), int32_t(chunk.size())); }
    Bytes Held() const { return Bytes(acc.Data(), acc.Data() + acc.Length()); }

    FakeHost host;
    std::atomic<bool> portChecked;
    std::atomic<bool> statusArmed{true};
    mcu::CFrameAccumulator acc{host, {portChecked, statusArmed}};
};

}  // namespace mcutest
