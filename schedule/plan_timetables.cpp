#include "plan_timetables.h"

#include <algorithm>

const std::array<std::string, 7> kWeekdayNames = {"Понедельник", "Вторник", "Среда",      "Четверг",
                                                  "Пятница",     "Суббота", "Воскресенье"};

namespace {

std::string Quoted(const std::string& name) {
    return "«" + name + "»";
}

std::string Trimmed(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

// The name as it will be stored; refused when it is empty or taken by another timetable.
std::string CheckedName(const SchoolYear& plan, const std::string& name, int renamed) {
    std::string trimmed = Trimmed(name);
    if (trimmed.empty()) {
        throw EPlanRefused("Введите название расписания.");
    }
    const bool taken =
        (renamed != kMainTimetable && trimmed == kMainTimetableName) ||
        std::any_of(plan.Timetables.begin(), plan.Timetables.end(),
                    [&](const NamedTimetable& t) { return t.Id != renamed && t.Name == trimmed; });
    if (taken) {
        throw EPlanRefused("Расписание " + Quoted(trimmed) +
                           " уже есть; выберите другое название.");
    }
    return trimmed;
}

NamedTimetable& Extra(SchoolYear& plan, int id, const char* what) {
    if (id == kMainTimetable) {
        throw EPlanRefused("Основное расписание нельзя " + std::string(what) + ".");
    }
    const auto found = std::find_if(plan.Timetables.begin(), plan.Timetables.end(),
                                    [id](const NamedTimetable& t) { return t.Id == id; });
    if (found == plan.Timetables.end()) {
        throw EPlanRefused("Выберите расписание в списке.");
    }
    return *found;
}

}  // namespace

std::string TimetableName(const SchoolYear& plan, int id) {
    if (id == kMainTimetable) {
        return kMainTimetableName;
    }
    const NamedTimetable* found = plan.Find(id);
    return found != nullptr ? found->Name : std::string();
}

int AddTimetable(SchoolYear& plan, const std::string& name, const TimetableRecord& slots) {
    const std::string checked = CheckedName(plan, name, 0);
    int id = kMainTimetable + 1;
    for (const NamedTimetable& t : plan.Timetables) {
        id = std::max(id, t.Id + 1);
    }
    plan.Timetables.push_back({id, checked, slots});
    return id;
}

void RenameTimetable(SchoolYear& plan, int id, const std::string& name) {
    NamedTimetable& renamed = Extra(plan, id, "переименовать");
    renamed.Name = CheckedName(plan, name, id);
}

void RemoveTimetable(SchoolYear& plan, int id) {
    const NamedTimetable& removed = Extra(plan, id, "удалить");
    const std::vector<std::string> uses = TimetableUses(plan, id);
    if (!uses.empty()) {
        std::string where;
        for (const std::string& use : uses) {
            where += (where.empty() ? "" : ", ") + use;
        }
        throw EPlanRefused("Расписание " + Quoted(removed.Name) + " ещё назначено: " + where +
                           ". Сначала выберите там другое расписание.");
    }
    plan.Timetables.erase(plan.Timetables.begin() + (&removed - plan.Timetables.data()));
}

std::vector<std::string> TimetableUses(const SchoolYear& plan, int id) {
    std::vector<std::string> uses;
    for (size_t day = 0; day < plan.Week.size(); ++day) {
        if (plan.Week.at(day) == id) {
            uses.push_back("неделя, " + kWeekdayNames.at(day));
        }
    }
    for (const CalendarEntry& entry : plan.Calendar) {
        if (entry.Timetable == id) {
            uses.push_back("календарь " + IsoDateText(entry.First) + " – " +
                           IsoDateText(entry.Last));
        }
    }
    return uses;
}
