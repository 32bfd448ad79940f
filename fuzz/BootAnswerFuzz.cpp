// The bootloader link's receiving side on arbitrary line bytes: frame receiver, answer checks
// and the answer handling, for a command armed by the first byte. Its low bits choose the
// command, bit 3 the head unit that takes answers unchecked; the rest arrive as reads whose
// sizes come from the input itself.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "firmware/BootLoader.h"
#include "firmware/BootPort.h"

namespace {

// The line: each read hands out the next piece of the input; writes are taken and dropped.
class ScriptedPort final : public firmware::IBootPort {
public:
    ScriptedPort(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}
    int Read(uint8_t* pData, int count, uint32_t) override {
        if (m_nAt >= m_nSize) return 0;
        size_t n = 1 + m_pData[m_nAt] % 64;
        if (n > size_t(count)) n = size_t(count);
        if (n > m_nSize - m_nAt) n = m_nSize - m_nAt;
        std::memcpy(pData, m_pData + m_nAt, n);
        m_nAt += n;
        return int(n);
    }
    int Write(const uint8_t*, int count) override { return count; }
    bool Done() const { return m_nAt >= m_nSize; }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nAt = 0;
};

constexpr uint8_t kCommands[] = {1, 2, 3, 4, 5, 1, 2, 4};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ScriptedPort port(data + 1, size - 1);
    firmware::CBootLoader loader(port);
    loader.SetMcuType(data[0] >> 4 & 1);
    if (data[0] & 8) loader.SetHeadUnit(3, 1);
    loader.BuildCommand(kCommands[data[0] & 7], 3, 100);
    while (!port.Done()) {
        loader.TransmitTask();
        loader.ReceiveTask();
    }
    return 0;
}
