#include "gpio_relay_line.h"

// What both libgpiod versions share; the library's calls and the handle they keep are in
// gpio_relay_line_v1.cpp or gpio_relay_line_v2.cpp.

std::string GpioRelayLine::Key() const {
    return chipName_ + ":" + std::to_string(offset_);
}

std::string GpioRelayLine::Description() const {
    return "GPIO line " + std::to_string(offset_) + " of " + chipName_;
}
