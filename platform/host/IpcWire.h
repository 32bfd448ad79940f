// Internal to the host backend: the byte form of the messages between processes. Every
// connection carries one request (a fixed header, then `size` bytes of payload) and, for a
// find or a send, one reply. Both ends run on the same machine, so fields are in the
// machine's own byte order.
//
// Threads: plain functions on values; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace plat::detail {

// kPointer: hwnd the target, msg the action, w the clicks, l the screen point (x in the low
// half, y in the high half, each a signed 32-bit value).
enum class IpcKind : uint8_t { kPost = 1, kSend = 2, kFind = 3, kReply = 4, kPointer = 5 };

// Largest payloads accepted from a peer; a header announcing more is dropped unread.
constexpr uint32_t kMaxCopyDataBytes = 1u << 20;
constexpr uint32_t kMaxTitleBytes = 4096;

struct IpcRequest {
    IpcKind kind = IpcKind::kPost;
    bool hasData = false;  // the send carries the copy-data bytes (possibly none)
    uint64_t hwnd = 0;
    uint32_t msg = 0;
    uint64_t w = 0;
    int64_t l = 0;
    uint64_t from = 0;
    uint64_t dwData = 0;
    std::vector<uint8_t> payload;  // copy-data bytes, or the UTF-8 title of a find
};

struct IpcReply {
    bool ok = false;
    int64_t value = 0;  // the send's result, or the found handle
};

constexpr size_t kRequestHeaderSize = 56;
constexpr size_t kReplySize = 16;

std::vector<uint8_t> EncodeRequest(const IpcRequest& request);
// Reads the header. Nothing when it is not a well-formed request or its payload is larger
// than its kind allows; `payloadSize` is how many bytes follow.
std::optional<IpcRequest> DecodeRequestHeader(const uint8_t* header, uint32_t& payloadSize);

std::vector<uint8_t> EncodeReply(const IpcReply& reply);
std::optional<IpcReply> DecodeReply(const uint8_t* bytes);

}  // namespace plat::detail
