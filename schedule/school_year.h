#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "timetable_file.h"

// Timetable 1 is the one in zvon/vkl; further timetables are numbered from 2.
constexpr int kMainTimetable = 1;
inline const std::string kMainTimetableName = "Основное";

// A timetable beside the main one: the same 40 slots.
struct NamedTimetable {
    int Id = 0;
    std::string Name;
    TimetableRecord Slots;
};

// Days from First to Last, both included. No timetable means no bells on those days.
struct CalendarEntry {
    std::chrono::year_month_day First;
    std::chrono::year_month_day Last;
    std::optional<int> Timetable;
};

// What rings on which day. An absent timetable in the week means no bells that weekday.
struct SchoolYear {
    // Monday first, Sunday last.
    std::array<std::optional<int>, 7> Week{kMainTimetable, kMainTimetable, kMainTimetable,
                                           kMainTimetable, kMainTimetable, kMainTimetable,
                                           kMainTimetable};
    std::vector<CalendarEntry> Calendar;
    std::vector<NamedTimetable> Timetables;
    // How long "Подать звонок" rings.
    static constexpr int kLongestManualRing = 600;
    int ManualRingSeconds = 5;

    const NamedTimetable* Find(int id) const;
};

// The timetable that rings on this date, or none for a day without bells. Without a plan
// timetable 1 rings every day. Of the calendar entries that hold the date, the shortest
// range wins (a worked day inside a holiday), and of equal ones the later entry; without
// one the week plan decides.
std::optional<int> ActiveTimetable(const SchoolYear* plan, std::chrono::year_month_day date);

// What is wrong with a plan, in words for the operator; empty when it can be saved. A
// plan read back from the file goes through the same check.
std::vector<std::string> SchoolYearProblems(const SchoolYear& plan);

// "2025-01-09"; the calendar stores its dates so.
std::string IsoDateText(std::chrono::year_month_day date);
std::optional<std::chrono::year_month_day> ParseIsoDate(const std::string& text);
