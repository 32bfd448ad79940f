// CRegistryKey: one open registry key, the small key class that platform detection and the
// USB driver set-up use. It holds the key open from construction to Close or destruction, or
// holds nothing when opening failed; every operation on an empty object fails quietly.
//
// Names and texts are passed as pointers because a null name, default or text has its own
// meaning below (as on the target, where the caller may pass none). Keys are always opened
// with full access: the platform registry knows no access rights, so nothing is asked for.
//
// Threads: an object belongs to the thread that made it; the registry underneath is
// thread-safe. Calls that change the registry block on the file system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Registry.h"
#include "platform/Types.h"

namespace headunit {

class CRegistryKey {
public:
    // With bCreate the key path is created where missing and opened; without, an existing
    // key is opened, and the object holds nothing when there is none.
    CRegistryKey(plat::RegRoot root, plat::WStringView path, bool bCreate);
    virtual ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // True when a key was held (and is released now); false when there was none.
    bool Close();
    bool IsOpen() const { return m_key.IsOpen(); }

    // True when `name` (a name or a path below this key) exists.
    bool HasSubKey(const char16_t* name) const;

    // The value's data read as text, up to its first NUL; a null name gives the empty text.
    // When the value cannot be read, a non-null `def` is written back as a text value and
    // returned; a null `def` gives the empty text and leaves the registry untouched.
    plat::WString ReadString(const char16_t* name, const char16_t* def);

    // The value's data as a 4-byte number, whatever its type. When it cannot be read, `def`
    // is returned and, unless it is kReadOnlyDword, also written back as a number value.
    // A null name is the key's default value.
    static constexpr plat::DWORD kReadOnlyDword = 0xDEF0;
    plat::DWORD ReadDword(const char16_t* name, plat::DWORD def);

    // Writers: false on failure, on a null name (text and number) or null data (binary; a
    // null name there is the key's default value).
    bool WriteDword(const char16_t* name, plat::DWORD value);
    bool WriteString(const char16_t* name, const char16_t* text);
    bool WriteBinary(const char16_t* name, const uint8_t* data, size_t size);

    // Deletes `name` below this key with everything beneath it; false when it is null, does
    // not exist or could not be deleted.
    bool DeleteSubKey(const char16_t* name);

    // True when the registry file holds every change made so far.
    bool Flush();

private:
    plat::RegistryKey m_key;
    plat::RegRoot m_root;
    plat::WString m_path;
};

}  // namespace headunit
