#include "serial_relay_board.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// How long a command may wait for the line to take it; four bytes at 9600 baud need 4 ms.
constexpr std::chrono::milliseconds kSendBound{200};

}  // namespace

SerialRelayBoard::SerialRelayBoard(int fd, std::string path, int bellChannel)
    : FFd(fd), FPath(std::move(path)), FBellChannel(bellChannel) {}

SerialRelayBoard::~SerialRelayBoard() {
    if (FFd >= 0) {
        close(FFd);
    }
}

int SerialRelayBoard::OpenTerminal(const std::string& path, int& error) {
    // Non-blocking for good: neither a modem-control line at the open nor a stalled adapter
    // later may hold the window's thread.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    termios mode{};
    if (tcgetattr(fd, &mode) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    cfmakeraw(&mode);
    mode.c_cflag |= CLOCAL | CREAD;
    mode.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    cfsetispeed(&mode, B9600);
    cfsetospeed(&mode, B9600);
    if (tcsetattr(fd, TCSANOW, &mode) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    error = 0;
    return fd;
}

std::unique_ptr<SerialRelayBoard> SerialRelayBoard::Open(const std::string& path, int bellChannel,
                                                         int& error) {
    const int fd = OpenTerminal(path, error);
    return fd < 0 ? nullptr : std::make_unique<SerialRelayBoard>(fd, path, bellChannel);
}

std::array<uint8_t, 4> SerialRelayBoard::Command(int channel, bool on) {
    const auto ch = static_cast<uint8_t>(channel);
    const uint8_t state = on ? 1 : 0;
    return {0xA0, ch, state, static_cast<uint8_t>(0xA0 + ch + state)};
}

std::string SerialRelayBoard::Description() const {
    return "USB-serial relay board at " + FPath + ", bell on channel " +
           std::to_string(FBellChannel) + " (not readable: the port keeps what was written)";
}

int SerialRelayBoard::Send(int fd, const std::array<uint8_t, 4>& command) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kSendBound;
    size_t sent = 0;
    while (sent < command.size()) {
        const ssize_t n = write(fd, command.data() + sent, command.size() - sent);
        if (n >= 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return errno;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLOUT, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
            // A half-sent command must not reach the board later, glued to the next one.
            tcflush(fd, TCOFLUSH);
            return ETIMEDOUT;
        }
    }
    return 0;
}

int SerialRelayBoard::SetBell(bool on) {
    const auto command = Command(FBellChannel, on);
    const int error = FFd >= 0 ? Send(FFd, command) : EBADF;
    // A stalled line is still there: opening it again would only double the wait.
    if (error == 0 || error == ETIMEDOUT) {
        return error;
    }
    // Unplugged, perhaps plugged in again: a path in /dev/serial/by-id leads to it anew.
    if (FFd >= 0) {
        close(FFd);
    }
    int openError = 0;
    FFd = OpenTerminal(FPath, openError);
    // Not there at all tells more than the dead handle's error.
    return FFd < 0 ? openError : Send(FFd, command);
}

int SerialRelayBoard::ReadBell(bool& /*on*/) {
    return ENOTSUP;
}

std::vector<std::unique_ptr<RelayBoard>> OpenSerialRelayBoards(
    const std::vector<std::string>& paths, int bellChannel, std::vector<std::string>& problems) {
    std::vector<std::unique_ptr<RelayBoard>> boards;
    for (const std::string& path : paths) {
        int error = 0;
        auto board = SerialRelayBoard::Open(path, bellChannel, error);
        if (board == nullptr) {
            problems.push_back("USB-serial: cannot open " + path + ": " + std::strerror(error));
        } else {
            boards.push_back(std::move(board));
        }
    }
    return boards;
}
