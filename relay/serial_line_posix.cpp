/*
 * Runs a serial port through termios and a descriptor that stays non-blocking. Open puts the port
 * into raw mode, and handle_ takes the descriptor only once that has worked. From then on poll
 * does the waiting, so the caller's bound holds: Send tries the write first and polls only when
 * the port is full, while ReadByte polls first and reads after.
 */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "serial_line.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down and never goes below 0: with 0.9 ms left it gives 0, which Send takes as time run
// out. A negative number would make poll wait without end.
int MillisecondsUntil(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

SerialLine::~SerialLine() {
    Close();
}

void SerialLine::Close() {
    if (IsOpen()) {
        close(static_cast<int>(handle_));
        handle_ = kClosed;
    }
}

int SerialLine::Open(const std::string& path) {
    Close();
    // Non-blocking for good: neither a modem-control line at the open nor a stalled adapter
    // later may hold the caller.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    termios mode{};
    if (tcgetattr(fd, &mode) != 0) {
        // Kept before close, which may set errno itself.
        const int error = errno;
        close(fd);
        return error;
    }
    cfmakeraw(&mode);
    // CLOCAL ignores the modem-control lines, and CREAD lets the port receive.
    mode.c_cflag |= CLOCAL | CREAD;
    mode.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    cfsetispeed(&mode, B9600);
    cfsetospeed(&mode, B9600);
    if (tcsetattr(fd, TCSANOW, &mode) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    handle_ = fd;
    return 0;
}

int SerialLine::Send(const uint8_t* bytes, size_t count, std::chrono::milliseconds bound) {
    if (!IsOpen()) {
        return EBADF;
    }
    const int fd = static_cast<int>(handle_);
    const auto deadline = Clock::now() + bound;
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
        // EAGAIN means that the port's output buffer is full, the one case worth waiting for.
        if (errno != EAGAIN) {
            return errno;
        }
        const int left = MillisecondsUntil(deadline);
        pollfd p{fd, POLLOUT, 0};
        if (left == 0 || poll(&p, 1, left) == 0) {
            // Also discards bytes that write had already taken but the port had not yet sent.
            tcflush(fd, TCOFLUSH);
            return ETIMEDOUT;
        }
    }
    return 0;
}

void SerialLine::DropInput() {
    if (IsOpen()) {
        tcflush(static_cast<int>(handle_), TCIFLUSH);
    }
}

bool SerialLine::ReadByte(uint8_t& byte, std::chrono::milliseconds wait) {
    // A negative wait would make poll block for good, so a deadline already past ends here.
    if (!IsOpen() || wait.count() <= 0) {
        return false;
    }
    const int fd = static_cast<int>(handle_);
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(wait.count())) == 1 && read(fd, &byte, 1) == 1;
}
