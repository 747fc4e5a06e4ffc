#include "relay_platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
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

TEST(RelayPlatform, BellBitIsTheBoardsStateAndTheOtherBitsAreLatched) {
    Bench bench;
    auto platform = bench.Make({"AAAAA"});
    TLptPortConnection connection(*platform);
    ASSERT_TRUE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0xA0));
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0xA0);

    Toggle(connection, kLptPort3BC);
    EXPECT_TRUE(bench.Boards[0]->On);
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0xA4);

    // The board dropped its relay by itself (power cut on the board, a second program):
    // the register says so, and the next toggle switches it on again.
    bench.Boards[0]->On = false;
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0xA0);
    Toggle(connection, kLptPort3BC);
    EXPECT_TRUE(bench.Boards[0]->On);

    // And one switched on from outside reads as on, so the stop tick clears it.
    Toggle(connection, kLptPort3BC);
    bench.Boards[0]->On = true;
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0xA4);
    Toggle(connection, kLptPort3BC);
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

TEST(RelayPlatform, FailuresOfTheBoardAreTheTransfersErrors) {
    Bench bench;
    auto platform = bench.Make({"AAAAA"});
    TLptPortConnection connection(*platform);
    connection.WritePort(kLptPort3BC, kLptDataRegister, 0x04);

    bench.Boards[0]->ReadError = EIO;
    uint8_t pair[2] = {kLptPort3BC, 0};
    EXPECT_FALSE(connection.ReadPorts(pair, 1));
    EXPECT_EQ(platform->GetLastError(), static_cast<uint32_t>(EIO));
    // An unread channel is not reported on: the stop tick then has nothing to clear, and
    // the next good read shows the truth.
    EXPECT_EQ(pair[1], 0x00);

    bench.Boards[0]->ReadError = 0;
    bench.Boards[0]->SetError = ENODEV;
    EXPECT_FALSE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0x00));
    EXPECT_EQ(platform->GetLastError(), static_cast<uint32_t>(ENODEV));
    EXPECT_TRUE(bench.Boards[0]->On);
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x04);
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
