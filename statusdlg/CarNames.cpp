#include "statusdlg/CarNames.h"

#include "platform/Text.h"

namespace statusdlg {

namespace {

// Names are kept as 8-bit text (UTF-8 on this build) and widened when asked for.
struct CarYearName {
    int32_t nYear = 0;
    const char* pszName = nullptr;  // null ends a row's variants
};

struct CarNameRow {
    int32_t nCode;
    const char* pszDefault;   // for every year without a variant of its own
    CarYearName variants[6];  // unused slots stay empty
};

// Code, default name, model-year variants. Codes without a row give kAnyOtherCarName.
// clang-format off
constexpr CarNameRow kCarNames[] = {
    {1, "ALLNEW PRIDE", {}},
    {2, "RAY", {}},
    {3, "I30", {}},
    {4, " SANTAFE DM ", {{1, " 맥스크루즈"}}},
    {5, " YFSONATA 2013 ", {{1, " LFSONATA_NoBT"}, {2, " AVANTE AD NoBT"}}},
    {6, "NEW SORENTO R", {}},
    {7, " K3 ", {{1, " THE NEW MORNING"}, {2, " 뉴 K5 NoBT 2015"}}},
    {8, "TUCSONIX_3G", {}},
    {9, " AVANTE 2013/2014 ", {{1, " LF SONATA_BT"}, {2, " YF SONATA2014_BT"}, {3, " 산타페 The Prime"}, {4, " 산타페 맥스크루즈"}}},
    {10, " AVANTE 2013/2014 ", {{1, " LF SONATA_BT"}, {2, " YF SONATA2014_BT"}, {3, " 산타페 The Prime"}}},
    {11, "ALL NEW CARENS", {}},
    {12, "ALLNEW PRIDE", {}},
    {13, " K5_BT 3G ", {{1, " K5_NoBT  3G"}}},
    {14, "SPORTAGE_SMART_3G", {}},
    {15, "ALL_NEW_CARNIVAL", {}},
    {16, "ALL_NEW_SORENTO", {}},
    {19, "ALL_NEW_TUCSON", {}},
    {20, "YFSONATA 2013 BT", {}},
    {21, " 액센트2015 ", {{1, " AVANTE AD BT"}, {2, " i40"}, {4, " AVANTE AD NoBT"}}},
    {22, " 올 뉴 K5 NoBT 2015 3G ", {{1, " 올뉴쏘울  3G"}, {2, " 올 뉴 K5 BT 2015 3G"}, {3, " 더 뉴 모닝 2015 3G"}, {4, " 스포티지 QL 3G BT"}, {5, " 그랜드 스타렉스 2016 3G"}, {6, " 스포티지 QL 3G NoBT"}}},
    {23, "레이 컴팩트", {}},
    {24, "모닝 컴팩트", {}},
    {25, "스타렉스 컴팩트", {}},
    {26, "모닝 2017 BT", {{1, "모닝 2017 NoBT"}}},
    {27, "현대 그랜드 스타렉스 2016 NoBT", {}},
    {28, "더 뉴카렌스 2017", {{0, "더 뉴카렌스 2017 BT"}, {1, "더 뉴카렌스 2017 NoBT"}}},
    {29, "모닝 2017 NoBT", {}},
    {30, "기아 더 뉴 레이 2018 NoBT", {}},
    {31, "SONATA_2012", {}},
    {32, "K5_2012", {}},
    {33, "K7_2012", {}},
    {34, "TUCSON_2012", {}},
    {35, "ROTZE_INOVATION 2G", {}},
    {36, "MORNING_2G", {}},
    {37, "AVANTE_MD_2G", {}},
    {38, "GRAND_CARNIVAL_2G", {}},
    {39, "I30_2G", {}},
    {40, "SPORTAGE_R 2G", {}},
    {41, "SORENTOR_2011_2G", {}},
    {42, "I40_2G", {}},
    {43, "ACCENT_2G", {}},
    {44, "SORENTOR_2012_2G", {}},
    {45, "SANTAFE_CM_2G", {}},
    {46, "SOUL_2G", {}},
    {47, "RAY_2G", {}},
    {48, "PORTER2 _2G", {}},
    {49, "STAREX2013_2G", {}},
    {60, "렉스턴스포츠", {}},
    {61, "더 뉴 K5 2018", {}},
    {62, "스토닉", {}},
    {63, "더 뉴 레이 BT", {}},
    {64, "I30 BT", {}},
    {65, "New Audio", {{0, "스포티지 더 볼드"}, {1, "더 뉴 아반테 2018"}, {2, "레이 컴팩트 2020"}}},
    {66, "더 뉴 K3 2018", {}},
    {67, "쏘나타 2019", {}},
    {68, "레이 2020", {}},
    {70, "쉐보레", {}},
};
// clang-format on

const char* FindCarName(int32_t carType, int32_t carYear) {
    for (const CarNameRow& row : kCarNames) {
        if (row.nCode != carType) continue;
        for (const CarYearName& v : row.variants) {
            if (!v.pszName) break;
            if (v.nYear == carYear) return v.pszName;
        }
        return row.pszDefault;
    }
    return kAnyOtherCarName;
}

}  // namespace

plat::WString CarTypeName(int32_t carType, int32_t carYear) {
    return plat::FromUtf8(FindCarName(carType, carYear));
}

}  // namespace statusdlg
