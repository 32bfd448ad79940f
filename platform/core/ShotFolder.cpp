// The numbered screenshot series: the file names, numbering on after the files already in the
// folder, and the bounded rate.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/OsSeam.h"
#include "core/ScreenShots.h"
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

bool ShotFolder::Open(const std::string& folder, int perSecond) {
    if (folder.empty() || perSecond < 1 || !OsMakeFolders(folder)) return false;
    m_strFolder = folder;
    m_nIntervalMs = uint32_t(1000 / perSecond + (1000 % perSecond != 0));  // rounded up
    int highest = 0;
    for (const std::string& name : OsListFolder(folder))
        highest = std::max(highest, ShotNumber(name.c_str()));
    m_nFirst = m_nNext = highest + 1;
    return true;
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
