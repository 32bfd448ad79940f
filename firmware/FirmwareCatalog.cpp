#include "firmware/FirmwareCatalog.h"

#include <span>

namespace firmware {

namespace {

constexpr McuFamily kMips = McuFamily::kMips;
constexpr McuFamily kCortex = McuFamily::kCortexM;

struct ImageChoice {
    const char16_t* pszFileName;
    int nResourceId;
    int nVersion;
    McuFamily family;
};

// One row per key, in catalogue order: the image for MCU type 1, MCU type 2, any other type.
struct CatalogRow {
    int nKey;
    ImageChoice mcuType1;
    ImageChoice mcuType2;
    ImageChoice anyOther;
};

// clang-format off
constexpr CatalogRow kCatalog[] = {
    {1,  {u"88_1.hex", 185, 146, kCortex}, {u"88.hex",   173, 146, kMips},   {u"88.hex", 173, 146, kMips}},
    {22, {u"89_1.hex", 189, 147, kCortex}, {u"89.hex",   174, 147, kMips},   {u"89.hex", 174, 147, kMips}},
    {23, {u"94_1.hex", 190, 148, kCortex}, {u"94.hex",   175, 148, kMips},   {u"94.hex", 175, 148, kMips}},
    {26, {u"95_1.hex", 187, 149, kCortex}, {u"95_2.hex", 188, 149, kCortex}, {u"95.hex", 177, 149, kMips}},
    {27, {u"96_1.hex", 191, 150, kCortex}, {u"96.hex",   179, 150, kMips},   {u"96.hex", 179, 150, kMips}},
    {70, {u"97.hex",   180, 151, kCortex}, {u"97.hex",   180, 151, kCortex}, {u"97.hex", 180, 151, kCortex}},
    {60, {u"98_1.hex", 192, 152, kCortex}, {u"98.hex",   181, 152, kMips},   {u"98.hex", 181, 152, kMips}},
};
// clang-format on

// Car types that select a key other than the default car's.
struct KeyRow {
    int nKey;
    std::span<const int> carTypes;
};

constexpr int kKey22Cars[] = {7, 15, 16, 22, 34, 49};
constexpr int kKey23Cars[] = {23, 24, 25};
constexpr int kKey26Cars[] = {26, 28, 29, 30, 61, 62, 63, 65, 66, 67, 68};
constexpr int kKey27Cars[] = {27};
constexpr int kKey60Cars[] = {60};
constexpr int kKey70Cars[] = {70};

constexpr KeyRow kKeys[] = {
    {22, kKey22Cars}, {23, kKey23Cars}, {26, kKey26Cars},
    {27, kKey27Cars}, {60, kKey60Cars}, {70, kKey70Cars},
};
constexpr int kDefaultKey = 1;  // every other car type

const ImageChoice& ChoiceFor(const CatalogRow& row, int nMcuType) {
    switch (nMcuType) {
        case 1:
            return row.mcuType1;
        case 2:
            return row.mcuType2;
        default:
            return row.anyOther;
    }
}

}  // namespace

const FirmwareImage* CImageList::Select(int nKey) const {
    for (const auto& pImage : m_images) {
        if (pImage->nKey == nKey) return pImage.get();
    }
    return nullptr;
}

int FirmwareKeyForCarType(int nCarType) {
    for (const KeyRow& row : kKeys) {
        for (int nCar : row.carTypes) {
            if (nCar == nCarType) return row.nKey;
        }
    }
    return kDefaultKey;
}

void CFirmwareCatalog::Build(int nMcuType) {
    Clear();
    for (const CatalogRow& row : kCatalog) {
        const ImageChoice& choice = ChoiceFor(row, nMcuType);
        auto pImage = std::make_unique<FirmwareImage>();
        pImage->strFileName = choice.pszFileName;
        pImage->nResourceId = choice.nResourceId;
        pImage->nVersion = choice.nVersion;
        pImage->nKey = row.nKey;
        pImage->family = choice.family;
        Add(std::move(pImage));
    }
}

const FirmwareImage* CFirmwareCatalog::Select(int nCarType) const {
    return CImageList::Select(FirmwareKeyForCarType(nCarType));
}

uint8_t CFirmwareCatalog::ExpectedMcuVersion(int nCarType) const {
    const FirmwareImage* pImage = Select(nCarType);
    return pImage ? uint8_t(pImage->nVersion & 0xFF) : 0;
}

}  // namespace firmware
