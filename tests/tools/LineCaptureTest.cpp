// The serial line's capture, both ends: the program's writer (`trip --capture`) and the
// simulated MCU's replay reader (`mcusim --replay`), each written from the format's
// description, read against each other; a damaged file refused at its offset; the roll-over;
// the replay's pace; and a real run recorded against mcusim and replayed into a second run,
// which must give the same mirror and the same commands.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mcu/LineCapture.h"
#include "mcusim/CaptureReplay.h"
#include "platform/Clock.h"
#include "platform/Imaging.h"
#include "support/ChildProcess.h"
#include "support/HeadUnitScenario.h"

namespace {

using namespace std::chrono_literals;
using Kind = CLineCapture::Kind;
using mcusim::LoadedCapture;
using mcusim::ParseCapture;
using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& path) {
    const std::string text = testsupport::ReadFile(path);
    return Bytes(text.begin(), text.end());
}

class TempFolder {
public:
    TempFolder() : m_dir(testsupport::MakeTempFolder("trip-capture")) {}
    ~TempFolder() { testsupport::RemoveTree(m_dir); }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

private:
    std::string m_dir;
};

// A capture written by hand from the format: a header, then records.
struct HandCapture {
    Bytes bytes;
    HandCapture() {
        const char magic[] = "TRIPLINE";
        bytes.assign(magic, magic + 8);
        Put16(1);
        Put16(16);
        Put32(0);
    }
    void Put16(uint16_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void Put32(uint32_t v) {
        for (int s = 0; s < 32; s += 8) bytes.push_back(uint8_t(v >> s));
    }
    HandCapture& Add(uint8_t kind, uint32_t ms, Bytes payload) {
        bytes.insert(bytes.end(), {kind, 0});
        Put32(ms);
        Put32(uint32_t(payload.size()));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
};

HandCapture ValidCapture() {
    HandCapture c;
    c.Add(1, 0, {1, 0, 0, 0})                  // start, part 1          (16)
        .Add(2, 5, {'C', 'O', 'M', '2', ':'})  // open                  (30)
        .Add(3, 8, {0xAA})                     // a read before writing (45)
        .Add(4, 10, {0xCA, 6, 0, 0xCF})        // the start command     (56)
        .Add(3, 40, {1, 2, 3})                 //                       (70)
        .Add(3, 40, {4})                       //                       (83)
        .Add(4, 41, {0xCA, 5, 6, 0xCF})        //                       (94)
        .Add(6, 50, {2, 0, 0, 0})              // lost                  (108)
        .Add(3, 90, {5, 6})                    //                       (122)
        .Add(5, 95, {});                       // close                 (136)
    return c;
}

TEST(CaptureFormat, AValidCaptureGivesItsReadsTimedFromTheFirstWrite) {
    LoadedCapture loaded;
    size_t offset = 0;
    std::string error;
    ASSERT_TRUE(ParseCapture(ValidCapture().bytes, loaded, offset, error)) << error;
    EXPECT_EQ(loaded.records, 10u);
    EXPECT_EQ(loaded.writes, 2u);
    EXPECT_EQ(loaded.firstPart, 1u);
    ASSERT_EQ(loaded.chunks.size(), 4u);
    const uint32_t at[] = {0, 30, 30, 80};
    const Bytes bytes[] = {{0xAA}, {1, 2, 3}, {4}, {5, 6}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.chunks[i].atMs, at[i]) << i;
        EXPECT_EQ(loaded.chunks[i].bytes, bytes[i]) << i;
    }
}

// Each damage is refused with the offset where the file breaks the format.
TEST(CaptureFormat, ADamagedCaptureIsRefusedAtItsOffset) {
    struct Case {
        const char* what;
        size_t at;      // byte changed (or where the file is cut)
        int value;      // new value; -1: cut the file there
        size_t offset;  // reported
    };
    const Case cases[] = {
        {"magic", 3, 'X', 0},
        {"version", 8, 2, 8},
        {"header size", 10, 8, 10},
        {"cut inside the header", 12, -1, 0},
        {"first record not a start", 16, 3, 16},
        {"unknown kind", 45, 9, 45},
        {"flags", 46, 1, 46},
        {"time goes back", 85, 0, 85},
        {"payload past the end", 100, 200, 100},
        {"lost record's payload size", 114, 5, 114},
        {"cut inside a record header", 126, -1, 122},
        {"cut inside a payload", 133, -1, 128},
    };
    for (const Case& c : cases) {
        Bytes damaged = ValidCapture().bytes;
        if (c.value < 0)
            damaged.resize(c.at);
        else
            damaged[c.at] = uint8_t(c.value);
        LoadedCapture loaded;
        size_t offset = 0;
        std::string error;
        EXPECT_FALSE(ParseCapture(damaged, loaded, offset, error)) << c.what;
        EXPECT_EQ(offset, c.offset) << c.what << ": " << error;
    }
    // A payload above 1 MiB is refused before it is looked for.
    HandCapture big;
    big.Add(1, 0, {1, 0, 0, 0});
    big.bytes.insert(big.bytes.end(), {3, 0, 0, 0, 0, 0, 1, 0, 16, 0});  // 1 MiB + 1
    LoadedCapture loaded;
    size_t offset = 0;
    std::string error;
    EXPECT_FALSE(ParseCapture(big.bytes, loaded, offset, error));
    EXPECT_EQ(offset, 36u) << error;
}

// What the program's writer puts in the file is what the replay reads, in order.
TEST(LineCapture, WhatIsRecordedIsWhatTheReplayReads) {
    TempFolder dir;
    CLineCapture capture;
    std::string error;
    ASSERT_TRUE(capture.Open(dir.Path("line.cap"), 0, error)) << error;
    capture.RecordText(Kind::Open, "COM2:");
    const uint8_t start[] = {0xCA, 6, 0, 0xCF};
    capture.Record(Kind::Write, start, sizeof start);
    // The reader thread and the window thread record at the same time.
    std::thread reader([&] {
        for (uint8_t i = 0; i < 200; ++i) {
            const uint8_t chunk[] = {i, uint8_t(i + 1), uint8_t(i + 2)};
            capture.Record(Kind::Read, chunk, sizeof chunk);
        }
    });
    for (int i = 0; i < 50; ++i) capture.Record(Kind::Write, start, sizeof start);
    reader.join();
    capture.Record(Kind::Close, nullptr, 0);
    capture.Close();
    capture.Record(Kind::Read, start, sizeof start);  // closed: not recorded

    LoadedCapture loaded;
    size_t offset = 0;
    ASSERT_TRUE(ParseCapture(ReadBytes(dir.Path("line.cap")), loaded, offset, error))
        << error << " at " << offset;
    EXPECT_EQ(loaded.records, 1u + 1u + 51u + 200u + 1u);
    EXPECT_EQ(loaded.writes, 51u);
    ASSERT_EQ(loaded.chunks.size(), 200u);
    for (size_t i = 0; i < 200; ++i)
        EXPECT_EQ(loaded.chunks[i].bytes, (Bytes{uint8_t(i), uint8_t(i + 1), uint8_t(i + 2)}));
    EXPECT_EQ(capture.Dropped(), 0u);
}

// Past the limit the file becomes FILE.1 and a new part begins; neither file is much past
// the limit, and each is a whole capture on its own.
TEST(LineCapture, AFullFileRollsOverToTheNextPart) {
    TempFolder dir;
    CLineCapture capture;
    std::string error;
    const std::string path = dir.Path("line.cap");
    ASSERT_TRUE(capture.Open(path, CLineCapture::kMinLimit, error)) << error;
    const Bytes chunk(1000, 0x5A);
    for (int i = 0; i < 300; ++i) capture.Record(Kind::Read, chunk.data(), chunk.size());
    capture.Close();
    EXPECT_GE(capture.Parts(), 4u);  // 300 kB in 64 KiB files
    for (const std::string& file : {path, path + ".1"}) {
        const Bytes bytes = ReadBytes(file);
        EXPECT_LE(bytes.size(), CLineCapture::kMinLimit) << file;
        LoadedCapture loaded;
        size_t offset = 0;
        ASSERT_TRUE(ParseCapture(bytes, loaded, offset, error)) << file << ": " << error;
        EXPECT_GT(loaded.chunks.size(), 0u) << file;
        EXPECT_GT(loaded.firstPart, 1u) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
}

// Times count from the capture's beginning, on the platform's clock, across a wrap of the
// tick count.
TEST(LineCapture, TimesCountFromTheCapturesBeginning) {
    TempFolder dir;
    plat::VirtualClock clock(0xFFFFFF00u);
    plat::ScopedClock scoped(clock);
    CLineCapture capture;
    std::string error;
    ASSERT_TRUE(capture.Open(dir.Path("line.cap"), 0, error)) << error;
    clock.Advance(250);
    const uint8_t start[] = {0xCA, 6, 0, 0xCF};
    capture.Record(Kind::Write, start, sizeof start);
    clock.Advance(40);
    capture.Record(Kind::Read, start, 1);
    capture.Close();
    const Bytes file = ReadBytes(dir.Path("line.cap"));
    ASSERT_EQ(file.size(), 16u + 14u + 14u + 11u);
    auto timeAt = [&](size_t record) {
        uint32_t t = 0;
        std::memcpy(&t, &file[record + 2], 4);
        return t;
    };
    EXPECT_EQ(timeAt(16), 0u);
    EXPECT_EQ(timeAt(30), 250u);
    EXPECT_EQ(timeAt(44), 290u);
}

TEST(LineCapture, AFileThatCannotBeWrittenIsRefused) {
    TempFolder dir;
    CLineCapture capture;
    std::string error;
    EXPECT_FALSE(capture.Open(dir.Path("no/such/folder/line.cap"), 0, error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
    EXPECT_FALSE(capture.IsOpen());
}

// The reads go out at their recorded pace from the moment the program spoke, scaled by speed.
TEST(CaptureReplayPace, ChunksAreDueAtTheirTimesScaledBySpeed) {
    LoadedCapture loaded;
    size_t offset = 0;
    std::string error;
    ASSERT_TRUE(ParseCapture(ValidCapture().bytes, loaded, offset, error));
    for (double speed : {1.0, 2.0}) {
        mcusim::CCaptureReplay replay(loaded.chunks, speed);
        size_t count = 0;
        EXPECT_EQ(replay.Due(5000, count), nullptr);  // not armed: nothing goes
        EXPECT_EQ(replay.NextDueIn(5000), UINT32_MAX);
        replay.Arm(1000);
        std::vector<uint32_t> sentAt;
        for (uint32_t now = 1000; now < 1200 && !replay.Finished(); ++now)
            while (const uint8_t* due = replay.Due(now, count)) {
                (void)due;
                // A full line takes one byte at a time: the rest stays due.
                replay.Sent(1);
                if (count == 1) sentAt.push_back(now);
            }
        EXPECT_TRUE(replay.Finished());
        const std::vector<uint32_t> want = speed == 1.0
                                               ? std::vector<uint32_t>{1000, 1030, 1030, 1080}
                                               : std::vector<uint32_t>{1000, 1015, 1015, 1040};
        EXPECT_EQ(sentAt, want) << speed;
    }
}

// ---------------------------------------------------------------------------------------------
// Real processes: a run recorded against mcusim, then its capture replayed into a second run.

// The program's command frames as "command,value" texts.
std::vector<std::string> CommandsOf(const Bytes& written) {
    std::vector<std::string> out;
    for (size_t i = 0; i + 4 <= written.size(); i += 4)
        out.push_back(std::to_string(written[i + 1]) + "," + std::to_string(written[i + 2]));
    return out;
}

// The commands the program decided, in order, and apart from them its acknowledgements of
// screen frames (5, 6), counted: when an acknowledgement goes relative to a command a timer
// sends depends on the scheduler by a millisecond, in a car as here.
struct CommandStream {
    std::vector<std::string> decided;
    size_t acks = 0;
    bool operator==(const CommandStream&) const = default;
};
CommandStream StreamOf(const Bytes& written) {
    CommandStream s;
    for (const std::string& c : CommandsOf(written)) {
        if (c == "5,6")
            ++s.acks;
        else
            s.decided.push_back(c);
    }
    return s;
}

Bytes WrittenBytes(const std::string& path) {
    const Bytes file = ReadBytes(path);
    Bytes out;
    for (size_t at = 16; at + 10 <= file.size();) {
        uint32_t length = 0;
        std::memcpy(&length, &file[at + 6], 4);
        if (file[at] == uint8_t(Kind::Write))
            out.insert(out.end(), file.begin() + long(at + 10),
                       file.begin() + long(at + 10 + length));
        at += 10 + length;
    }
    return out;
}

bool ReadPicture(const std::string& path, plat::DecodedImage& image) {
    const std::string bytes = testsupport::ReadFile(path);
    return !bytes.empty() && plat::DecodeImage(bytes.data(), bytes.size(), image);
}

// One run: the three programs, the trip program capturing its line and writing its mirror at
// the end. Ends once mcusim's log shows `done`.
bool RunOnce(const testsupport::ScenarioSetup& base, const std::string& capture,
             const std::string& mirror, const std::string& done, std::string& logs) {
    testsupport::HeadUnitScenario hu;
    testsupport::ScenarioSetup setup = base;
    setup.tripArgs = {"--capture", capture, "--mirror-png", mirror};
    if (!hu.Start(setup)) return logs = hu.TripLog(), false;
    const bool finished =
        testsupport::WaitFor([&] { return hu.McuLog().find(done) != std::string::npos; }, 20s);
    std::this_thread::sleep_for(300ms);  // the program's answers to the last frames
    const bool stopped = hu.StopTrip();
    logs = hu.McuLog() + hu.TripLog();
    return finished && stopped;
}

TEST(CaptureReplayScenario, AReplayedCaptureGivesTheSameMirrorAndCommands) {
    TempFolder dir;
    testsupport::ScenarioSetup setup;
    setup.registryDetection = true;
    setup.settings = "CAR_TYPE=13\nPORT=2\nRESET=1\nTIMER_TYPE=0\n";
    // Keys that make the program answer (the trip window toggled by key, pages changed by the
    // car); the last key marks the end of the recording.
    setup.mcuScript =
        "wait 500\nstatus 6\nwait 500\npage next\nwait 400\nstatus 6\nwait 400\npage speed\n"
        "wait 400\nstatus 5\n";
    std::string logs;
    ASSERT_TRUE(RunOnce(setup, dir.Path("recorded.cap"), dir.Path("recorded.png"),
                        "sent status event 5", logs))
        << logs;

    testsupport::ScenarioSetup replay = setup;
    replay.mcuScript.clear();
    replay.mcuArgs = {"--replay", dir.Path("recorded.cap")};
    ASSERT_TRUE(RunOnce(replay, dir.Path("replayed.cap"), dir.Path("replayed.png"),
                        "replay finished", logs))
        << logs;

    const Bytes recorded = WrittenBytes(dir.Path("recorded.cap"));
    const Bytes replayed = WrittenBytes(dir.Path("replayed.cap"));
    const CommandStream a = StreamOf(recorded), b = StreamOf(replayed);
    EXPECT_GT(a.acks, 10u);
    EXPECT_GE(a.decided.size(), 5u);  // the start, the two toggles' pairs
    EXPECT_EQ(b.decided, a.decided);
    EXPECT_EQ(b.acks, a.acks);
    plat::DecodedImage before, after;
    ASSERT_TRUE(ReadPicture(dir.Path("recorded.png"), before));
    ASSERT_TRUE(ReadPicture(dir.Path("replayed.png"), after));
    EXPECT_EQ(after.pixels, before.pixels);
}

TEST(CaptureReplayScenario, McusimRefusesADamagedCaptureWithItsOffset) {
    TempFolder dir;
    Bytes damaged = ValidCapture().bytes;
    damaged[45] = 9;
    {
        std::FILE* f = std::fopen(dir.Path("damaged.cap").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(damaged.data(), 1, damaged.size(), f);
        std::fclose(f);
    }
    testsupport::ChildProcess mcu;
    ASSERT_TRUE(mcu.Start({std::string(TRIP_BINARY_DIR) + "/tools/mcusim/mcusim", "--pty",
                           "--replay", dir.Path("damaged.cap")},
                          {}, dir.Path("mcu.err")));
    EXPECT_EQ(mcu.Wait(10s), 3);
    const std::string err = testsupport::ReadFile(dir.Path("mcu.err"));
    EXPECT_NE(err.find("damaged capture at byte 45: unknown record kind 9"), std::string::npos)
        << err;
}

}  // namespace
