#include "serial_relay_board.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lpt_constants.h"
#include "lpt_port_connection.h"
#include "relay_platform.h"
#include "scratch_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A pseudo-terminal pair: the board's program opens the terminal side, the test reads what
// reaches the board at the other.
class Pty {
  public:
    Pty() {
        char name[64] = {};
        if (openpty(&Master, &Terminal, name, nullptr, nullptr) == 0) {
            Path = name;
        }
    }
    ~Pty() {
        close(Master);
        close(Terminal);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Everything sent so far.
    Bytes Received() const {
        Bytes bytes;
        pollfd p{Master, POLLIN, 0};
        while (poll(&p, 1, 50) == 1 && (p.revents & POLLIN) != 0) {
            uint8_t buffer[64];
            const ssize_t n = read(Master, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }

    int Master = -1;
    int Terminal = -1;
    std::string Path;
};

TEST(SerialRelayBoard, CommandsCarryTheirSum) {
    const struct {
        int Channel;
        bool On;
        std::array<uint8_t, 4> Command;
    } cases[] = {
        {1, true, {0xA0, 0x01, 0x01, 0xA2}},
        {1, false, {0xA0, 0x01, 0x00, 0xA1}},
        {4, true, {0xA0, 0x04, 0x01, 0xA5}},
        {8, false, {0xA0, 0x08, 0x00, 0xA8}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SerialRelayBoard::Command(c.Channel, c.On), c.Command) << c.Channel;
    }
}

TEST(SerialRelayBoard, OpensTheTerminalRawAt9600) {
    Pty pty;
    ASSERT_FALSE(pty.Path.empty());
    int error = -1;
    auto board = SerialRelayBoard::Open(pty.Path, 1, error);
    ASSERT_NE(board, nullptr) << error;
    termios mode{};
    ASSERT_EQ(tcgetattr(pty.Terminal, &mode), 0);
    EXPECT_EQ(cfgetospeed(&mode), B9600);
    EXPECT_EQ(mode.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(mode.c_cflag & (PARENB | CSTOPB), 0U);
    // Raw: a byte such as 0x0A must not become 0x0D 0x0A on the way.
    EXPECT_EQ(mode.c_oflag & OPOST, 0U);

    EXPECT_EQ(SerialRelayBoard::Open("/nonexistent/ttyUSB9", 1, error), nullptr);
    EXPECT_EQ(error, ENOENT);
}

TEST(SerialRelayBoard, ARingThroughThePortConnectionSendsOnThenOff) {
    Pty pty;
    ASSERT_FALSE(pty.Path.empty());
    std::vector<std::string> problems;
    auto boards = OpenSerialRelayBoards({pty.Path}, 2, problems);
    ASSERT_EQ(boards.size(), 1U);
    EXPECT_TRUE(problems.empty());
    RelayPlatform platform(std::move(boards));
    TLptPortConnection connection(platform);
    ASSERT_TRUE(connection.PortPresent(0));

    const Bytes off = {0xA0, 0x02, 0x00, 0xA2};
    const Bytes on = {0xA0, 0x02, 0x01, 0xA3};
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    // The status query, unanswered; then the presence test: 0x00, 0x55, 0xAA and the saved
    // 0x00.
    EXPECT_EQ(pty.Received(), join({{0xFF}, off, on, off, off}));

    // The ring: the tick reads the register and toggles bit 2, at the slot and at the stop.
    for (int i = 0; i < 2; ++i) {
        const uint8_t value = connection.ReadPort(kLptPort3BC, kLptDataRegister);
        EXPECT_EQ(value & 0x04, i == 0 ? 0 : 0x04);
        EXPECT_TRUE(connection.WritePort(kLptPort3BC, kLptDataRegister, value ^ 0x04));
    }
    EXPECT_EQ(pty.Received(), join({on, off}));

    // A board that went away, its node with it: the write fails and says why.
    close(pty.Master);
    pty.Master = open("/dev/null", O_RDONLY);
    close(pty.Terminal);
    pty.Terminal = -1;
    const bool written = connection.WritePort(kLptPort3BC, kLptDataRegister, 0x04);
    EXPECT_FALSE(written);
    EXPECT_EQ(platform.GetLastError(), static_cast<uint32_t>(ENOENT));

    problems.clear();
    EXPECT_TRUE(OpenSerialRelayBoards({"/nonexistent/ttyUSB9"}, 1, problems).empty());
    EXPECT_EQ(problems, std::vector<std::string>{"USB-serial: cannot open /nonexistent/ttyUSB9: "
                                                 "No such file or directory"});
}

TEST(SerialRelayBoard, ABoardPluggedBackInAtItsPathGetsTheCommand) {
    // As /dev/serial/by-id does it: a link that udev points at the board's new node.
    const TScratchFolder folder;
    const std::string link = folder.Path("usb-1a86_USB_Serial-if00-port0");
    auto first = std::make_unique<Pty>();
    ASSERT_EQ(symlink(first->Path.c_str(), link.c_str()), 0);
    int error = 0;
    auto board = SerialRelayBoard::Open(link, 1, error);
    ASSERT_NE(board, nullptr) << error;
    EXPECT_EQ(board->SetBell(true), 0);
    EXPECT_EQ(first->Received(), (Bytes{0xFF, 0xA0, 0x01, 0x01, 0xA2}));

    first.reset();  // unplugged: the link is gone with it
    unlink(link.c_str());
    EXPECT_EQ(board->SetBell(false), ENOENT);

    Pty second;  // plugged in again, at another node
    ASSERT_EQ(symlink(second.Path.c_str(), link.c_str()), 0);
    EXPECT_EQ(board->SetBell(true), 0);
    EXPECT_EQ(board->SetBell(false), 0);
    EXPECT_EQ(second.Received(), (Bytes{0xA0, 0x01, 0x01, 0xA2, 0xA0, 0x01, 0x00, 0xA1}));
}

TEST(SerialRelayBoard, ALineThatStopsTakingBytesFailsTheSwitchAndTheOffFollowsOnceItMoves) {
    Pty pty;
    ASSERT_FALSE(pty.Path.empty());
    std::vector<std::string> problems;
    RelayPlatform platform(OpenSerialRelayBoards({pty.Path}, 1, problems));
    TLptPortConnection connection(platform);
    ASSERT_TRUE(connection.PortPresent(0));
    pty.Received();

    const Bytes on = {0xA0, 0x01, 0x01, 0xA2};
    const Bytes off = {0xA0, 0x01, 0x00, 0xA1};
    ASSERT_TRUE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0x04));
    EXPECT_EQ(pty.Received(), on);

    // The adapter stalls after the ring's on: the stop tick's off gives up instead of hanging.
    ASSERT_EQ(tcflow(pty.Terminal, TCOOFF), 0);
    EXPECT_FALSE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0x00));
    EXPECT_EQ(platform.GetLastError(), static_cast<uint32_t>(ETIMEDOUT));
    platform.Retry();
    // Still owed an off: the line reads on for the end.
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x04);

    // It moves again: the next retry, once the stalled one's rest is over, sends one whole
    // off, nothing of the stalled ones.
    ASSERT_EQ(tcflow(pty.Terminal, TCOON), 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    platform.Retry();
    EXPECT_EQ(pty.Received(), off);
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x00);
}

