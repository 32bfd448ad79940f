// The head unit user's finger on the desktop's screen: a tap, a press held for a while and a
// drag, at screen coordinates. Each becomes the plain steps a finger makes, as command lines
// the head unit runs in order: "touch down|move|up X Y" (one pointer event, handed to the
// desktop, which delivers it to the window under the point like a touch of the screen) with
// "wait MS" between them, so the windows keep running while the finger rests.
//
//   tap X Y                   down, 60 ms, up
//   hold X Y MS               down, MS ms, up
//   drag X1 Y1 X2 Y2 [MS]     down at the start, a move every 20 ms along the straight line
//                             (MS, default 300, in all), up at the end
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Screen.h"

namespace husim {

constexpr uint32_t kTapMs = 60;
constexpr uint32_t kDragMs = 300;
constexpr uint32_t kDragStepMs = 20;
constexpr int kMaxCoordinate = 4095;
constexpr uint32_t kMaxFingerMs = 60000;

// True for the verbs above.
bool IsFingerVerb(const std::string& verb);
// The steps of a tap, hold or drag (`words` is the whole command); an error text, or empty.
std::string FingerSteps(const std::vector<std::string>& words, std::vector<std::string>& steps);

struct TouchStep {
    plat::PointerAction action = plat::PointerAction::Down;
    int x = 0, y = 0;
};
// "touch down|move|up X Y"; an error text, or empty.
std::string ParseTouch(const std::vector<std::string>& words, TouchStep& step);

}  // namespace husim
