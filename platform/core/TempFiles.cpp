// The temporary files of atomic writes: their names and the removal of those whose writer
// has ended. The files are deleted through the device file system, which refuses folders.
#include "core/TempFiles.h"

#include <atomic>
#include <vector>

#include "core/OsSeam.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace plat {

namespace {

constexpr std::string_view kTempInfix = ".tmp";
constexpr std::string_view kAsideInfix = ".old";

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// The entries named `prefix` and a writer that has ended.
std::vector<std::string> StaleOf(const std::vector<std::string>& entries,
                                 const std::string& prefix) {
    std::vector<std::string> stale;
    for (const std::string& entry : entries) {
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
        const uint32_t writer =
            detail::TempFileWriter(std::string_view(entry).substr(prefix.size()));
        if (writer != 0 && !detail::OsProcessRuns(writer)) stale.push_back(entry);
    }
    return stale;
}

}  // namespace

namespace detail {

namespace {
std::string NextSuffix(std::string_view infix) {
    static std::atomic<unsigned> counter{0};
    return std::string(infix) + std::to_string(OsProcessId()) + "-" +
           std::to_string(counter.fetch_add(1));
}
}  // namespace

std::string NextTempSuffix() {
    return NextSuffix(kTempInfix);
}

std::string NextAsideSuffix() {
    return NextSuffix(kAsideInfix);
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
    const std::vector<std::string> entries = detail::OsListFolder(*hostFolder);
    // An old file put aside first: with the file missing, the replace was cut before the new
    // one moved in, and the old one goes back; else the replace was done but for its removal.
    size_t removed = 0;
    for (const std::string& entry : StaleOf(entries, ToUtf8(name) + std::string(kAsideInfix))) {
        const WString aside = folder + FromUtf8(entry);
        if (FileExists(file)) {
            removed += DeleteFile(aside);
        } else {
            const auto from = ToHostPath(aside), to = ToHostPath(file);
            removed += from && to && detail::OsRenameReplacing(*from, *to);
        }
    }
    for (const std::string& entry : StaleOf(entries, ToUtf8(name) + std::string(kTempInfix)))
        if (DeleteFile(folder + FromUtf8(entry))) ++removed;
    return removed;
}

}  // namespace plat
