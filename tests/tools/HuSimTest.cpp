// The simulated head unit's own parts: which profiles it can tell the trip program and how it
// writes them into the device root, its request forms by series, and its command line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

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
