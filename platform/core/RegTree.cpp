#include "core/RegTree.h"

#include <algorithm>

namespace plat::detail {

namespace {

char16_t FoldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c;
}

struct RootRow {
    RegRoot root;
    WStringView name;
    WStringView shortName;
};
constexpr RootRow kRoots[kRootCount] = {
    {RegRoot::LocalMachine, u"HKEY_LOCAL_MACHINE", u"HKLM"},
    {RegRoot::CurrentUser, u"HKEY_CURRENT_USER", u"HKCU"},
    {RegRoot::ClassesRoot, u"HKEY_CLASSES_ROOT", u"HKCR"},
    {RegRoot::Users, u"HKEY_USERS", u"HKU"},
};

template <typename Node>
Node* FindIn(Node& start, WStringView path) {
    std::vector<WString> names;
    if (!SplitKeyPath(path, names)) return nullptr;
    Node* node = &start;
    for (const auto& name : names) {
        node = node->FindSubKey(name);
        if (!node) return nullptr;
    }
    return node;
}

}  // namespace

bool EqualsNoCase(WStringView a, WStringView b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto x, auto y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

bool IsStorableText(WStringView text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == 0 || c == u'\r' || c == u'\n' || (c >= 0xDC00 && c < 0xE000)) return false;
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] >= 0xE000) return false;
            ++i;
        }
    }
    return true;
}

bool IsValidKeyName(WStringView name) {
    return !name.empty() && name.find(u'\\') == WStringView::npos && IsStorableText(name);
}

bool IsValidValueName(WStringView name) {
    return IsStorableText(name);
}

bool SplitKeyPath(WStringView path, std::vector<WString>& names) {
    names.clear();
    if (path.empty()) return true;
    size_t pos = 0;
    while (true) {
        const size_t end = std::min(path.find(u'\\', pos), path.size());
        const WStringView name = path.substr(pos, end - pos);
        if (!IsValidKeyName(name)) return false;
        names.emplace_back(name);
        if (end == path.size()) return true;
        pos = end + 1;
    }
}

std::vector<uint8_t> StringData(WStringView text) {
    std::vector<uint8_t> data;
    data.reserve((text.size() + 1) * 2);
    for (const char16_t c : text) {
        data.push_back(uint8_t(c & 0xFF));
        data.push_back(uint8_t(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::vector<uint8_t> DwordData(DWORD value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

std::optional<WString> DataToString(const std::vector<uint8_t>& data) {
    if (data.size() % 2 != 0) return std::nullopt;
    WString text;
    for (size_t i = 0; i < data.size(); i += 2) {
        const char16_t c = char16_t(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

namespace {

// Order of names under ASCII case folding, the same folding that makes two names one.
bool LessNoCase(WStringView a, WStringView b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](auto x, auto y) { return FoldAscii(x) < FoldAscii(y); });
}

// The first place in `index` whose item's name is not below `name`.
template <typename Item>
std::vector<uint32_t>::const_iterator LowerBound(const std::vector<uint32_t>& index,
                                                 const std::vector<Item>& items, WStringView name) {
    return std::lower_bound(index.begin(), index.end(), name, [&](uint32_t i, WStringView n) {
        return LessNoCase(items[i].name, n);
    });
}

// Position in `items` of the one called `name`, or -1.
template <typename Item>
ptrdiff_t Locate(const std::vector<uint32_t>& index, const std::vector<Item>& items,
                 WStringView name) {
    const auto it = LowerBound(index, items, name);
    if (it == index.end() || !EqualsNoCase(items[*it].name, name)) return -1;
    return ptrdiff_t(*it);
}

// Removes the item at `pos` and moves the later positions down in the index.
template <typename Item>
void EraseAt(std::vector<uint32_t>& index, std::vector<Item>& items, size_t pos) {
    std::erase(index, uint32_t(pos));
    items.erase(items.begin() + ptrdiff_t(pos));
    for (auto& i : index)
        if (i > pos) --i;
}

}  // namespace

RegNode* RegNode::FindSubKey(WStringView key) {
    const ptrdiff_t pos = Locate(subkeyIndex, subkeys, key);
    return pos < 0 ? nullptr : &subkeys[size_t(pos)];
}

const RegNode* RegNode::FindSubKey(WStringView key) const {
    return const_cast<RegNode*>(this)->FindSubKey(key);
}

RegNode& RegNode::AddSubKey(WStringView key) {
    const auto it = LowerBound(subkeyIndex, subkeys, key);
    if (it != subkeyIndex.end() && EqualsNoCase(subkeys[*it].name, key)) return subkeys[*it];
    subkeyIndex.insert(it, uint32_t(subkeys.size()));
    subkeys.push_back(RegNode{WString(key), {}, {}, {}, {}});
    return subkeys.back();
}

bool RegNode::RemoveSubKey(WStringView key) {
    const ptrdiff_t pos = Locate(subkeyIndex, subkeys, key);
    if (pos < 0) return false;
    EraseAt(subkeyIndex, subkeys, size_t(pos));
    return true;
}

const RegValue* RegNode::FindValue(WStringView value) const {
    const ptrdiff_t pos = Locate(valueIndex, values, value);
    return pos < 0 ? nullptr : &values[size_t(pos)];
}

bool RegNode::SetValue(WStringView value, uint32_t type, std::vector<uint8_t> data) {
    const auto it = LowerBound(valueIndex, values, value);
    if (it != valueIndex.end() && EqualsNoCase(values[*it].name, value)) {
        RegValue& v = values[*it];
        if (v.type == type && v.data == data) return false;
        v.type = type;
        v.data = std::move(data);
        return true;
    }
    valueIndex.insert(it, uint32_t(values.size()));
    values.push_back(RegValue{WString(value), type, std::move(data)});
    return true;
}

bool RegNode::RemoveValue(WStringView value) {
    const ptrdiff_t pos = Locate(valueIndex, values, value);
    if (pos < 0) return false;
    EraseAt(valueIndex, values, size_t(pos));
    return true;
}

WStringView RootName(RegRoot root) {
    for (const auto& row : kRoots)
        if (row.root == root) return row.name;
    return {};
}

std::optional<RegRoot> FindRoot(WStringView name) {
    for (const auto& row : kRoots)
        if (EqualsNoCase(name, row.name) || EqualsNoCase(name, row.shortName)) return row.root;
    return std::nullopt;
}

RegNode* RegTree::Find(RegRoot root, WStringView path) {
    return FindIn(Root(root), path);
}

const RegNode* RegTree::Find(RegRoot root, WStringView path) const {
    return FindIn(Root(root), path);
}

RegNode* RegTree::Create(RegRoot root, WStringView path) {
    std::vector<WString> names;
    if (!SplitKeyPath(path, names)) return nullptr;
    RegNode* node = &Root(root);
    for (const auto& name : names) node = &node->AddSubKey(name);
    return node;
}

bool RegTree::Delete(RegRoot root, WStringView path) {
    std::vector<WString> names;
    if (!SplitKeyPath(path, names) || names.empty()) return false;
    RegNode* parent = &Root(root);
    for (size_t i = 0; i + 1 < names.size() && parent; ++i) parent = parent->FindSubKey(names[i]);
    return parent && parent->RemoveSubKey(names.back());
}

void RegTree::Clear() {
    for (auto& root : m_roots) root = RegNode{};
}

}  // namespace plat::detail
