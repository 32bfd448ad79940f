#include "mcusim/CarNames.h"

#include "mcusim/PixelFont.h"

namespace mcusim {

namespace {

constexpr int kDefault = -1;

struct CarNameRow {
    int type;
    int year;  // kDefault: every year without a row of its own
    const char* name;
};

constexpr CarNameRow kCarNames[] = {
    {1, kDefault, "ALLNEW PRIDE"},
    {2, kDefault, "RAY"},
    {3, kDefault, "I30"},
    {4, kDefault, " SANTAFE DM "},
    {4, 1, " 맥스크루즈"},
    {5, kDefault, " YFSONATA 2013 "},
    {5, 1, " LFSONATA_NoBT"},
    {5, 2, " AVANTE AD NoBT"},
    {6, kDefault, "NEW SORENTO R"},
    {7, kDefault, " K3 "},
    {7, 1, " THE NEW MORNING"},
    {7, 2, " 뉴 K5 NoBT 2015"},
    {8, kDefault, "TUCSONIX_3G"},
    {9, kDefault, " AVANTE 2013/2014 "},
    {9, 1, " LF SONATA_BT"},
    {9, 2, " YF SONATA2014_BT"},
    {9, 3, " 산타페 The Prime"},
    {9, 4, " 산타페 맥스크루즈"},
    {10, kDefault, " AVANTE 2013/2014 "},
    {10, 1, " LF SONATA_BT"},
    {10, 2, " YF SONATA2014_BT"},
    {10, 3, " 산타페 The Prime"},
    {11, kDefault, "ALL NEW CARENS"},
    {12, kDefault, "ALLNEW PRIDE"},
    {13, kDefault, " K5_BT 3G "},
    {13, 1, " K5_NoBT  3G"},
    {14, kDefault, "SPORTAGE_SMART_3G"},
    {15, kDefault, "ALL_NEW_CARNIVAL"},
    {16, kDefault, "ALL_NEW_SORENTO"},
    {19, kDefault, "ALL_NEW_TUCSON"},
    {20, kDefault, "YFSONATA 2013 BT"},
    {21, kDefault, " 액센트2015 "},
    {21, 1, " AVANTE AD BT"},
    {21, 2, " i40"},
    {21, 4, " AVANTE AD NoBT"},
    {22, kDefault, " 올 뉴 K5 NoBT 2015 3G "},
    {22, 1, " 올뉴쏘울  3G"},
    {22, 2, " 올 뉴 K5 BT 2015 3G"},
    {22, 3, " 더 뉴 모닝 2015 3G"},
    {22, 4, " 스포티지 QL 3G BT"},
    {22, 5, " 그랜드 스타렉스 2016 3G"},
    {22, 6, " 스포티지 QL 3G NoBT"},
    {23, kDefault, "레이 컴팩트"},
    {24, kDefault, "모닝 컴팩트"},
    {25, kDefault, "스타렉스 컴팩트"},
    {26, kDefault, "모닝 2017 BT"},
    {26, 1, "모닝 2017 NoBT"},
    {27, kDefault, "현대 그랜드 스타렉스 2016 NoBT"},
    {28, kDefault, "더 뉴카렌스 2017"},
    {28, 0, "더 뉴카렌스 2017 BT"},
    {28, 1, "더 뉴카렌스 2017 NoBT"},
    {29, kDefault, "모닝 2017 NoBT"},
    {30, kDefault, "기아 더 뉴 레이 2018 NoBT"},
    {31, kDefault, "SONATA_2012"},
    {32, kDefault, "K5_2012"},
    {33, kDefault, "K7_2012"},
    {34, kDefault, "TUCSON_2012"},
    {35, kDefault, "ROTZE_INOVATION 2G"},
    {36, kDefault, "MORNING_2G"},
    {37, kDefault, "AVANTE_MD_2G"},
    {38, kDefault, "GRAND_CARNIVAL_2G"},
    {39, kDefault, "I30_2G"},
    {40, kDefault, "SPORTAGE_R 2G"},
    {41, kDefault, "SORENTOR_2011_2G"},
    {42, kDefault, "I40_2G"},
    {43, kDefault, "ACCENT_2G"},
    {44, kDefault, "SORENTOR_2012_2G"},
    {45, kDefault, "SANTAFE_CM_2G"},
    {46, kDefault, "SOUL_2G"},
    {47, kDefault, "RAY_2G"},
    {48, kDefault, "PORTER2 _2G"},
    {49, kDefault, "STAREX2013_2G"},
    {60, kDefault, "렉스턴스포츠"},
    {61, kDefault, "더 뉴 K5 2018"},
    {62, kDefault, "스토닉"},
    {63, kDefault, "더 뉴 레이 BT"},
    {64, kDefault, "I30 BT"},
    {65, kDefault, "New Audio"},
    {65, 0, "스포티지 더 볼드"},
    {65, 1, "더 뉴 아반테 2018"},
    {65, 2, "레이 컴팩트 2020"},
    {66, kDefault, "더 뉴 K3 2018"},
    {67, kDefault, "쏘나타 2019"},
    {68, kDefault, "레이 2020"},
    {70, kDefault, "쉐보레"},
};

}  // namespace

std::string CarName(int carType, int carYear) {
    const char* name = "New Audio";
    for (const CarNameRow& row : kCarNames) {
        if (row.type != carType) continue;
        if (row.year == carYear) return row.name;
        if (row.year == kDefault) name = row.name;
    }
    return name;
}

std::string CarDisplayName(int carType, int carYear) {
    std::string name = CarName(carType, carYear);
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    for (char c : name)
        if (!HasGlyph(c)) return "CAR " + std::to_string(carType);
    return name;
}

}  // namespace mcusim
