#pragma once

#include <memory>
#include <string>

#include "relay_board.h"

// A GPIO line of a small board computer driving the bell relay, through the kernel's GPIO
// character device (libgpiod). Requested as an output, low at first; read back from the
// driver. libgpiod 1.x and 2.x differ in every call, so each has a source file of its own
// behind this one class.
class GpioRelayLine : public RelayBoard {
  public:
    struct Handle;

    GpioRelayLine(std::unique_ptr<Handle> handle, std::string chipName, unsigned offset);
    ~GpioRelayLine() override;
    GpioRelayLine(const GpioRelayLine&) = delete;
    GpioRelayLine& operator=(const GpioRelayLine&) = delete;

    // chip: a name ("gpiochip0"), a path, a label or a number, as libgpiod 1.x looks them up.
    // Null with the errno in error on failure.
    static std::unique_ptr<GpioRelayLine> Open(const std::string& chip, unsigned offset,
                                               int& error);

    std::string Key() const override;
    std::string Description() const override;
    int SetBell(bool on) override;
    bool CanReadBack() const override { return true; }
    int ReadBell(bool& on) override;

  private:
    std::unique_ptr<Handle> handle_;
    std::string chipName_;
    unsigned offset_;
};