// A board that answers the status query with one byte per channel, from its own thread.
class AnsweringBoard {
  public:
    explicit AnsweringBoard(Pty& pty, Bytes states)
        : FPty(pty), States(std::move(states)), FThread([this] { Run(); }) {}
    ~AnsweringBoard() {
        FStop = true;
        FThread.join();
    }
    AnsweringBoard(const AnsweringBoard&) = delete;
    AnsweringBoard& operator=(const AnsweringBoard&) = delete;

    // Everything but the queries, once at least count bytes have come (or a second passed),
    // and forgotten then.
    Bytes TakeCommands(size_t count) {
        for (int i = 0; i < 100 && Size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard<std::mutex> lock(FMutex);
        return std::exchange(FCommands, {});
    }
    void Set(size_t channel, uint8_t state) {
        std::lock_guard<std::mutex> lock(FMutex);
        States[channel - 1] = state;
    }

  private:
    size_t Size() {
        std::lock_guard<std::mutex> lock(FMutex);
        return FCommands.size();
    }
    void Run() {
        while (!FStop) {
            pollfd p{FPty.Master, POLLIN, 0};
            uint8_t byte = 0;
            if (poll(&p, 1, 10) != 1 || read(FPty.Master, &byte, 1) != 1) {
                continue;
            }
            std::lock_guard<std::mutex> lock(FMutex);
            if (byte == 0xFF) {
                (void)!write(FPty.Master, States.data(), States.size());
            } else {
                FCommands.push_back(byte);
                // A whole command switches its channel, as the board would.
                const size_t n = FCommands.size();
                if (n % 4 == 0 && FCommands[n - 4] == 0xA0 && FCommands[n - 3] >= 1 &&
                    FCommands[n - 3] <= States.size()) {
                    States[FCommands[n - 3] - 1] = FCommands[n - 2];
                }
            }
        }
    }

    Pty& FPty;
    Bytes States;
    std::mutex FMutex;
    Bytes FCommands;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

TEST(SerialRelayBoard, ABoardThatAnswersTheStatusQueryIsReadBack) {
    Pty pty;
    ASSERT_FALSE(pty.Path.empty());
    AnsweringBoard answering(pty, {0, 0, 0, 0});
    int error = 0;
    auto board = SerialRelayBoard::Open(pty.Path, 3, error);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->CanReadBack());
    EXPECT_EQ(board->Description(), "USB-serial relay board at " + pty.Path +
                                        ", bell on channel 3 (4 channels, read back)");
    bool on = true;
    EXPECT_EQ(board->ReadBell(on), 0);
    EXPECT_FALSE(on);
    answering.Set(3, 1);
    EXPECT_EQ(board->ReadBell(on), 0);
    EXPECT_TRUE(on);

    // Switched on from outside: the read says so, and the stop tick clears it.
    std::vector<std::unique_ptr<RelayBoard>> boards;
    boards.push_back(std::move(board));
    RelayPlatform platform(std::move(boards));
    TLptPortConnection connection(platform);
    ASSERT_TRUE(connection.PortPresent(0));
    answering.TakeCommands(16);  // the presence test's, which gives back the on it found
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x04);
    EXPECT_TRUE(connection.WritePort(kLptPort3BC, kLptDataRegister, 0x00));
    EXPECT_EQ(answering.TakeCommands(4), (Bytes{0xA0, 0x03, 0x00, 0xA3}));
    EXPECT_EQ(connection.ReadPort(kLptPort3BC, kLptDataRegister), 0x00);
}

TEST(SerialRelayBoard, AnAnswerThatIsNoStatesLeavesTheBoardUnread) {
    const Bytes answers[] = {{0x00, 0x02}, {0x41, 0x54}, {0x01}};  // 2, text, too few for 3
    for (const Bytes& answer : answers) {
        Pty pty;
        AnsweringBoard answering(pty, answer);
        int error = 0;
        auto board = SerialRelayBoard::Open(pty.Path, 3, error);
        ASSERT_NE(board, nullptr);
        EXPECT_FALSE(board->CanReadBack()) << int{answer[0]};
    }
}

}  // namespace
