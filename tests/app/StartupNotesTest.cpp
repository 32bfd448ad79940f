// The start-up notes about the settings file: which one a combination of the file, RESET,
// RES_TYPE and --screen-size gives, and the screen size RES_TYPE asks for.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/StartupNotes.h"

namespace {

using trip::ScreenSize;

TEST(StartupNotes, ScreenSizeOfResType) {
    EXPECT_EQ(trip::ScreenSizeForResType(1), (ScreenSize{1024, 600}));
    for (int n : {0, 2, -1, 100}) EXPECT_EQ(trip::ScreenSizeForResType(n), (ScreenSize{800, 480}));
}

TEST(StartupNotes, WhatEachStartIsTold) {
    using headunit::ConfigFileState;
    constexpr ConfigFileState kLoaded = ConfigFileState::kLoaded;
    struct Case {
        const char* name;
        ConfigFileState state;
        int nResType, nReset;
        bool bApply;
        std::optional<ScreenSize> given;
        const char* firstNote;  // nullptr: no note
        size_t nNotes;
    } cases[] = {
        {"installed unit, size from the file", kLoaded, 1, 1, false, std::nullopt, nullptr, 0},
        {"installed unit, matching size", kLoaded, 1, 1, false, ScreenSize{1024, 600}, nullptr, 0},
        {"size against RES_TYPE", kLoaded, 1, 1, false, ScreenSize{800, 480},
         "--screen-size 800x480 does not match RES_TYPE=1", 1},
        {"RES_TYPE 2 is 800 x 480", kLoaded, 2, 1, false, ScreenSize{1024, 600},
         "--screen-size 1024x600 does not match RES_TYPE=2", 1},
        {"RESET 0", kLoaded, 0, 0, false, std::nullopt, "RESET=0 in", 1},
        {"RESET 2 applies the car type", kLoaded, 0, 0, true, std::nullopt, "RESET=2 in", 1},
        {"no file", ConfigFileState::kMissing, 0, 0, false, std::nullopt, "no settings file", 1},
        {"no file and a size against it", ConfigFileState::kMissing, 0, 0, false,
         ScreenSize{1024, 600}, "--screen-size", 2},
        {"damaged file", ConfigFileState::kDamaged, 0, 1, false, std::nullopt, "D/Q9info.txt gives",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto notes =
            trip::StartupNotes({c.state, c.nResType, c.nReset, c.bApply, "D/Q9info.txt"}, c.given);
        ASSERT_EQ(notes.size(), c.nNotes);
        if (c.firstNote) {
            EXPECT_EQ(notes[0].rfind(c.firstNote, 0), 0u) << notes[0];
        }
        for (const std::string& note : notes) {
            EXPECT_NE(note.find("D/Q9info.txt"), std::string::npos);
            // Only a start that installs says so; none says both.
            const bool installs = note.find("installs the MCU firmware") != std::string::npos;
            const bool doesNot = note.find("installs no MCU firmware") != std::string::npos;
            EXPECT_FALSE(installs && doesNot) << note;
            if (c.state == ConfigFileState::kDamaged || c.bApply) {
                EXPECT_FALSE(installs) << note;
            }
        }
    }
}

}  // namespace
