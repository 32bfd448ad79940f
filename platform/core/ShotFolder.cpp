// The part of the numbered screenshot series both backends share: the file names and the
// bounded rate. Opening the folder lists it, which each backend does with its own calls.
#include <cstdio>
#include <cstring>

#include "host/ScreenShots.h"
#include "platform/Clock.h"

namespace plat::detail {

namespace {

constexpr char kShotPrefix[] = "screen-";
constexpr char kShotSuffix[] = ".png";

}  // namespace

int ShotNumber(const char* name) {
    const size_t prefix = sizeof(kShotPrefix) - 1, suffix = sizeof(kShotSuffix) - 1;
    const size_t len = std::strlen(name);
    if (len <= prefix + suffix || std::strncmp(name, kShotPrefix, prefix) != 0 ||
        std::strcmp(name + len - suffix, kShotSuffix) != 0)
        return 0;
    int n = 0;
    for (size_t i = prefix; i < len - suffix; ++i) {
        if (name[i] < '0' || name[i] > '9' || n > 99999999) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

bool ShotFolder::Write(const Surface& picture, uint32_t now) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%06d%s", kShotPrefix, m_nNext, kShotSuffix);
    m_bAny = true;
    m_nLastTick = now;
    m_bPending = false;
    if (!WritePngFile(picture, m_strFolder + "/" + name)) return false;
    ++m_nNext;
    return true;
}

void ShotFolder::Offer(const Surface& picture, uint32_t now) {
    if (!IsOpen()) return;
    if (!m_bAny || TicksSince(now, m_nLastTick) >= m_nIntervalMs)
        Write(picture, now);
    else
        m_bPending = true;
}

uint32_t ShotFolder::Flush(const Surface& picture, uint32_t now) {
    if (!m_bPending) return UINT32_MAX;
    const uint32_t since = TicksSince(now, m_nLastTick);
    if (since < m_nIntervalMs) return m_nIntervalMs - since;
    Write(picture, now);
    return UINT32_MAX;
}

}  // namespace plat::detail
