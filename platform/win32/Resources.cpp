// Linked resources on Win32: the executable's own resource section.
#include "core/LinkedResources.h"
#include "win32/Wide.h"

namespace plat::detail {

std::string_view FindLinkedResource(WStringView type, int id) {
    if (id <= 0 || id > 0xFFFF || type.empty()) return {};
    HMODULE module = ::GetModuleHandleW(nullptr);
    const std::wstring typeName = win32::Wide(type);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), typeName.c_str());
    if (!found) return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const ::DWORD size = ::SizeofResource(module, found);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return {};
    return {static_cast<const char*>(bytes), size};
}

}  // namespace plat::detail
