/*
 * Drives Modbus relay boards against a libmodbus server running in a thread, and checks the bytes
 * they send, the coils they move and the errors they give back. Some tests call the board
 * directly. Others go through RelayPlatform and TLptPortConnection, where bit 0x04 of the data
 * register at $3BC stands for the bell. The server has to be made before the board, because its
 * path or port goes into the target, and it then holds the coils and the requests that the checks
 * look at.
 */
#include "modbus_relay_board.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lpt_constants.h"
#include "lpt_port_connection.h"
#include "modbus_test_server.h"
#include "relay_platform.h"

namespace {

using Frame = ModbusTestServer::Frame;
using Frames = std::vector<Frame>;

ModbusTarget RtuTarget(const std::string& path, int unit) {
    ModbusTarget target;
    target.Device = path;
    target.Unit = unit;
    return target;
}

ModbusTarget TcpTarget(const std::string& port, int unit = 1) {
    ModbusTarget target;
    target.Tcp = true;
    target.Device = "127.0.0.1";
    target.Port = port;
    target.Unit = unit;
    return target;
}

// Expects a start without a problem text. A failed expectation does not end the test here, so
// callers still check the pointer.
std::unique_ptr<ModbusRelayBoard> Open(const ModbusTarget& target, int channel) {
    std::string problem;
    auto board = ModbusRelayBoard::Open(target, channel, problem);
    EXPECT_EQ(problem, "");
    return board;
}

// The TCP header: transaction, protocol 0, length, unit.
Frame Tcp(uint16_t transaction, uint8_t unit, const Frame& pdu) {
    // The vector starts out zeroed, which leaves the protocol in bytes 2 and 3 and the high length
    // byte 4 at 0. The length counts the unit as well: a PDU of 5 bytes gives 6 in byte 5 and a
    // frame of 12.
    Frame frame(7 + pdu.size());
    frame[0] = static_cast<uint8_t>(transaction >> 8);
    frame[1] = static_cast<uint8_t>(transaction);
    frame[5] = static_cast<uint8_t>(pdu.size() + 1);
    frame[6] = unit;
    for (size_t i = 0; i < pdu.size(); ++i) {
        frame[7 + i] = pdu[i];
    }
    return frame;
}

// What the window does at a slot and at the stop tick: switch when the line reads the other
// way.
void Switch(TLptPortConnection& connection, bool on) {
    const uint8_t value = connection.ReadPort(kLptPort3BC, kLptDataRegister);
    // Only bit 0x04 counts and the XOR keeps the others: 0xA0 with on true is written as 0xA4,
    // while 0xA4 with on true writes nothing.
    if (((value & 0x04) != 0) != on) {
        connection.WritePort(kLptPort3BC, kLptDataRegister, value ^ 0x04);
    }
}

TEST(ModbusRelayBoard, RtuFramesCarryTheAddressTheCoilAndTheirCrc) {
    const struct {
        int Unit;
        int Channel;
        // Channels count from 1 and coils from 0, so channel 3 goes out as 00 02. On is FF 00, off
        // is 00 00, and the last two bytes are the CRC, low byte first.
        Frames Expected;  // the first read, on, off
    } cases[] = {
        {1,
         1,
         {{0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0xFD, 0xCA},
          {0x01, 0x05, 0x00, 0x00, 0xFF, 0x00, 0x8C, 0x3A},
          {0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0xCD, 0xCA}}},
        {247,
         3,
         {{0xF7, 0x01, 0x00, 0x02, 0x00, 0x01, 0x48, 0x9C},
          {0xF7, 0x05, 0x00, 0x02, 0xFF, 0x00, 0x39, 0x6C},
          {0xF7, 0x05, 0x00, 0x02, 0x00, 0x00, 0x78, 0x9C}}},
    };
    for (const auto& c : cases) {
        auto server = ModbusTestServer::Rtu(c.Unit);
        auto board = Open(RtuTarget(server->Path(), c.Unit), c.Channel);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->SetBell(true), 0);
        EXPECT_TRUE(server->Coil(c.Channel - 1));
        EXPECT_EQ(board->SetBell(false), 0);
        EXPECT_FALSE(server->Coil(c.Channel - 1));
        // The whole list is compared, so a second read at opening, a read before a switch or a
        // repeated write would fail here too.
        EXPECT_EQ(server->Requests(), c.Expected) << c.Unit;
    }
}

