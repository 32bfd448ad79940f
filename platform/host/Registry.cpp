// The registry of the host backend: the tree in memory, loaded from and saved to the file
// "registry.reg" in the device root.
#include "platform/Registry.h"

#include <mutex>

#include "core/RegFile.h"
#include "platform/Files.h"
#include "platform/Trace.h"

namespace plat {

namespace {

constexpr WStringView kRegistryFile = u"\\registry.reg";
// Where a file with lines that could not be read is kept, as it was, before the first save
// rewrites it without them.
constexpr WStringView kRegistryKeptAside = u"\\registry.reg.bad";

struct RegistryState {
    std::mutex lock;
    detail::RegTree tree;
    bool loaded = false;
    bool dirty = false;      // the file lacks a change
    std::string loadedRoot;  // the device root the tree belongs to
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

void Load(RegistryState& st) {
    st.tree.Clear();
    st.loaded = true;
    st.dirty = false;
    st.loadedRoot = DeviceRoot();
    RemoveStaleTempFiles(kRegistryFile);
    const auto text = ReadWholeFile(kRegistryFile);
    if (!text) return;
    const size_t skipped = detail::ParseRegFile(*text, st.tree);
    if (skipped == 0) return;
    const bool kept = CopyFile(kRegistryFile, kRegistryKeptAside, false);
    TraceF("registry.reg: %zu lines could not be read and were skipped; %s", skipped,
           kept ? "the file as it was is kept as registry.reg.bad" : "it could not be kept aside");
}

bool Save(RegistryState& st) {
    st.dirty = !WriteFileAtomic(kRegistryFile, detail::FormatRegFile(st.tree));
    if (st.dirty) Trace("registry.reg could not be written");
    return !st.dirty;
}

// The registry with its lock held, loaded for the current device root.
class Locked {
public:
    Locked() : m_st(State()), m_guard(m_st.lock) {
        if (!m_st.loaded || m_st.loadedRoot != DeviceRoot()) Load(m_st);
    }
    detail::RegTree& Tree() { return m_st.tree; }
    void Changed() { Save(m_st); }
    bool Flush() { return !m_st.dirty || Save(m_st); }

private:
    RegistryState& m_st;
    std::lock_guard<std::mutex> m_guard;
};

}  // namespace

void ReloadRegistry() {
    auto& st = State();
    std::lock_guard guard(st.lock);
    Load(st);
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : m_bOpen(other.m_bOpen), m_root(other.m_root), m_path(std::move(other.m_path)) {
    other.Close();
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        m_bOpen = other.m_bOpen;
        m_root = other.m_root;
        m_path = std::move(other.m_path);
        other.Close();
    }
    return *this;
}

bool RegistryKey::Open(RegRoot root, WStringView path) {
    Close();
    Locked registry;
    if (!registry.Tree().Find(root, path)) return false;
    m_bOpen = true;
    m_root = root;
    m_path = WString(path);
    return true;
}

bool RegistryKey::Create(RegRoot root, WStringView path) {
    Close();
    Locked registry;
    auto& tree = registry.Tree();
    const bool existed = tree.Find(root, path) != nullptr;
    if (!existed && !tree.Create(root, path)) return false;
    if (!existed) registry.Changed();
    m_bOpen = true;
    m_root = root;
    m_path = WString(path);
    return true;
}

void RegistryKey::Close() {
    m_bOpen = false;
    m_path.clear();
}

namespace {

// The value `name` of the key, copied out under the lock.
std::optional<detail::RegValue> FindValue(bool open, RegRoot root, WStringView path,
                                          WStringView name) {
    if (!open) return std::nullopt;
    Locked registry;
    const detail::RegNode* key = registry.Tree().Find(root, path);
    const detail::RegValue* value = key ? key->FindValue(name) : nullptr;
    if (!value) return std::nullopt;
    return *value;
}

bool StoreValue(bool open, RegRoot root, WStringView path, WStringView name, uint32_t type,
                std::vector<uint8_t> data) {
    if (!open || !detail::IsValidValueName(name)) return false;
    Locked registry;
    detail::RegNode* key = registry.Tree().Find(root, path);
    if (!key) return false;
    if (key->SetValue(name, type, std::move(data))) registry.Changed();
    return true;
}

}  // namespace

std::optional<WString> RegistryKey::GetString(WStringView name) const {
    const auto value = FindValue(m_bOpen, m_root, m_path, name);
    if (!value || value->type != REG_SZ) return std::nullopt;
    return detail::DataToString(value->data);
}

std::optional<DWORD> RegistryKey::GetDword(WStringView name) const {
    const auto value = FindValue(m_bOpen, m_root, m_path, name);
    if (!value || value->data.size() != 4) return std::nullopt;
    const auto& d = value->data;
    return DWORD(d[0]) | (DWORD(d[1]) << 8) | (DWORD(d[2]) << 16) | (DWORD(d[3]) << 24);
}

std::optional<std::vector<uint8_t>> RegistryKey::GetBinary(WStringView name) const {
    auto value = FindValue(m_bOpen, m_root, m_path, name);
    if (!value) return std::nullopt;
    return std::move(value->data);
}

std::optional<RegType> RegistryKey::GetType(WStringView name) const {
    const auto value = FindValue(m_bOpen, m_root, m_path, name);
    if (!value) return std::nullopt;
    return RegType(value->type);
}

bool RegistryKey::SetString(WStringView name, WStringView value) {
    return StoreValue(m_bOpen, m_root, m_path, name, REG_SZ, detail::StringData(value));
}

bool RegistryKey::SetDword(WStringView name, DWORD value) {
    return StoreValue(m_bOpen, m_root, m_path, name, REG_DWORD, detail::DwordData(value));
}

bool RegistryKey::SetBinary(WStringView name, const std::vector<uint8_t>& value) {
    return StoreValue(m_bOpen, m_root, m_path, name, REG_BINARY, value);
}

bool RegistryKey::DeleteValue(WStringView name) {
    if (!m_bOpen) return false;
    Locked registry;
    detail::RegNode* key = registry.Tree().Find(m_root, m_path);
    if (!key || !key->RemoveValue(name)) return false;
    registry.Changed();
    return true;
}

std::optional<WString> RegistryKey::EnumSubKey(size_t index) const {
    if (!m_bOpen) return std::nullopt;
    Locked registry;
    const detail::RegNode* key = registry.Tree().Find(m_root, m_path);
    if (!key || index >= key->subkeys.size()) return std::nullopt;
    return key->subkeys[index].name;
}

bool RegistryKey::DeleteSubKey(WStringView name) {
    if (!m_bOpen || name.empty()) return false;
    const WString path = m_path.empty() ? WString(name) : m_path + u"\\" + WString(name);
    Locked registry;
    if (!registry.Tree().Delete(m_root, path)) return false;
    registry.Changed();
    return true;
}

bool RegistryKey::Flush() {
    if (!m_bOpen) return false;
    Locked registry;
    return registry.Flush();
}

}  // namespace plat
