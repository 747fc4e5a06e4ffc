#include "school_year.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

int DaysSpanned(const CalendarEntry& entry) {
    return static_cast<int>((sys_days{entry.Last} - sys_days{entry.First}).count());
}

bool Holds(const CalendarEntry& entry, year_month_day date) {
    return sys_days{entry.First} <= sys_days{date} && sys_days{date} <= sys_days{entry.Last};
}

std::string Quoted(const std::string& name) {
    return "«" + name + "»";
}

}  // namespace

const NamedTimetable* SchoolYear::Find(int id) const {
    const auto found = std::find_if(Timetables.begin(), Timetables.end(),
                                    [id](const NamedTimetable& t) { return t.Id == id; });
    return found == Timetables.end() ? nullptr : &*found;
}

std::optional<int> ActiveTimetable(const SchoolYear* plan, year_month_day date) {
    if (plan == nullptr) {
        return kMainTimetable;
    }
    const CalendarEntry* chosen = nullptr;
    for (const CalendarEntry& entry : plan->Calendar) {
        if (Holds(entry, date) &&
            (chosen == nullptr || DaysSpanned(entry) <= DaysSpanned(*chosen))) {
            chosen = &entry;
        }
    }
    if (chosen != nullptr) {
        return chosen->Timetable;
    }
    // iso_encoding: Monday is 1, Sunday 7.
    const unsigned weekday = std::chrono::weekday{sys_days{date}}.iso_encoding();
    return plan->Week.at(weekday - 1);
}

std::vector<std::string> SchoolYearProblems(const SchoolYear& plan) {
    std::vector<std::string> problems;
    std::set<int> ids{kMainTimetable};
    std::set<std::string> names{kMainTimetableName};
    for (const NamedTimetable& t : plan.Timetables) {
        const std::string which = "Расписание " + std::to_string(t.Id);
        if (t.Id <= kMainTimetable || !ids.insert(t.Id).second) {
            problems.push_back(which + ": номер повторяется или меньше 2");
        }
        if (t.Name.empty()) {
            problems.push_back(which + ": нет названия");
        } else if (!names.insert(t.Name).second) {
            problems.push_back(which + ": название " + Quoted(t.Name) + " уже занято");
        }
        // Slot texts are kept as the entry rules wrote them, in the time form of the day
        // (a 12-hour one too), as in zvon: a text the clock cannot show never rings.
    }
    const auto known = [&ids](const std::optional<int>& id) { return !id || ids.count(*id) > 0; };
    for (size_t day = 0; day < plan.Week.size(); ++day) {
        if (!known(plan.Week.at(day))) {
            problems.push_back("День недели " + std::to_string(day + 1) + ": нет расписания " +
                               std::to_string(*plan.Week.at(day)));
        }
    }
    for (const CalendarEntry& entry : plan.Calendar) {
        const std::string which =
            "Календарь, " + IsoDateText(entry.First) + " – " + IsoDateText(entry.Last);
        if (!entry.First.ok() || !entry.Last.ok()) {
            problems.push_back(which + ": нет такой даты");
        } else if (sys_days{entry.Last} < sys_days{entry.First}) {
            problems.push_back(which + ": конец раньше начала");
        }
        if (!known(entry.Timetable)) {
            problems.push_back(which + ": нет расписания " + std::to_string(*entry.Timetable));
        }
    }
    if (plan.ManualRingSeconds < 1 || plan.ManualRingSeconds > SchoolYear::kLongestManualRing) {
        problems.push_back("Ручной звонок: " + std::to_string(plan.ManualRingSeconds) +
                           " с (можно от 1 до " + std::to_string(SchoolYear::kLongestManualRing) +
                           " с)");
    }
    return problems;
}

std::string IsoDateText(year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<year_month_day> ParseIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto number = [&text](size_t from, size_t length) -> std::optional<int> {
        int value = 0;
        const char* first = text.data() + from;
        const auto [end, error] = std::from_chars(first, first + length, value);
        if (error != std::errc() || end != first + length) {
            return std::nullopt;
        }
        return value;
    };
    const auto y = number(0, 4);
    const auto m = number(5, 2);
    const auto d = number(8, 2);
    if (!y || !m || !d) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                              std::chrono::day{static_cast<unsigned>(*d)}};
    return date.ok() ? std::optional(date) : std::nullopt;
}
