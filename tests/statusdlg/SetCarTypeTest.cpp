// The status dialog: the car name table, the texts and controls of each state, the progress
// bar and the "Close" button.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/Window.h"
#include "statusdlg/CarNames.h"
#include "statusdlg/SetCarType.h"
#include "statusdlg/SetCarTypeTemplate.h"

using namespace plat;
using namespace statusdlg;

namespace {

struct NameCase {
    int32_t nType;
    int32_t nYear;
    const char16_t* pszExpected;
};

std::string Describe(const NameCase& c) {
    return "type " + std::to_string(c.nType) + " year " + std::to_string(c.nYear);
}

// Every row with its default name (at a year without a variant) and every variant.
const NameCase kEveryRow[] = {
    {1, 0, u"ALLNEW PRIDE"},
    {2, 0, u"RAY"},
    {3, 0, u"I30"},
    {4, 0, u" SANTAFE DM "},
    {4, 1, u" 맥스크루즈"},
    {5, 0, u" YFSONATA 2013 "},
    {5, 1, u" LFSONATA_NoBT"},
    {5, 2, u" AVANTE AD NoBT"},
    {6, 0, u"NEW SORENTO R"},
    {7, 0, u" K3 "},
    {7, 1, u" THE NEW MORNING"},
    {7, 2, u" 뉴 K5 NoBT 2015"},
    {8, 0, u"TUCSONIX_3G"},
    {9, 0, u" AVANTE 2013/2014 "},
    {9, 1, u" LF SONATA_BT"},
    {9, 2, u" YF SONATA2014_BT"},
    {9, 3, u" 산타페 The Prime"},
    {9, 4, u" 산타페 맥스크루즈"},
    {10, 0, u" AVANTE 2013/2014 "},
    {10, 1, u" LF SONATA_BT"},
    {10, 2, u" YF SONATA2014_BT"},
    {10, 3, u" 산타페 The Prime"},
    {11, 0, u"ALL NEW CARENS"},
    {12, 0, u"ALLNEW PRIDE"},
    {13, 0, u" K5_BT 3G "},
    {13, 1, u" K5_NoBT  3G"},
    {14, 0, u"SPORTAGE_SMART_3G"},
    {15, 0, u"ALL_NEW_CARNIVAL"},
    {16, 0, u"ALL_NEW_SORENTO"},
    {19, 0, u"ALL_NEW_TUCSON"},
    {20, 0, u"YFSONATA 2013 BT"},
    {21, 0, u" 액센트2015 "},
    {21, 1, u" AVANTE AD BT"},
    {21, 2, u" i40"},
    {21, 4, u" AVANTE AD NoBT"},
    {22, 0, u" 올 뉴 K5 NoBT 2015 3G "},
    {22, 1, u" 올뉴쏘울  3G"},
    {22, 2, u" 올 뉴 K5 BT 2015 3G"},
    {22, 3, u" 더 뉴 모닝 2015 3G"},
    {22, 4, u" 스포티지 QL 3G BT"},
    {22, 5, u" 그랜드 스타렉스 2016 3G"},
    {22, 6, u" 스포티지 QL 3G NoBT"},
    {23, 0, u"레이 컴팩트"},
    {24, 0, u"모닝 컴팩트"},
    {25, 0, u"스타렉스 컴팩트"},
    {26, 0, u"모닝 2017 BT"},
    {26, 1, u"모닝 2017 NoBT"},
    {27, 0, u"현대 그랜드 스타렉스 2016 NoBT"},
    {28, 9, u"더 뉴카렌스 2017"},
    {28, 0, u"더 뉴카렌스 2017 BT"},
    {28, 1, u"더 뉴카렌스 2017 NoBT"},
    {29, 0, u"모닝 2017 NoBT"},
    {30, 0, u"기아 더 뉴 레이 2018 NoBT"},
    {31, 0, u"SONATA_2012"},
    {32, 0, u"K5_2012"},
    {33, 0, u"K7_2012"},
    {34, 0, u"TUCSON_2012"},
    {35, 0, u"ROTZE_INOVATION 2G"},
    {36, 0, u"MORNING_2G"},
    {37, 0, u"AVANTE_MD_2G"},
    {38, 0, u"GRAND_CARNIVAL_2G"},
    {39, 0, u"I30_2G"},
    {40, 0, u"SPORTAGE_R 2G"},
    {41, 0, u"SORENTOR_2011_2G"},
    {42, 0, u"I40_2G"},
    {43, 0, u"ACCENT_2G"},
    {44, 0, u"SORENTOR_2012_2G"},
    {45, 0, u"SANTAFE_CM_2G"},
    {46, 0, u"SOUL_2G"},
    {47, 0, u"RAY_2G"},
    {48, 0, u"PORTER2 _2G"},
    {49, 0, u"STAREX2013_2G"},
    {60, 0, u"렉스턴스포츠"},
    {61, 0, u"더 뉴 K5 2018"},
    {62, 0, u"스토닉"},
    {63, 0, u"더 뉴 레이 BT"},
    {64, 0, u"I30 BT"},
    {65, 9, u"New Audio"},
    {65, 0, u"스포티지 더 볼드"},
    {65, 1, u"더 뉴 아반테 2018"},
    {65, 2, u"레이 컴팩트 2020"},
    {66, 0, u"더 뉴 K3 2018"},
    {67, 0, u"쏘나타 2019"},
    {68, 0, u"레이 2020"},
    {70, 0, u"쉐보레"},
};

TEST(CarTypeNameTest, EveryRowAndEveryVariant) {
    for (const NameCase& c : kEveryRow)
        EXPECT_EQ(CarTypeName(c.nType, c.nYear), WString(c.pszExpected)) << Describe(c);
}

// Years between, beyond and below the listed variants take the default; codes without a row,
// whatever the year, take the "any other" name.
const NameCase kOutsideTheTable[] = {
    {4, 2, u" SANTAFE DM "},
    {4, -1, u" SANTAFE DM "},
    {9, 5, u" AVANTE 2013/2014 "},
    {10, 4, u" AVANTE 2013/2014 "},  // code 9 has a year 4, code 10 does not
    {13, 2, u" K5_BT 3G "},
    {21, 3, u" 액센트2015 "},  // the gap between years 2 and 4
    {22, 7, u" 올 뉴 K5 NoBT 2015 3G "},
    {22, INT_MAX, u" 올 뉴 K5 NoBT 2015 3G "},
    {26, 2, u"모닝 2017 BT"},
    {28, 2, u"더 뉴카렌스 2017"},
    {28, -1, u"더 뉴카렌스 2017"},
    {65, 3, u"New Audio"},
    {65, 5, u"New Audio"},
    {65, -1, u"New Audio"},
    {1, 1, u"ALLNEW PRIDE"},  // a row without variants ignores the year
    {70, INT_MIN, u"쉐보레"},
    {0, 0, u"New Audio"},
    {17, 0, u"New Audio"},
    {18, 1, u"New Audio"},
    {50, 0, u"New Audio"},
    {55, 2, u"New Audio"},
    {59, 0, u"New Audio"},
    {69, 0, u"New Audio"},
    {71, 0, u"New Audio"},
    {1000, 1, u"New Audio"},
    {-1, 0, u"New Audio"},
    {-22, 1, u"New Audio"},
    {INT_MAX, 0, u"New Audio"},
    {INT_MIN, 1, u"New Audio"},
};

TEST(CarTypeNameTest, YearsAndCodesOutsideTheTable) {
    for (const NameCase& c : kOutsideTheTable)
        EXPECT_EQ(CarTypeName(c.nType, c.nYear), WString(c.pszExpected)) << Describe(c);
}

class FakeOwner : public ISetCarTypeOwner {
public:
    int32_t SelectedFirmwareVersion() const override { return m_nVersion; }
    int32_t m_nVersion = 0;
};

class SetCarTypeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dlg.CreateModeless(Hwnd{}));
        m_dlg.SetOwner(&m_owner);
    }
    Hwnd Wnd() const { return m_dlg.GetSafeHwnd(); }
    Control& Item(int id) { return *m_dlg.GetDlgItem(id); }
    const WString& Text() { return Item(kIdMessageText).Text(); }
    bool ProgressShown() { return Item(kIdProgress).IsVisible(); }
    bool CloseShown() { return Item(kIdClose).IsVisible(); }
    // A tap in the middle of the "Close" button, in the dialog's own pixels (its units follow
    // the template's font).
    void TapClose() {
        const Rect r = m_dlg.DluToPixels(Item(kIdClose).GetRect());
        PostMessage(Wnd(), WM_LBUTTONUP, 0,
                    MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        PumpMessages();
    }

    FakeOwner m_owner;
    CSetCarType m_dlg;
};

