#pragma once

#include <memory>
#include <string>
#include <vector>

#include "relay_board.h"
#include "relay_settings.h"

// The boards this system can drive, of the first kind found; what could not be used, and
// why, goes to problems.
std::vector<std::unique_ptr<RelayBoard>> FindRelayBoards(const RelaySettings& settings,
                                                         std::vector<std::string>& problems);

// The USB HID boards, or else the USB-serial and Modbus boards relay.conf names: the kinds
// every system has.
std::vector<std::unique_ptr<RelayBoard>> FindHidOrNamedRelayBoards(
    const RelaySettings& settings, std::vector<std::string>& problems);
