// The in-process rows of the head unit's budget: the paints, the blend and the skin decode,
// each timed through the system's public entry points (ui/TripPainter.h, ui/MirrorScale.h,
// ui/Blend.h, platform/Imaging.h) beside a baseline timed in the same run: memcpy of one
// 1024 x 600 frame for the paints, pixman's OVER composite for the blend, libpng's simplified
// decode for the skin decode. Each time is the best of several rounds.
//
// Main thread only; uses the skins of the device root set with plat::SetDeviceRoot.
#pragma once

#include <string>
#include <vector>

namespace budget {

struct KernelRow {
    std::string name;
    double valueUs = -1, baselineUs = -1;  // -1: not measured
    std::string baselineName;
    // The aim on value / baseline: at most `maxRatio` (or, with `bFaster`, the baseline over
    // the value at least `minSpeedup`).
    double maxRatio = 0;
    bool bFaster = false;
    double minSpeedup = 0;
    std::string note;
};

// `skinImage0` is the encoded first picture of the largest skin (the decode's subject).
std::vector<KernelRow> MeasureKernels(const std::string& skinImage0);

}  // namespace budget
