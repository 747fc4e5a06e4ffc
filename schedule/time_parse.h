#pragma once

#include <optional>
#include <string_view>

#include "time_format.h"
#include "time_of_day.h"

// Reads "hour:minute:seconds": runs of decimal digits, blanks around each number skipped,
// hour 0..23, minute 0..59, seconds 0..59, nothing after. Anything else is no time.
std::optional<TimeOfDay> ParseTime(std::string_view text);

// Reads a time text as the one formatter writes it under these settings: the designator
// where they put one, their separator, one or two digits for each number, hour 0..23 (12,
// 1..11 on a 12-hour clock). Whether the text is in exactly the settings' form (a leading
// zero, say) is for the caller to check by formatting the result again.
std::optional<TimeOfDay> ParseTimeText(std::string_view text, const TimeFormat& format);

// Whether the clock can ever show this text under these settings: only then can a slot that
// holds it ring.
bool ClockCanShow(std::string_view text, const TimeFormat& format);
