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
