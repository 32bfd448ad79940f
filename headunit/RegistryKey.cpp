// CRegistryKey on top of the platform registry.
#include "headunit/RegistryKey.h"

#include <vector>

using namespace plat;

namespace headunit {

namespace {

// The path of `name` below the key at `path` (the root when `path` is empty).
WString SubPath(const WString& path, WStringView name) {
    if (path.empty()) return WString(name);
    if (name.empty()) return path;
    return path + u"\\" + WString(name);
}

// Value data read as UTF-16LE text, as a text read on the target sees any value: stops at
// the first NUL, and an odd last byte is dropped.
WString DataAsText(const std::vector<uint8_t>& data) {
    WString text;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = char16_t(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace

CRegistryKey::CRegistryKey(RegRoot root, WStringView path, bool bCreate)
    : m_root(root), m_path(path) {
    if (bCreate)
        m_key.Create(root, path);
    else
        m_key.Open(root, path);
}

CRegistryKey::~CRegistryKey() {
    Close();
}

bool CRegistryKey::Close() {
    if (!m_key.IsOpen()) return false;
    m_key.Close();
    return true;
}

bool CRegistryKey::HasSubKey(const char16_t* name) const {
    if (!m_key.IsOpen() || !name) return false;
    RegistryKey sub;
    return sub.Open(m_root, SubPath(m_path, name));
}

WString CRegistryKey::ReadString(const char16_t* name, const char16_t* def) {
    if (!name) return WString();
    if (const auto data = m_key.GetBinary(name)) return DataAsText(*data);
    if (!def) return WString();
    m_key.SetString(name, def);
    return WString(def);
}

DWORD CRegistryKey::ReadDword(const char16_t* name, DWORD def) {
    const WStringView valueName = name ? WStringView(name) : WStringView();
    if (const auto value = m_key.GetDword(valueName)) return *value;
    if (def != kReadOnlyDword) m_key.SetDword(valueName, def);
    return def;
}

bool CRegistryKey::WriteDword(const char16_t* name, DWORD value) {
    return name && m_key.SetDword(name, value);
}

bool CRegistryKey::WriteString(const char16_t* name, const char16_t* text) {
    return name && text && m_key.SetString(name, text);
}

bool CRegistryKey::WriteBinary(const char16_t* name, const uint8_t* data, size_t size) {
    if (!data) return false;
    return m_key.SetBinary(name ? WStringView(name) : WStringView(),
                           std::vector<uint8_t>(data, data + size));
}

bool CRegistryKey::DeleteSubKey(const char16_t* name) {
    // The platform deletes a key tree in one step, subkeys first.
    return name && HasSubKey(name) && m_key.DeleteSubKey(name);
}

bool CRegistryKey::Flush() {
    return m_key.Flush();
}

}  // namespace headunit