TEST_F(SetCarTypeTest, StartsHiddenWithTheTemplateText) {
    EXPECT_FALSE(IsWindowVisible(Wnd()));
    EXPECT_EQ(m_dlg.m_nShownCarType, -1);
    EXPECT_EQ(m_dlg.m_nShownCarYear, 0);
    EXPECT_TRUE(m_dlg.m_strMessage.empty());
    EXPECT_EQ(Text(), u"CARTYPE이 다시 설정 되었습니다.");
    EXPECT_FALSE(ProgressShown());
    EXPECT_TRUE(CloseShown());
}

struct StateCase {
    const char* pszName;
    int nBefore;  // state shown first (0: none), to see what a state leaves unchanged
    int32_t nType, nYear;
    const char16_t* pszMessage;  // m_strMessage
    int nState;
    const char16_t* pszText;
    bool bProgress, bClose;
};

const StateCase kStates[] = {
    {"set, name without blanks", 0, 28, 0, u"", 1,
     u" 더 뉴카렌스 2017 BT (28)로 설정 되었습니다.\n재부팅해 주십시오.", false, true},
    {"set, variant name", 0, 4, 1, u"", 1,
     u"  맥스크루즈 (4)로 설정 되었습니다.\n재부팅해 주십시오.", false, true},
    {"set, default of a code with variants", 0, 4, 2, u"", 1,
     u"  SANTAFE DM  (4)로 설정 되었습니다.\n재부팅해 주십시오.", false, true},
    {"set, code without a row", 0, 99, 0, u"", 1,
     u" New Audio (99)로 설정 되었습니다.\n재부팅해 주십시오.", false, true},
    {"set after installing brings Close back", 2, 70, 0, u"", 1,
     u" 쉐보레 (70)로 설정 되었습니다.\n재부팅해 주십시오.", false, true},
    {"installing", 0, 13, 1, u"", 2,
     u"  K5_NoBT  3G (2A)를 설치중입니다.\n설치가 끝나면 재부팅 메시지가 나옵니다.\n잠시만 "
     u"기다려 주십시오",
     true, false},
    {"message keeps Close shown", 1, 1, 0, u"USB 드라이버가 제거 되었습니다.\n재부팅해 주십시오", 3,
     u"USB 드라이버가 제거 되었습니다.\n재부팅해 주십시오", false, true},
    {"message keeps Close hidden", 2, 1, 0, u"USB 드라이버가 설정되었습니다(포트=9)", 3,
     u"USB 드라이버가 설정되었습니다(포트=9)", false, false},
    {"wrong firmware after installing", 2, 1, 0, u"", 5,
     u"현재 트립과 트립 펌웨어가 다릅니다.\n 트립다운로더에서 올바른 제품을 선택해 주세요. \n",
     false, true},
};

