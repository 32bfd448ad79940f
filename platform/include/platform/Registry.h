// The registry: keys with string, DWORD and binary values, subkeys enumerated and deleted.
// Persisted in the device root as the text file "registry.reg" in the standard registry
// export format (REGEDIT 5, UTF-8), human-readable and editable; every change is written
// atomically, and Flush forces it. Thread-safe.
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

    bool Open(RegRoot root, WStringView path);    // existing key only
    bool Create(RegRoot root, WStringView path);  // creates missing keys
    void Close();
    bool IsOpen() const { return m_bOpen; }

    std::optional<WString> GetString(WStringView name) const;
    std::optional<DWORD> GetDword(WStringView name) const;
    std::optional<std::vector<uint8_t>> GetBinary(WStringView name) const;
    std::optional<RegType> GetType(WStringView name) const;
    bool SetString(WStringView name, WStringView value);
    bool SetDword(WStringView name, DWORD value);
    bool SetBinary(WStringView name, const std::vector<uint8_t>& value);
    bool DeleteValue(WStringView name);

    // Name of the index-th subkey in a stable order, or nothing past the last.
    std::optional<WString> EnumSubKey(size_t index) const;
    bool DeleteSubKey(WStringView name);  // with everything below it
    bool Flush();

private:
    bool m_bOpen = false;
    RegRoot m_root = RegRoot::LocalMachine;
    WString m_path;
};

// Reloads the registry file (after the device root changed, or in tests).
void ReloadRegistry();

}  // namespace plat
