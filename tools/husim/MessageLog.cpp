#include "husim/MessageLog.h"

#include "husim/Vocabulary.h"

namespace husim {

std::string LabelOf(plat::UINT message) {
    const std::string name = NameOf(message);
    const std::string meaning = MeaningOf(message);
    if (!name.empty() && !meaning.empty()) return name + "|" + meaning;
    if (!name.empty()) return name;
    return meaning.empty() ? "-" : meaning;
}

MessageLog::MessageLog(std::FILE* file)
    : m_pFile(file), m_start(std::chrono::steady_clock::now()) {}

int64_t MessageLog::ElapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_start)
        .count();
}

namespace {
std::string Params(plat::UINT message, plat::WPARAM w, plat::LPARAM l) {
    return std::to_string(message) + " " + LabelOf(message) + " " + std::to_string(w) + " " +
           std::to_string(int64_t(l));
}
}  // namespace

void MessageLog::Received(const std::string& window, plat::UINT message, plat::WPARAM w,
                          plat::LPARAM l, const std::string& extra) {
    Line(std::to_string(ElapsedMs()) + " " + window + " " + Params(message, w, l) +
         (extra.empty() ? "" : " " + extra));
}

void MessageLog::Sent(const std::string& target, plat::UINT message, plat::WPARAM w,
                      plat::LPARAM l) {
    Line(std::to_string(ElapsedMs()) + " -> " + target + " " + Params(message, w, l));
}

void MessageLog::Remark(const std::string& text) {
    Line("# " + text);
}

void MessageLog::Line(const std::string& text) {
    std::lock_guard lock(m_mutex);
    std::fputs((text + "\n").c_str(), m_pFile);
    std::fflush(m_pFile);
}

}  // namespace husim
