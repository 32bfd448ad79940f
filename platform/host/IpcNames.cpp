// Registered message names shared by the processes of one desktop. The table is the file
// "names" in the runtime folder: one name per line, line i (from 0) holding the name of
// number 0xC000 + i. Every process reads and extends it under an exclusive flock, so two
// processes registering at the same moment agree, and the numbers stay the same for as long
// as the runtime folder lives. Names compare without regard to the case of ASCII letters, as
// the target compares them; other characters compare exactly.
#include <errno.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/Ipc.h"
#include "host/IpcSocket.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace plat::detail {

namespace {

// The target refuses longer names.
constexpr size_t kMaxNameChars = 255;
// Every number of the range filled with the longest names, escaped, fits well below this.
constexpr size_t kMaxTableBytes = 32u << 20;

std::string Fold(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// A name may hold a line break; it is written as "\n" (and a backslash as "\\").
std::string Escape(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Unescape(std::string_view line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        ++i;
        out += line[i] == 'n' ? '\n' : line[i];
    }
    return out;
}

bool ReadFrom(int fd, std::string& content) {
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(content.size()));
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.append(buffer, size_t(n));
        if (content.size() > kMaxTableBytes) return false;
    }
}

bool WriteAt(int fd, off_t offset, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            ::pwrite(fd, text.data() + done, text.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The index of `key` (folded) in the table, or the number of entries when it is not there. A
// last line without its line end (a writer died mid-line) still takes its number.
size_t IndexOf(const std::string& content, const std::string& key, bool& found) {
    size_t index = 0;
    size_t start = 0;
    found = false;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        if (Fold(Unescape(std::string_view(content).substr(start, end - start))) == key) {
            found = true;
            return index;
        }
        ++index;
        start = end + 1;
    }
    return index;
}

}  // namespace

UINT IpcRegisterName(const std::string& runtimeDir, WStringView name) {
    if (name.empty() || name.size() > kMaxNameChars) return 0;
    if (!MakeDirs(runtimeDir)) return 0;
    UniqueFd fd = OpenRw(runtimeDir + "/names");
    if (!fd.IsValid() || !LockFile(fd.Get(), LOCK_EX)) {
        TraceF("ipc: cannot open the name table in %s", runtimeDir.c_str());
        return 0;
    }
    std::string content;
    if (!ReadFrom(fd.Get(), content)) return 0;
    const std::string utf8 = ToUtf8(name);
    bool found = false;
    const size_t index = IndexOf(content, Fold(utf8), found);
    if (index > kRegisteredLast - kRegisteredFirst) {
        Trace("ipc: the registered message range is full");
        return 0;
    }
    if (!found) {
        std::string line = content.empty() || content.back() == '\n' ? "" : "\n";
        line += Escape(utf8) + "\n";
        if (!WriteAt(fd.Get(), off_t(content.size()), line)) return 0;
    }
    return UINT(kRegisteredFirst + index);
}

}  // namespace plat::detail
