#include "mcusim/McuFrames.h"

#include <algorithm>

namespace mcusim {

namespace {

void PutWord(Bytes& out, int at, int value) {
    out[at] = uint8_t((value >> 8) & 0xFF);
    out[at + 1] = uint8_t(value & 0xFF);
}

int GetWord(const Bytes& in, int at) {
    return in[at] * 256 + in[at + 1];
}

void AppendRun(Bytes& out, uint8_t value, int count) {
    out.push_back(value);
    if (count < 255) {
        out.push_back(uint8_t(count));
    } else {
        out.push_back(255);
        out.push_back(uint8_t(count - 255));
    }
}

}  // namespace

Bytes WrapFrame(const Bytes& payload) {
    Bytes frame(payload.size() + 2 * kMarkerLength, kEndMarkerByte);
    std::fill_n(frame.begin(), kMarkerLength, kStartMarkerByte);
    std::copy(payload.begin(), payload.end(), frame.begin() + kMarkerLength);
    return frame;
}

bool StoreLength(Bytes& payload) {
    if (payload.size() < 2 || payload.size() > std::size_t(kMaxPayloadLength)) return false;
    PutWord(payload, 0, int(payload.size()));
    return true;
}

Bytes BuildStatusPayload(const StatusFields& f) {
    Bytes p(kStatusPayloadLength, 0);
    p[2] = f.version;
    p[3] = f.carType;
    p[4] = f.eventPresent;
    p[5] = f.statusCode;
    p[7] = f.statusFlag;
    p[8] = f.state;
    StoreLength(p);
    return p;
}

int EncodeRuns(const CPagePicture& picture, const PageRect& rect, Bytes& out) {
    if (rect.Empty()) return 0;
    // A count can say at most 255 + 255. Display rows are narrower, but a rectangle reaching
    // outside the display (a fault the simulator can inject) may be wider: such runs are split.
    constexpr int kMaxRun = 255 + 255;
    for (int page = rect.top; page <= rect.bottom; ++page) {
        int column = rect.left;
        while (column <= rect.right) {
            const uint8_t value = picture.Byte(page, column);
            int count = 1;
            while (column + count <= rect.right && count < kMaxRun &&
                   picture.Byte(page, column + count) == value)
                ++count;
            AppendRun(out, value, count);
            column += count;
        }
    }
    return rect.ByteCount();
}

Bytes BuildScreenPayload(const ScreenFields& f, const CPagePicture& picture, const PageRect& rect) {
    if (rect.Empty()) return {};
    Bytes p(kScreenHeaderLength, 0);
    p[2] = f.version;
    p[3] = f.carType;
    p[7] = f.statusFlag;
    p[8] = f.idle;
    PutWord(p, 10, rect.left);
    PutWord(p, 12, rect.top);
    PutWord(p, 14, rect.right);
    PutWord(p, 16, rect.bottom);
    EncodeRuns(picture, rect, p);
    if (!StoreLength(p)) return {};
    return p;
}

PageRect ScreenPayloadRect(const Bytes& p) {
    if (p.size() < std::size_t(kScreenHeaderLength)) return {};
    return {GetWord(p, 10), GetWord(p, 12), GetWord(p, 14), GetWord(p, 16)};
}

}  // namespace mcusim
