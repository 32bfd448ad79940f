// GIF through giflib: the first picture of the file on its logical screen. Pixels of the screen
// that the picture does not cover, and those of its transparent colour index, are transparent
// (alpha 0), so a skin image in GIF blends like one in PNG. giflib's record-level interface is
// used rather than DGifSlurp so that the screen and picture sizes are checked before anything
// is allocated for them; interlaced pictures are read in their four passes.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/Codecs.h"

namespace plat::detail {

namespace {

struct GifInput {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int ReadGifBytes(GifFileType* gif, GifByteType* into, int count) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    if (count <= 0) return 0;
    const size_t n = std::min(size_t(count), in->size - in->at);
    std::memcpy(into, in->data + in->at, n);
    in->at += n;
    return int(n);
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

// Reads an extension; a graphic control block sets the transparent colour index.
bool ReadExtension(GifFileType* gif, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
            transparent = gcb.TransparentColor;
    }
    while (block)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// The row of the picture that the n-th line of the file holds.
int RowOfLine(int line, int height, bool interlaced) {
    if (!interlaced) return line;
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows =
            kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (line < rows) return kStart[pass] + line * kStep[pass];
        line -= rows;
    }
    return -1;
}

// Reads the picture whose descriptor follows and places it on the screen in `out`.
bool ReadPicture(GifFileType* gif, int transparent, DecodedImage& out) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    if (!ImageSizeAllowed(desc.Width, desc.Height)) return false;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) return false;
    std::vector<GifPixelType> line(size_t(desc.Width));
    for (int n = 0; n < desc.Height; ++n) {
        if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
        const int y = desc.Top + RowOfLine(n, desc.Height, desc.Interlace);
        if (y < 0 || y >= out.height) continue;
        uint32_t* row = out.pixels.data() + size_t(y) * size_t(out.width);
        for (int k = 0; k < desc.Width; ++k) {
            const int x = desc.Left + k, index = line[size_t(k)];
            if (x < 0 || x >= out.width || index == transparent || index >= map->ColorCount)
                continue;
            const GifColorType& c = map->Colors[index];
            row[x] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
        }
    }
    return true;
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, DecodedImage& out) {
    GifInput input{data, size, 0};
    int error = 0;
    GifCloser file{DGifOpen(&input, ReadGifBytes, &error)};
    GifFileType* gif = file.gif;
    if (!gif || !ImageSizeAllowed(gif->SWidth, gif->SHeight)) return false;
    AllocateImage(gif->SWidth, gif->SHeight, out);  // transparent until the picture covers it
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        switch (type) {
            case EXTENSION_RECORD_TYPE:
                if (!ReadExtension(gif, transparent)) return false;
                break;
            case IMAGE_DESC_RECORD_TYPE:
                return ReadPicture(gif, transparent, out);
            default:
                return false;  // the end of the file, or a record no GIF has, before a picture
        }
    }
}

}  // namespace plat::detail
