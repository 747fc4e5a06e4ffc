#pragma once

#include <optional>
#include <string_view>

#include "time_of_day.h"

// Reads "hour:minute:seconds": runs of decimal digits, blanks around each number skipped,
// hour 0..23, minute 0..59, seconds 0..59, nothing after. Anything else is no time.
std::optional<TimeOfDay> ParseTime(std::string_view text);
