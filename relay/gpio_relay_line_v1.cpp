// The GPIO line through libgpiod 1.x (Debian 12): the line object of an open chip.
#include <gpiod.h>

#include <cerrno>
#include <utility>

#include "gpio_relay_line.h"

// Owns the open chip and its requested line. The destructor uses both, so a Handle is built only
// once both are valid.
struct GpioRelayLine::Handle {
    gpiod_chip* chip;
    gpiod_line* line;

    // The line belongs to the chip object, so it is released before the chip is closed.
    ~Handle() {
        gpiod_line_release(line);
        gpiod_chip_close(chip);
    }
};

GpioRelayLine::GpioRelayLine(std::unique_ptr<Handle> handle, std::string chipName, unsigned offset)
    : handle_(std::move(handle)), chipName_(std::move(chipName)), offset_(offset) {}

GpioRelayLine::~GpioRelayLine() = default;

std::unique_ptr<GpioRelayLine> GpioRelayLine::Open(const std::string& chip, unsigned offset,
                                                   int& error) {
    gpiod_chip* handle = gpiod_chip_open_lookup(chip.c_str());
    if (handle == nullptr) {
        // A null result comes with a nonzero error, even when errno was left at 0.
        error = errno != 0 ? errno : ENOENT;
        return nullptr;
    }
    gpiod_line* line = gpiod_chip_get_line(handle, offset);
    // The last argument is the starting level, so the line is low from the moment it becomes an
    // output. No Handle exists yet, so a failure here closes the chip by hand.
    if (line == nullptr || gpiod_line_request_output(line, "zvonar", 0) != 0) {
        error = errno != 0 ? errno : EINVAL;
        gpiod_chip_close(handle);
        return nullptr;
    }
    error = 0;
    // The chip's own name goes into the key, not the text given: "0" and "gpiochip0" with offset
    // 17 both give "gpiochip0:17".
    std::string name = gpiod_chip_name(handle);
    return std::make_unique<GpioRelayLine>(std::unique_ptr<Handle>(new Handle{handle, line}),
                                           std::move(name), offset);
}

int GpioRelayLine::SetBell(bool on) {
    return gpiod_line_set_value(handle_->line, on ? 1 : 0) == 0 ? 0 : errno;
}

int GpioRelayLine::ReadBell(bool& on) {
    const int value = gpiod_line_get_value(handle_->line);
    if (value < 0) {
        // on keeps the caller's value when the read fails.
        return errno;
    }
    on = value != 0;
    return 0;
}
