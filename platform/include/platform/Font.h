// Fonts and text drawing, the stand-in for the target's CreateFont and DrawText: a font is made
// from a face name, a height in pixels and a weight (default character set, draft quality), and
// DrawText writes anti-aliased text into a surface with a transparent background, clipped to
// the given rectangle and to the surface.
//
// The host backend renders with FreeType. A face name is mapped to an installed font file by a
// host setting: the registry key HKLM\Software\TripHost\Fonts, value named after the face,
// holding a family name or a font file path (a value named "<face> Bold" gives the bold font).
// Without one, the face is matched so that the font covers Korean text (the target's "굴림"
// does not exist here). Weights of 600 and more use the bold font of the family, or embolden
// the regular one when there is none. Faces and rendered glyphs are cached.
//
// Threads: any; one lock guards the font engine. Calls block only for the CPU work (and the
// font files, the first time a face is used).
#pragma once

#include <memory>

#include "platform/Types.h"

namespace plat {

class Surface;

// Text format flags, with the target's values.
enum : UINT {
    DT_LEFT = 0x0000,
    DT_TOP = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_NOCLIP = 0x0100,
};

enum : int { FW_NORMAL = 400, FW_SEMIBOLD = 600, FW_BOLD = 700 };

namespace detail {
struct FontInstance;
}

struct TextMetrics {
    int height = 0;   // ascent + descent: the height of one line
    int ascent = 0;   // baseline below the top of the line
    int descent = 0;  // bottom of the line below the baseline
};

class Font {
public:
    Font() = default;

    // As CreateFont(height, 0, 0, 0, weight, ..., face): a positive height is the cell height
    // of a line (ascent + descent), a negative one the character height (the em size), 0 a
    // default of 16. False when no font could be loaded; the font is then empty and draws
    // nothing.
    bool Create(int height, int weight, WStringView face);
    void Release() { m_pInstance.reset(); }
    bool IsValid() const { return m_pInstance != nullptr; }

    TextMetrics Metrics() const;
    // Width in pixels of one line of text (control characters take no room).
    int TextWidth(WStringView text) const;

    const detail::FontInstance* Instance() const { return m_pInstance.get(); }

private:
    std::shared_ptr<const detail::FontInstance> m_pInstance;
};

// Gives back what the face lookup keeps once the program's start-up has made its fonts (the
// host's fontconfig configuration, some 150 kB). The faces already looked up are remembered, so
// fonts made again later need no lookup; a new face loads the configuration again.
void ReleaseFontLookups();

// Draws `text` into `rect` of `surface` in `color` with the format flags above: one line with
// DT_SINGLELINE (vertically placed by DT_VCENTER / DT_BOTTOM), otherwise lines broken at line
// feeds and, with DT_WORDBREAK, at blanks where a line would be wider than the rectangle.
// Only the pixels of the glyphs change, blended by their coverage. Returns the height of the
// text drawn, 0 when nothing could be drawn.
int DrawText(Surface& surface, const Font& font, WStringView text, const Rect& rect, UINT format,
             COLORREF color);

}  // namespace plat
