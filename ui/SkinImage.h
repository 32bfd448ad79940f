// Skin pictures: CSkinImageSet reads a skin file (a little-endian container: a 16-bit image
// count, then per image a 32-bit size and that many bytes of an encoded picture), decodes each
// picture once into 32-bit pixels with alpha, and keeps up to kMaxImages of them for the life
// of the window. Pictures are addressed by their position in the file; a picture that does not
// decode leaves its position empty and the next one that does takes the free slot.
// CSkinImage::Draw blends a picture over a surface (see ui/Blend.h), clipped to the surface.
//
// Reading and decoding may be apart: Read keeps the file's encoded pictures, and
// DecodeRead decodes the ones asked for, so that start-up decodes what the first paint needs
// first. Load does both at once.
//
// Threads: loaded and drawn on the window thread; the surfaces drawn into are guarded by the
// caller. Load reads the file and decodes, blocking for both; drawing never allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Surface.h"
#include "platform/Types.h"

class CSkinImage {
public:
    CSkinImage() = default;
    virtual ~CSkinImage() = default;
    CSkinImage(const CSkinImage&) = delete;
    CSkinImage& operator=(const CSkinImage&) = delete;

    // Decodes one encoded picture (PNG, JPEG or BMP). On failure the image stays empty.
    bool Decode(const uint8_t* bytes, size_t length);
    void Release();

    // Blends the whole picture into `surface` with its top-left corner at (x, y); the parts
    // outside the surface are left out. Nothing when the surface is missing or has no pixels,
    // or when the picture is not loaded.
    virtual void Draw(plat::Surface* surface, int x, int y) const;

    bool IsLoaded() const { return m_bLoaded; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int BitsPerPixel() const { return m_nBitsPerPixel; }
    // Blue, green, red, alpha; rows top-down, Width() pixels each.
    const uint32_t* Pixels() const { return m_pixels.data(); }

private:
    bool m_bLoaded = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsPerPixel = 32;
    std::vector<uint32_t> m_pixels;
};

class CSkinImageSet {
public:
    static constexpr int kMaxImages = 100;
    // Entry 0 must be larger than this for the skin to count as present.
    static constexpr uint32_t kMinFirstImageSize = 2000;

    CSkinImageSet() = default;
    CSkinImageSet(const CSkinImageSet&) = delete;
    CSkinImageSet& operator=(const CSkinImageSet&) = delete;

    // Reads the skin file `fileName` in the executable's folder and decodes its pictures,
    // replacing whatever the set held. True when the file was read and its first image is
    // larger than kMinFirstImageSize bytes and present in full. A size field that reaches past
    // the end of the file ends the reading there: that entry and the rest count as missing.
    bool Load(plat::WStringView fileName);
    // Load on the content of a skin file in memory; Path() is left empty.
    bool LoadBytes(const uint8_t* bytes, size_t size);

    // Load without the decoding: the file's encoded pictures are kept until ForgetFile, and
    // nothing is decoded yet. Same result as Load.
    bool Read(plat::WStringView fileName);
    bool ReadBytes(const uint8_t* bytes, size_t size);
    // Decodes the read pictures whose position `wanted` names, each at most once over the
    // set's life; the pictures then take the slots in the order they decode. A file of more
    // than kMaxImages entries is decoded whole in file order at the first call, whatever is
    // asked, so that the set still holds the first kMaxImages pictures that decode.
    void DecodeRead(const std::function<bool(int position)>& wanted);
    // Frees the encoded pictures Read kept; what was not decoded by then never will be.
    void ForgetFile();

    // Decodes one picture into the next free slot and maps `position` to it. False when the
    // bytes do not decode, the position is negative, or all slots are taken.
    bool Decode(const uint8_t* bytes, size_t length, int position);

    // Frees the pixels of every picture whose file position `unused` names (it then draws
    // nothing): pictures only needed to compose surfaces, or for other variants of the skin.
    void ReleasePictures(const std::function<bool(int position)>& unused);
    // The picture for a file position, or nullptr.
    const CSkinImage* Find(int position) const;

    int ImageCount() const { return m_nImageCount; }
    const plat::WString& Path() const { return m_strPath; }

private:
    // An entry of the file read but not decoded yet: where its bytes are in m_file.
    struct Entry {
        size_t offset = 0;
        uint32_t size = 0;
        bool bTried = false;  // decoded, or found not to decode
    };

    void Clear();
    bool Index();

    // The file's bytes while pictures wait to be decoded, and its entries in file order.
    std::vector<uint8_t> m_file;
    std::vector<Entry> m_entries;

    std::array<CSkinImage, kMaxImages> m_images;
    // The position map: the file position each filled slot was decoded from.
    std::array<int, kMaxImages> m_positions{};
    int m_nImageCount = 0;
    plat::WString m_strPath;
};

// Find, then Draw; nothing when the position has no picture.
void DrawImage(const CSkinImageSet& images, plat::Surface* surface, int position, int x, int y);