TEST_F(SetCarTypeTest, EachStateSetsItsTextAndControlsAndCoversTheScreen) {
    m_owner.m_nVersion = 0x2A;
    for (const StateCase& c : kStates) {
        SCOPED_TRACE(c.pszName);
        ShowWindow(Wnd(), SW_HIDE);
        if (c.nBefore) {
            ASSERT_TRUE(m_dlg.ShowState(c.nBefore));
        }
        m_dlg.m_nShownCarType = c.nType;
        m_dlg.m_nShownCarYear = c.nYear;
        m_dlg.m_strMessage = c.pszMessage;
        ASSERT_TRUE(m_dlg.ShowState(c.nState));
        EXPECT_EQ(ToUtf8(Text()), ToUtf8(c.pszText));
        EXPECT_EQ(ProgressShown(), c.bProgress);
        EXPECT_EQ(CloseShown(), c.bClose);
        EXPECT_TRUE(IsWindowVisible(Wnd()));
        EXPECT_TRUE(IsTopMost(Wnd()));
        EXPECT_EQ(GetWindowRect(Wnd()), (Rect{0, 0, 1024, 600}));
    }
}

// A failed installation ends in its message with "Close" shown, also after the installing
// view hid it.
TEST_F(SetCarTypeTest, AFailureViewShowsItsMessageAndClose) {
    m_dlg.m_nShownCarType = 13;
    ASSERT_TRUE(m_dlg.ShowState(2));
    ASSERT_FALSE(CloseShown());
    ShowWindow(Wnd(), SW_HIDE);
    m_dlg.ShowFailure(u"펌웨어를 설치하지 못했습니다.\n재부팅해 주십시오.");
    EXPECT_EQ(ToUtf8(Text()), "펌웨어를 설치하지 못했습니다.\n재부팅해 주십시오.");
    EXPECT_TRUE(CloseShown());
    EXPECT_FALSE(ProgressShown());
    EXPECT_TRUE(IsWindowVisible(Wnd()));
}

TEST_F(SetCarTypeTest, UnknownStatesChangeNothing) {
    m_dlg.m_nShownCarType = 2;
    ASSERT_TRUE(m_dlg.ShowState(1));
    const WString before = Text();
    ShowWindow(Wnd(), SW_HIDE);
    for (int state : {0, 4, 6, -1, 1000}) {
        EXPECT_FALSE(m_dlg.ShowState(state)) << state;
        EXPECT_EQ(Text(), before) << state;
        EXPECT_FALSE(IsWindowVisible(Wnd())) << state;
        EXPECT_TRUE(CloseShown()) << state;
    }
}

