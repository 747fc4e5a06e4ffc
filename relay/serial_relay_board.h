#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "relay_board.h"
#include "serial_line.h"

// A USB-serial relay board: 9600 baud, 8 data bits, no parity, one stop bit; each command is
// {0xA0, channel, state, sum} with sum the low byte of the three before it. Some boards answer
// the status query 0xFF with one byte per channel, 0 or 1: asked once at the open, such a
// board is read back; one that answers nothing cannot be, and the platform keeps the last
// value written. A failed command opens the line's path again and is sent once more, for
// a board plugged back in.
class SerialRelayBoard : public RelayBoard {
  public:
    SerialRelayBoard(std::string path, int bellChannel);
    SerialRelayBoard(const SerialRelayBoard&) = delete;
    SerialRelayBoard& operator=(const SerialRelayBoard&) = delete;

    // Opens the line at path (a terminal, or COM5 on Windows); null with the errno in error on
    // failure.
    static std::unique_ptr<SerialRelayBoard> Open(const std::string& path, int bellChannel,
                                                  int& error);
    static std::array<uint8_t, 4> Command(int channel, bool on);

    std::string Key() const override { return path_; }
    std::string Description() const override;
    int SetBell(bool on) override;
    bool CanReadBack() const override { return channels_ >= bellChannel_; }
    int ReadBell(bool& on) override;

  private:
    // The answer to the status query: at most 8 bytes, each 0 or 1; empty when none came.
    std::vector<uint8_t> QueryStates(size_t expected);

    SerialLine line_;  // closed after a failure that a new open could not mend
    std::string path_;
    int bellChannel_;
    int channels_ = 0;  // how many the status query reports; 0: it is not answered
};

// The boards at the given terminals; those that do not open are named in problems.
std::vector<std::unique_ptr<RelayBoard>> OpenSerialRelayBoards(
    const std::vector<std::string>& paths, int bellChannel, std::vector<std::string>& problems);
