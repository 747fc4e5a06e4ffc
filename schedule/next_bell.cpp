#include "next_bell.h"

#include "time_parse.h"

namespace {

int SecondOfDay(const TimeOfDay& time) {
    return (time.Hour * 60 + time.Minute) * 60 + time.Second;
}

}  // namespace

std::optional<TimeOfDay> NextBell(const std::vector<SlotTime>& walk, TimeOfDay now,
                                  const TimeFormat& format) {
    std::optional<TimeOfDay> next;
    for (const SlotTime& slot : walk) {
        if (!slot.Rings) {
            continue;
        }
        const std::optional<TimeOfDay> time = ParseTimeText(slot.Text, format);
        if (!time || FormatTimeText(format, *time) != slot.Text ||
            SecondOfDay(*time) <= SecondOfDay(now)) {
            continue;
        }
        if (!next || SecondOfDay(*time) < SecondOfDay(*next)) {
            next = time;
        }
    }
    return next;
}

std::string TodayLine(const std::optional<std::string>& timetable,
                      const std::vector<SlotTime>& walk, TimeOfDay now, const TimeFormat& format) {
    if (!timetable) {
        return "Сегодня: без звонков.";
    }
    const std::string head = "Сегодня: " + *timetable + ".";
    const std::optional<TimeOfDay> next = NextBell(walk, now, format);
    if (!next) {
        return head + " Больше звонков сегодня нет.";
    }
    return head + " Следующий звонок в " + FormatTimeText(format, *next) + ".";
}
