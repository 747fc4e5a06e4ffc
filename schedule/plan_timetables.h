#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "school_year.h"

// A change to the plan's list of timetables that cannot be made; its message is what the
// operator is shown, and the plan is as it was.
class EPlanRefused : public std::runtime_error {
  public:
    explicit EPlanRefused(const std::string& message) : std::runtime_error(message) {}
};

// The name of any timetable of the plan, timetable 1's included; empty for an unknown id.
std::string TimetableName(const SchoolYear& plan, int id);

// Adds a timetable under a name of its own (blanks around it dropped) and gives its id,
// one above the highest in use.
int AddTimetable(SchoolYear& plan, const std::string& name, const TimetableRecord& slots);
void RenameTimetable(SchoolYear& plan, int id, const std::string& name);
// Refused for timetable 1 and for one that the week or the calendar still names.
void RemoveTimetable(SchoolYear& plan, int id);

// Where the week and the calendar name this timetable, in words: "неделя, Понедельник",
// "календарь 2025-01-09 – 2025-01-10".
std::vector<std::string> TimetableUses(const SchoolYear& plan, int id);

// The weekdays' names, Monday first, as the window and the refusals write them.
extern const std::array<std::string, 7> kWeekdayNames;
