#include "relay_platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_relay_board.h"
#include "lpt_constants.h"
#include "lpt_port_connection.h"

namespace {

using Switches = std::vector<std::string>;

struct Bench {
    std::vector<FakeRelayBoard::Record> Records = std::vector<FakeRelayBoard::Record>(4);
    std::vector<FakeRelayBoard*> Boards;

    std::unique_ptr<RelayPlatform> Make(const std::vector<std::string>& keys,
                                        bool readable = true) {
        std::vector<std::unique_ptr<RelayBoard>> boards;
        for (size_t i = 0; i < keys.size(); ++i) {
            auto board = std::make_unique<FakeRelayBoard>(keys[i], Records[i], readable);
            Boards.push_back(board.get());
            boards.push_back(std::move(board));
        }
        return std::make_unique<RelayPlatform>(std::move(boards));
    }
};

// What the bell tick does to switch the line.
void Toggle(TLptPortConnection& connection, uint8_t code) {
    const uint8_t value = connection.ReadPort(code, kLptDataRegister);
    connection.WritePort(code, kLptDataRegister, value ^ 0x04);
}

TEST(RelayPlatform, BoardsTakeThePortsInTheOrderOfTheirKeys) {
    Bench bench;
    auto platform = bench.Make({"CCCCC", "/dev/hidraw3", "AAAAA", "BBBBB"});
    EXPECT_EQ(platform->BoardAt(0)->Key(), "/dev/hidraw3");
    EXPECT_EQ(platform->BoardAt(1)->Key(), "AAAAA");
    EXPECT_EQ(platform->BoardAt(2)->Key(), "BBBBB");
    const std::vector<std::string> expected = {"$3BC: fake /dev/hidraw3", "$378: fake AAAAA",
                                               "$278: fake BBBBB",
                                               "not used (three ports at most): fake CCCCC"};
    EXPECT_EQ(platform->Assignment(), expected);

    TLptPortConnection connection(*platform);
    ASSERT_TRUE(connection.IsReady());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(connection.PortPresent(i)) << i;
    }
    // The fourth board is never switched, not even by the presence test.
    EXPECT_TRUE(bench.Records[0].Switches.empty());
}

TEST(RelayPlatform, PresenceTestFindsOneBoardAndSwitchesItsChannelOnlyFor0x55) {
    Bench bench;
    auto platform = bench.Make({"AAAAA"});
    TLptPortConnection connection(*platform);
    ASSERT_TRUE(connection.IsReady());
    EXPECT_TRUE(connection.PortPresent(0));
    EXPECT_FALSE(connection.PortPresent(1));
    EXPECT_FALSE(connection.PortPresent(2));
    // 0x00, 0x55, 0xAA, then the saved 0x00.
    EXPECT_EQ(bench.Records[0].Switches, (Switches{"off", "on", "off", "off"}));
    EXPECT_FALSE(bench.Boards[0]->On);
}

// The slot tick and the stop tick as the window runs them: switch only when the line reads
// the other way.
void Ring(TLptPortConnection& connection, uint8_t code) {
    if ((connection.ReadPort(code, kLptDataRegister) & 0x04) == 0) {
        Toggle(connection, code);
    }
}
void Stop(TLptPortConnection& connection, uint8_t code) {
    if ((connection.ReadPort(code, kLptDataRegister) & 0x04) != 0) {
        Toggle(connection, code);
    }
}

TEST(RelayPlatform, TheOtherBitsAreLatched) {
    Bench bench;
    auto platform = bench.Make({"AAAAA"});
    TLptPortConnection connection(*platform);
    ASSERT_TRUE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0xA0));
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0xA0);
    Ring(connection, kLptPort3BC);
    EXPECT_TRUE(bench.Boards[0]->On);
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0xA4);
}

