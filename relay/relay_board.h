#pragma once

#include <string>

// The bell channel of one relay board or GPIO line, as the relay platform drives it.
// Results are 0 or an errno number.
class RelayBoard {
  public:
    virtual ~RelayBoard() = default;

    // What places the board among the others from start to start: a serial number where the
    // board has one, else its device path.
    virtual std::string Key() const = 0;
    // For the start-up list: the kind of board, its key and its bell channel.
    virtual std::string Description() const = 0;

    virtual int SetBell(bool on) = 0;
    // False for boards that cannot be read: the platform then keeps the last value written.
    virtual bool CanReadBack() const = 0;
    // The channel's state as the board reports it now.
    virtual int ReadBell(bool& on) = 0;
};
