// Linked resources on Win32: the executable's own resource section. An "ICON" is the resource
// script's icon: its group names the images, and the largest image is what the platform's
// icons are made of (a PNG-compressed icon image is the PNG itself).
#include "core/LinkedResources.h"
#include "win32/Wide.h"

namespace plat::detail {

namespace {

std::string_view Bytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC found = ::FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const ::DWORD size = ::SizeofResource(module, found);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return {};
    return {static_cast<const char*>(bytes), size};
}

// The group: reserved and type words, the count, then 14 bytes an image (width, height,
// colours, reserved, planes, bits a pixel, bytes, and the image's own id last).
std::string_view LargestIconImage(HMODULE module, int id) {
    const std::string_view group = Bytes(module, MAKEINTRESOURCEW(id), RT_GROUP_ICON);
    const auto byteAt = [&group](size_t at) { return unsigned(uint8_t(group[at])); };
    const auto wordAt = [&](size_t at) { return byteAt(at) | byteAt(at + 1) << 8; };
    if (group.size() < 6 || wordAt(2) != 1) return {};
    const size_t count = wordAt(4);
    unsigned best = 0, bestSide = 0;
    for (size_t i = 0; i < count && 6 + (i + 1) * 14 <= group.size(); ++i) {
        const size_t entry = 6 + i * 14;
        const unsigned side = byteAt(entry) == 0 ? 256 : byteAt(entry);
        if (side > bestSide) bestSide = side, best = wordAt(entry + 12);
    }
    if (best == 0) return {};
    return Bytes(module, MAKEINTRESOURCEW(best), RT_ICON);
}

}  // namespace

std::string_view FindLinkedResource(WStringView type, int id) {
    if (id <= 0 || id > 0xFFFF || type.empty()) return {};
    HMODULE module = ::GetModuleHandleW(nullptr);
    if (type == u"ICON") return LargestIconImage(module, id);
    const std::wstring typeName = win32::Wide(type);
    return Bytes(module, MAKEINTRESOURCEW(id), typeName.c_str());
}

}  // namespace plat::detail
