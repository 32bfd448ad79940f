// Internal to the platform layer: the registry as a tree of keys in memory. Key and value
// names keep the case they were created with and are compared with ASCII case folding, as on
// the target ("SOFTWARE\MANDO" and "software\mando" are one key). Subkeys and values keep the
// order in which they were first created. Data is kept as the target stores it: text as
// UTF-16LE with its terminating NUL, numbers as 4 bytes little-endian.
//
// OS-free; no locking: the owner of a tree guards it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Registry.h"
#include "platform/Types.h"

namespace plat::detail {

bool EqualsNoCase(WStringView a, WStringView b);

// Text that the registry file can hold in a name or a quoted string: no NUL, CR or LF, and
// no half surrogate pair.
bool IsStorableText(WStringView text);
bool IsValidKeyName(WStringView name);    // storable, not empty, no backslash
bool IsValidValueName(WStringView name);  // storable; empty names the default value
// Splits "A\B\C" into its names; an empty path gives none. False if a name is not valid.
bool SplitKeyPath(WStringView path, std::vector<WString>& names);

std::vector<uint8_t> StringData(WStringView text);  // UTF-16LE plus the terminating NUL
std::vector<uint8_t> DwordData(DWORD value);
// The text of string data, cut at its first NUL; nothing for an odd byte count.
std::optional<WString> DataToString(const std::vector<uint8_t>& data);

struct RegValue {
    WString name;  // empty for the key's default value
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
};

// Subkeys and values stay in creation order, which enumeration and the file show; beside
// each list an index of positions sorted by folded name makes a lookup a binary search, so a
// file with thousands of sibling keys does not cost quadratic time to read. Read the lists
// freely, change them only through the members so the indexes stay right.
struct RegNode {
    WString name;
    std::vector<RegValue> values;
    std::vector<RegNode> subkeys;
    std::vector<uint32_t> valueIndex;
    std::vector<uint32_t> subkeyIndex;

    RegNode* FindSubKey(WStringView key);
    const RegNode* FindSubKey(WStringView key) const;
    RegNode& AddSubKey(WStringView key);  // the existing one or a new one
    bool RemoveSubKey(WStringView key);   // with everything below it
    const RegValue* FindValue(WStringView value) const;
    // False when the value already held exactly this, so nothing changed.
    bool SetValue(WStringView value, uint32_t type, std::vector<uint8_t> data);
    bool RemoveValue(WStringView value);
};

constexpr size_t kRootCount = 4;
// "HKEY_LOCAL_MACHINE" and its siblings, in the order of RegRoot.
WStringView RootName(RegRoot root);
// The root named by the full name or the short form ("HKLM"), any case.
std::optional<RegRoot> FindRoot(WStringView name);

class RegTree {
public:
    RegNode& Root(RegRoot root) { return m_roots[size_t(root)]; }
    const RegNode& Root(RegRoot root) const { return m_roots[size_t(root)]; }
    // The key at `path` below the root; the root itself for an empty path.
    RegNode* Find(RegRoot root, WStringView path);
    const RegNode* Find(RegRoot root, WStringView path) const;
    // Creates missing keys on the way; nullptr if the path is not valid.
    RegNode* Create(RegRoot root, WStringView path);
    // Deletes the key with everything below it; a root cannot be deleted.
    bool Delete(RegRoot root, WStringView path);
    void Clear();

private:
    std::array<RegNode, kRootCount> m_roots;
};

}  // namespace plat::detail
