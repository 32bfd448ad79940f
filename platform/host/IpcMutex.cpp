// The cross-process mark of a named mutex: a shared flock on the file of that name in the
// folder "mutexes" of the runtime folder, held while the token lives. The system releases a
// flock when its process ends, so a crashed holder never leaves the name "existing".
//
// To tell whether another process holds the name, the opener first tries an exclusive lock
// without waiting (it fails only while someone holds a shared one), then settles on a shared
// lock. Both steps run under an exclusive lock on the guard file, so two processes starting
// at the same moment cannot both see the name free.
#include <errno.h>
#include <sys/file.h>

#include <cstdio>

#include "core/Ipc.h"
#include "host/IpcSocket.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace plat::detail {

namespace {

class HostMutexToken final : public IpcMutexToken {
public:
    explicit HostMutexToken(UniqueFd fd) : m_fd(std::move(fd)) {}

private:
    UniqueFd m_fd;  // closing it drops the shared lock
};

// Longer file names are shortened and made unique by a hash of the whole name.
constexpr size_t kMaxFileName = 160;

uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// A file name for any mutex name: letters, digits, '_' and '-' stay, other bytes of the
// UTF-8 text become %XX. Mutex names are case-sensitive, as on the target.
std::string FileNameOf(WStringView name) {
    const std::string utf8 = ToUtf8(name);
    std::string out;
    for (unsigned char c : utf8) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += plain ? std::string(1, char(c)) : std::string(hex);
    }
    if (out.size() > kMaxFileName) {
        char hash[20];
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(utf8)));
        out = out.substr(0, kMaxFileName - 17) + hash;
    }
    return out;
}

}  // namespace

std::unique_ptr<IpcMutexToken> IpcOpenNamedMutex(const std::string& runtimeDir, WStringView name,
                                                 bool* existed) {
    if (existed) *existed = false;
    const std::string folder = runtimeDir + "/mutexes";
    if (name.empty() || !MakeDirs(folder)) return nullptr;
    UniqueFd guard = OpenRw(folder + "/.guard");
    UniqueFd fd = OpenRw(folder + "/" + FileNameOf(name));
    if (!guard.IsValid() || !fd.IsValid() || !LockFile(guard.Get(), LOCK_EX)) {
        TraceF("ipc: cannot open the mutex files in %s", folder.c_str());
        return nullptr;
    }
    bool heldElsewhere = false;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return nullptr;
        heldElsewhere = true;
    }
    // Going from exclusive to shared is not atomic, but every opener holds the guard here.
    if (!LockFile(fd.Get(), LOCK_SH)) return nullptr;
    if (existed) *existed = heldElsewhere;
    return std::make_unique<HostMutexToken>(std::move(fd));
}

}  // namespace plat::detail