TEST(RelayPlatform, AReadBackNeverSkipsTheOffOfAChannelThisRunSwitchedOn) {
    // How the board misreports its relay, which is still closed.
    const struct {
        const char* Name;
        bool ReadsOn;
        int ReadError;
    } cases[] = {
        {"reads off", false, 0},
        {"read fails", false, EIO},
    };
    for (const auto& c : cases) {
        Bench bench;
        auto platform = bench.Make({"AAAAA"});
        TLptPortConnection connection(*platform);
        Ring(connection, kLptPort3BC);
        ASSERT_TRUE(bench.Boards[0]->On);
        bench.Records[0].Switches.clear();
        bench.Boards[0]->Misreport = true;
        bench.Boards[0]->MisreportOn = c.ReadsOn;
        bench.Boards[0]->ReadError = c.ReadError;

        uint8_t pair[2] = {kLptPort3BC, 0};
        EXPECT_EQ(connection.ReadPorts(pair, 1), c.ReadError == 0) << c.Name;
        EXPECT_EQ(pair[1], 0x04) << c.Name;
        Stop(connection, kLptPort3BC);
        EXPECT_EQ(bench.Records[0].Switches, (Switches{"off"})) << c.Name;
        EXPECT_FALSE(bench.Boards[0]->On);
        // Once an off is taken, the line reads off: the next slot rings again.
        Ring(connection, kLptPort3BC);
        EXPECT_EQ(bench.Records[0].Switches, (Switches{"off", "on"})) << c.Name;
    }
}

TEST(RelayPlatform, AChannelSwitchedOnFromOutsideReadsOnAndIsCleared) {
    Bench bench;
    auto platform = bench.Make({"AAAAA"});
    TLptPortConnection connection(*platform);
    bench.Boards[0]->On = true;  // a second program, or a board that kept it from before
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x04);
    Stop(connection, kLptPort3BC);
    EXPECT_FALSE(bench.Boards[0]->On);
}

TEST(RelayPlatform, UnreadableBoardKeepsTheLastValueWrittenInThePlatform) {
    Bench bench;
    auto platform = bench.Make({"/dev/ttyUSB0"}, false);
    TLptPortConnection connection(*platform);
    EXPECT_TRUE(connection.PortPresent(0));
    Toggle(connection, kLptPort3BC);
    EXPECT_TRUE(bench.Boards[0]->On);
    bench.Boards[0]->On = false;  // nothing can tell the platform
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x04);
    Toggle(connection, kLptPort3BC);
    EXPECT_EQ(bench.Records[0].Switches.back(), "off");
    EXPECT_EQ(bench.Records[0].Reads, 0);
}

TEST(RelayPlatform, FailedSwitchesAreErrorsAndAreSentAgainUntilTaken) {
    for (const bool readable : {true, false}) {
        Bench bench;
        auto platform = bench.Make({"AAAAA"}, readable);
        TLptPortConnection connection(*platform);
        bench.Records[0].Switches.clear();

        // Away at the slot: the on fails and says why.
        bench.Boards[0]->SetError = ENODEV;
        EXPECT_FALSE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0x04));
        EXPECT_EQ(platform->GetLastError(), static_cast<uint32_t>(ENODEV));
        platform->Retry();
        EXPECT_FALSE(bench.Boards[0]->On);
        // Back within the ring: the next retry rings it, late; later retries send nothing.
        bench.Boards[0]->SetError = 0;
        platform->Retry();
        EXPECT_TRUE(bench.Boards[0]->On) << readable;
        platform->Retry();
        EXPECT_EQ(bench.Records[0].Switches, (Switches{"on", "on", "on"})) << readable;

        // Away at the stop tick: the off fails, the line still reads on, so the end sends
        // the off again.
        bench.Boards[0]->SetError = EIO;
        Stop(connection, kLptPort3BC);
        EXPECT_EQ(platform->GetLastError(), static_cast<uint32_t>(EIO));
        EXPECT_TRUE(bench.Boards[0]->On);
        bench.Boards[0]->SetError = 0;
        Stop(connection, kLptPort3BC);
        EXPECT_FALSE(bench.Boards[0]->On);
        EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x00) << readable;
        platform->Retry();
        EXPECT_EQ(bench.Records[0].Switches, (Switches{"on", "on", "on", "off", "off"}))
            << readable;
    }
}

TEST(RelayPlatform, AFailedOffIsRetriedAndNeverFollowedByAnOn) {
    Bench bench;
    auto platform = bench.Make({"AAAAA"});
    TLptPortConnection connection(*platform);
    Ring(connection, kLptPort3BC);
    bench.Records[0].Switches.clear();
    bench.Boards[0]->SetError = EIO;
    Stop(connection, kLptPort3BC);
    platform->Retry();
    bench.Boards[0]->SetError = 0;
    platform->Retry();
    platform->Retry();
    EXPECT_EQ(bench.Records[0].Switches, (Switches{"off", "off", "off"}));
    EXPECT_FALSE(bench.Boards[0]->On);
    // Taken: the line reads off again, and the next slot rings.
    Ring(connection, kLptPort3BC);
    EXPECT_TRUE(bench.Boards[0]->On);
}

