// Answers to other programs' requests as files of the runtime folder, named by the running copy.
#include "platform/Answers.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "core/HostState.h"
#include "core/OsSeam.h"
#include "core/ScreenShots.h"
#include "core/Utf8Path.h"

namespace plat {

namespace {

constexpr AnswerKind kKinds[] = {AnswerKind::kScreenshot, AnswerKind::kMirror};

const char* NameOf(AnswerKind kind) {
    return kind == AnswerKind::kScreenshot ? "screenshot-" : "mirror-";
}

// The asker's id in an answer file's name, 0 for any other name.
uint32_t AskerOf(const std::string& name) {
    constexpr std::string_view kSuffix = ".png";
    for (AnswerKind kind : kKinds) {
        const std::string_view prefix = NameOf(kind);
        if (name.size() <= prefix.size() + kSuffix.size() || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        uint64_t id = 0;
        for (size_t i = prefix.size(); i < name.size() - kSuffix.size(); ++i) {
            if (name[i] < '0' || name[i] > '9' || id > UINT32_MAX / 10) return 0;
            id = id * 10 + uint64_t(name[i] - '0');
        }
        return id <= UINT32_MAX ? uint32_t(id) : 0;
    }
    return 0;
}

// Answers whose asker ended without taking them: removed, so that the folder holds at most
// one answer of each kind per running process.
void RemoveUntakenAnswers(const std::string& dir) {
    for (const std::string& name : detail::OsListFolder(dir)) {
        const uint32_t asker = AskerOf(name);
        if (asker != 0 && !detail::OsProcessRuns(asker))
            detail::OsRemoveFile(dir + detail::OsSeparator() + name);
    }
}

}  // namespace

uint32_t AskerId() {
    return detail::ProcessId();
}

std::string AnswerPath(AnswerKind kind, uint32_t asker) {
    const std::string& dir = detail::RuntimeDir();
    if (dir.empty()) return {};
    return dir + detail::OsSeparator() + NameOf(kind) + std::to_string(asker) + ".png";
}

bool WriteAnswer(AnswerKind kind, uint32_t asker, std::string_view bytes) {
    // An id of no running process would leave a file nobody takes.
    const std::string path = AnswerPath(kind, asker);
    if (path.empty() || !detail::OsProcessRuns(asker)) return false;
    RemoveUntakenAnswers(detail::RuntimeDir());
    return detail::WriteFileWhole(path, bytes);
}

bool TakeAnswer(AnswerKind kind, const std::string& path) {
    const std::string answer = AnswerPath(kind, AskerId());
    if (answer.empty()) return false;
    std::string bytes;
    {
        std::ifstream in(detail::Utf8Path(answer), std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return false;
    }
    detail::OsRemoveFile(answer);
    return !bytes.empty() && detail::WriteFileWhole(path, bytes);
}

}  // namespace plat
