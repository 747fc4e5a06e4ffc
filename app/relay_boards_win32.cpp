#include "relay_boards.h"
#include "serial_relay_board.h"

std::vector<std::unique_ptr<RelayBoard>> FindRelayBoards(const RelaySettings& settings,
                                                         std::vector<std::string>& problems) {
    // Said rather than ignored: a relay.conf copied from a Linux machine must not leave the
    // school wondering why its board stays silent.
    if (!settings.ModbusBoards.empty()) {
        problems.push_back(
            "Modbus boards are not supported on Windows: use a USB-serial board "
            "(serial = COM5)");
    }
    if (!settings.GpioChip.empty()) {
        problems.push_back("GPIO lines do not exist on Windows");
    }
    return OpenSerialRelayBoards(settings.SerialDevices, settings.BellChannel, problems);
}