TEST(RelayPlatform, ABoardWhoseFailuresTakeLongIsRetriedLessOften) {
    Bench bench;
    auto platform = bench.Make({"AAAAA", "BBBBB"});
    TLptPortConnection connection(*platform);
    for (const uint8_t code : {kLptPort3BC, kLptPort378}) {
        ASSERT_TRUE(connection.WritePort(code, kLptDataRegister, 0x00));
    }
    bench.Records[0].Switches.clear();
    bench.Records[1].Switches.clear();
    bench.Boards[0]->SetError = EIO;  // fails at once
    bench.Boards[1]->SetError = EIO;  // fails after a wait
    bench.Boards[1]->SetTakes = std::chrono::milliseconds(150);
    connection.WritePort(kLptPort3BC, kLptDataRegister, 0x04);
    connection.WritePort(kLptPort378, kLptDataRegister, 0x04);

    platform->Retry();
    platform->Retry();
    EXPECT_EQ(bench.Records[0].Switches, (Switches{"on", "on", "on"}));
    EXPECT_EQ(bench.Records[1].Switches, (Switches{"on", "on"}));
    // Nine times the 150 ms later it is tried again, and taken.
    bench.Boards[1]->SetError = 0;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    platform->Retry();
    EXPECT_EQ(bench.Records[1].Switches, (Switches{"on", "on", "on"}));
    EXPECT_TRUE(bench.Boards[1]->On);
}

TEST(RelayPlatform, ATickAsksTheBoardOnceAndEverySwitchAsksAnew) {
    Bench bench;
    auto platform = bench.Make({"AAAAA"});
    TLptPortConnection connection(*platform);
    Ring(connection, kLptPort3BC);
    bench.Records[0].Reads = 0;
    // A stop tick reads the line once for each of its forty slots, and switches it once.
    for (int slot = 0; slot < 40; ++slot) {
        Stop(connection, kLptPort3BC);
    }
    EXPECT_EQ(bench.Records[0].Switches.back(), "off");
    EXPECT_FALSE(bench.Boards[0]->On);
    EXPECT_EQ(bench.Records[0].Reads, 2);  // before the off, and after it

    // A board that takes 150 ms to fail a read is not asked again for nine times as long.
    bench.Boards[0]->ReadError = ETIMEDOUT;
    bench.Boards[0]->ReadTakes = std::chrono::milliseconds(150);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bench.Records[0].Reads = 0;
    uint8_t pair[2] = {kLptPort3BC, 0};
    for (int slot = 0; slot < 40; ++slot) {
        EXPECT_FALSE(connection.ReadPorts(pair, 1));
    }
    EXPECT_EQ(bench.Records[0].Reads, 1);
    EXPECT_EQ(platform->GetLastError(), static_cast<uint32_t>(ETIMEDOUT));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    bench.Boards[0]->ReadError = 0;
    EXPECT_TRUE(connection.ReadPorts(pair, 1));
    EXPECT_EQ(bench.Records[0].Reads, 2);
}

TEST(RelayPlatform, StatusAndControlAnswerAsAPresentPortsDo) {
    Bench bench;
    auto platform = bench.Make({"AAAAA"});
    TLptPortConnection connection(*platform);
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptStatusRegister), 0x78);
    EXPECT_FALSE(connection.WritePort(kLptPort3BC, kLptStatusRegister, 0x00));
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptControlRegister), 0x0C);
    EXPECT_TRUE(connection.WritePort(kLptPort3BC, kLptControlRegister, 0x04));
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptControlRegister), 0x04);
    // A port without a board reads as absent and refuses writes.
    EXPECT_EQ(connection.ReadPort(kLptPort378, kLptDataRegister), 0xFF);
    EXPECT_FALSE(connection.WritePort(kLptPort378, kLptDataRegister, 0x04));
    EXPECT_EQ(bench.Records[0].Switches.size(), 4U);  // the presence test's only
}

TEST(RelayPlatform, WithoutABoardTheConnectionIsNotReady) {
    Bench bench;
    auto platform = bench.Make({});
    TLptPortConnection connection(*platform);
    EXPECT_FALSE(connection.IsReady());
    EXPECT_EQ(platform->GetLastError(), static_cast<uint32_t>(ENOENT));
}

}  // namespace
