#pragma once

#include <optional>
#include <string>
#include <vector>

#include "time_format.h"
#include "time_of_day.h"

// One slot as the bell sees it: its stored text and whether it rings.
struct SlotTime {
    std::string Text;
    bool Rings = false;
};

// The first start of a ring today after the second `now`: a slot rings when the clock shows
// exactly its text, so a text the clock never shows under these settings never counts.
std::optional<TimeOfDay> NextBell(const std::vector<SlotTime>& walk, TimeOfDay now,
                                  const TimeFormat& format);

// "Сегодня: Основное. Следующий звонок в 9:15:00." for the timetable that rings today; no
// name means a day without bells.
std::string TodayLine(const std::optional<std::string>& timetable,
                      const std::vector<SlotTime>& walk, TimeOfDay now, const TimeFormat& format);