TEST_F(SetCarTypeTest, InstallingShowsTheVersionInUpperCaseHexAndRestartsTheBar) {
    m_dlg.m_nShownCarType = 3;
    m_dlg.SetProgress(700, 1000);
    m_owner.m_nVersion = 0x1BF;
    ASSERT_TRUE(m_dlg.ShowState(2));
    EXPECT_EQ(Text().substr(0, 12), u" I30 (1BF)를 ");
    EXPECT_EQ(Item(kIdProgress).RangeLow(), 0);
    EXPECT_EQ(Item(kIdProgress).RangeHigh(), 100);
    EXPECT_EQ(Item(kIdProgress).Pos(), 0);
}

TEST(SetCarTypeOwnerless, InstallingWithoutAnOwnerShowsVersionZero) {
    CSetCarType dlg;
    ASSERT_TRUE(dlg.CreateModeless(Hwnd{}));
    dlg.m_nShownCarType = 3;
    ASSERT_TRUE(dlg.ShowState(2));
    EXPECT_EQ(dlg.GetDlgItem(kIdMessageText)->Text().substr(0, 10), u" I30 (0)를 ");
}

struct ProgressCase {
    int nDone, nTotal;
    int nHigh, nPos;  // range 0 .. nHigh afterwards
};

// Starting from range 0 .. 200 at position 50.
const ProgressCase kProgress[] = {
    {5, 9, 200, 50},  // totals below 10 leave the bar
    {0, 0, 200, 50},
    {3, -5, 200, 50},
    {0, 10, 10, 0},  // 10 is enough
    {0, 12000, 12000, 0},
    {6000, 12000, 12000, 6000},
    {12000, 12000, 12000, 12000},
    {70000, 70000, 70000, 70000},  // no 16-bit wrap of a large total
    {15, 12, 12, 12},              // kept inside the range
    {-3, 12, 12, 0},
};

TEST_F(SetCarTypeTest, SetProgressFollowsTotalsOfTenAndMore) {
    for (const ProgressCase& c : kProgress) {
        SCOPED_TRACE(std::to_string(c.nDone) + " of " + std::to_string(c.nTotal));
        m_dlg.SetProgress(50, 200);
        m_dlg.SetProgress(c.nDone, c.nTotal);
        EXPECT_EQ(Item(kIdProgress).RangeLow(), 0);
        EXPECT_EQ(Item(kIdProgress).RangeHigh(), c.nHigh);
        EXPECT_EQ(Item(kIdProgress).Pos(), c.nPos);
    }
}

TEST_F(SetCarTypeTest, CloseHidesTheDialog) {
    for (int state : {1, 3, 5}) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(m_dlg.ShowState(state));
        ASSERT_TRUE(IsWindowVisible(Wnd()));
        TapClose();
        EXPECT_FALSE(IsWindowVisible(Wnd()));
        EXPECT_EQ(GetWindowRect(Wnd()).Width(), 0);
        EXPECT_EQ(GetWindowRect(Wnd()).Height(), 0);
    }
}

TEST_F(SetCarTypeTest, InstallingTextCannotBeClosed) {
    ASSERT_TRUE(m_dlg.ShowState(2));
    TapClose();
    EXPECT_TRUE(IsWindowVisible(Wnd()));
    // A later state brings "Close" back, and it works again.
    ASSERT_TRUE(m_dlg.ShowState(1));
    TapClose();
    EXPECT_FALSE(IsWindowVisible(Wnd()));
}

}  // namespace

// The template's 20-point font lays the dialog out and writes its texts: a line of 20 points
// (27 pixels at 96 dots per inch) fits the "Close" button and two lines the message, and the
// dialog is more than twice the size the 13-pixel system font would give.
TEST_F(SetCarTypeTest, LayoutAndTextFollowTheTemplateFont) {
    const TextMetrics font = m_dlg.TemplateFont().Metrics();
    EXPECT_GE(font.height, 27);
    const Rect close = m_dlg.DluToPixels(Item(kIdClose).GetRect());
    EXPECT_GE(close.Height(), font.height);
    EXPECT_GE(close.Width(), m_dlg.TemplateFont().TextWidth(u"Close"));
    EXPECT_GE(m_dlg.DluToPixels(Item(kIdMessageText).GetRect()).Height(), 2 * font.height);
    const Rect whole = GetWindowRect(Wnd());
    EXPECT_GT(whole.Width(), 2 * 221 * 6 / 4);
    EXPECT_GT(whole.Height(), 2 * 102 * 13 / 8);
}
