// The temporary files of atomic writes: their names and the removal of those whose writer
// has ended. The files are deleted through the device file system, which refuses folders.
#include "core/TempFiles.h"

#include <atomic>

#include "core/OsSeam.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace plat {

namespace {

constexpr std::string_view kTempInfix = ".tmp";

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

}  // namespace

namespace detail {

std::string NextTempSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::string(kTempInfix) + std::to_string(OsProcessId()) + "-" +
           std::to_string(counter.fetch_add(1));
}

uint32_t TempFileWriter(std::string_view rest) {
    // Ten digits hold every 32-bit id; the value is checked before it is narrowed.
    uint64_t pid = 0;
    size_t i = 0;
    for (; i < rest.size() && i < 10 && rest[i] >= '0' && rest[i] <= '9'; ++i)
        pid = pid * 10 + uint64_t(rest[i] - '0');
    const bool named = i > 0 && i < rest.size() && rest[i] == '-';
    return named && pid <= UINT32_MAX ? uint32_t(pid) : 0;
}

}  // namespace detail

size_t RemoveStaleTempFiles(WStringView path) {
    if (!ToHostPath(path)) return 0;
    // The folder's target path, with its separator, and the file's name in it.
    WStringView file = path;
    if (!file.empty() && IsSeparator(file.back())) file.remove_suffix(1);
    size_t start = file.size();
    while (start > 0 && !IsSeparator(file[start - 1])) --start;
    const WString folder(file.substr(0, start));
    const WStringView name = file.substr(start);
    if (name.empty()) return 0;  // the device root itself
    const auto hostFolder = ToHostPath(folder.empty() ? WStringView(u"\\") : WStringView(folder));
    if (!hostFolder) return 0;
    const std::string prefix = ToUtf8(name) + std::string(kTempInfix);
    size_t removed = 0;
    for (const std::string& entry : detail::OsListFolder(*hostFolder)) {
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
        const uint32_t writer =
            detail::TempFileWriter(std::string_view(entry).substr(prefix.size()));
        if (writer == 0 || detail::OsProcessRuns(writer)) continue;
        if (DeleteFile(folder + FromUtf8(entry))) ++removed;
    }
    return removed;
}

}  // namespace plat
