#include "firmware/ImageReport.h"

#include <cinttypes>
#include <cstdio>

#include "firmware/HexImage.h"

namespace firmware {

namespace {

std::string Format(const char* pszFormat, auto... args) {
    char line[256];
    std::snprintf(line, sizeof line, pszFormat, args...);
    return line;
}

// The read-CRC request the installer builds for an accepted image.
std::string VerifyLine(std::string_view text) {
    CVerifyWindow window;
    window.Reset();
    while (!text.empty()) {
        const size_t nEnd = text.find('\n');
        const size_t nTake = nEnd == std::string_view::npos ? text.size() : nEnd + 1;
        uint8_t bytes[kHexRecordMaxBytes];
        HexError error = HexError::None;
        const size_t nSize = ParseHexLine(text.substr(0, nTake), bytes, sizeof bytes, error);
        text.remove_prefix(nTake);
        if (nSize == 0) break;
        window.Add(HexRecordView{bytes, nSize});
        if (bytes[3] == uint8_t(HexRecordType::EndOfFile)) break;
    }
    uint32_t nAddress = 0, nLength = 0;
    uint16_t nCrc = 0;
    if (!window.Result(nAddress, nLength, nCrc))
        return "read-CRC request: none (no data in the verification window)\n";
    return Format("read-CRC request: address 0x%08" PRIX32 ", length %" PRIu32
                  " bytes, CRC 0x%04X\n",
                  nAddress, nLength, unsigned(nCrc));
}

}  // namespace

ImageReport CheckImage(std::string_view name, std::string_view text) {
    const CHexScan scan = ScanHexText(text);
    ImageReport report;
    report.bAccepted = scan.Accepted();
    std::string& out = report.text;
    out += "image: " + std::string(name) + "\n";
    out += Format("lines: %" PRIu32 ", records: %" PRIu32 ", data bytes: %" PRIu64 "\n",
                  scan.Lines(), scan.Records(), scan.DataBytes());
    for (const HexRange& range : scan.Ranges())
        out += Format("data: 0x%08" PRIX32 "-0x%08" PRIX32 " (%" PRIu32 " bytes)\n", range.nStart,
                      range.nEnd - 1, range.nEnd - range.nStart);
    if (report.bAccepted) {
        out += VerifyLine(text);
        out += "result: accepted\n";
        return report;
    }
    std::string why = ImageFaultText(scan.Fault());
    if (scan.Fault() == ImageFault::BadLine)
        why += std::string(": ") + HexErrorText(scan.LineError());
    out += Format("fault: line %" PRIu32 ": %s\n", scan.FaultLine(), why.c_str());
    out += "result: refused\n";
    return report;
}

}  // namespace firmware
