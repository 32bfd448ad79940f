// The firmware catalogue: which MCU firmware image belongs to the configured MCU type and car
// model, and which version the MCU should report when it runs that image.
//
// CImageList owns the entries and finds one by selection key. CFirmwareCatalog fills the list
// for an MCU type (Build, once at start-up) and selects by car type: each car type maps to a
// key, any car type outside the table (also an out-of-range one) to the key of the default
// car. Until Build has run every selection is null and the expected version 0, which starts no
// update.
//
// Threads: Build on the window thread before any other thread uses the catalogue; afterwards
// the list is only read, from any thread. Nothing blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "firmware/McuFlash.h"
#include "platform/Types.h"

namespace firmware {

struct FirmwareImage {
    plat::WString strFileName;
    int nResourceId = 0;
    int nVersion = 0;  // its low byte is what the MCU reports when it runs this image
    int nKey = 0;
    McuFamily family = McuFamily::kAny;  // the MCU the image is built for
};

class CImageList {
public:
    CImageList() = default;
    virtual ~CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    virtual void Build(int nMcuType) = 0;
    // The first entry with selection key `nKey`, or null.
    virtual const FirmwareImage* Select(int nKey) const;

    size_t Count() const { return m_images.size(); }

protected:
    void Clear() { m_images.clear(); }
    void Add(std::unique_ptr<FirmwareImage> pImage) { m_images.push_back(std::move(pImage)); }

private:
    std::vector<std::unique_ptr<FirmwareImage>> m_images;
};

class CFirmwareCatalog : public CImageList {
public:
    // Fills the catalogue for `nMcuType` (replacing an earlier Build).
    void Build(int nMcuType) override;
    // The image for car type `nCarType`, or null before Build.
    const FirmwareImage* Select(int nCarType) const override;
    // The firmware version the MCU should report for `nCarType`: the low byte of the selected
    // image's version, 0 before Build.
    uint8_t ExpectedMcuVersion(int nCarType) const;
};

// The selection key of a car type.
int FirmwareKeyForCarType(int nCarType);

}  // namespace firmware
