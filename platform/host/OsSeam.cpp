// The shared calls on files and processes, on POSIX.
#include "core/OsSeam.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

namespace plat::detail {

bool OsMakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    struct stat st;
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OsRenameReplacing(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::vector<std::string> OsListFolder(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = ::opendir(path.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return names;
}

uint32_t OsProcessId() {
    return uint32_t(::getpid());
}

bool OsProcessRuns(uint32_t pid) {
    // No process has an id beyond pid_t; narrowed, one would name a process group or all.
    if (pid == 0 || pid > uint32_t(std::numeric_limits<pid_t>::max())) return false;
    return pid == OsProcessId() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace plat::detail
