// The Windows program's resource section against the tables the host build uses: the dialog
// templates the resource script got from them read back as the system reads a DLGTEMPLATEEX,
// so a generator that drops a control, swaps a rectangle's corners or loses a hidden style
// is seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DialogTemplates.h"
#include "statusdlg/SetCarTypeTemplate.h"

// After the system's headers: the W-function macros would rename the platform's names.
#include <windows.h>

namespace {

struct ReadControl {
    int id = 0;
    std::u16string className, text;
    plat::Rect rect;
    bool visible = false;
};

struct ReadDialog {
    int widthDlu = 0, heightDlu = 0;
    int fontPoints = 0;
    std::u16string fontFace;
    std::vector<ReadControl> controls;
};

// Reads the template's words with bounds; any overrun fails the whole read.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool ok = true;
    uint32_t Word() { return Take(2) ? uint32_t(m_data[m_at - 2] | m_data[m_at - 1] << 8) : 0; }
    uint32_t Dword() { return Word() | Word() << 16; }
    int Short() { return int(int16_t(Word())); }
    // A string, or 0xFFFF and an ordinal (written as "#n").
    std::u16string SzOrOrd() {
        std::u16string s;
        uint32_t c = Word();
        if (c == 0xFFFF) {
            const std::string n = "#" + std::to_string(Word());
            return std::u16string(n.begin(), n.end());
        }
        while (ok && c != 0) s += char16_t(c), c = Word();
        return s;
    }
    void AlignDword() { m_at = (m_at + 3) & ~size_t(3); }

private:
    bool Take(size_t n) {
        if (!ok || m_at + n > m_size) return ok = false;
        m_at += n;
        return true;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

bool LoadDialog(int id, ReadDialog& out) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const uint8_t*>(::LockResource(loaded)) : nullptr;
    if (!bytes) return false;
    Reader r(bytes, ::SizeofResource(module, found));
    if (r.Word() != 1 || r.Word() != 0xFFFF) return false;  // DLGTEMPLATEEX
    r.Dword(), r.Dword();                                   // help id, extended style
    const uint32_t style = r.Dword();
    const uint32_t count = r.Word();
    r.Short(), r.Short();
    out.widthDlu = r.Short(), out.heightDlu = r.Short();
    r.SzOrOrd(), r.SzOrOrd(), r.SzOrOrd();  // menu, class, title
    if (style & DS_SETFONT) {
        out.fontPoints = int(r.Word());
        r.Word(), r.Word();  // weight; italic and character set
        out.fontFace = r.SzOrOrd();
    }
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        r.AlignDword();
        ReadControl c;
        r.Dword(), r.Dword();  // help id, extended style
        c.visible = (r.Dword() & WS_VISIBLE) != 0;
        const int x = r.Short(), y = r.Short(), cx = r.Short(), cy = r.Short();
        c.rect = {x, y, x + cx, y + cy};
        c.id = int(r.Dword());
        c.className = r.SzOrOrd();
        c.text = r.SzOrOrd();
        r.Word();  // no creation data
        out.controls.push_back(c);
    }
    return r.ok;
}

std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return s;
}

const char16_t* ClassOf(plat::ControlKind kind) {
    switch (kind) {
        case plat::ControlKind::Static:
            return u"static";
        case plat::ControlKind::Button:
            return u"button";
        case plat::ControlKind::ListBox:
            return u"listbox";
        case plat::ControlKind::Progress:
            return u"msctls_progress32";
    }
    return u"";
}

TEST(Win32Resources, DialogTemplatesAreTheTablesOfTheHostBuild) {
    for (const plat::DialogTemplate& t : {TripDialogTemplate(), statusdlg::SetCarTypeTemplate()}) {
        SCOPED_TRACE(t.id);
        ReadDialog read;
        ASSERT_TRUE(LoadDialog(t.id, read));
        EXPECT_EQ(read.widthDlu, t.widthDlu);
        EXPECT_EQ(read.heightDlu, t.heightDlu);
        EXPECT_EQ(read.fontPoints, t.fontPoints);
        EXPECT_TRUE(read.fontFace == t.fontFace);
        ASSERT_EQ(read.controls.size(), t.controls.size());
        for (size_t i = 0; i < t.controls.size(); ++i) {
            const plat::ControlTemplate& want = t.controls[i];
            const ReadControl& got = read.controls[i];
            SCOPED_TRACE(want.id);
            EXPECT_EQ(got.id, want.id);
            EXPECT_TRUE(Lower(got.className) == ClassOf(want.kind));
            EXPECT_TRUE(got.text == want.text);
            EXPECT_EQ(got.rect.left, want.rect.left);
            EXPECT_EQ(got.rect.top, want.rect.top);
            EXPECT_EQ(got.rect.right, want.rect.right);
            EXPECT_EQ(got.rect.bottom, want.rect.bottom);
            EXPECT_EQ(got.visible, want.visible);
        }
    }
}

}  // namespace
