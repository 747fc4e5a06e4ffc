#include "gpio_relay_line.h"

#include <gpiod.h>

#include <cerrno>
#include <utility>

namespace {

constexpr const char* kConsumer = "zvonar";

}  // namespace

GpioRelayLine::GpioRelayLine(gpiod_chip* chip, gpiod_line* line, std::string chipName,
                             unsigned offset)
    : FChip(chip), FLine(line), FChipName(std::move(chipName)), FOffset(offset) {}

GpioRelayLine::~GpioRelayLine() {
    gpiod_line_release(FLine);
    gpiod_chip_close(FChip);
}

std::unique_ptr<GpioRelayLine> GpioRelayLine::Open(const std::string& chip, unsigned offset,
                                                   int& error) {
    gpiod_chip* handle = gpiod_chip_open_lookup(chip.c_str());
    if (handle == nullptr) {
        error = errno != 0 ? errno : ENOENT;
        return nullptr;
    }
    gpiod_line* line = gpiod_chip_get_line(handle, offset);
    if (line == nullptr || gpiod_line_request_output(line, kConsumer, 0) != 0) {
        error = errno != 0 ? errno : EINVAL;
        gpiod_chip_close(handle);
        return nullptr;
    }
    error = 0;
    return std::make_unique<GpioRelayLine>(handle, line, gpiod_chip_name(handle), offset);
}

std::string GpioRelayLine::Key() const {
    return FChipName + ":" + std::to_string(FOffset);
}

std::string GpioRelayLine::Description() const {
    return "GPIO line " + std::to_string(FOffset) + " of " + FChipName;
}

int GpioRelayLine::SetBell(bool on) {
    return gpiod_line_set_value(FLine, on ? 1 : 0) == 0 ? 0 : errno;
}

int GpioRelayLine::ReadBell(bool& on) {
    const int value = gpiod_line_get_value(FLine);
    if (value < 0) {
        return errno;
    }
    on = value != 0;
    return 0;
}
