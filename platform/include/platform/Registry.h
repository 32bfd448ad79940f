// The registry: keys with string, DWORD and binary values, subkeys enumerated and deleted.
// Persisted in the device root as the text file "registry.reg" in the standard registry
// export format (REGEDIT 5, UTF-8), human-readable and editable.
//
// Key and value names are compared without regard to ASCII letter case, as on the target,
// and keep the case they were created with. The file is read on first use and read again
// when the device root has changed. Every change is written to the file at once, atomically;
// when that write fails the change still holds in memory, and Flush tries again and reports
// whether the file is up to date.
//
// A RegistryKey names its key by path: when the key is deleted, the handle stays open but
// reads find nothing and writes fail until it is created again.
//
// Thread-safe: one lock guards the whole registry. Calls that change it block on the file
// system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace plat {

enum class RegRoot { LocalMachine, CurrentUser, ClassesRoot, Users };
enum RegType : uint32_t { REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }
    RegistryKey(RegistryKey&&) noexcept;
    RegistryKey& operator=(RegistryKey&&) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Paths are key names separated by backslashes, below the root; empty for the root.
    bool Open(RegRoot root, WStringView path);    // existing key only
    bool Create(RegRoot root, WStringView path);  // creates missing keys
    void Close();
    bool IsOpen() const { return m_bOpen; }

    // An empty name is the key's default value.
    // The text of a REG_SZ value, up to its first NUL.
    std::optional<WString> GetString(WStringView name) const;
    // The value's data as a 4-byte number, whatever its type, as a 4-byte read does on the
    // target; nothing when the data is not exactly 4 bytes long.
    std::optional<DWORD> GetDword(WStringView name) const;
    // The value's data as stored, whatever its type (text as UTF-16LE with its NUL).
    std::optional<std::vector<uint8_t>> GetBinary(WStringView name) const;
    std::optional<RegType> GetType(WStringView name) const;
    // Text is stored with its terminating NUL. False for a name holding NUL, CR or LF.
    bool SetString(WStringView name, WStringView value);
    bool SetDword(WStringView name, DWORD value);
    bool SetBinary(WStringView name, const std::vector<uint8_t>& value);
    bool DeleteValue(WStringView name);  // false when there was none

    // Name of the index-th subkey, in the order the subkeys were created, or nothing past
    // the last.
    std::optional<WString> EnumSubKey(size_t index) const;
    // Deletes the subkey (a name or a path below this key) with everything below it.
    bool DeleteSubKey(WStringView name);
    bool Flush();  // true when the file holds every change

private:
    bool m_bOpen = false;
    RegRoot m_root = RegRoot::LocalMachine;
    WString m_path;
};

// Reads the registry file again, dropping what is in memory (after the device root changed,
// or in tests).
void ReloadRegistry();

}  // namespace plat
