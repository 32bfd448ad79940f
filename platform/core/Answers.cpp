// Answers to other programs' requests as files of the runtime folder, named by the running copy.
#include "platform/Answers.h"

#include <fstream>
#include <iterator>

#include "core/HostState.h"
#include "core/OsSeam.h"
#include "core/ScreenShots.h"
#include "core/Utf8Path.h"

namespace plat {

namespace {

const char* NameOf(AnswerKind kind) {
    return kind == AnswerKind::kScreenshot ? "screenshot-" : "mirror-";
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
