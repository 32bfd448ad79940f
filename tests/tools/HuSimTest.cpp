// The simulated head unit's own parts: which profiles it can tell the trip program and how it
// writes them into the device root, its request forms by series, and its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "husim/Finger.h"
#include "husim/Profile.h"
#include "husim/Requests.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "support/ChildProcess.h"
#include "support/TempDeviceRoot.h"

namespace {

using husim::Detection;
using husim::Profile;

TEST(HuSimProfile, WhatSettingsAndTheRegistryCanTell) {
    struct Case {
        Profile profile;
        bool ok;
        int productType;
    };
    const Case cases[] = {
        {{2, 1, 7, Detection::kSettings}, true, 271},
        {{0, 0, 0, Detection::kSettings}, false, 0},  // 0 means: look at the registry
        {{0, 0, 0, Detection::kRegistry}, true, 0},
        {{2, 3, 0, Detection::kRegistry}, true, 0},
        {{2, 4, 0, Detection::kRegistry}, false, 0},  // no marker names model 4
        {{1, 0, 5, Detection::kRegistry}, false, 0},  // nor a series
        {{5, 0, 0, Detection::kRegistry}, false, 0},  // nor vendor 5
        {{8, 0, 0, Detection::kSettings}, false, 800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(husim::CheckProfile(c.profile).empty(), c.ok)
            << c.profile.vendor << " " << c.profile.model << " " << c.profile.series;
        if (c.ok) {
            EXPECT_EQ(husim::ProductType(c.profile), c.productType);
        }
    }
}

TEST(HuSimProfile, RegistryMarkersOfOneMakerAndTheSettingsLineReplaced) {
    testsupport::TempDeviceRoot root;
    root.WriteHostFile("Trip/Q9info.txt", "CAR_TYPE=13\nPRODUCT_TYPE=271\nRESET=1\n");
    plat::RegistryKey old;
    ASSERT_TRUE(old.Create(plat::RegRoot::LocalMachine, u"SOFTWARE\\ThinkWare"));
    std::string error;
    ASSERT_TRUE(husim::ApplyProfile({2, 2, 0, Detection::kRegistry}, root.HostPath(""), error))
        << error;
    EXPECT_EQ(root.ReadHostFile("Trip/Q9info.txt"), "CAR_TYPE=13\nRESET=1\nPRODUCT_TYPE=0\n");
    plat::RegistryKey key;
    EXPECT_FALSE(key.Open(plat::RegRoot::LocalMachine, u"SOFTWARE\\ThinkWare"));
    EXPECT_TRUE(key.Open(plat::RegRoot::LocalMachine, u"SOFTWARE\\MANDO"));
    ASSERT_TRUE(key.Open(plat::RegRoot::LocalMachine, u"PLATFORM\\OS"));
    EXPECT_EQ(key.GetString(u"MODELNAME"), plat::WString(u"SI100"));
}

TEST(HuSimRequests, FormsBySeriesAndNavigationMode) {
    struct Case {
        const char* verb;
        int series, forNavi;
        bool exists;
        plat::UINT number;  // 0 for a registered name
        const char16_t* name;
        plat::WPARAM w;
        plat::LPARAM l;
        bool broadcast;
    };
    const Case cases[] = {
        {"toggle", 0, 0, true, 1527, u"", 11, 1, false},
        {"pip", 0, 0, true, 1527, u"", 11, 0, false},
        {"hide", 4, 0, true, 1527, u"", 10, 0, false},
        {"toggle", 1, 0, true, 1439, u"", 11, 0, false},
        {"hide", 2, 0, true, 20897, u"", 1, 0, false},
        {"toggle", 5, 0, false, 0, u"", 0, 0, false},
        {"show", 5, 0, true, 0, u"WM_TRIP_MSG/2B0E898A-713D-4748-9243-63CA40EA3B0A", 11, 0, false},
        {"toggle", 7, 0, true, 0, u"WM_SH_TRIPSHOW", 1, 0, false},
        {"pip", 8, 50, true, 0, u"WM_TRIP_MSG", 11, 2, false},
        {"show", 9, 10, true, 0, u"TRIP_MSG_BROADCAST", 2001, 0, true},
        {"toggle", 9, 0, false, 0, u"", 0, 0, false},
    };
    for (const Case& c : cases) {
        const auto r = husim::RequestFor(c.verb, c.series, c.forNavi);
        ASSERT_EQ(r.has_value(), c.exists) << c.verb << " series " << c.series;
        if (!r) continue;
        EXPECT_EQ(r->number, c.number) << c.verb << " series " << c.series;
        EXPECT_EQ(r->message, std::u16string(c.name)) << c.verb << " series " << c.series;
        EXPECT_EQ(r->w, c.w);
        EXPECT_EQ(r->l, c.l);
        EXPECT_EQ(r->broadcast, c.broadcast);
    }
}

// A gesture is its pointer events with the finger's pauses between them.
TEST(HuSimFinger, GesturesAndTheirSteps) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string line;
        Lines steps;  // empty: refused
    };
    const Case cases[] = {
        {"tap 10 20", {"touch down 10 20", "wait 60", "touch up 10 20"}},
        {"hold 5 6 1500", {"touch down 5 6", "wait 1500", "touch up 5 6"}},
        {"drag 100 100 160 130 60",
         {"touch down 100 100", "wait 20", "touch move 120 110", "wait 20", "touch move 140 120",
          "wait 20", "touch move 160 130", "touch up 160 130"}},
        {"drag 0 0 4095 0 0", {"touch down 0 0", "wait 0", "touch move 4095 0", "touch up 4095 0"}},
        {"tap 10", {}},
        {"tap 10 20 30", {}},
        {"tap -1 20", {}},
        {"tap 4096 20", {}},
        {"tap 1x 20", {}},
        {"hold 5 6", {}},
        {"hold 5 6 60001", {}},
        {"drag 1 2 3", {}},
        {"drag 1 2 3 4 5 6", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        for (size_t at = 0; at < c.line.size();) {
            const size_t end = std::min(c.line.find(' ', at), c.line.size());
            words.push_back(c.line.substr(at, end - at));
            at = end + 1;
        }
        Lines steps;
        const std::string error = husim::FingerSteps(words, steps);
        EXPECT_EQ(error.empty(), !c.steps.empty()) << c.line << ": " << error;
        if (error.empty()) {
            EXPECT_EQ(steps, c.steps) << c.line;
        }
    }
    // 300 ms of drag: a move every 20 ms, the last one at the end point.
    std::vector<std::string> steps;
    ASSERT_EQ(husim::FingerSteps({"drag", "0", "0", "30", "0"}, steps), "");
    EXPECT_EQ(steps.size(), 2u + 2u * 15u);
    EXPECT_EQ(steps[steps.size() - 2], "touch move 30 0");

    husim::TouchStep step;
    EXPECT_EQ(husim::ParseTouch({"touch", "move", "7", "8"}, step), "");
    EXPECT_EQ(step.action, plat::PointerAction::Move);
    EXPECT_EQ(step.x, 7);
    EXPECT_EQ(step.y, 8);
    EXPECT_NE(husim::ParseTouch({"touch", "press", "7", "8"}, step), "");
    EXPECT_NE(husim::ParseTouch({"touch", "up", "7"}, step), "");
}

TEST(HuSimProgram, HelpAndBadOptions) {
    const std::string dir = testsupport::MakeTempFolder("husim-cli");
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{"--vendor", "9"}, 2},
        {{"--series", "3", "--detect", "registry"}, 2},
        {{"--windows", "Nobody"}, 2},
        {{"--frobnicate"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {TRIP_BINARY_DIR "/tools/husim/husim"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        testsupport::ChildProcess p;
        ASSERT_TRUE(p.Start(argv, {}, dir + "/err"));
        EXPECT_EQ(p.Wait(std::chrono::seconds(10)), c.status) << c.args[0];
    }
    testsupport::RemoveTree(dir);
}

}  // namespace
