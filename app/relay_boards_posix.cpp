#include <cstring>

#include "gpio_relay_line.h"
#include "relay_boards.h"

std::vector<std::unique_ptr<RelayBoard>> FindRelayBoards(const RelaySettings& settings,
                                                         std::vector<std::string>& problems) {
    auto boards = FindHidOrNamedRelayBoards(settings, problems);
    if (boards.empty() && !settings.GpioChip.empty()) {
        int error = 0;
        auto line = GpioRelayLine::Open(settings.GpioChip, settings.GpioLine, error);
        if (line != nullptr) {
            boards.push_back(std::move(line));
        } else {
            problems.push_back("GPIO: cannot take line " + std::to_string(settings.GpioLine) +
                               " of " + settings.GpioChip + ": " + std::strerror(error));
        }
    }
    return boards;
}
