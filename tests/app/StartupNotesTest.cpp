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
    struct Case {
        const char* name;
        bool bFound;
        int nResType, nReset;
        std::optional<ScreenSize> given;
        const char* firstNote;  // nullptr: no note
        size_t nNotes;
    } cases[] = {
        {"installed unit, size from the file", true, 1, 1, std::nullopt, nullptr, 0},
        {"installed unit, matching size", true, 1, 1, ScreenSize{1024, 600}, nullptr, 0},
        {"size against RES_TYPE", true, 1, 1, ScreenSize{800, 480},
         "--screen-size 800x480 does not match RES_TYPE=1", 1},
        {"RES_TYPE 2 is 800 x 480", true, 2, 1, ScreenSize{1024, 600},
         "--screen-size 1024x600 does not match RES_TYPE=2", 1},
        {"RESET 0", true, 0, 0, std::nullopt, "RESET=0 in", 1},
        {"no file", false, 0, 0, std::nullopt, "no settings file", 1},
        {"no file and a size against it", false, 0, 0, ScreenSize{1024, 600}, "--screen-size", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto notes =
            trip::StartupNotes({c.bFound, c.nResType, c.nReset, "D/Q9info.txt"}, c.given);
        ASSERT_EQ(notes.size(), c.nNotes);
        if (c.firstNote) {
            EXPECT_EQ(notes[0].rfind(c.firstNote, 0), 0u) << notes[0];
        }
        for (const std::string& note : notes)
            EXPECT_NE(note.find("D/Q9info.txt"), std::string::npos);
    }
}

}  // namespace
