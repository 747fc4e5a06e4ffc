#include "serial_relay_board.h"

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

}  // namespace

SerialRelayBoard::SerialRelayBoard(std::string path, int bellChannel)
    : path_(std::move(path)), bellChannel_(bellChannel) {}

std::unique_ptr<SerialRelayBoard> SerialRelayBoard::Open(const std::string& path, int bellChannel,
                                                         int& error) {
    auto board = std::make_unique<SerialRelayBoard>(path, bellChannel);
    error = board->line_.Open(path);
    if (error != 0) {
        return nullptr;
    }
    board->channels_ = static_cast<int>(board->QueryStates(0).size());
    return board;
}

std::vector<uint8_t> SerialRelayBoard::QueryStates(size_t expected) {
    std::vector<uint8_t> states;
    line_.DropInput();  // nothing stale may pass for the answer
    if (line_.Send(&kStatusQuery, 1, kSendBound) != 0) {
        return states;
    }
    const auto deadline = Clock::now() + kAnswerBound;
    while (states.size() < (expected == 0 ? kMaxChannels : expected)) {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (expected == 0 && !states.empty()) {
            wait = std::min(wait, kAnswerGap);
        }
        uint8_t byte = 0;
        if (!line_.ReadByte(byte, wait)) {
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
    return "USB-serial relay board at " + path_ + ", bell on channel " +
           std::to_string(bellChannel_) +
           (CanReadBack() ? " (" + std::to_string(channels_) + " channels, read back)"
                          : " (not readable: the port keeps what was written)");
}

int SerialRelayBoard::SetBell(bool on) {
    const auto command = Command(bellChannel_, on);
    const int error = line_.Send(command.data(), command.size(), kSendBound);
    // A stalled line is still there: opening it again would only double the wait.
    if (error == 0 || error == ETIMEDOUT) {
        return error;
    }
    // Unplugged, perhaps plugged in again: a path in /dev/serial/by-id, or the COM port's
    // name, leads to it anew.
    const int openError = line_.Open(path_);
    // Not there at all tells more than the dead handle's error.
    return openError != 0 ? openError : line_.Send(command.data(), command.size(), kSendBound);
}

int SerialRelayBoard::ReadBell(bool& on) {
    if (!CanReadBack()) {
        return ENOTSUP;
    }
    if (!line_.IsOpen()) {
        return EIO;
    }
    const auto states = QueryStates(static_cast<size_t>(channels_));
    if (states.empty()) {
        return ETIMEDOUT;
    }
    on = states[static_cast<size_t>(bellChannel_) - 1] != 0;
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
