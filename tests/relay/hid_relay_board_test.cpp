/*
 * Tests two kinds of USB HID relay board against a fake device in memory: one switched by feature
 * reports, whose state can be read, and one switched by output reports, which cannot be read back.
 * Each board owns its fake device, so the recorded traffic and the failure switches live in a
 * Shared struct that the test keeps. Tests unplug a board by setting Fails and plug it in again
 * through a reopen callback that hands out a device on another Shared. The last test runs the
 * whole path from a port write through RelayPlatform to the report.
 */
#include "hid_relay_board.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hid_output_relay_board.h"
#include "lpt_constants.h"
#include "lpt_port_connection.h"
#include "relay_platform.h"

namespace {

using Report = std::vector<uint8_t>;

// The board's side of the feature reports, as hidraw hands them over: report number first.
struct FakeHid : HidFeatureDevice {
    // Outlives the device, which the board owns, so a test can change the answers and inspect the
    // traffic while the board is in use.
    struct Shared {
        std::vector<Report> Sent;
        std::vector<Report> Written;  // output reports
        Report Reply;                 // what a get answers, report number included
        // Makes all three transfers return -1. The attempt is recorded all the same, so a failed
        // write still shows up in Sent or Written.
        bool Fails = false;
        // A firmware that answers only the read by report number 1, as the kernel hands
        // such an answer over: without the number byte.
        bool OnlyNumberOne = false;
        std::vector<uint8_t> Asked;  // the report numbers of the gets
    };
    explicit FakeHid(Shared& shared) : S(shared) {}
    int WriteOutputReport(const uint8_t* data, size_t length) override {
        S.Written.emplace_back(data, data + length);
        return S.Fails ? -1 : static_cast<int>(length);
    }
    int SendFeatureReport(const uint8_t* data, size_t length) override {
        S.Sent.emplace_back(data, data + length);
        return S.Fails ? -1 : static_cast<int>(length);
    }
    int GetFeatureReport(uint8_t* data, size_t length) override {
        // The caller puts the wanted report number in data[0]. It has to be noted before the copy
        // below overwrites the buffer with the answer.
        S.Asked.push_back(data[0]);
        if (S.Fails || (S.OnlyNumberOne && data[0] != 1)) {
            return -1;
        }
        if (S.OnlyNumberOne) {
            // Reply must hold at least its number byte, as the size is unsigned. A nine-byte reply
            // comes back as eight bytes, with the serial's first character at data[0].
            const size_t n = std::min(length, S.Reply.size() - 1);
            std::memcpy(data, S.Reply.data() + 1, n);
            return static_cast<int>(n);
        }
        const size_t n = std::min(length, S.Reply.size());
        std::memcpy(data, S.Reply.data(), n);
        return static_cast<int>(n);
    }
    // A reference to the test's own struct, which must be declared before the board so that it is
    // destroyed after it.
    Shared& S;
};

// Builds the nine-byte answer: report number 0, the serial from byte 1, the relay states in byte
// 8. A serial may have at most seven characters, since the states byte would replace an eighth.
// Shorter ones are padded with zero bytes.
Report StateReport(const std::string& serial, uint8_t states) {
    Report reply(9, 0);
    std::copy(serial.begin(), serial.end(), reply.begin() + 1);
    reply[8] = states;
    return reply;
}

// Passes no reopen callback, so a failed transfer has no second device to go to and ends as an
// error.
std::unique_ptr<HidRelayBoard> MakeBoard(FakeHid::Shared& shared, int channel) {
    return std::make_unique<HidRelayBoard>(std::make_unique<FakeHid>(shared), "/dev/hidraw0",
                                           channel);
}

TEST(HidRelayBoard, SwitchesOnlyTheBellChannel) {
    // After the report number come the command, 0xFF for on and 0xFD for off, and the channel
    // counted from 1. The rest of the nine bytes stays zero.
    const struct {
        int Channel;
        bool On;
        Report Expected;
    } cases[] = {
        {1, true, {0x00, 0xFF, 0x01, 0, 0, 0, 0, 0, 0}},
        {1, false, {0x00, 0xFD, 0x01, 0, 0, 0, 0, 0, 0}},
        {3, true, {0x00, 0xFF, 0x03, 0, 0, 0, 0, 0, 0}},
        {8, false, {0x00, 0xFD, 0x08, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        FakeHid::Shared shared;
        shared.Reply = StateReport("ABCDE", 0);
        auto board = MakeBoard(shared, c.Channel);
        EXPECT_EQ(board->SetBell(c.On), 0);
        // One report per switch; the read of the serial at construction is a get and does not
        // appear in Sent.
        ASSERT_EQ(shared.Sent.size(), 1U);
        EXPECT_EQ(shared.Sent[0], c.Expected) << c.Channel << " " << c.On;
    }
}

TEST(HidRelayBoard, ReadsTheBellChannelFromTheStatesByte) {
    // Channel n is bit n-1 of the states byte: channel 3 is mask 0x04. 0xFB sets every bit except
    // that one, so a read that looked at a neighbouring channel would report on.
    const struct {
        int Channel;
        uint8_t States;
        bool On;
    } cases[] = {
        {1, 0x01, true}, {1, 0xFE, false}, {2, 0x02, true},
        {3, 0x04, true}, {3, 0xFB, false}, {8, 0x80, true},
    };
    for (const auto& c : cases) {
        FakeHid::Shared shared;
        shared.Reply = StateReport("ABCDE", c.States);
        auto board = MakeBoard(shared, c.Channel);
        // Starts as the opposite of the expected value, so a ReadBell that left it untouched would
        // be noticed.
        bool on = !c.On;
        EXPECT_EQ(board->ReadBell(on), 0);
        EXPECT_EQ(on, c.On) << c.Channel << " " << int{c.States};
        // Every read asks the board; nothing is remembered.
        shared.Reply[8] = static_cast<uint8_t>(~c.States);
        EXPECT_EQ(board->ReadBell(on), 0);
        EXPECT_EQ(on, !c.On);
    }
}

TEST(HidRelayBoard, KeyIsTheSerialOrElseThePath) {
    const struct {
        Report Reply;
        bool Fails;
        std::string Key;
    } cases[] = {
        {StateReport("QWERT", 0), false, "QWERT"},
        {StateReport("AB", 0x03), false, "AB"},          // an unset tail reads as zero bytes
        {StateReport("", 0x03), false, "/dev/hidraw0"},  // no serial at all
        {Report{0x00, 0x41}, false, "/dev/hidraw0"},     // a short report is no answer
        {StateReport("QWERT", 0), true, "/dev/hidraw0"},
    };
    for (const auto& c : cases) {
        FakeHid::Shared shared;
        shared.Reply = c.Reply;
        // Must be set before the board is made, because the serial is read during construction.
        shared.Fails = c.Fails;
        auto board = MakeBoard(shared, 1);
        EXPECT_EQ(board->Key(), c.Key);
    }
}

TEST(HidRelayBoard, FailedTransfersAreErrors) {
    FakeHid::Shared shared;
    shared.Reply = StateReport("ABCDE", 0x01);
    auto board = MakeBoard(shared, 1);
    // Set only now, so that the construction still succeeds and the errors come from the calls
    // below.
    shared.Fails = true;
    bool on = false;
    EXPECT_EQ(board->ReadBell(on), EIO);
    EXPECT_EQ(board->SetBell(true), EIO);
    shared.Fails = false;
    // The transfer itself succeeds, but five bytes end before the states byte, so there is no
    // state to report.
    shared.Reply.resize(5);
    EXPECT_EQ(board->ReadBell(on), EIO);
}

TEST(HidRelayBoard, AFailedBoardIsFoundAgainBySerialAndTheTransferRepeated) {
    FakeHid::Shared first;
    first.Reply = StateReport("ABCDE", 0x00);
    FakeHid::Shared second;  // the same board, plugged in again: all relays off
    second.Reply = StateReport("ABCDE", 0x00);
    std::vector<std::string> asked;
    bool present = false;
    // The callback receives the serial and the last known path, and returns null while the board
    // is not found. The path is passed by reference: on success the callback writes the new node
    // there and the board takes it over.
    HidRelayBoard board(
        std::make_unique<FakeHid>(first), "/dev/hidraw0", 2,
        [&](const std::string& serial, std::string& path) -> std::unique_ptr<HidFeatureDevice> {
            asked.push_back(serial + " " + path);
            if (!present) {
                return nullptr;
            }
            path = "/dev/hidraw3";
            return std::make_unique<FakeHid>(second);
        });

    first.Fails = true;  // unplugged
    EXPECT_EQ(board.SetBell(true), EIO);
    bool on = true;
    EXPECT_EQ(board.ReadBell(on), EIO);
    // Each failed transfer asks once, and the path stays the old one because nothing was found.
    EXPECT_EQ(asked, (std::vector<std::string>{"ABCDE /dev/hidraw0", "ABCDE /dev/hidraw0"}));

    present = true;  // plugged in again, at another node
    // The old handle still fails; the board reopens, repeats the read on the new device and
    // returns its answer, so the caller sees no error.
    EXPECT_EQ(board.ReadBell(on), 0);
    EXPECT_FALSE(on);
    EXPECT_EQ(board.SetBell(true), 0);
    // Just the switch made after the return: the SetBell that failed with EIO earlier is not sent
    // later by the board itself.
    EXPECT_EQ(second.Sent, (std::vector<Report>{{0x00, 0xFF, 0x02, 0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(asked.size(), 3U);  // the new handle is kept
    EXPECT_EQ(board.Key(), "ABCDE");
    EXPECT_EQ(board.Description(),
              "USB HID relay board serial ABCDE at /dev/hidraw3, bell on channel 2");
}

TEST(HidRelayBoard, ChannelCountOfTheProductString) {
    // Accepted is the exact prefix followed by a single digit; 0 means no known board. USBRelay9
    // is out of range, and USBRelay10 must not be taken for a one-channel board.
    const std::pair<std::string, int> cases[] = {
        {"USBRelay1", 1}, {"USBRelay2", 2},  {"USBRelay8", 8}, {"USBRelay", 0},
        {"USBRelay9", 0}, {"USBRelay10", 0}, {"USBRelayX", 0}, {"usbrelay2", 0},
    };
    for (const auto& [product, channels] : cases) {
        EXPECT_EQ(HidRelayBoard::ChannelsOfProduct(product), channels) << product;
    }
}

TEST(HidRelayBoard, AFirmwareThatAnswersReportNumberOneIsReadAndRemembered) {
    FakeHid::Shared shared;
    // 0x02 is bit 1, the bell channel 2 of the board below.
    shared.Reply = StateReport("ABCDE", 0x02);
    shared.OnlyNumberOne = true;
    auto board = MakeBoard(shared, 2);
    EXPECT_EQ(board->Key(), "ABCDE");
    bool on = false;
    EXPECT_EQ(board->ReadBell(on), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(board->ReadBell(on), 0);
    // The serial's read at the open asks 0 then 1; the board's own reads learn 1 and keep it.
    EXPECT_EQ(shared.Asked, (std::vector<uint8_t>{0, 1, 0, 1, 1}));

    // A short answer to 0 is no answer either.
    FakeHid::Shared shortAnswer;
    shortAnswer.Reply = Report{0x00, 0x41, 0x42};
    auto other = MakeBoard(shortAnswer, 1);
    EXPECT_EQ(other->ReadBell(on), EIO);
    // Here number 1 is answered as well, but with the same three bytes. Neither number gave a full
    // answer, so none is remembered and the read tries both again.
    EXPECT_EQ(shortAnswer.Asked, (std::vector<uint8_t>{0, 1, 0, 1}));
}

TEST(HidRelayBoard, BoardsSharingASerialAreKeyedAndFoundAgainByPath) {
    FakeHid::Shared a;
    FakeHid::Shared b;
    FakeHid::Shared c;
    a.Reply = b.Reply = StateReport("11111", 0);
    c.Reply = StateReport("22222", 0);
    std::vector<std::string> asked;
    // Finds nothing and just notes what it was asked; the quotes make an empty serial visible in
    // the record.
    const HidRelayBoard::Reopen reopen = [&asked](const std::string& serial, std::string& path) {
        asked.push_back("'" + serial + "' " + path);
        return std::unique_ptr<HidFeatureDevice>();
    };
    HidRelayBoard first(std::make_unique<FakeHid>(a), "/dev/hidraw4", 1, reopen);
    HidRelayBoard second(std::make_unique<FakeHid>(b), "/dev/hidraw1", 1, reopen);
    HidRelayBoard third(std::make_unique<FakeHid>(c), "/dev/hidraw2", 1, reopen);
    std::vector<std::string> problems;
    // Needs all boards together, since a shared serial shows only by comparison. It changes the
    // boards through the pointers and reports the pair in one line, with paths in list order.
    KeySharedSerialsByPath({&first, &second, &third}, problems);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "USB HID: the boards at /dev/hidraw4 /dev/hidraw1 share the serial "
                            "11111: they are placed and found again by their paths"}));
    EXPECT_EQ(first.Key(), "/dev/hidraw4");
    EXPECT_EQ(second.Key(), "/dev/hidraw1");
    EXPECT_EQ(third.Key(), "22222");
    EXPECT_EQ(first.Description(),
              "USB HID relay board serial 11111 (shared: known by path) at "
              "/dev/hidraw4, bell on channel 1");

    // Unplugged: it is looked for at its own path only, never by the serial its twin has.
    a.Fails = true;
    // The third board is the counterpart: its serial is unique, so it is still looked for by
    // serial.
    c.Fails = true;
    EXPECT_EQ(first.SetBell(true), EIO);
    EXPECT_EQ(third.SetBell(true), EIO);
    EXPECT_EQ(asked, (std::vector<std::string>{"'' /dev/hidraw4", "'22222' /dev/hidraw2"}));
    // The twin with the same serial must not have been switched in place of the unplugged board.
    EXPECT_TRUE(b.Sent.empty());
}

TEST(HidOutputRelayBoard, OutputReportsOfEachFamily) {
    using Family = HidOutputRelayBoard::Family;
    // Lcus ends in the sum of the three bytes before it: 0xA0 + 0x04 + 0x01 = 0xA5. Ch551g sends a
    // single byte, the channel alone for off and 0xF0 plus the channel for on, so channel 8 on is
    // 0xF8. The leading zero is the report number in both.
    const struct {
        Family Kind;
        int Channel;
        bool On;
        Report Expected;
    } cases[] = {
        {Family::Lcus, 1, true, {0x00, 0xA0, 0x01, 0x01, 0xA2}},
        {Family::Lcus, 1, false, {0x00, 0xA0, 0x01, 0x00, 0xA1}},
        {Family::Lcus, 4, true, {0x00, 0xA0, 0x04, 0x01, 0xA5}},
        {Family::Ch551g, 1, true, {0x00, 0xF1}},
        {Family::Ch551g, 1, false, {0x00, 0x01}},
        {Family::Ch551g, 8, true, {0x00, 0xF8}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HidOutputRelayBoard::Report(c.Kind, c.Channel, c.On), c.Expected)
            << c.Channel << " " << c.On;
    }
}

TEST(HidOutputRelayBoard, ARingThroughThePlatformAndABoardBackAtItsPath) {
    FakeHid::Shared first;
    FakeHid::Shared second;
    bool present = true;
    std::vector<std::string> asked;
    // Taken by position: the description expected below holds only while CH551G is the second
    // entry of the table.
    const auto& model = HidOutputRelayBoard::Models()[1];
    auto board = std::make_unique<HidOutputRelayBoard>(
        std::make_unique<FakeHid>(first), model, "/dev/hidraw5", 2,
        [&](const std::string& path) -> std::unique_ptr<HidFeatureDevice> {
            asked.push_back(path);
            return present ? std::make_unique<FakeHid>(second) : nullptr;
        });
    EXPECT_EQ(board->Description(),
              "USB HID relay board CH551G at /dev/hidraw5, bell on channel 2 "
              "(not readable: the port keeps what was written)");
    std::vector<std::unique_ptr<RelayBoard>> boards;
    boards.push_back(std::move(board));
    RelayPlatform platform(std::move(boards));
    TLptPortConnection connection(platform);
    ASSERT_TRUE(connection.PortPresent(0));
    // Drops whatever was written while the connection was set up, so the next check sees the ring
    // alone.
    first.Written.clear();

    ASSERT_TRUE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0x04));
    // Data value 0x04 rings the bell, which for channel 2 is 0xF0 + 2.
    EXPECT_EQ(first.Written, (std::vector<Report>{{0x00, 0xF2}}));
    // Unplugged before the stop tick: the off fails, and is sent once the board is back.
    first.Fails = true;
    present = false;
    EXPECT_FALSE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0x00));
    // The register keeps the last value that reached the board, so a reader sees the bell as still
    // on after the failed off.
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x04);
    present = true;
    // Sends the outstanding off without a new WritePort: the board is looked for a second time,
    // found, and given 0x02, channel 2 off. Only then does the register read 0x00.
    platform.Retry();
    EXPECT_EQ(second.Written, (std::vector<Report>{{0x00, 0x02}}));
    EXPECT_EQ(asked, (std::vector<std::string>{"/dev/hidraw5", "/dev/hidraw5"}));
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x00);
}

}  // namespace
