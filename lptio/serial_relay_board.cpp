#include "serial_relay_board.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

SerialRelayBoard::SerialRelayBoard(int fd, std::string path, int bellChannel)
    : FFd(fd), FPath(std::move(path)), FBellChannel(bellChannel) {}

SerialRelayBoard::~SerialRelayBoard() {
    if (FFd >= 0) {
        close(FFd);
    }
}

int SerialRelayBoard::OpenTerminal(const std::string& path, int& error) {
    // O_NONBLOCK for the open only: a modem-control line must not hold it up.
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
    if (tcsetattr(fd, TCSANOW, &mode) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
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
    size_t sent = 0;
    while (sent < command.size()) {
        const ssize_t n = write(fd, command.data() + sent, command.size() - sent);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        sent += static_cast<size_t>(n);
    }
    return 0;
}

int SerialRelayBoard::SetBell(bool on) {
    const auto command = Command(FBellChannel, on);
    if (FFd >= 0 && Send(FFd, command) == 0) {
        return 0;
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
