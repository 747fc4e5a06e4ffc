#include "serial_relay_board.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// How long a command may wait for the line to take it; four bytes at 9600 baud need 4 ms.
constexpr std::chrono::milliseconds kSendBound{200};
// How long the status query may wait for its answer, and the pause that ends an answer of a
// length not known yet.
constexpr std::chrono::milliseconds kAnswerBound{200};
constexpr std::chrono::milliseconds kAnswerGap{30};
constexpr uint8_t kStatusQuery = 0xFF;
constexpr size_t kMaxChannels = 8;

int MillisecondsUntil(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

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
    if (fd < 0) {
        return nullptr;
    }
    auto board = std::make_unique<SerialRelayBoard>(fd, path, bellChannel);
    board->FChannels = static_cast<int>(board->QueryStates(0).size());
    return board;
}

std::vector<uint8_t> SerialRelayBoard::QueryStates(size_t expected) const {
    std::vector<uint8_t> states;
    tcflush(FFd, TCIFLUSH);  // nothing stale may pass for the answer
    if (Send(FFd, &kStatusQuery, 1) != 0) {
        return states;
    }
    const auto deadline = Clock::now() + kAnswerBound;
    while (states.size() < (expected == 0 ? kMaxChannels : expected)) {
        int wait = MillisecondsUntil(deadline);
        if (expected == 0 && !states.empty()) {
            wait = std::min(wait, static_cast<int>(kAnswerGap.count()));
        }
        pollfd p{FFd, POLLIN, 0};
        if (wait == 0 || poll(&p, 1, wait) != 1) {
            break;
        }
        uint8_t byte = 0;
        if (read(FFd, &byte, 1) != 1) {
            break;
        }
        // Anything else is no answer to the query, and must not pass for a relay's state.
        if (byte > 1) {
            return {};
        }
        states.push_back(byte);
    }
    return expected == 0 || states.size() == expected ? states : std::vector<uint8_t>();
}

std::array<uint8_t, 4> SerialRelayBoard::Command(int channel, bool on) {
    const auto ch = static_cast<uint8_t>(channel);
    const uint8_t state = on ? 1 : 0;
    return {0xA0, ch, state, static_cast<uint8_t>(0xA0 + ch + state)};
}

std::string SerialRelayBoard::Description() const {
    return "USB-serial relay board at " + FPath + ", bell on channel " +
           std::to_string(FBellChannel) +
           (CanReadBack() ? " (" + std::to_string(FChannels) + " channels, read back)"
                          : " (not readable: the port keeps what was written)");
}

int SerialRelayBoard::Send(int fd, const uint8_t* bytes, size_t count) {
    const auto deadline = Clock::now() + kSendBound;
    size_t sent = 0;
    while (sent < count) {
        const ssize_t n = write(fd, bytes + sent, count - sent);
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
        const int left = MillisecondsUntil(deadline);
        pollfd p{fd, POLLOUT, 0};
        if (left == 0 || poll(&p, 1, left) == 0) {
            // A half-sent command must not reach the board later, glued to the next one.
            tcflush(fd, TCOFLUSH);
            return ETIMEDOUT;
        }
    }
    return 0;
}

int SerialRelayBoard::SetBell(bool on) {
    const auto command = Command(FBellChannel, on);
    const int error = FFd >= 0 ? Send(FFd, command.data(), command.size()) : EBADF;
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
    return FFd < 0 ? openError : Send(FFd, command.data(), command.size());
}

int SerialRelayBoard::ReadBell(bool& on) {
    if (!CanReadBack()) {
        return ENOTSUP;
    }
    if (FFd < 0) {
        return EIO;
    }
    const auto states = QueryStates(static_cast<size_t>(FChannels));
    if (states.empty()) {
        return ETIMEDOUT;
    }
    on = states[static_cast<size_t>(FBellChannel) - 1] != 0;
    return 0;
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
