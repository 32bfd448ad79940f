// The shared calls on files and processes, on POSIX.
#include "core/OsSeam.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace plat::detail {

bool OsMakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    struct stat st;
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OsMakeFolders(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if ((i == path.size() || path[i] == '/') && !partial.empty() &&
            ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (i < path.size()) partial += path[i];
    }
    return true;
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

bool OsRemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::string OsAbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

std::string OsLastErrorText() {
    return std::strerror(errno);
}

char OsSeparator() {
    return '/';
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
