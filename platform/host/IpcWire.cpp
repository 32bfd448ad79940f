#include "host/IpcWire.h"

#include <cstring>

namespace plat::detail {

namespace {

constexpr uint32_t kMagic = 0x43504954;  // marks this transport's messages

// Field layout of the request header: offset of each field.
enum : size_t {
    kOffMagic = 0,
    kOffKind = 4,
    kOffFlags = 5,
    kOffMsg = 8,
    kOffHwnd = 12,
    kOffW = 20,
    kOffL = 28,
    kOffFrom = 36,
    kOffDwData = 44,
    kOffSize = 52,
};
static_assert(kOffSize + 4 == kRequestHeaderSize);

constexpr uint8_t kFlagHasData = 0x01;

template <typename T>
void Put(uint8_t* out, size_t offset, T value) {
    std::memcpy(out + offset, &value, sizeof value);
}

template <typename T>
T Get(const uint8_t* in, size_t offset) {
    T value;
    std::memcpy(&value, in + offset, sizeof value);
    return value;
}

// The largest payload each kind may carry.
uint32_t MaxPayload(IpcKind kind) {
    switch (kind) {
        case IpcKind::kPost:
        case IpcKind::kPointer:
            return 0;
        case IpcKind::kSend:
            return kMaxCopyDataBytes;
        case IpcKind::kFind:
            return kMaxTitleBytes;
        case IpcKind::kReply:
            break;
    }
    return 0;
}

}  // namespace

std::vector<uint8_t> EncodeRequest(const IpcRequest& request) {
    std::vector<uint8_t> out(kRequestHeaderSize + request.payload.size());
    uint8_t* p = out.data();
    Put<uint32_t>(p, kOffMagic, kMagic);
    Put<uint8_t>(p, kOffKind, uint8_t(request.kind));
    Put<uint8_t>(p, kOffFlags, request.hasData ? kFlagHasData : 0);
    Put<uint32_t>(p, kOffMsg, request.msg);
    Put<uint64_t>(p, kOffHwnd, request.hwnd);
    Put<uint64_t>(p, kOffW, request.w);
    Put<int64_t>(p, kOffL, request.l);
    Put<uint64_t>(p, kOffFrom, request.from);
    Put<uint64_t>(p, kOffDwData, request.dwData);
    Put<uint32_t>(p, kOffSize, uint32_t(request.payload.size()));
    if (!request.payload.empty())
        std::memcpy(p + kRequestHeaderSize, request.payload.data(), request.payload.size());
    return out;
}

std::optional<IpcRequest> DecodeRequestHeader(const uint8_t* header, uint32_t& payloadSize) {
    if (Get<uint32_t>(header, kOffMagic) != kMagic) return std::nullopt;
    const uint8_t kind = Get<uint8_t>(header, kOffKind);
    const bool request = (kind >= uint8_t(IpcKind::kPost) && kind <= uint8_t(IpcKind::kFind)) ||
                         kind == uint8_t(IpcKind::kPointer);
    if (!request) return std::nullopt;
    IpcRequest r;
    r.kind = IpcKind(kind);
    r.hasData = (Get<uint8_t>(header, kOffFlags) & kFlagHasData) != 0;
    r.msg = Get<uint32_t>(header, kOffMsg);
    r.hwnd = Get<uint64_t>(header, kOffHwnd);
    r.w = Get<uint64_t>(header, kOffW);
    r.l = Get<int64_t>(header, kOffL);
    r.from = Get<uint64_t>(header, kOffFrom);
    r.dwData = Get<uint64_t>(header, kOffDwData);
    payloadSize = Get<uint32_t>(header, kOffSize);
    if (payloadSize > MaxPayload(r.kind)) return std::nullopt;
    return r;
}

std::vector<uint8_t> EncodeReply(const IpcReply& reply) {
    std::vector<uint8_t> out(kReplySize, 0);
    Put<uint32_t>(out.data(), 0, kMagic);
    Put<uint8_t>(out.data(), 4, uint8_t(IpcKind::kReply));
    Put<uint8_t>(out.data(), 5, reply.ok ? 1 : 0);
    Put<int64_t>(out.data(), 8, reply.value);
    return out;
}

std::optional<IpcReply> DecodeReply(const uint8_t* bytes) {
    if (Get<uint32_t>(bytes, 0) != kMagic) return std::nullopt;
    if (Get<uint8_t>(bytes, 4) != uint8_t(IpcKind::kReply)) return std::nullopt;
    IpcReply r;
    r.ok = Get<uint8_t>(bytes, 5) == 1;
    r.value = Get<int64_t>(bytes, 8);
    return r;
}

}  // namespace plat::detail
