// The message vocabulary: every name registered once into its own number, the numbers other
// processes get for the same names, and the row numbers the rest of the program uses.
#include <gtest/gtest.h>

#include <set>

#include "headunit/MessageVocabulary.h"
#include "platform/Window.h"

namespace {

using namespace headunit;

TEST(VocabularyTest, RegistersEveryNameOnceIntoDistinctNumbers) {
    ASSERT_TRUE(RegisterMessageVocabulary());
    ASSERT_EQ(MessageNames().size(), size_t(kMessageNameCount));
    std::set<plat::UINT> numbers;
    for (int n = 1; n <= kMessageNameCount; ++n) {
        const plat::UINT number = RegisteredMessage(n);
        EXPECT_NE(number, 0u) << n;
        // The number the window system gives anyone who registers the same name.
        EXPECT_EQ(number, plat::RegisterWindowMessage(MessageNameText(n))) << n;
        numbers.insert(number);
    }
    EXPECT_EQ(numbers.size(), size_t(kMessageNameCount));

    // A second registration changes nothing.
    const plat::UINT popup = RegisteredMessage(kTripPopup);
    EXPECT_TRUE(RegisterMessageVocabulary());
    EXPECT_EQ(RegisteredMessage(kTripPopup), popup);
}

TEST(VocabularyTest, RowNumbersNameTheirMessages) {
    // The rows the trip window sends or handles, and the two names whose odd spelling the
    // head unit relies on.
    const struct {
        MessageName row;
        plat::WStringView name;
    } kCases[] = {
        {kStartTripWindow5, u"WM_START_TRIP_WINDOW/2B0E898A-713D-4748-9243-63CA40EA3B0A"},
        {kHideTripWindow5, u"WM_HIDE_TRIP_WINDOW/2B0E898A-713D-4748-9243-63CA40EA3B0A"},
        {kEndTripWindow5, u"WM_END_TRIP_WINDOW/2B0E898A-713D-4748-9243-63CA40EA3B0A"},
        {kTripMsg5, u"WM_TRIP_MSG/2B0E898A-713D-4748-9243-63CA40EA3B0A"},
        {kDicKeyPressed5, u"WM_DIC_KEY_PRESSED/2B0E898A-713D-4748-9243-63CA40EA3B0A"},
        {kStartTripWindow6, u"WM_START_TRIP_WINDOW/6E1A2913-69CF-455F-B3CE-E03C14DDE39B"},
        {kHideTripWindow6, u"WM_HIDE_TRIP_WINDOW/6E1A2913-69CF-455F-B3CE-E03C14DDE39B"},
        {kEndTripWindow6, u"WM_END_TRIP_WINDOW/6E1A2913-69CF-455F-B3CE-E03C14DDE39B"},
        {kTripMsg6, u"WM_TRIP_MSG/6E1A2913-69CF-455F-B3CE-E03C14DDE39B"},
        {kDicKeyPressed6, u"WM_DIC_KEY_PRESSED/6E1A2913-69CF-455F-B3CE-E03C14DDE39B"},
        {kTaillightStatus6, u"WM_TAILLIGHT_STATUS/6E1A2913-69CF-455F-B3CE-E03C14DDE39BB"},
        {kShTripShow, u"WM_SH_TRIPSHOW"},
        {kTripPopup, u"WM_TRIP_POPUP"},
        {kTripSpkOnOff, u"WM_TRIP_SPKONOFF"},
        {kTripLcdOnOff, u"WM_TRIP_LCDONOFF"},
        {kTripAuxOnOff, u"WM_TRIP_AUXONOFF"},
        {kHrVolUp, u"TRIP_HR_VOLUP"},
        {kHrVolDown, u"TRIP_HR_VOLDOWN"},
        {kHrSeekUp, u"TRIP_HR_SEEKUP"},
        {kHrSeekDown, u"TRIP_HR_SEEKDOWN"},
        {kHrMute, u"TRIP_HR_MUTE"},
        {kHrMbdAdoAuxKey, u"TRIP_HR_MBD_ADOAUXKEY"},
        {kVdoTripModeChage, u"WM_VDO_TRIP_MODE_CHAGE"},
        {kStartTripWindow, u"WM_START_TRIP_WINDOW"},
        {kHideTripWindow, u"WM_HIDE_TRIP_WINDOW"},
        {kEndTripWindow, u"WM_END_TRIP_WINDOW"},
        {kTripMsg, u"WM_TRIP_MSG"},
        {kDicKeyPressed, u"WM_DIC_KEY_PRESSED"},
        {kTripMsgBroadcast, u"TRIP_MSG_BROADCAST"},
    };
    for (const auto& c : kCases) EXPECT_TRUE(MessageNameText(c.row) == c.name) << int(c.row);
}

TEST(VocabularyTest, RowsOutsideTheTableHaveNoNameAndNoNumber) {
    ASSERT_TRUE(RegisterMessageVocabulary());
    for (int row : {-1, 0, kMessageNameCount + 1, 1000}) {
        EXPECT_TRUE(MessageNameText(row).empty()) << row;
        EXPECT_EQ(RegisteredMessage(row), 0u) << row;
    }
}

TEST(VocabularyTest, FixedNumbersExistForSeriesZeroToTwoOnly) {
    ASSERT_NE(FindFixedSeriesMessages(0), nullptr);
    EXPECT_EQ(FindFixedSeriesMessages(0)->nRequest, 1527u);
    ASSERT_NE(FindFixedSeriesMessages(2), nullptr);
    EXPECT_EQ(FindFixedSeriesMessages(2)->nEnded, 0u);  // series 2 has no ended message
    for (int series : {-1, 3, 7, 9}) EXPECT_EQ(FindFixedSeriesMessages(series), nullptr);
}

}  // namespace
