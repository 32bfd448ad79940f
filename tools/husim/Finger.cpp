#include "husim/Finger.h"

#include <algorithm>
#include <cstdlib>

namespace husim {

namespace {

bool ParseIn(const std::string& word, int64_t lo, int64_t hi, int64_t& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (*end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// words[first..first+count) as coordinates.
bool Points(const std::vector<std::string>& words, size_t first, size_t count,
            std::vector<int64_t>& out) {
    out.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
        if (first + i >= words.size() || !ParseIn(words[first + i], 0, kMaxCoordinate, out[i]))
            return false;
    return true;
}

std::string Touch(const char* action, int64_t x, int64_t y) {
    return std::string("touch ") + action + " " + std::to_string(x) + " " + std::to_string(y);
}

std::string Wait(int64_t ms) {
    return "wait " + std::to_string(ms);
}

// The gestures: how many coordinates they take, and their time: fixed, or given (with a
// default, or required when the default is negative).
struct Gesture {
    const char* verb;
    size_t coordinates;
    bool takesMs;
    int64_t defaultMs;
    const char* form;
};
constexpr Gesture kGestures[] = {
    {"tap", 2, false, kTapMs, "needs X Y"},
    {"hold", 2, true, -1, "needs X Y MS"},
    {"drag", 4, true, kDragMs, "needs X1 Y1 X2 Y2 [MS]"},
};

const Gesture* GestureOf(const std::string& verb) {
    for (const Gesture& g : kGestures)
        if (verb == g.verb) return &g;
    return nullptr;
}

}  // namespace

bool IsFingerVerb(const std::string& verb) {
    return GestureOf(verb) != nullptr;
}

std::string FingerSteps(const std::vector<std::string>& words, std::vector<std::string>& steps) {
    steps.clear();
    const Gesture* g = words.empty() ? nullptr : GestureOf(words[0]);
    if (!g) return "not a gesture";
    const std::string form = g->form;
    std::vector<int64_t> p;
    if (!Points(words, 1, g->coordinates, p)) return form + " (coordinates 0-4095)";
    const size_t maxWords = 1 + g->coordinates + (g->takesMs ? 1 : 0);
    if (words.size() > maxWords) return form;
    int64_t ms = g->defaultMs;
    if (g->takesMs && words.size() == maxWords && !ParseIn(words.back(), 0, kMaxFingerMs, ms))
        return form + " (MS 0-60000)";
    if (ms < 0) return form;
    steps.push_back(Touch("down", p[0], p[1]));
    if (g->coordinates == 4) {
        const int64_t n = std::max<int64_t>(1, ms / kDragStepMs);
        for (int64_t i = 1; i <= n; ++i) {
            steps.push_back(Wait(ms / n));
            steps.push_back(
                Touch("move", p[0] + (p[2] - p[0]) * i / n, p[1] + (p[3] - p[1]) * i / n));
        }
        steps.push_back(Touch("up", p[2], p[3]));
        return {};
    }
    steps.push_back(Wait(ms));
    steps.push_back(Touch("up", p[0], p[1]));
    return {};
}

std::string ParseTouch(const std::vector<std::string>& words, TouchStep& step) {
    if (words.size() != 4) return "needs down|move|up X Y";
    const std::string& a = words[1];
    if (a == "down")
        step.action = plat::PointerAction::Down;
    else if (a == "move")
        step.action = plat::PointerAction::Move;
    else if (a == "up")
        step.action = plat::PointerAction::Up;
    else
        return "needs down|move|up X Y";
    std::vector<int64_t> p;
    if (!Points(words, 2, 2, p)) return "needs down|move|up X Y (coordinates 0-4095)";
    step.x = int(p[0]);
    step.y = int(p[1]);
    return {};
}

}  // namespace husim
