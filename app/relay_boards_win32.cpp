#include "relay_boards.h"

std::vector<std::unique_ptr<RelayBoard>> FindRelayBoards(const RelaySettings& settings,
                                                         std::vector<std::string>& problems) {
    // Said rather than ignored: a relay.conf copied from a Linux machine must not leave the
    // school wondering why its bell stays silent.
    if (!settings.GpioChip.empty()) {
        problems.push_back(
            "GPIO lines do not exist on Windows: use a USB HID, USB-serial "
            "(serial = COM5) or Modbus board");
    }
    return FindHidOrNamedRelayBoards(settings, problems);
}
