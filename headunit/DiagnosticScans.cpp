// Each scan runs one display detector for every car type and lists the ones that match.
#include "headunit/DiagnosticScans.h"

#include "mcu/Detectors.h"
#include "platform/Trace.h"

namespace headunit {

namespace {

using Detector = bool (*)(const mcu::CarModel&, mcu::ShownPlane);

struct ScanRow {
    const char* label;
    Detector detect;
};
constexpr ScanRow kScans[] = {
    {"check media/aux screen :", &mcu::DetectMediaScreen},
    {"check popup screen :", &mcu::DetectPopup},
    {"check aux :", &mcu::DetectAux},
};

}  // namespace

std::vector<std::string> DiagnosticScanLines(const mcu::CarModel& model, mcu::ShownPlane shown) {
    std::vector<std::string> lines;
    for (const ScanRow& scan : kScans) {
        std::string line = scan.label;
        for (int32_t carType = 0; carType < mcu::kCarTypeCount; ++carType) {
            mcu::CarModel m = model;
            m.carType = carType;
            if (scan.detect(m, shown)) line += " " + std::to_string(carType);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void RunDiagnosticScans(const mcu::CarModel& model, mcu::ShownPlane shown) {
    for (const std::string& line : DiagnosticScanLines(model, shown)) plat::Trace(line);
}

}  // namespace headunit
