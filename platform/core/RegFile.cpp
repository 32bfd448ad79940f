#include "core/RegFile.h"

#include "platform/Text.h"

namespace plat::detail {

namespace {

constexpr WStringView kVersion5 = u"Windows Registry Editor Version 5.00";
constexpr WStringView kVersion4 = u"REGEDIT4";
constexpr size_t kHexLineWidth = 76;  // where the registry editor wraps hex data

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

WStringView TrimLeft(WStringView s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

WStringView Trim(WStringView s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool StartsWithNoCase(WStringView s, WStringView prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// 1 to maxDigits hex digits and nothing else.
bool ParseHexNumber(WStringView digits, size_t maxDigits, uint32_t& value) {
    if (digits.empty() || digits.size() > maxDigits) return false;
    value = 0;
    for (const char16_t c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        value = (value << 4) | uint32_t(d);
    }
    return true;
}

// "01,02,ff": bytes of one or two hex digits; blanks and a final comma are allowed.
bool ParseHexBytes(WStringView list, std::vector<uint8_t>& bytes) {
    bytes.clear();
    list = Trim(list);
    while (!list.empty()) {
        const size_t comma = list.find(u',');
        uint32_t value = 0;
        if (!ParseHexNumber(Trim(list.substr(0, comma)), 2, value)) return false;
        bytes.push_back(uint8_t(value));
        if (comma == WStringView::npos) break;
        list = TrimLeft(list.substr(comma + 1));
    }
    return true;
}

// A quoted string at the start of `rest`; on success `rest` is what follows the closing
// quote. Backslash escapes only a backslash or a quote; before anything else it is kept.
bool ReadQuoted(WStringView& rest, WString& text) {
    text.clear();
    if (rest.empty() || rest[0] != u'"') return false;
    for (size_t i = 1; i < rest.size(); ++i) {
        const char16_t c = rest[i];
        if (c == u'"') {
            rest.remove_prefix(i + 1);
            return true;
        }
        if (c == u'\\' && i + 1 < rest.size() && (rest[i + 1] == u'\\' || rest[i + 1] == u'"')) ++i;
        text += rest[i];
    }
    return false;
}

struct ValueData {
    bool remove = false;
    uint32_t type = REG_NONE;
    std::vector<uint8_t> bytes;
};

bool ParseData(WStringView data, ValueData& out) {
    out = ValueData{};
    if (data == u"-") {
        out.remove = true;
        return true;
    }
    if (!data.empty() && data[0] == u'"') {
        WString text;
        if (!ReadQuoted(data, text) || !Trim(data).empty()) return false;
        out.type = REG_SZ;
        out.bytes = StringData(text);
        return true;
    }
    if (StartsWithNoCase(data, u"dword:")) {
        uint32_t value = 0;
        if (!ParseHexNumber(Trim(data.substr(6)), 8, value)) return false;
        out.type = REG_DWORD;
        out.bytes = DwordData(value);
        return true;
    }
    if (StartsWithNoCase(data, u"hex:")) {
        out.type = REG_BINARY;
        return ParseHexBytes(data.substr(4), out.bytes);
    }
    if (StartsWithNoCase(data, u"hex(")) {
        const size_t close = data.find(u"):");
        return close != WStringView::npos &&
               ParseHexNumber(data.substr(4, close - 4), 8, out.type) &&
               ParseHexBytes(data.substr(close + 2), out.bytes);
    }
    return false;
}

WString DecodeText(std::string_view text) {
    if (text.size() >= 2 && uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFE) {
        WString wide;
        for (size_t i = 2; i + 1 < text.size(); i += 2)
            wide += char16_t(uint8_t(text[i]) | (uint8_t(text[i + 1]) << 8));
        return wide;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return FromUtf8(text);
}

std::vector<WStringView> SplitLines(const WString& text) {
    std::vector<WStringView> lines;
    WStringView rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find(u'\n');
        WStringView line = rest.substr(0, end);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == WStringView::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

class Parser {
public:
    Parser(const WString& text, RegTree& tree) : m_lines(SplitLines(text)), m_tree(tree) {}

    size_t Run() {
        bool first = true;
        for (m_nLine = 0; m_nLine < m_lines.size(); ++m_nLine) {
            const WStringView line = Trim(m_lines[m_nLine]);
            if (line.empty() || line[0] == u';') continue;
            const bool version = line == kVersion5 || line == kVersion4;
            if (!(first && version) && !(line[0] == u'[' ? Section(line) : Value(line)))
                ++m_nSkipped;
            first = false;
        }
        return m_nSkipped;
    }

private:
    // "[HKEY_LOCAL_MACHINE\Path]" opens or creates the key; "[-...]" deletes it.
    bool Section(WStringView line) {
        m_pKey = nullptr;
        m_bDeleted = false;
        const size_t close = line.rfind(u']');
        if (close == WStringView::npos || close + 1 != line.size()) return false;
        WStringView path = line.substr(1, close - 1);
        const bool remove = !path.empty() && path[0] == u'-';
        if (remove) path.remove_prefix(1);
        const size_t slash = path.find(u'\\');
        const auto root = FindRoot(path.substr(0, slash));
        if (!root) return false;
        const WStringView below =
            slash == WStringView::npos ? WStringView() : path.substr(slash + 1);
        if (remove) {
            m_bDeleted = true;
            std::vector<WString> names;
            if (!SplitKeyPath(below, names) || names.empty()) return false;
            m_tree.Delete(*root, below);
            return true;
        }
        m_pKey = m_tree.Create(*root, below);
        return m_pKey != nullptr;
    }

    // "Name"=data or @=data inside a section.
    bool Value(WStringView line) {
        if (m_bDeleted) return true;  // values of a deleted key mean nothing
        if (!m_pKey) return false;
        WString name;
        WStringView rest = line;
        if (rest[0] == u'@') {
            rest.remove_prefix(1);
        } else if (!ReadQuoted(rest, name) || !IsValidValueName(name)) {
            return false;
        }
        rest = TrimLeft(rest);
        if (rest.empty() || rest[0] != u'=') return false;
        WString data(Trim(rest.substr(1)));
        if (StartsWithNoCase(data, u"hex")) JoinContinuations(data);
        ValueData value;
        if (!ParseData(data, value)) return false;
        if (value.remove)
            m_pKey->RemoveValue(name);
        else
            m_pKey->SetValue(name, value.type, std::move(value.bytes));
        return true;
    }

    // Hex data may go on over following lines, each but the last ending with a backslash.
    void JoinContinuations(WString& data) {
        while (!data.empty() && data.back() == u'\\' && m_nLine + 1 < m_lines.size()) {
            data.pop_back();
            data += Trim(m_lines[++m_nLine]);
        }
    }

    std::vector<WStringView> m_lines;
    RegTree& m_tree;
    size_t m_nLine = 0;
    size_t m_nSkipped = 0;
    RegNode* m_pKey = nullptr;  // the key of the current section
    bool m_bDeleted = false;    // the current section deletes a key
};

void AppendQuoted(WString& out, WStringView text) {
    out += u'"';
    for (const char16_t c : text) {
        if (c == u'\\' || c == u'"') out += u'\\';
        out += c;
    }
    out += u'"';
}

void AppendHexByte(WString& out, uint8_t b) {
    constexpr char16_t kDigits[] = u"0123456789abcdef";
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
}

void AppendHexBytes(WString& out, const std::vector<uint8_t>& bytes) {
    size_t lineStart = out.rfind(u'\n') + 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        AppendHexByte(out, bytes[i]);
        if (i + 1 == bytes.size()) break;
        out += u',';
        if (out.size() - lineStart > kHexLineWidth) {
            out += u"\\\n  ";
            lineStart = out.size() - 2;
        }
    }
}

// Text data that a quoted string can hold: exactly the text and one terminating NUL.
bool IsPlainText(const RegValue& value, WString& text) {
    const auto decoded = DataToString(value.data);
    if (!decoded || !IsStorableText(*decoded) || StringData(*decoded) != value.data) return false;
    text = *decoded;
    return true;
}

void AppendValue(WString& out, const RegValue& value) {
    if (value.name.empty())
        out += u'@';
    else
        AppendQuoted(out, value.name);
    out += u'=';
    WString text;
    if (value.type == REG_SZ && IsPlainText(value, text)) {
        AppendQuoted(out, text);
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        out += u"dword:";
        for (int i = 3; i >= 0; --i) AppendHexByte(out, value.data[size_t(i)]);
    } else {
        out += value.type == REG_BINARY ? WString(u"hex:") : FormatW("hex(%x):", value.type);
        AppendHexBytes(out, value.data);
    }
    out += u'\n';
}

void AppendKey(WString& out, const WString& path, const RegNode& node, bool isRoot) {
    if (!isRoot || !node.values.empty()) {
        out += u"\n[" + path + u"]\n";
        for (const auto& value : node.values) AppendValue(out, value);
    }
    for (const auto& sub : node.subkeys) AppendKey(out, path + u"\\" + sub.name, sub, false);
}

}  // namespace

size_t ParseRegFile(std::string_view text, RegTree& tree) {
    const WString wide = DecodeText(text);
    return Parser(wide, tree).Run();
}

std::string FormatRegFile(const RegTree& tree) {
    WString out(kVersion5);
    out += u'\n';
    for (size_t i = 0; i < kRootCount; ++i) {
        const auto root = RegRoot(i);
        AppendKey(out, WString(RootName(root)), tree.Root(root), true);
    }
    return ToUtf8(out);
}

}  // namespace plat::detail
