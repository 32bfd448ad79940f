// The registry on Win32: the system's registry itself. A RegistryKey names its key by path
// and opens it for each call, so that a key deleted and made again is the same key to it, as
// the platform API promises.
//
// Deleting a key removes everything below it, as the target does; the desktop's RegDeleteKey
// refuses a key with subkeys, so the subkeys go first, deepest first.
//
// Tests run many programs at once on one registry, and each test expects the registry of its
// own device root: with TRIP_REGISTRY_SANDBOX set, every root lies below
// HKCU\Software\TripSandbox\<process id>\<device root>, removed when the program ends.
#include "platform/Registry.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Files.h"
#include "win32/Wide.h"

namespace plat {

namespace {

constexpr wchar_t kSandboxBase[] = L"Software\\TripSandbox";

bool SandboxOn() {
    static const bool on = [] {
        const char* v = std::getenv("TRIP_REGISTRY_SANDBOX");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

std::wstring ProcessSandbox() {
    return std::wstring(kSandboxBase) + L"\\" + std::to_wstring(::GetCurrentProcessId());
}

// Key names cannot hold every character of a path: the device root goes by its FNV-1a hash.
std::wstring SandboxKey() {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : DeviceRoot()) hash = (hash ^ c) * 1099511628211ull;
    return ProcessSandbox() + L"\\" + std::to_wstring(hash);
}

const wchar_t* RootName(RegRoot root) {
    switch (root) {
        case RegRoot::LocalMachine:
            return L"HKLM";
        case RegRoot::CurrentUser:
            return L"HKCU";
        case RegRoot::ClassesRoot:
            return L"HKCR";
        case RegRoot::Users:
            return L"HKU";
    }
    return L"HKLM";
}

HKEY RootKey(RegRoot root) {
    if (SandboxOn()) return HKEY_CURRENT_USER;
    switch (root) {
        case RegRoot::LocalMachine:
            return HKEY_LOCAL_MACHINE;
        case RegRoot::CurrentUser:
            return HKEY_CURRENT_USER;
        case RegRoot::ClassesRoot:
            return HKEY_CLASSES_ROOT;
        case RegRoot::Users:
            return HKEY_USERS;
    }
    return HKEY_LOCAL_MACHINE;
}

// The path below RootKey(root); forward slashes are not separators in the registry.
std::wstring FullPath(RegRoot root, WStringView path) {
    std::wstring full;
    if (SandboxOn()) full = SandboxKey() + L"\\" + RootName(root);
    if (!path.empty()) {
        if (!full.empty()) full += L"\\";
        full += win32::Wide(path);
    }
    return full;
}

class ScopedKey {
public:
    ScopedKey() = default;
    ~ScopedKey() {
        if (m_h) ::RegCloseKey(m_h);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    HKEY* Out() { return &m_h; }
    HKEY Get() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }

private:
    HKEY m_h = nullptr;
};

bool OpenKey(RegRoot root, WStringView path, REGSAM access, ScopedKey& key) {
    return ::RegOpenKeyExW(RootKey(root), FullPath(root, path).c_str(), 0, access, key.Out()) ==
           ERROR_SUCCESS;
}

bool CreateKey(RegRoot root, WStringView path) {
    ScopedKey key;
    return ::RegCreateKeyExW(RootKey(root), FullPath(root, path).c_str(), 0, nullptr, 0,
                             KEY_READ | KEY_WRITE, nullptr, key.Out(), nullptr) == ERROR_SUCCESS;
}

// The value's type and bytes, or nothing.
bool QueryValue(RegRoot root, WStringView path, WStringView name, ::DWORD& type,
                std::vector<uint8_t>& data) {
    ScopedKey key;
    if (!OpenKey(root, path, KEY_QUERY_VALUE, key)) return false;
    const std::wstring wname = win32::Wide(name);
    for (int attempt = 0; attempt < 4; ++attempt) {
        ::DWORD size = 0;
        if (::RegQueryValueExW(key.Get(), wname.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            return false;
        data.resize(size);
        const LONG rc = ::RegQueryValueExW(key.Get(), wname.c_str(), nullptr, &type,
                                           size ? data.data() : nullptr, &size);
        if (rc == ERROR_MORE_DATA) continue;  // it grew in between
        if (rc != ERROR_SUCCESS) return false;
        data.resize(size);
        return true;
    }
    return false;
}

bool SetValue(RegRoot root, WStringView path, WStringView name, ::DWORD type, const void* data,
              size_t size) {
    if (size > 0xFFFFFFFFu) return false;
    ScopedKey key;
    if (!OpenKey(root, path, KEY_SET_VALUE, key)) return false;
    return ::RegSetValueExW(key.Get(), win32::Wide(name).c_str(), 0, type,
                            static_cast<const BYTE*>(data), ::DWORD(size)) == ERROR_SUCCESS;
}

// Deletes `sub` of `parent` with every key below it.
bool DeleteTree(HKEY parent, const std::wstring& sub) {
    {
        ScopedKey key;
        if (::RegOpenKeyExW(parent, sub.c_str(), 0, KEY_READ | KEY_WRITE, key.Out()) !=
            ERROR_SUCCESS)
            return false;
        wchar_t name[256];
        for (;;) {
            ::DWORD len = 256;
            if (::RegEnumKeyExW(key.Get(), 0, name, &len, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            if (!DeleteTree(key.Get(), std::wstring(name, len))) return false;
        }
    }
    return ::RegDeleteKeyW(parent, sub.c_str()) == ERROR_SUCCESS;
}

bool HasNul(WStringView text) {
    return text.find(u'\0') != WStringView::npos;
}

// Leaves the sandbox of a test program behind no longer than the program.
struct SandboxCleanup {
    ~SandboxCleanup() {
        if (SandboxOn()) DeleteTree(HKEY_CURRENT_USER, ProcessSandbox());
    }
};
SandboxCleanup g_cleanup;

}  // namespace

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : m_bOpen(other.m_bOpen), m_root(other.m_root), m_path(std::move(other.m_path)) {
    other.m_bOpen = false;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        m_bOpen = other.m_bOpen;
        m_root = other.m_root;
        m_path = std::move(other.m_path);
        other.m_bOpen = false;
    }
    return *this;
}

bool RegistryKey::Open(RegRoot root, WStringView path) {
    Close();
    ScopedKey key;
    if (!OpenKey(root, path, KEY_READ, key)) return false;
    m_bOpen = true, m_root = root, m_path = WString(path);
    return true;
}

bool RegistryKey::Create(RegRoot root, WStringView path) {
    Close();
    if (!CreateKey(root, path)) return false;
    m_bOpen = true, m_root = root, m_path = WString(path);
    return true;
}

void RegistryKey::Close() {
    m_bOpen = false;
    m_path.clear();
}

std::optional<WString> RegistryKey::GetString(WStringView name) const {
    ::DWORD type = 0;
    std::vector<uint8_t> data;
    if (!m_bOpen || !QueryValue(m_root, m_path, name, type, data) || type != REG_SZ)
        return std::nullopt;
    WString text(data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
    const size_t nul = text.find(u'\0');
    if (nul != WString::npos) text.resize(nul);
    return text;
}

std::optional<DWORD> RegistryKey::GetDword(WStringView name) const {
    ::DWORD type = 0;
    std::vector<uint8_t> data;
    if (!m_bOpen || !QueryValue(m_root, m_path, name, type, data) || data.size() != 4)
        return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, data.data(), 4);
    return value;
}

std::optional<std::vector<uint8_t>> RegistryKey::GetBinary(WStringView name) const {
    ::DWORD type = 0;
    std::vector<uint8_t> data;
    if (!m_bOpen || !QueryValue(m_root, m_path, name, type, data)) return std::nullopt;
    return data;
}

std::optional<RegType> RegistryKey::GetType(WStringView name) const {
    ::DWORD type = 0;
    std::vector<uint8_t> data;
    if (!m_bOpen || !QueryValue(m_root, m_path, name, type, data)) return std::nullopt;
    return RegType(type);
}

bool RegistryKey::SetString(WStringView name, WStringView value) {
    if (!m_bOpen || HasNul(name) || name.find_first_of(u"\r\n") != WStringView::npos) return false;
    WString stored(value);
    stored.push_back(u'\0');
    return SetValue(m_root, m_path, name, REG_SZ, stored.data(), stored.size() * 2);
}

bool RegistryKey::SetDword(WStringView name, DWORD value) {
    if (!m_bOpen || HasNul(name)) return false;
    return SetValue(m_root, m_path, name, REG_DWORD, &value, sizeof value);
}

bool RegistryKey::SetBinary(WStringView name, const std::vector<uint8_t>& value) {
    if (!m_bOpen || HasNul(name)) return false;
    return SetValue(m_root, m_path, name, REG_BINARY, value.data(), value.size());
}

bool RegistryKey::DeleteValue(WStringView name) {
    ScopedKey key;
    if (!m_bOpen || !OpenKey(m_root, m_path, KEY_SET_VALUE, key)) return false;
    return ::RegDeleteValueW(key.Get(), win32::Wide(name).c_str()) == ERROR_SUCCESS;
}

std::optional<WString> RegistryKey::EnumSubKey(size_t index) const {
    ScopedKey key;
    if (!m_bOpen || index > 0xFFFFFFFFu || !OpenKey(m_root, m_path, KEY_READ, key))
        return std::nullopt;
    wchar_t name[256];
    ::DWORD len = 256;
    if (::RegEnumKeyExW(key.Get(), ::DWORD(index), name, &len, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return win32::FromWide(std::wstring_view(name, len));
}

bool RegistryKey::DeleteSubKey(WStringView name) {
    ScopedKey key;
    if (!m_bOpen || name.empty() || !OpenKey(m_root, m_path, KEY_READ | KEY_WRITE, key))
        return false;
    return DeleteTree(key.Get(), win32::Wide(name));
}

bool RegistryKey::Flush() {
    ScopedKey key;
    if (!m_bOpen || !OpenKey(m_root, m_path, KEY_READ, key)) return false;
    return ::RegFlushKey(key.Get()) == ERROR_SUCCESS;
}

void ReloadRegistry() {
    // The system keeps the registry: nothing is held here that could be stale.
}

}  // namespace plat
