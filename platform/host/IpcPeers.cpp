#include "host/IpcPeers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/Trace.h"

namespace plat::detail {

namespace {

constexpr const char* kSocketSuffix = ".sock";
constexpr const char* kBindingSuffix = ".bind";

// The pid of an entry "<digits><suffix>", or 0 when the name has another form.
uint32_t PidOfEntry(const char* name, const char* suffix) {
    const size_t len = std::strlen(name);
    const size_t suffixLen = std::strlen(suffix);
    if (len <= suffixLen || len - suffixLen > 10) return 0;
    if (std::strcmp(name + len - suffixLen, suffix) != 0) return 0;
    uint64_t pid = 0;
    for (size_t i = 0; i < len - suffixLen; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + uint64_t(name[i] - '0');
    }
    return pid <= 0x7FFFFFFF ? uint32_t(pid) : 0;
}

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool valid = false;
};

FileId IdOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, true};
}

// Removes `path` only while it is still the entry that was judged stale, so a listener that
// has just put a fresh socket under the same name keeps it.
void RemoveIfSame(const std::string& path, const FileId& id, uint32_t pid) {
    const FileId now = IdOf(path);
    if (!id.valid || !now.valid || now.dev != id.dev || now.ino != id.ino) return;
    if (::unlink(path.c_str()) == 0) TraceF("ipc: removed the stale socket of process %u", pid);
}

}  // namespace

std::string SocketPath(const std::string& dir, uint32_t pid) {
    return dir + "/" + std::to_string(pid) + kSocketSuffix;
}

std::string BindingPath(const std::string& dir, uint32_t pid) {
    return dir + "/" + std::to_string(pid) + kBindingSuffix;
}

std::vector<uint32_t> ListPeers(const std::string& dir, uint32_t self) {
    std::vector<uint32_t> pids;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return pids;
    while (const dirent* e = ::readdir(d)) {
        uint32_t pid = PidOfEntry(e->d_name, kSocketSuffix);
        const bool isSocket = pid != 0;
        if (!isSocket) pid = PidOfEntry(e->d_name, kBindingSuffix);
        if (pid == 0 || pid == self) continue;
        const std::string path = dir + "/" + e->d_name;
        const FileId id = IdOf(path);
        if (!ProcessAlive(pid)) {
            RemoveIfSame(path, id, pid);
        } else if (isSocket) {
            pids.push_back(pid);
        }
    }
    ::closedir(d);
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool Exchange(const std::string& dir, uint32_t pid, const IpcRequest& request, Deadline deadline,
              IpcReply* reply) {
    const std::string path = SocketPath(dir, pid);
    const FileId id = IdOf(path);
    UniqueFd fd;
    const ConnectResult connected = ConnectUnix(path, deadline, fd);
    if (connected == ConnectResult::kRefused) RemoveIfSame(path, id, pid);
    if (connected != ConnectResult::kOk) return false;
    const std::vector<uint8_t> bytes = EncodeRequest(request);
    if (!WriteAll(fd.Get(), bytes.data(), bytes.size(), deadline)) return false;
    if (!reply) return true;
    uint8_t answer[kReplySize];
    if (!ReadAll(fd.Get(), answer, sizeof answer, deadline)) return false;
    const auto decoded = DecodeReply(answer);
    if (!decoded) return false;
    *reply = *decoded;
    return true;
}

}  // namespace plat::detail
