#include <iterator>

#include "hid_relay_board.h"
#include "modbus_relay_board.h"
#include "relay_boards.h"
#include "serial_relay_board.h"

std::vector<std::unique_ptr<RelayBoard>> FindHidOrNamedRelayBoards(
    const RelaySettings& settings, std::vector<std::string>& problems) {
    // The first kind found is the one used.
    auto boards = FindHidRelayBoards(settings.BellChannel, problems);
    const bool named = !settings.SerialDevices.empty() || !settings.ModbusBoards.empty();
    if (!boards.empty() && named) {
        problems.push_back("USB HID relay boards found: the boards relay.conf names are not used");
    }
    if (boards.empty()) {
        boards = OpenSerialRelayBoards(settings.SerialDevices, settings.BellChannel, problems);
        auto modbus = OpenModbusRelayBoards(settings.ModbusBoards, settings.BellChannel, problems);
        std::move(modbus.begin(), modbus.end(), std::back_inserter(boards));
    }
    return boards;
}