TEST(ModbusRelayBoard, RtuLineIsOpened9600Raw) {
    auto server = ModbusTestServer::Rtu(1);
    auto board = Open(RtuTarget(server->Path(), 1), 1);
    ASSERT_NE(board, nullptr);
    // The line as the board's side sees it, through the test server's own terminal.
    const int fd = open(server->Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios mode{};
    // This also catches a failed open, since tcgetattr refuses a descriptor of -1.
    ASSERT_EQ(tcgetattr(fd, &mode), 0);
    close(fd);
    EXPECT_EQ(cfgetospeed(&mode), B9600);
    // The mask takes in size, parity and stop bits together: CS8 alone means 8 data bits, no
    // parity and one stop bit.
    EXPECT_EQ(mode.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    // With output processing on, the terminal could turn a 0x0A inside a frame into 0x0D 0x0A and
    // spoil it.
    EXPECT_EQ(mode.c_oflag & OPOST, 0U);
}

TEST(ModbusRelayBoard, ATcpBoardRingsAtTheSecondAndIsClearedAtTheStopTick) {
    auto server = ModbusTestServer::Tcp();
    std::vector<std::string> problems;
    RelayPlatform platform(OpenModbusRelayBoards({TcpTarget(server->Port(), 1)}, 2, problems));
    EXPECT_TRUE(problems.empty());
    TLptPortConnection connection(platform);
    ASSERT_TRUE(connection.PortPresent(0));
    // Opening the board and the presence test have sent requests of their own; counting them here
    // lets the checks below start at the ring.
    const size_t before = server->Requests().size();

    Switch(connection, true);
    EXPECT_TRUE(server->Coil(1));
    // The board's state reads off (a glitch, a second program): the stop tick still clears it.
    server->SetCoil(1, false);
    Switch(connection, false);
    EXPECT_FALSE(server->Coil(1));
    const Frames requests = server->Requests();
    // Each Switch costs a read and a write, so two of them make four requests.
    ASSERT_EQ(requests.size(), before + 4);
    // The numbering depends on how many requests came before, so it is taken from the first
    // request of the ring; the later ones must each be one higher.
    const auto transaction =
        static_cast<uint16_t>((requests[before][0] << 8) | requests[before][1]);
    const Frames expected = {
        Tcp(transaction, 1, {0x01, 0x00, 0x01, 0x00, 0x01}),
        Tcp(transaction + 1, 1, {0x05, 0x00, 0x01, 0xFF, 0x00}),
        Tcp(transaction + 2, 1, {0x01, 0x00, 0x01, 0x00, 0x01}),
        Tcp(transaction + 3, 1, {0x05, 0x00, 0x01, 0x00, 0x00}),
    };
    EXPECT_EQ(Frames(requests.begin() + static_cast<long>(before), requests.end()), expected);
}

TEST(ModbusRelayBoard, ABoardThatStopsAnsweringFailsTheSwitchAndGetsItWhenBack) {
    auto server = ModbusTestServer::Tcp();
    // A copy, because the server that owns the string is destroyed before the port is used again.
    const std::string port = server->Port();
    std::vector<std::string> problems;
    RelayPlatform platform(OpenModbusRelayBoards({TcpTarget(port)}, 1, problems));
    TLptPortConnection connection(platform);
    ASSERT_TRUE(connection.PortPresent(0));

    // Takes the request, answers nothing: the switch gives up after the response timeout.
    server->SetSilent(true);
    Switch(connection, true);
    EXPECT_EQ(platform.GetLastError(), static_cast<uint32_t>(ETIMEDOUT));

    // Gone, then back at its address within the ring: the retry rings it.
    server.reset();
    platform.Retry();
    // Asks the board itself, past the platform, to show that it reports a failure while nobody
    // listens.
    EXPECT_NE(platform.BoardAt(0)->SetBell(true), 0);
    server = ModbusTestServer::Tcp(port);
    platform.Retry();
    // The on that timed out was never taken, so the retry sends it without another Switch.
    EXPECT_TRUE(server->Coil(0));
    Switch(connection, false);
    EXPECT_FALSE(server->Coil(0));
}

TEST(ModbusRelayBoard, AStalledRtuLineFailsTheSwitchAndTheOffFollowsOnceItMoves) {
    auto server = ModbusTestServer::Rtu(1);
    std::vector<std::string> problems;
    RelayPlatform platform(OpenModbusRelayBoards({RtuTarget(server->Path(), 1)}, 1, problems));
    TLptPortConnection connection(platform);
    ASSERT_TRUE(connection.PortPresent(0));
    Switch(connection, true);
    ASSERT_TRUE(server->Coil(0));

    server->Stall(true);
    EXPECT_FALSE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0x00));
    EXPECT_TRUE(server->Coil(0));
    // The off was not taken, so the register must go on reading on; otherwise a later stop tick
    // would see nothing to clear.
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister) & 0x04, 0x04);
    server->Stall(false);
    // The rest grows with the time a failed try took: nine times 200 ms would be 1.8 s, which 2 s
    // outlasts.
    std::this_thread::sleep_for(std::chrono::seconds(2));  // past any rest of the retry
    platform.Retry();
    EXPECT_FALSE(server->Coil(0));
    // Nothing of the stalled tries reached the board but whole requests.
    const Frames requests = server->Requests();
    EXPECT_EQ(requests.back(), (Frame{0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0xCD, 0xCA}));
}

TEST(ModbusRelayBoard, ACoilTheBoardDoesNotHaveIsARefusalNamedAtStart) {
    auto server = ModbusTestServer::Tcp();
    // Channel 9 of an eight-coil board: the board answers with an exception.
    std::string problem;
    auto board = ModbusRelayBoard::Open(TcpTarget(server->Port()), 9, problem);
    // A refusal still yields a board; only the problem text tells of it at start, and each later
    // call fails with EPROTO.
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(problem, "127.0.0.1:" + server->Port() + " unit 1 refuses coil 8");
    EXPECT_EQ(board->SetBell(true), EPROTO);
    bool on = true;
    EXPECT_EQ(board->ReadBell(on), EPROTO);
}

TEST(ModbusRelayBoard, AnUnreachableTcpBoardIsKeptAndNamed) {
    std::string port;
    {
        // This server only finds a free port. It is gone at the end of the block, so connecting
        // there is refused.
        auto server = ModbusTestServer::Tcp();
        port = server->Port();
    }
    std::string problem;
    auto board = ModbusRelayBoard::Open(TcpTarget(port, 7), 1, problem);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(problem, "127.0.0.1:" + port + " unit 7 does not answer yet: Connection refused");
    EXPECT_EQ(board->Description(),
              "Modbus TCP relay board 127.0.0.1:" + port + " unit 7, bell on channel 1 (coil 0)");
    auto server = ModbusTestServer::Tcp(port);
    // The same board object connects now that something listens; it need not be opened again.
    EXPECT_EQ(board->SetBell(true), 0);
    EXPECT_TRUE(server->Coil(0));
}

}  // namespace
